/* MuPDF behind a C interface that never lets its errors escape; see
 * mupdf_shim.h. */
#include "plataforma/pdf/mupdf_shim.h"

#include <math.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

/* Every block carries its size in front, so the context's total can be kept. */
typedef union cabecalho {
  size_t tamanho;
  /* Pads the header to the strictest alignment, so the address just after it suits any type, as
     malloc's own result would. */
  max_align_t alinhamento;
} cabecalho;

typedef struct contador_memoria {
  /* Sum of the sizes requested for live blocks, headers excluded. It stays at or below limite, so
     limite - usado cannot wrap around. */
  size_t usado;
  size_t limite;
} contador_memoria;

struct vpdf_doc {
  contador_memoria memoria; /* first: the allocator finds it before ctx exists */
  /* Its user pointer refers to memoria in this same struct, so the struct must stay at one address
     while ctx lives. */
  fz_alloc_context alocador;
  fz_context *ctx;
  fz_document *doc;
  fz_cookie cookie;
  atomic_int cancelado;
};

static void *reservar(void *usuario, size_t tamanho) {
  contador_memoria *m = usuario;
  /* Compares with the room left rather than adding, which could overflow: with limite 100 and
     usado 90, a request for 11 fails and one for 10 passes. */
  if (tamanho > m->limite - m->usado || tamanho > SIZE_MAX - sizeof(cabecalho)) return NULL;
  cabecalho *c = malloc(sizeof(cabecalho) + tamanho);
  if (!c) return NULL;
  c->tamanho = tamanho;
  m->usado += tamanho;
  return c + 1;
}

static void liberar(void *usuario, void *ptr) {
  if (!ptr) return;
  contador_memoria *m = usuario;
  cabecalho *c = (cabecalho *)ptr - 1;
  m->usado -= c->tamanho;
  free(c);
}

/* Follows realloc's contract: on failure the old block stays valid and still counted, since usado
   changes only after success. */
static void *realocar(void *usuario, void *antigo, size_t tamanho) {
  if (!antigo) return reservar(usuario, tamanho);
  if (tamanho == 0) {
    liberar(usuario, antigo);
    return NULL;
  }
  contador_memoria *m = usuario;
  cabecalho *c = (cabecalho *)antigo - 1;
  const size_t anterior = c->tamanho;
  /* Only growth is charged against the cap: with limite 100 and usado 90, growing a block from 40
     to 60 needs 20 more and fails, while shrinking passes this test. */
  if (tamanho > anterior && tamanho - anterior > m->limite - m->usado) return NULL;
  if (tamanho > SIZE_MAX - sizeof(cabecalho)) return NULL;
  cabecalho *novo = realloc(c, sizeof(cabecalho) + tamanho);
  if (!novo) return NULL;
  novo->tamanho = tamanho;
  m->usado = m->usado - anterior + tamanho;
  return novo + 1;
}

/* MuPDF prints warnings and the errors it recovers from; ours reach the
 * caller as messages instead. */
static void calar(void *usuario, const char *mensagem) {
  (void)usuario;
  (void)mensagem;
}

static void copiar_mensagem(const char *mensagem, char *erro, size_t tamanho_erro) {
  if (!erro || tamanho_erro == 0) return;
  snprintf(erro, tamanho_erro, "%s", mensagem ? mensagem : "erro desconhecido");
}

vpdf_doc *vpdf_abrir(FILE *arquivo, size_t limite_memoria, char *erro, size_t tamanho_erro) {
  /* Zeroing matters: usado must start at 0 before the context makes its first allocation. */
  vpdf_doc *d = calloc(1, sizeof(*d));
  if (!d) {
    copiar_mensagem("memória insuficiente", erro, tamanho_erro);
    return NULL;
  }
  d->memoria.limite = limite_memoria;
  d->alocador.user = &d->memoria;
  d->alocador.malloc = reservar;
  d->alocador.realloc = realocar;
  d->alocador.free = liberar;
  atomic_init(&d->cancelado, 0);
  /* The store (MuPDF's cache of decoded resources) gets a quarter of it. */
  d->ctx = fz_new_context(&d->alocador, NULL, limite_memoria / 4);
  if (!d->ctx) {
    copiar_mensagem("não foi possível iniciar o leitor de PDF", erro, tamanho_erro);
    free(d);
    return NULL;
  }
  fz_set_warning_callback(d->ctx, calar, NULL);
  fz_set_error_callback(d->ctx, calar, NULL);

  fz_stream *fluxo = NULL;
  /* Without fz_var, the value assigned inside fz_try could be lost when an error jumps to
     fz_always. */
  fz_var(fluxo);
  fz_try(d->ctx) {
    /* The no_close variant leaves the FILE to the caller, who closes it on success and failure
       alike. */
    fluxo = fz_open_file_ptr_no_close(d->ctx, arquivo);
    d->doc = (fz_document *)pdf_open_document_with_stream(d->ctx, fluxo);
  }
  /* The opened document keeps its own reference to the stream, so this drops just the local one. */
  fz_always(d->ctx) { fz_drop_stream(d->ctx, fluxo); }
  fz_catch(d->ctx) {
    copiar_mensagem(fz_caught_message(d->ctx), erro, tamanho_erro);
    /* The context goes before d, because its allocator updates the counter stored inside d. */
    fz_drop_context(d->ctx);
    free(d);
    return NULL;
  }
  return d;
}

int vpdf_paginas(vpdf_doc *d, char *erro, size_t tamanho_erro) {
  int n = -1;
  fz_try(d->ctx) { n = fz_count_pages(d->ctx, d->doc); }
  fz_catch(d->ctx) {
    copiar_mensagem(fz_caught_message(d->ctx), erro, tamanho_erro);
    n = -1;
  }
  return n;
}

/* The pixel box of `limites` at `escala`. */
static fz_irect caixa(fz_rect limites, double escala) {
  /* Rounding is outward apart from a tiny tolerance, so a width of 595.28 starting at 0 takes 596
     pixels. */
  return fz_round_rect(fz_transform_rect(limites, fz_scale((float)escala, (float)escala)));
}

static int cabe(fz_irect c, int lado_maximo, int64_t pixels_maximos) {
  /* Widened to 64 bits before subtracting. The product is evaluated only once both sides have
     passed their own limit. */
  const int64_t l = (int64_t)c.x1 - c.x0, a = (int64_t)c.y1 - c.y0;
  return l <= lado_maximo && a <= lado_maximo && l * a <= pixels_maximos;
}

int vpdf_renderizar(vpdf_doc *d, int indice, double escala, int lado_maximo,
                    int64_t pixels_maximos, vpdf_pixmap *saida, char *erro,
                    size_t tamanho_erro) {
  fz_context *ctx = d->ctx;
  fz_page *pagina = NULL;
  fz_pixmap *pix = NULL;
  fz_device *dev = NULL;
  unsigned char *amostras = NULL;
  fz_var(pagina);
  fz_var(pix);
  fz_var(dev);
  fz_var(amostras);
  fz_var(escala);
  memset(saida, 0, sizeof(*saida));
  memset(&d->cookie, 0, sizeof(d->cookie));
  /* The memset has just cleared abort, so an earlier cancellation is copied back from cancelado,
     which is never reset. */
  d->cookie.abort = atomic_load(&d->cancelado);

  fz_try(ctx) {
    if (d->cookie.abort) fz_throw(ctx, FZ_ERROR_ABORT, "cancelado");
    /* Written as a negation so that NaN, which fails every comparison, is rejected too. */
    if (!(escala > 0) || !isfinite(escala)) fz_throw(ctx, FZ_ERROR_GENERIC, "escala inválida");
    pagina = fz_load_page(ctx, d->doc, indice);
    const fz_rect limites = fz_bound_page(ctx, pagina);
    const double largura = (double)limites.x1 - limites.x0;
    const double altura = (double)limites.y1 - limites.y0;
    if (fz_is_empty_rect(limites) || fz_is_infinite_rect(limites) || !isfinite(largura) ||
        !isfinite(altura)) {
      fz_throw(ctx, FZ_ERROR_GENERIC, "a página não tem tamanho válido");
    }
    /* Lower the scale to fit the caps; rounding may still overshoot by a
     * pixel, which the loop takes off. */
    const double l = largura * escala, a = altura * escala;
    /* The strictest of three factors wins, and 1.0 keeps the scale from rising. A 612 x 792 page
       at scale 20 with caps of 10000 and 16000000 gives 0.631 from the height and 0.287 from the
       area, so the scale becomes about 5.745. That rounds to 3517 x 4551, slightly over the area
       cap; one 0.995 step brings it to 3499 x 4528, which fits. */
    double k = fmin(1.0, fmin(lado_maximo / l, lado_maximo / a));
    k = fmin(k, sqrt((double)pixels_maximos / (l * a)));
    escala *= k;
    fz_irect c = caixa(limites, escala);
    for (int i = 0; i < 8 && !cabe(c, lado_maximo, pixels_maximos); i++) {
      escala *= 0.995;
      c = caixa(limites, escala);
    }
    if (!cabe(c, lado_maximo, pixels_maximos)) fz_throw(ctx, FZ_ERROR_GENERIC, "página grande demais");
    /* A very small scale can round a side down to zero pixels. */
    if (c.x1 <= c.x0 || c.y1 <= c.y0) fz_throw(ctx, FZ_ERROR_GENERIC, "a página não tem área");

    /* No separations and no alpha: three bytes a pixel, as the row copy below assumes. */
    pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), c, NULL, 0);
    fz_clear_pixmap_with_value(ctx, pix, 255);
    /* Uses the same scale as caixa, so the drawing lands in the box c; the page itself then runs
       with the identity matrix. */
    dev = fz_new_draw_device(ctx, fz_scale((float)escala, (float)escala), pix);
    fz_run_page(ctx, pagina, dev, fz_identity, &d->cookie);
    /* Finishes pending drawing before the samples are read. */
    fz_close_device(ctx, dev);
    /* An aborted run returns normally with a partial page, so cancellation has to be checked here.
       Reading cancelado as well catches a request whose abort was overwritten during the setup
       above. */
    if (d->cookie.abort || atomic_load(&d->cancelado)) fz_throw(ctx, FZ_ERROR_ABORT, "cancelado");

    const int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix);
    const size_t linha = (size_t)w * 3;
    /* Plain malloc, outside the context's allocator, so the caller can release the samples with
       free() even after the document is closed. */
    amostras = malloc(linha * (size_t)h);
    if (!amostras) fz_throw(ctx, FZ_ERROR_GENERIC, "memória insuficiente");
    const unsigned char *origem = fz_pixmap_samples(ctx, pix);
    const ptrdiff_t passo = fz_pixmap_stride(ctx, pix);
    /* Copied row by row because the pixmap's stride need not equal the packed row size. */
    for (int y = 0; y < h; y++) memcpy(amostras + linha * (size_t)y, origem + passo * y, linha);
    saida->largura = w;
    saida->altura = h;
    saida->amostras = amostras;
    amostras = NULL;
  }
  fz_always(ctx) {
    /* The drop calls accept NULL, so this works from whichever step failed. */
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, pagina);
  }
  fz_catch(ctx) {
    free(amostras);
    copiar_mensagem(fz_caught_message(ctx), erro, tamanho_erro);
    return -1;
  }
  return 0;
}

void vpdf_cancelar(vpdf_doc *d) {
  /* The lasting flag is set before the cookie's, so a rendering that clears the cookie afterwards
     still finds the cancellation. */
  atomic_store(&d->cancelado, 1);
  d->cookie.abort = 1;
}

void vpdf_fechar(vpdf_doc *d) {
  if (!d) return;
  /* The document must go before the context that allocated it. */
  fz_try(d->ctx) { fz_drop_document(d->ctx, d->doc); }
  fz_catch(d->ctx) { /* nothing left to report to */ }
  fz_drop_context(d->ctx);
  free(d);
}

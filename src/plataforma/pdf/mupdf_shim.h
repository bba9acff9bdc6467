/* The C side of PDF rendering: every call into MuPDF happens here, inside
 * fz_try/fz_catch, so that MuPDF's longjmp-based errors never cross a C++
 * frame. Each call reports failure as a return value and copies MuPDF's
 * message into the caller's buffer.
 *
 * A document owns its MuPDF context, whose allocations are capped, so a
 * hostile file fails with an error instead of exhausting memory. A document
 * may be used from any thread, but from one thread at a time; only
 * vpdf_cancelar may be called concurrently with a rendering. */
#ifndef VORELIAN_PDF_MUPDF_SHIM_H
#define VORELIAN_PDF_MUPDF_SHIM_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vpdf_doc vpdf_doc;

/* Opens the PDF read from `arquivo` (positioned at its start; it must stay
 * open until vpdf_fechar). `limite_memoria` caps the bytes the document's
 * context may hold at once. NULL on failure, with the message in `erro`. */
vpdf_doc* vpdf_abrir(FILE* arquivo, size_t limite_memoria, char* erro, size_t tamanho_erro);

/* Number of pages; -1 on failure. */
int vpdf_paginas(vpdf_doc* doc, char* erro, size_t tamanho_erro);

/* A page rendered as packed RGB rows (3 bytes a pixel, no padding) in
 * `amostras`, allocated with malloc; the caller frees it. */
typedef struct vpdf_pixmap {
  int largura;
  int altura;
  unsigned char* amostras;
} vpdf_pixmap;

/* Renders page `indice` (from 0) on white with a uniform scale `escala`
 * (1 = 72 dots per inch). When the result would be wider or taller than
 * `lado_maximo` pixels, or hold more than `pixels_maximos`, the scale is
 * lowered until it fits. Returns 0, or -1 with the message in `erro`
 * (a cancelled rendering fails too). */
int vpdf_renderizar(vpdf_doc* doc, int indice, double escala, int lado_maximo,
                    int64_t pixels_maximos, vpdf_pixmap* saida, char* erro, size_t tamanho_erro);

/* Makes the running rendering, and every later one, stop and fail. Safe to
 * call from another thread while a rendering runs. */
void vpdf_cancelar(vpdf_doc* doc);

/* Frees the document and its context (not the FILE). NULL is ignored. */
void vpdf_fechar(vpdf_doc* doc);

#ifdef __cplusplus
}
#endif

#endif

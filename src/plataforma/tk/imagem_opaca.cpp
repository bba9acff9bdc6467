// The opaque image type; see imagem_opaca.h.
#include "plataforma/tk/imagem_opaca.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <list>
#include <stdexcept>
#include <vector>

#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

constexpr const char* NOME_TIPO = "vorelian_opaca";

// The image's server copy for one display, visual and depth.
struct NaTela {
  Display* display = nullptr;
  Visual* visual = nullptr;
  int profundidade = 0;
  Pixmap pixmap = None;
  GC gc = nullptr;
  int usos = 0;  // instances drawing from it
};

struct Mestre {
  int largura = 0, altura = 0;
  std::vector<uint8_t> rgb;
  std::list<NaTela> telas;  // instances point into it
};

struct Instancia {
  Mestre* mestre;
  NaTela* tela;
};

// The samples `criar_imagem_opaca` hands to the type's create procedure.
struct Pedido {
  const uint8_t* rgb;
  int largura, altura;
};
const Pedido* g_pedido = nullptr;

// One colour channel of a TrueColor visual: where its bits stand.
struct Canal {
  unsigned long mascara;
  int deslocamento, bits;

  explicit Canal(unsigned long m)
      : mascara(m), deslocamento(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
  unsigned long valor(uint8_t amostra) const {
    const unsigned long maximo = (1UL << bits) - 1;
    const unsigned long v = bits == 8 ? amostra : (amostra * maximo + 127) / 255;
    return (v << deslocamento) & mascara;
  }
};

// Packs the samples into the visual's pixels and puts them into a new pixmap
// for the screen of `tela_de`.
void preparar(const Mestre& mestre, NaTela& tela, Drawable tela_de) {
  Display* d = tela.display;
  const int w = mestre.largura, h = mestre.altura;
  tela.pixmap = Tk_GetPixmap(d, tela_de, w, h, tela.profundidade);
  XGCValues valores{};
  valores.graphics_exposures = False;
  tela.gc = XCreateGC(d, tela.pixmap, GCGraphicsExposures, &valores);

  XImage* img = XCreateImage(d, tela.visual, tela.profundidade, ZPixmap, 0, nullptr, w, h, 32, 0);
  if (img == nullptr) return;  // no memory: the pixmap stays as it was made
  img->data = static_cast<char*>(std::malloc(static_cast<size_t>(img->bytes_per_line) * h));
  if (img->data == nullptr) {
    XDestroyImage(img);
    return;
  }
  const Canal r(tela.visual->red_mask), g(tela.visual->green_mask), b(tela.visual->blue_mask);
  // Bits outside the colours (a depth-32 visual's alpha) are set: opaque.
  const unsigned long profundidade_cheia =
      tela.profundidade >= 32 ? ~0UL : (1UL << tela.profundidade) - 1;
  const unsigned long resto = profundidade_cheia & ~(r.mascara | g.mascara | b.mascara);
  const bool direto =
      img->bits_per_pixel == 32 &&
      img->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  const uint8_t* fonte = mestre.rgb.data();
  for (int y = 0; y < h; ++y) {
    auto* linha =
        reinterpret_cast<uint32_t*>(img->data + static_cast<size_t>(y) * img->bytes_per_line);
    for (int x = 0; x < w; ++x, fonte += 3) {
      const unsigned long pixel = r.valor(fonte[0]) | g.valor(fonte[1]) | b.valor(fonte[2]) | resto;
      if (direto) {
        linha[x] = static_cast<uint32_t>(pixel);
      } else {
        XPutPixel(img, x, y, pixel);
      }
    }
  }
  XPutImage(d, tela.pixmap, tela.gc, img, 0, 0, 0, 0, w, h);
  XDestroyImage(img);  // frees the data too
}

int criar(Tcl_Interp* interp, const char*, int objc, Tcl_Obj* const[], const Tk_ImageType*,
          Tk_ImageMaster handle, ClientData* dados) {
  if (g_pedido == nullptr || objc != 0) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("opaque images are made by the program only", -1));
    return TCL_ERROR;
  }
  auto* mestre = new Mestre;
  mestre->largura = g_pedido->largura;
  mestre->altura = g_pedido->altura;
  mestre->rgb.assign(g_pedido->rgb,
                     g_pedido->rgb + static_cast<size_t>(mestre->largura) * mestre->altura * 3);
  *dados = mestre;
  Tk_ImageChanged(handle, 0, 0, mestre->largura, mestre->altura, mestre->largura, mestre->altura);
  return TCL_OK;
}

// The first instance on a screen converts the picture there and then, as a
// photo does: a picture kept converted ahead of its display costs nothing
// when it shows.
ClientData obter(Tk_Window janela, ClientData dados) {
  auto* mestre = static_cast<Mestre*>(dados);
  Display* d = Tk_Display(janela);
  Visual* visual = Tk_Visual(janela);
  const int profundidade = Tk_Depth(janela);
  NaTela* tela = nullptr;
  for (NaTela& t : mestre->telas) {
    if (t.display == d && t.visual == visual && t.profundidade == profundidade) tela = &t;
  }
  if (tela == nullptr) {
    tela = &mestre->telas.emplace_back(
        NaTela{.display = d, .visual = visual, .profundidade = profundidade});
    preparar(*mestre, *tela, RootWindowOfScreen(Tk_Screen(janela)));
  }
  ++tela->usos;
  return new Instancia{mestre, tela};
}

void exibir(ClientData dados, Display* d, Drawable destino, int x, int y, int largura, int altura,
            int destino_x, int destino_y) {
  const NaTela& tela = *static_cast<Instancia*>(dados)->tela;
  XCopyArea(d, tela.pixmap, destino, tela.gc, x, y, static_cast<unsigned>(largura),
            static_cast<unsigned>(altura), destino_x, destino_y);
}

void liberar(ClientData dados, Display*) {
  auto* inst = static_cast<Instancia*>(dados);
  NaTela* tela = inst->tela;
  Mestre* mestre = inst->mestre;
  delete inst;
  if (--tela->usos > 0) return;
  XFreeGC(tela->display, tela->gc);
  Tk_FreePixmap(tela->display, tela->pixmap);
  mestre->telas.remove_if([tela](const NaTela& t) { return &t == tela; });
}

// Tk frees every instance before it deletes the image.
void apagar(ClientData dados) {
  delete static_cast<Mestre*>(dados);
}

Tk_ImageType TIPO = {
    NOME_TIPO, criar, obter, exibir, liberar, apagar, nullptr, nullptr, nullptr,
};

}  // namespace

bool tela_mostra_imagem_opaca() {
  const Tk_Window principal = Tk_MainWindow(nucleo_exigido().interp);
  return principal != nullptr && Tk_Visual(principal)->c_class == TrueColor;
}

std::string criar_imagem_opaca(const uint8_t* rgb, int largura, int altura) {
  if (largura <= 0 || altura <= 0) throw std::invalid_argument("an opaque image needs pixels");
  nucleo_exigido();
  // Tk keeps its image types per thread, and the interface has one thread.
  static thread_local bool registrado = false;
  if (!registrado) {
    Tk_CreateImageType(&TIPO);
    registrado = true;
  }
  const Pedido pedido{rgb, largura, altura};
  g_pedido = &pedido;
  struct Fim {
    ~Fim() { g_pedido = nullptr; }
  } fim;
  return chamar("image", "create", NOME_TIPO).texto();
}

}  // namespace vorelian::tk

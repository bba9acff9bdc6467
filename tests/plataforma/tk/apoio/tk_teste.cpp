// Test helpers for Tk code; see tk_teste.h.
#include "plataforma/tk/apoio/tk_teste.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <tk.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "plataforma/tk/janela.h"
#include "plataforma/tk/timers.h"

namespace vorelian::teste {
namespace {

using Relogio = std::chrono::steady_clock;

// The colour channel under `mascara`, scaled to 0..255.
uint8_t canal(unsigned long pixel, unsigned long mascara) {
  // Returns early because the loop below looks for a set bit and would find none in a zero mask.
  if (mascara == 0) return 0;
  int deslocamento = 0;
  while (!((mascara >> deslocamento) & 1)) ++deslocamento;
  unsigned long maximo = mascara >> deslocamento;
  // With a mask of 0xF800 the shift is 11 and the maximum 31, so a field of 31 gives 255 and one
  // of 16 gives 4080 / 31 = 131, rounded down.
  return static_cast<uint8_t>(((pixel & mascara) >> deslocamento) * 255 / maximo);
}

void gravar_png(const std::filesystem::path& caminho, int largura, int altura,
                const std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(caminho.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + caminho.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this setjmp, so a failure in any png_ call below
  // ends in this branch, which frees both structs and closes the file before throwing. The null
  // checks come first because png_jmpbuf needs a valid `png`.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("PNG encoding failed for " + caminho.string());
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, largura, altura, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < altura; ++y) {
    // Rows are packed without padding: at a width of 400, row 2 starts at byte 2400.
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * largura * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

}  // namespace

TesteComTk::TesteComTk() : interpretador_(std::make_unique<tk::Interpretador>()) {
  // An explicit geometry keeps the root at this size whatever a test packs into it; the update
  // then lets it map.
  tk::chamar("wm", "geometry", ".", "400x300+0+0");
  tk::update();
}

void mostrar(const tk::Widget& janela) {
  // A copy: the caller's handle may belong to a window that closes itself meanwhile.
  const tk::Widget alvo = janela;
  tk::update();
  // Existence is tested first because `winfo viewable` is a Tcl error for a window that is gone.
  // The result is dropped, so a window still hidden at the limit is not reported here.
  rodar_ate([&] { return !alvo.exists() || tk::chamar("winfo", "viewable", alvo).booleano(); });
  tk::update();
}

void clicar(const tk::Widget& w, int x, int y, int botao) {
  // Pending layout is settled first, so that a centre worked out from the size uses the real one.
  tk::update();
  clicar_sem_rodar(w, x, y, botao);
  tk::update();
}

void clicar_sem_rodar(const tk::Widget& w, int x, int y, int botao) {
  // Only `x` is tested: a negative one replaces both coordinates, even a `y` that was given. A
  // 100x50 widget is clicked at 50,25.
  if (x < 0) {
    x = static_cast<int>(tk::chamar("winfo", "width", w).inteiro() / 2);
    y = static_cast<int>(tk::chamar("winfo", "height", w).inteiro() / 2);
  }
  // Tk's button bindings act on a release only if the pointer has entered the widget, so an
  // <Enter> goes before the press.
  tk::chamar("event", "generate", w, "<Enter>", "-x", x, "-y", y);
  tk::chamar("event", "generate", w, "<ButtonPress-" + std::to_string(botao) + ">", "-x", x, "-y",
             y);
  tk::chamar("event", "generate", w, "<ButtonRelease-" + std::to_string(botao) + ">", "-x", x, "-y",
             y);
}

void teclar(const tk::Widget& w, std::string_view keysym) {
  // Tk hands key events to the window with the focus. It is forced, since the application may not
  // hold it, and the update lets the change take effect before the key.
  tk::chamar("focus", "-force", w);
  tk::update();
  tk::chamar("event", "generate", w, "<KeyPress>", "-keysym", keysym);
  tk::chamar("event", "generate", w, "<KeyRelease>", "-keysym", keysym);
  tk::update();
}

void rolar(const tk::Widget& w, int passos) {
  tk::update();
  int botao = passos > 0 ? 4 : 5;
  // Each step is one press and release: -3 gives three of button 5, and 0 gives none.
  for (int i = 0; i < (passos > 0 ? passos : -passos); ++i) {
    tk::chamar("event", "generate", w, "<ButtonPress-" + std::to_string(botao) + ">");
    tk::chamar("event", "generate", w, "<ButtonRelease-" + std::to_string(botao) + ">");
  }
  tk::update();
}

bool rodar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
  auto fim = Relogio::now() + limite;
  // The condition is tested before any event runs, so one that already holds returns at once.
  while (!condicao()) {
    auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now());
    // Less than a whole millisecond left counts as none. The condition gets a last test here, as
    // it may have come true since the loop looked.
    if (falta.count() <= 0) return condicao();
    // The 10 ms cap brings the condition up again soon even if what it watches causes no event;
    // with 4 ms left, 4 is passed.
    tk::processar_um_evento(std::min(falta, std::chrono::milliseconds(10)));
  }
  return true;
}

void rodar_por(std::chrono::milliseconds duracao) {
  rodar_ate([] { return false; }, duracao);
}

void quando_visivel(const std::string& caminho, std::function<void()> fn) {
  // Looks every 50 ms by arming itself again, with no limit on the tries. The path and `fn` are
  // captured by value because the caller may have returned by then, and the widget is looked up
  // afresh since it may not exist yet.
  tk::after(tk::raiz(), 50, [caminho, fn] {
    const tk::Widget w(caminho);
    if (w.exists() && tk::winfo_viewable(w)) {
      fn();
    } else {
      quando_visivel(caminho, fn);
    }
  });
}

bool tem_icone(const tk::Widget& janela) {
  Tcl_Interp* interp = tk::interp_da_interface();
  Tk_Window tkwin = Tk_NameToWindow(interp, janela.caminho().c_str(), Tk_MainWindow(interp));
  if (tkwin == nullptr || Tk_WindowId(tkwin) == None) return false;
  Display* display = Tk_Display(tkwin);
  Window raiz = 0, involucro = 0, *filhos = nullptr;
  unsigned int n = 0;
  // The property sits on the parent of the top-level's own window, which only the X server can
  // name; the child list that comes along is just freed.
  if (!XQueryTree(display, Tk_WindowId(tkwin), &raiz, &involucro, &filhos, &n)) return false;
  if (filhos) XFree(filhos);
  Atom real = None;
  int formato = 0;
  unsigned long itens = 0, resto = 0;
  unsigned char* dados = nullptr;
  // Two 32-bit units are enough to tell that the property has content, without fetching the whole
  // icon.
  const bool lido = XGetWindowProperty(
                        display, involucro, XInternAtom(display, "_NET_WM_ICON", False), 0, 2,
                        False, AnyPropertyType, &real, &formato, &itens, &resto, &dados) == Success;
  if (dados) XFree(dados);
  // XGetWindowProperty also returns Success for a property that is absent, and then sets the type
  // to None.
  return lido && real != None && itens > 0;
}

std::vector<uint8_t> pixels_da_tela(const tk::Widget& janela) {
  // Lets pending redraws reach the window before it is read back.
  tk::update();
  Tcl_Interp* interp = tk::interp_da_interface();
  Tk_Window tkwin = Tk_NameToWindow(interp, janela.caminho().c_str(), Tk_MainWindow(interp));
  if (tkwin == nullptr || !Tk_IsMapped(tkwin)) {
    throw std::runtime_error("window not mapped: " + janela.caminho());
  }
  int largura = Tk_Width(tkwin), altura = Tk_Height(tkwin);
  XImage* imagem =
      XGetImage(Tk_Display(tkwin), Tk_WindowId(tkwin), 0, 0, largura, altura, AllPlanes, ZPixmap);
  if (imagem == nullptr) throw std::runtime_error("XGetImage failed for " + janela.caminho());
  std::vector<uint8_t> rgb(static_cast<size_t>(largura) * altura * 3);
  size_t i = 0;
  for (int y = 0; y < altura; ++y) {
    for (int x = 0; x < largura; ++x) {
      unsigned long p = XGetPixel(imagem, x, y);
      // The masks come from the image itself, so the bytes come out as R, G, B whatever the order
      // within the server's pixels.
      rgb[i++] = canal(p, imagem->red_mask);
      rgb[i++] = canal(p, imagem->green_mask);
      rgb[i++] = canal(p, imagem->blue_mask);
    }
  }
  XDestroyImage(imagem);
  return rgb;
}

std::string cor_na_imagem(const std::string& nome, int x, int y) {
  const tk::Widget janela = tk::criar("toplevel", tk::Widget("."), "-borderwidth", 0);
  tk::chamar("wm", "overrideredirect", janela, 1);
  // With no border, highlight or padding, pixel (x, y) of the label is pixel (x, y) of the image.
  const tk::Widget rotulo = tk::criar("label", janela, "-image", nome, "-borderwidth", 0,
                                      "-highlightthickness", 0, "-padx", 0, "-pady", 0);
  tk::chamar("pack", rotulo);
  mostrar(rotulo);
  const std::vector<uint8_t> rgb = pixels_da_tela(rotulo);
  // Worked out while the label still exists to give its width: for (3, 2) in a label 16 wide, (2 *
  // 16 + 3) * 3 = 105.
  const size_t i = (static_cast<size_t>(y) * tk::winfo_width(rotulo) + x) * 3;
  tk::chamar("destroy", janela);
  return std::to_string(rgb.at(i)) + " " + std::to_string(rgb.at(i + 1)) + " " +
         std::to_string(rgb.at(i + 2));
}

std::filesystem::path capturar_tela(const tk::Widget& janela, std::string_view nome) {
  std::vector<uint8_t> rgb = pixels_da_tela(janela);
  auto caminho = pasta_artefatos() / (std::string(nome) + ".png");
  // The rows are cut from `rgb` by this width, so the size must still be the one the pixels were
  // read at.
  gravar_png(caminho, tk::winfo_width(janela), tk::winfo_height(janela), rgb);
  return caminho;
}

}  // namespace vorelian::teste

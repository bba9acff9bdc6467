// The test's own X server; see servidor_x.h.
#include "suporte/servidor_x.h"

// Before X11's headers, whose macros (Bool, None) clash with the test library's.
#include "suporte/pastas_teste.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

// Runs a private Xvfb and acts as its user: keys and pointer go through the XTest extension,
// windows are found by walking the window tree, and colours are read from captures of the root
// window. preparar starts the server, sets DISPLAY, opens the connection and may start a window
// manager; the other methods share that connection, display_. Input methods finish with XSync, so
// the server has the events on return, but the program may not have handled them yet; tests wait
// for the effect with esperar_ate.
extern char** environ;

namespace vorelian::teste {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts a program found on PATH without waiting for it; the caller must reap it. The child gets
// the environment as it is now, so setenv calls for HOME or DISPLAY must come first. A negative
// descriptor leaves that stream inherited. The duplicates made here lose the close-on-exec flag,
// so a log opened with O_CLOEXEC still reaches the child as its output. `argumentos` must hold at
// least the program's name.
pid_t iniciar_processo(const std::vector<std::string>& argumentos, int saida, int erros) {
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  if (saida >= 0) posix_spawn_file_actions_adddup2(&acoes, saida, STDOUT_FILENO);
  if (erros >= 0) posix_spawn_file_actions_adddup2(&acoes, erros, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (erro != 0) throw std::runtime_error("cannot start " + argumentos[0]);
  return pid;
}

// SIGKILL cannot be caught, so the wait ends, and it also removes the zombie. Setting the caller's
// pid to -1 makes a second call do nothing.
void encerrar_processo(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

namespace {

std::string propriedade_texto(Display* d, Window w, const char* nome, const char* tipo) {
  Atom atomo = XInternAtom(d, nome, False), tipo_atomo = XInternAtom(d, tipo, False);
  Atom real = None;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  // The length is in 32-bit units, so at most 4096 bytes are read. A missing property or one of
  // another type gives an empty text.
  if (XGetWindowProperty(d, w, atomo, 0, 1024, False, tipo_atomo, &real, &formato, &n, &resto,
                         &dados) != Success ||
      dados == nullptr) {
    return {};
  }
  // n counts items, not bytes. A WINDOW property with one id has n = 1 and gives a one-byte text,
  // which is enough for the emptiness check in preparar.
  std::string texto(reinterpret_cast<char*>(dados), n);
  XFree(dados);
  return texto;
}

// Every window under `w`, depth first.
void percorrer(Display* d, Window w, const std::function<void(Window)>& visitar) {
  Window raiz = 0, pai = 0, *filhos = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &raiz, &pai, &filhos, &n)) return;
  // Copied and freed before the recursion, so no level of the walk holds Xlib's memory while
  // `visitar` runs.
  std::vector<Window> lista(filhos, filhos + n);
  if (filhos) XFree(filhos);
  for (Window f : lista) {
    visitar(f);
    percorrer(d, f, visitar);
  }
}

bool visivel(Display* d, Window w, Retangulo* onde = nullptr) {
  XWindowAttributes a;
  // IsViewable needs the window and its ancestors to be mapped, so a window inside a hidden one
  // does not count.
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  if (onde) {
    Window filho = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; this one is relative to the root.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &onde->x, &onde->y, &filho);
    onde->largura = a.width;
    onde->altura = a.height;
  }
  return true;
}

// X errors from windows that went away while being looked at are expected.
int ignorar_erro(Display*, XErrorEvent*) { return 0; }

bool perto(Rgb8 pixel, Rgb8 cor, int tolerancia) {
  // Each channel is compared alone: with a tolerance of 3, a red of 100 matches 97 to 103,
  // whatever the other channels differ by within their own limit.
  return std::abs(pixel.r - cor.r) <= tolerancia && std::abs(pixel.g - cor.g) <= tolerancia &&
         std::abs(pixel.b - cor.b) <= tolerancia;
}

// The code points of UTF-8 `texto`; a malformed byte stands for itself.
std::vector<unsigned long> codigos(std::string_view texto) {
  std::vector<unsigned long> r;
  for (size_t i = 0; i < texto.size();) {
    const auto c = static_cast<unsigned char>(texto[i]);
    const int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // The mask keeps the lead byte's payload bits. For ç, bytes C3 A7: n is 2, C3 & 1F is 3, and
    // (3 << 6) | 27 gives E7.
    unsigned long cp = n == 1 ? c : c & (0xFF >> (n + 1));
    // A sequence cut off by the end of the text stops here instead of reading past it.
    for (int k = 1; k < n && i + k < texto.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3F);
    r.push_back(cp);
    i += n;
  }
  return r;
}

// The letters of Portuguese, Spanish and their neighbours that a US keymap lacks.
constexpr std::string_view ACENTUADAS = "áàâãçéêëíñóôõúüÁÀÂÃÇÉÊÍÓÔÕÚ";

// The keysym of a code point: Latin-1 keysyms are the code point itself,
// others are Unicode keysyms; line breaks and tabs are their keys.
KeySym keysym_de(unsigned long cp) {
  if (cp == '\n') return XK_Return;
  if (cp == '\t') return XK_Tab;
  if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) return cp;
  // For example, the euro sign, 20AC, becomes 010020AC.
  return 0x01000000 | cp;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a limit of zero.
// The wait may pass the limit by one sleep and the time the condition takes.
bool esperar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

ServidorX::ServidorX(int largura, int altura, std::string gerenciador) {
  // A failed start must not leave its X server behind: it would hold the
  // test's output open until the test runner's time-out.
  try {
    preparar(largura, altura, gerenciador);
  } catch (...) {
    // Needed because the destructor does not run for an object whose constructor throws.
    encerrar_servidor();
    throw;
  }
}

ServidorX::~ServidorX() { encerrar_servidor(); }

void ServidorX::encerrar_servidor() {
  // The connection closes before the server dies: Xlib ends the whole process when it finds its
  // connection lost.
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  encerrar_processo(gerenciador_);
  encerrar_processo(servidor_);
}

void ServidorX::preparar(int largura, int altura, const std::string& gerenciador) {
  int canal[2];
  if (pipe(canal) != 0) throw std::runtime_error("pipe failed");
  // Its notes on the display numbers it tried are no test's business.
  const int nada = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Xvfb picks a free display number and writes it to the pipe once it is ready. The write end has
  // no close-on-exec flag, so the child has it under the same number.
  servidor_ = iniciar_processo({"Xvfb", "-displayfd", std::to_string(canal[1]), "-screen", "0",
                                std::to_string(largura) + "x" + std::to_string(altura) + "x24",
                                "-nolisten", "tcp"},
                               -1, nada);
  if (nada >= 0) close(nada);
  // With the parent's write end closed, the read below returns 0 if Xvfb dies; otherwise it would
  // block for good.
  close(canal[1]);
  char numero[32] = {};
  const ssize_t lidos = read(canal[0], numero, sizeof numero - 1);
  close(canal[0]);
  if (lidos <= 0) throw std::runtime_error("Xvfb did not start");
  // The text "99" and a line break become ":99".
  nome_ = ":" + std::to_string(std::strtol(numero, nullptr, 10));
  setenv("DISPLAY", nome_.c_str(), 1);
  display_ = XOpenDisplay(nome_.c_str());
  if (!display_) throw std::runtime_error("cannot open " + nome_);
  // Xlib's default handler would end the test process on the first error. The handler is set for
  // the whole process, not for this display alone.
  XSetErrorHandler(ignorar_erro);
  // The windows on the root, told from the start: `mudancas`.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // Accented letters missing from the keymap are bound before any client
  // starts, so it reads them with its first keymap; as many as there are
  // spare key codes for.
  try {
    for (unsigned long cp : codigos(ACENTUADAS)) {
      const KeySym ks = keysym_de(cp);
      if (XKeysymToKeycode(display_, ks) == 0) codigo_extra(ks);
    }
  } catch (const std::runtime_error&) {
  }

  if (!gerenciador.empty()) {
    // It finds the server through DISPLAY, set above.
    gerenciador_ = iniciar_processo({gerenciador});
    // A window manager announces itself on the root window.
    if (!esperar_ate([&] { return !propriedade_texto(display_, DefaultRootWindow(display_),
                                                  "_NET_SUPPORTING_WM_CHECK", "WINDOW")
                                     .empty(); },
                 10s)) {
      throw std::runtime_error(gerenciador + " did not start");
    }
  }
}

std::optional<Retangulo> ServidorX::esperar_janela(const std::string& titulo,
                                                   std::chrono::milliseconds limite) {
  std::optional<Retangulo> achada;
  esperar_ate(
      [&] {
        percorrer(display_, DefaultRootWindow(display_), [&](Window w) {
          Retangulo r;
          // The title must match exactly, and the first visible match in depth-first order is
          // kept; the walk goes on but ignores later ones.
          if (!achada && propriedade_texto(display_, w, "_NET_WM_NAME", "UTF8_STRING") == titulo &&
              visivel(display_, w, &r)) {
            achada = r;
          }
        });
        return achada.has_value();
      },
      limite);
  return achada;
}

std::vector<Retangulo> ServidorX::dialogos() {
  std::vector<Retangulo> achados;
  percorrer(display_, DefaultRootWindow(display_), [&](Window w) {
    XClassHint classe{};
    // Windows without a class, such as a window manager's bare frames, are passed over.
    if (!XGetClassHint(display_, w, &classe)) return;
    Retangulo r;
    const std::string nome_classe = classe.res_class ? classe.res_class : "";
    if ((nome_classe == "Toplevel" || nome_classe == "Dialog") && visivel(display_, w, &r)) {
      achados.push_back(r);
    }
    if (classe.res_name) XFree(classe.res_name);
    if (classe.res_class) XFree(classe.res_class);
  });
  return achados;
}

std::vector<ServidorX::JanelaPilha> ServidorX::pilha() {
  Window raiz = 0, pai = 0, *filhos = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &raiz, &pai, &filhos, &n)) return {};
  const std::vector<Window> ordem(filhos, filhos + n);  // bottom to top
  if (filhos) XFree(filhos);
  std::vector<JanelaPilha> achadas;
  for (Window topo : ordem) {
    if (!visivel(display_, topo)) continue;
    // The window itself, or the one a window manager's frame holds.
    std::optional<JanelaPilha> dentro;
    const auto examinar = [&](Window w) {
      XClassHint classe{};
      if (dentro || !XGetClassHint(display_, w, &classe)) return;
      // Pairs the top window's id with the title and class of the first window that has a class.
      // An unframed window describes itself, as it is examined before its descendants. The id is
      // that of a direct child of the root, the same kind that mudancas records, so the two can be
      // matched.
      dentro = JanelaPilha{topo, propriedade_texto(display_, w, "_NET_WM_NAME", "UTF8_STRING"),
                           classe.res_class ? classe.res_class : ""};
      if (classe.res_name) XFree(classe.res_name);
      if (classe.res_class) XFree(classe.res_class);
    };
    examinar(topo);
    percorrer(display_, topo, examinar);
    if (dentro) achadas.push_back(*dentro);
  }
  return achadas;
}

const std::vector<ServidorX::MudancaPilha>& ServidorX::mudancas() {
  // XPending keeps this from blocking, as XNextEvent would on an empty queue. Events add to the
  // list from earlier calls, in order of arrival, and the returned reference sees later additions
  // too.
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == UnmapNotify || e.type == DestroyNotify) {
      mudancas_.push_back({e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window,
                           Mudanca::saiu});
    } else if (e.type == ConfigureNotify) {
      mudancas_.push_back({e.xconfigure.window, Mudanca::configurada});
    }
  }
  return mudancas_;
}

std::vector<Rgb8> ServidorX::capturar(const Retangulo& area) {
  // The area must lie within the screen. If it does not, the server refuses, the error handler
  // swallows the error and the result is empty, so callers must expect no pixels.
  XImage* img = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y, area.largura,
                          area.altura, AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<Rgb8> pixels;
  pixels.reserve(static_cast<size_t>(area.largura) * area.altura);
  for (int y = 0; y < area.altura; ++y) {
    // Straight from the rows when they hold 32-bit pixels: XGetPixel for each
    // of two million pixels is slow under the sanitizers.
    const auto* linha = reinterpret_cast<const uint32_t*>(img->data + y * img->bytes_per_line);
    for (int x = 0; x < area.largura; ++x) {
      const unsigned long p = img->bits_per_pixel == 32 ? linha[x] : XGetPixel(img, x, y);
      // Red is in the high byte: pixel 336699 in hex gives 51, 102 and 153.
      pixels.push_back({static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                        static_cast<int>(p & 0xff)});
    }
  }
  XDestroyImage(img);
  return pixels;
}

std::optional<Retangulo> ServidorX::procurar_cor(const Retangulo& area, Rgb8 cor, int* quantos) {
  const std::vector<Rgb8> pixels = capturar(area);
  // The minimums start past the far edges and the maximums at -1, so the first match sets all
  // four.
  int x0 = area.largura, y0 = area.altura, x1 = -1, y1 = -1, n = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (!perto(pixels[i], cor, 0)) continue;
    const int x = static_cast<int>(i % area.largura), y = static_cast<int>(i / area.largura);
    ++n;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  // Written even when nothing matched, so the caller gets 0 rather than an old value.
  if (quantos) *quantos = n;
  if (n == 0) return std::nullopt;
  // Both ends are inclusive, hence the + 1. Matches in columns 5 to 9 of an area at x = 100 give x
  // = 105 and a width of 5.
  return Retangulo{area.x + x0, area.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::vector<Retangulo> ServidorX::manchas(const Retangulo& area, Rgb8 cor, int minimo,
                                          int tolerancia) {
  const std::vector<Rgb8> pixels = capturar(area);
  if (pixels.empty()) return {};
  const int w = area.largura, h = area.altura;
  std::vector<char> marca(pixels.size());
  // 0 is another colour, 1 a match not yet visited, and 2 a match already assigned to a patch.
  for (size_t i = 0; i < pixels.size(); ++i) marca[i] = perto(pixels[i], cor, tolerancia);

  std::vector<Retangulo> achadas;
  std::vector<size_t> pilha;
  for (size_t inicio = 0; inicio < marca.size(); ++inicio) {
    if (marca[inicio] != 1) continue;
    int x0 = w, y0 = h, x1 = -1, y1 = -1, n = 0;
    // Pixels are marked when pushed, not when popped, so none enters the stack twice.
    marca[inicio] = 2;
    pilha.push_back(inicio);
    while (!pilha.empty()) {
      const size_t p = pilha.back();
      pilha.pop_back();
      const int x = static_cast<int>(p % w), y = static_cast<int>(p / w);
      ++n;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      // Sides join pixels and corners do not: two squares touching at a corner are two patches.
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int vx = x + dx, vy = y + dy;
        // Checked on x and y, not on the index, since the index after a row's last pixel belongs
        // to the next row.
        if (vx < 0 || vy < 0 || vx >= w || vy >= h) continue;
        const size_t v = static_cast<size_t>(vy) * w + vx;
        if (marca[v] == 1) {
          marca[v] = 2;
          pilha.push_back(v);
        }
      }
    }
    const Retangulo caixa{area.x + x0, area.y + y0, x1 - x0 + 1, y1 - y0 + 1};
    // The patch must fill at least half of its box. A one-pixel outline of a 10 by 10 square has
    // 36 pixels, and 72 is below 100, so it is dropped; a filled square passes.
    if (n >= minimo && 2 * n >= caixa.largura * caixa.altura) achadas.push_back(caixa);
  }
  // Found in row order of their first pixel, which is already top to bottom.
  return achadas;
}

int ServidorX::contar(const Retangulo& area, const std::function<bool(Rgb8)>& aceita) {
  const std::vector<Rgb8> pixels = capturar(area);
  return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), aceita));
}

Retangulo ServidorX::tela() {
  const int screen = DefaultScreen(display_);
  return {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

void ServidorX::digitar(std::string_view texto) {
  for (unsigned long cp : codigos(texto)) pressionar(keysym_de(cp));
}

void ServidorX::tecla(const std::string& nome) {
  constexpr std::string_view CONTROLE = "Control+";
  const bool controle = nome.starts_with(CONTROLE);
  const std::string tecla = controle ? nome.substr(CONTROLE.size()) : nome;
  const KeySym ks = XStringToKeysym(tecla.c_str());
  // Thrown before Control goes down, so a wrong name leaves no key held.
  if (ks == NoSymbol) throw std::invalid_argument("no key named " + nome);
  const KeyCode control_l = XKeysymToKeycode(display_, XK_Control_L);
  if (controle) XTestFakeKeyEvent(display_, control_l, True, CurrentTime);
  pressionar(ks);
  if (controle) XTestFakeKeyEvent(display_, control_l, False, CurrentTime);
  XSync(display_, False);
}

bool ServidorX::gerenciador_ativo() {
  int estado = 0;
  // waitpid reports an ended child once, so the flag remembers it for later calls. Clearing the
  // pid keeps encerrar_processo from signalling a process that has since taken the number. Without
  // a window manager the answer stays true.
  if (gerenciador_ > 0 && waitpid(gerenciador_, &estado, WNOHANG) == gerenciador_) {
    gerenciador_ = -1;  // reaped
    gerenciador_perdido_ = true;
  }
  return !gerenciador_perdido_;
}

void ServidorX::pressionar(unsigned long keysym) {
  KeyCode codigo = XKeysymToKeycode(display_, keysym);
  bool shift = false;
  // Level 0 is the bare key and level 1 the key with Shift. On a US keymap, A shares a key with a
  // and is found at level 1, so Shift is held around the press.
  if (codigo != 0 && XkbKeycodeToKeysym(display_, codigo, 0, 0) != keysym) {
    shift = XkbKeycodeToKeysym(display_, codigo, 0, 1) == keysym;
    if (!shift) codigo = 0;  // only on a level Shift does not reach
  }
  if (codigo == 0) codigo = static_cast<KeyCode>(codigo_extra(keysym));
  const KeyCode shift_l = XKeysymToKeycode(display_, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(display_, shift_l, True, CurrentTime);
  XTestFakeKeyEvent(display_, codigo, True, CurrentTime);
  XTestFakeKeyEvent(display_, codigo, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shift_l, False, CurrentTime);
  XSync(display_, False);
}

int ServidorX::codigo_extra(unsigned long keysym) {
  // Reusing the earlier binding keeps repeated letters from using up the spare key codes.
  if (const auto achado = codigos_extras_.find(keysym); achado != codigos_extras_.end())
    return achado->second;
  // The highest key code with nothing bound takes the keysym in both columns.
  int primeiro = 0, ultimo = 0, por_codigo = 0;
  XDisplayKeycodes(display_, &primeiro, &ultimo);
  KeySym* mapa = XGetKeyboardMapping(display_, static_cast<KeyCode>(primeiro),
                                     ultimo - primeiro + 1, &por_codigo);
  int codigo = 0;
  for (int k = ultimo; k >= primeiro && codigo == 0; --k) {
    // The map has por_codigo keysyms per key code: with 7, the row of primeiro + 2 starts at index
    // 14.
    const KeySym* colunas = mapa + static_cast<ptrdiff_t>(k - primeiro) * por_codigo;
    if (std::all_of(colunas, colunas + por_codigo, [](KeySym c) { return c == NoSymbol; }))
      codigo = k;
  }
  XFree(mapa);
  if (codigo == 0) throw std::runtime_error("no spare key code left");
  // With a single column, X would treat a letter as a lower and upper case pair, and a capital
  // would need Shift.
  KeySym par[2] = {keysym, keysym};
  XChangeKeyboardMapping(display_, codigo, 2, par, 1);
  // The server must have the new binding before the key press that uses it.
  XSync(display_, False);
  codigos_extras_[keysym] = codigo;
  return codigo;
}

void ServidorX::mover(int x, int y) {
  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
}

void ServidorX::clicar(int x, int y) {
  mover(x, y);
  std::this_thread::sleep_for(100ms);  // the pointer's crossing events first
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  // The last argument is a delay in milliseconds before the release, so the button stays down for
  // a moment.
  XTestFakeButtonEvent(display_, 1, False, 50);
  XSync(display_, False);
}

void ServidorX::clicar_duas_vezes(int x, int y) {
  mover(x, y);
  std::this_thread::sleep_for(100ms);  // the pointer's crossing events first
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    // The short gap keeps the presses apart yet close enough to count as a double click.
    std::this_thread::sleep_for(60ms);
  }
}

void ServidorX::segurar_botao(bool apertado) {
  // The button stays down after the call, so calls to mover in between make a drag; the caller
  // must release it.
  XTestFakeButtonEvent(display_, 1, apertado ? True : False, CurrentTime);
  XSync(display_, False);
}

void ServidorX::rolar(int x, int y, int passos) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  // Each step is one press and release: -3 gives three of button 4, upwards, and 0 just moves the
  // pointer.
  const unsigned int botao = passos > 0 ? 5 : 4;  // X's wheel buttons
  for (int i = 0; i < std::abs(passos); ++i) {
    XTestFakeButtonEvent(display_, botao, True, CurrentTime);
    XTestFakeButtonEvent(display_, botao, False, CurrentTime);
  }
  XSync(display_, False);
}

unsigned long ServidorX::foco() {
  Window foco = None;
  int volta = 0;
  XGetInputFocus(display_, &foco, &volta);
  // This can be None or PointerRoot, which are not windows.
  return foco;
}

void ServidorX::fotografar(const std::string& nome) {
  const fs::path destino = pasta_artefatos() / (nome + ".png");
  const Retangulo area = tela();
  const std::vector<Rgb8> pixels = capturar(area);
  if (pixels.empty()) return;
  // A plain PPM piped through ImageMagick, which the tests already need.
  const fs::path ppm = pasta_artefatos() / (nome + ".ppm");
  {
    // The inner block closes the file, so its last bytes are on disk before convert reads it.
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << area.largura << " " << area.altura << "\n255\n";
    for (const Rgb8& p : pixels) {
      const char rgb[3] = {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
      f.write(rgb, 3);
    }
  }
  const pid_t convert = iniciar_processo({"convert", ppm.string(), destino.string()});
  // The PPM must stay until convert has finished reading it.
  waitpid(convert, nullptr, 0);
  std::error_code erro;
  fs::remove(ppm, erro);
}

}  // namespace vorelian::teste

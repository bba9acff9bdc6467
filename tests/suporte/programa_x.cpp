#include "suporte/programa_x.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t iniciar_processo(const std::vector<std::string>& argumentos, int saida = -1) {
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  if (saida >= 0) posix_spawn_file_actions_adddup2(&acoes, saida, STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (erro != 0) throw std::runtime_error("cannot start " + argumentos[0]);
  return pid;
}

void encerrar(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

bool esperar(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string propriedade_texto(Display* d, Window w, const char* nome, const char* tipo) {
  Atom atomo = XInternAtom(d, nome, False), tipo_atomo = XInternAtom(d, tipo, False);
  Atom real = None;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  if (XGetWindowProperty(d, w, atomo, 0, 1024, False, tipo_atomo, &real, &formato, &n, &resto,
                         &dados) != Success ||
      dados == nullptr) {
    return {};
  }
  std::string texto(reinterpret_cast<char*>(dados), n);
  XFree(dados);
  return texto;
}

// Every window under `w`, depth first.
void percorrer(Display* d, Window w, const std::function<void(Window)>& visitar) {
  Window raiz = 0, pai = 0, *filhos = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &raiz, &pai, &filhos, &n)) return;
  std::vector<Window> lista(filhos, filhos + n);
  if (filhos) XFree(filhos);
  for (Window f : lista) {
    visitar(f);
    percorrer(d, f, visitar);
  }
}

bool visivel(Display* d, Window w, Retangulo* onde = nullptr) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  if (onde) {
    Window filho = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &onde->x, &onde->y, &filho);
    onde->largura = a.width;
    onde->altura = a.height;
  }
  return true;
}

// X errors from windows that went away while being looked at are expected.
int ignorar_erro(Display*, XErrorEvent*) { return 0; }

}  // namespace

ProgramaX::ProgramaX(const PastasTeste& pastas, int largura, int altura, std::string gerenciador)
    : instalacao_(pastas.instalacao()) {
  int canal[2];
  if (pipe(canal) != 0) throw std::runtime_error("pipe failed");
  servidor_ = iniciar_processo({"Xvfb", "-displayfd", std::to_string(canal[1]), "-screen", "0",
                                std::to_string(largura) + "x" + std::to_string(altura) + "x24",
                                "-nolisten", "tcp"});
  close(canal[1]);
  char numero[32] = {};
  const ssize_t lidos = read(canal[0], numero, sizeof numero - 1);
  close(canal[0]);
  if (lidos <= 0) throw std::runtime_error("Xvfb did not start");
  nome_display_ = ":" + std::to_string(std::strtol(numero, nullptr, 10));
  setenv("DISPLAY", nome_display_.c_str(), 1);
  display_ = XOpenDisplay(nome_display_.c_str());
  if (!display_) throw std::runtime_error("cannot open " + nome_display_);
  XSetErrorHandler(ignorar_erro);

  if (!gerenciador.empty()) {
    gerenciador_ = iniciar_processo({gerenciador});
    // A window manager announces itself on the root window.
    if (!esperar([&] { return !propriedade_texto(display_, DefaultRootWindow(display_),
                                                  "_NET_SUPPORTING_WM_CHECK", "WINDOW")
                                     .empty(); },
                 10s)) {
      throw std::runtime_error(gerenciador + " did not start");
    }
  }

  const char* build = std::getenv("VORELIAN_TESTE_BUILD");
  if (!build) throw std::runtime_error("VORELIAN_TESTE_BUILD is not set");
  const pid_t preparo =
      iniciar_processo({fs::path(VORELIAN_FONTES) / "scripts" / "preparar-instalacao",
                        fs::path(build) / "src" / "vorelian", instalacao_});
  int status = 0;
  waitpid(preparo, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("staging the installation failed");
  }
}

ProgramaX::~ProgramaX() {
  encerrar(programa_);
  if (display_) XCloseDisplay(display_);
  encerrar(gerenciador_);
  encerrar(servidor_);
}

void ProgramaX::iniciar() {
  if (programa_ > 0) return;
  const int log = open((instalacao_.parent_path() / "programa.log").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  programa_ = iniciar_processo({instalacao_ / "vorelian"}, log);
  if (log >= 0) close(log);
}

bool ProgramaX::programa_vivo() {
  return programa_ > 0 && waitpid(programa_, nullptr, WNOHANG) == 0;
}

std::optional<Retangulo> ProgramaX::esperar_janela(const std::string& titulo,
                                                   std::chrono::milliseconds limite) {
  std::optional<Retangulo> achada;
  esperar(
      [&] {
        percorrer(display_, DefaultRootWindow(display_), [&](Window w) {
          Retangulo r;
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

int ProgramaX::dialogos_visiveis() {
  int n = 0;
  percorrer(display_, DefaultRootWindow(display_), [&](Window w) {
    XClassHint classe{};
    if (!XGetClassHint(display_, w, &classe)) return;
    if (classe.res_class && std::string(classe.res_class) == "Toplevel" && visivel(display_, w)) {
      ++n;
    }
    if (classe.res_name) XFree(classe.res_name);
    if (classe.res_class) XFree(classe.res_class);
  });
  return n;
}

std::optional<Retangulo> ProgramaX::procurar_cor(const Retangulo& area, Rgb8 cor, int* quantos) {
  XImage* img = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y, area.largura,
                          area.altura, AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  int x0 = area.largura, y0 = area.altura, x1 = -1, y1 = -1, n = 0;
  for (int y = 0; y < area.altura; ++y) {
    for (int x = 0; x < area.largura; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      if (static_cast<int>((p >> 16) & 0xff) == cor.r &&
          static_cast<int>((p >> 8) & 0xff) == cor.g && static_cast<int>(p & 0xff) == cor.b) {
        ++n;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  }
  XDestroyImage(img);
  if (quantos) *quantos = n;
  if (n == 0) return std::nullopt;
  return Retangulo{area.x + x0, area.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

void ProgramaX::clicar(int x, int y) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(100ms);  // the pointer's crossing events first
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, 50);
  XSync(display_, False);
}

void ProgramaX::fotografar(const std::string& nome) {
  const fs::path destino = pasta_artefatos() / (nome + ".png");
  const int screen = DefaultScreen(display_);
  const int largura = DisplayWidth(display_, screen), altura = DisplayHeight(display_, screen);
  XImage* img = XGetImage(display_, DefaultRootWindow(display_), 0, 0, largura, altura, AllPlanes,
                          ZPixmap);
  if (!img) return;
  // A plain PPM piped through ImageMagick, which the tests already need.
  const fs::path ppm = fs::path(instalacao_).parent_path() / (nome + ".ppm");
  {
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << largura << " " << altura << "\n255\n";
    for (int y = 0; y < altura; ++y) {
      for (int x = 0; x < largura; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        const char rgb[3] = {static_cast<char>((p >> 16) & 0xff), static_cast<char>((p >> 8) & 0xff),
                             static_cast<char>(p & 0xff)};
        f.write(rgb, 3);
      }
    }
  }
  XDestroyImage(img);
  const pid_t convert = iniciar_processo({"convert", ppm.string(), destino.string()});
  waitpid(convert, nullptr, 0);
}

}  // namespace vorelian::teste

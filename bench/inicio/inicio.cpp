// Start-up time as the user sees it: from starting the program's process to
// its root window, which holds the first screen, standing mapped on the
// display. The program runs as it ships (fingerprint queries, example import
// check, fonts, splash); each run is ended once the window is mapped.
//
// The anchor is a bare Tk window: `wish` making its root window borderless
// and as large as the screen, measured the same way, alternating run by run
// with the program so that both see the same load.
//
// Usage: bench_inicio <installed vorelian executable> [runs, default 10]
// under a display (xvfb-run -s "-screen 0 1920x1080x24"). Prints every run,
// both medians in milliseconds and their ratio. One unmeasured start of each
// comes first: the first start of a fresh installation also imports the
// examples.
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Relogio = std::chrono::steady_clock;

// The program opens in full screen: its root window is the first window
// that covers the whole screen while mapped. It may map beside the screen
// first and move onto it, so a move counts as well as a map.
bool cobre_a_tela(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return false;
  return a.map_state == IsViewable && a.x == 0 && a.y == 0 &&
         a.width == DisplayWidth(d, DefaultScreen(d)) &&
         a.height == DisplayHeight(d, DefaultScreen(d));
}

// What the bare Tk window runs: its root window made as the program makes
// its own (no frame, the whole screen, above the others).
constexpr const char* kJanelaNua =
    "wm overrideredirect . 1\n"
    "wm geometry . [winfo screenwidth .]x[winfo screenheight .]+0+0\n"
    "wm attributes . -topmost 1\n"
    ". configure -background black\n";

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds from spawning `argv` to the map of a window covering the
// screen; nothing when it did not come within 20 s.
std::optional<double> medir(Display* d, const std::vector<std::string>& comando) {
  const Window raiz = DefaultRootWindow(d);
  XSelectInput(d, raiz, SubstructureNotifyMask);
  XSync(d, True);

  std::vector<char*> argv;
  for (const std::string& a : comando) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto inicio = Relogio::now();
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;

  std::optional<double> ms;
  const int fd = ConnectionNumber(d);
  while (!ms && Relogio::now() - inicio < std::chrono::seconds(20)) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      const bool mudou = ev.type == MapNotify || ev.type == ConfigureNotify;
      if (mudou && cobre_a_tela(d, ev.type == MapNotify ? ev.xmap.window : ev.xconfigure.window)) {
        ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
        break;
      }
    }
    if (!ms) {
      fd_set leitura;
      FD_ZERO(&leitura);
      FD_SET(fd, &leitura);
      timeval espera{0, 10'000};
      select(fd + 1, &leitura, nullptr, nullptr, &espera);
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XSelectInput(d, raiz, NoEventMask);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_inicio <vorelian executable> [runs]\n", stderr);
    return 2;
  }
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fputs("bench_inicio needs a display\n", stderr);
    return 2;
  }
  char modelo[] = "/tmp/bench-inicio-XXXXXX.tcl";
  const int fd = mkstemps(modelo, 4);
  if (fd < 0 || write(fd, kJanelaNua, std::char_traits<char>::length(kJanelaNua)) < 0) return 2;
  close(fd);
  struct Candidato {
    const char* nome;
    std::vector<std::string> comando;
    std::vector<double> tempos;
  } candidatos[] = {{"vorelian", {argv[1]}, {}}, {"bare wish", {"/usr/bin/wish", modelo}, {}}};

  for (Candidato& c : candidatos) {
    if (!medir(d, c.comando)) {
      std::fprintf(stderr, "warm-up of %s: no full-screen window mapped within 20 s\n", c.nome);
      return 1;
    }
  }
  for (int i = 0; i < rodadas; ++i) {
    for (Candidato& c : candidatos) {
      const auto ms = medir(d, c.comando);
      if (!ms) {
        std::fprintf(stderr, "run %d of %s: no full-screen window mapped within 20 s\n", i + 1,
                     c.nome);
        return 1;
      }
      std::printf("run %2d: %-10s %7.1f ms\n", i + 1, c.nome, *ms);
      c.tempos.push_back(*ms);
      usleep(200'000);  // let the display settle between runs
    }
  }
  unlink(modelo);
  const double programa = mediana(candidatos[0].tempos), nua = mediana(candidatos[1].tempos);
  std::printf("start to first screen mapped: median %.1f ms over %d runs\n", programa, rodadas);
  std::printf("bare wish window mapped:      median %.1f ms over %d runs\n", nua, rodadas);
  std::printf("ratio %.2f (target under 1.5)\n", programa / nua);
  XCloseDisplay(d);
  return 0;
}

// Start-up time as the user sees it: from starting the program's process to
// its root window, which holds the first screen, being mapped on the
// display. The program runs as it ships (fingerprint queries, example import
// check, fonts, splash); each run is ended once the window is mapped.
//
// Usage: bench_inicio <installed vorelian executable> [runs, default 10]
// under a display (xvfb-run -s "-screen 0 1920x1080x24"). Prints every run
// and the median in milliseconds. One unmeasured start comes first: the
// first start of a fresh installation also imports the examples.
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Relogio = std::chrono::steady_clock;

// The program opens in full screen: its root window is the first window
// mapped that covers the whole screen.
bool cobre_a_tela(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return false;
  return a.width == DisplayWidth(d, DefaultScreen(d)) &&
         a.height == DisplayHeight(d, DefaultScreen(d));
}

// Milliseconds from spawning `programa` to the map of its root window;
// nothing when it did not come within 20 s.
std::optional<double> medir(Display* d, const char* programa) {
  const Window raiz = DefaultRootWindow(d);
  XSelectInput(d, raiz, SubstructureNotifyMask);
  XSync(d, True);

  char* argv[] = {const_cast<char*>(programa), nullptr};
  pid_t pid = 0;
  const auto inicio = Relogio::now();
  if (posix_spawn(&pid, programa, nullptr, nullptr, argv, environ) != 0) return std::nullopt;

  std::optional<double> ms;
  const int fd = ConnectionNumber(d);
  while (!ms && Relogio::now() - inicio < std::chrono::seconds(20)) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == MapNotify && cobre_a_tela(d, ev.xmap.window)) {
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
  if (!medir(d, argv[1])) {
    std::fputs("warm-up: the root window was not mapped within 20 s\n", stderr);
    return 1;
  }
  std::vector<double> tempos;
  for (int i = 0; i < rodadas; ++i) {
    const auto ms = medir(d, argv[1]);
    if (!ms) {
      std::fprintf(stderr, "run %d: the root window was not mapped within 20 s\n", i + 1);
      return 1;
    }
    std::printf("run %2d: %7.1f ms\n", i + 1, *ms);
    tempos.push_back(*ms);
    usleep(200'000);  // let the display settle between runs
  }
  std::sort(tempos.begin(), tempos.end());
  const size_t n = tempos.size();
  const double mediana = n % 2 ? tempos[n / 2] : (tempos[n / 2 - 1] + tempos[n / 2]) / 2;
  std::printf("start to first screen mapped: median %.1f ms over %zu runs (target < 300 ms)\n",
              mediana, n);
  XCloseDisplay(d);
  return 0;
}

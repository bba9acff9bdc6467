// A screen change as the user sees it: from asking for the identification
// screen on the profile screen to the new screen drawn (Tk has no event or
// idle work left and the X server has taken every request), and back.
//
// The anchor, measured in the same run on a fresh interpreter: as many plain
// Tk windows (labels in frames) made in place of the old ones and drawn the
// same way.
// Prints p50 / p99 / max of both and the ratio of the medians.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../apoio/app_quieto.h"
#include "../apoio/ate_desenhar.h"
#include "../apoio/maquina.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/widget.h"
#include "shell/vorelian_app.h"

namespace fs = std::filesystem;
namespace tk = vorelian::tk;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kTrocas = 40;

struct Figuras {
  double p50, p99, maximo;
};

Figuras resumir(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto q = [&](double f) { return v[static_cast<size_t>(std::ceil(f * v.size())) - 1]; };
  return {q(0.50), q(0.99), v.back()};
}

void imprimir(const char* nome, const std::vector<double>& v) {
  const Figuras f = resumir(v);
  std::printf("%-28s p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   (%zu)\n", nome, f.p50, f.p99,
              f.maximo, v.size());
}

// Milliseconds from calling `mudar` to everything it caused drawn.
template <class F>
double medir(F mudar) {
  vorelian::bench::ate_desenhar();
  const auto t0 = Relogio::now();
  mudar();
  vorelian::bench::ate_desenhar();
  return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
}

// Windows under `w`, itself included.
int janelas(const std::string& w) {
  int n = 1;
  for (const tk::Obj& filho : tk::chamar("winfo", "children", w).itens())
    n += janelas(filho.texto());
  return n;
}

// `n` plain Tk windows: frames of ten labels, replacing the previous ones.
void tela_nua(int n) {
  if (tk::chamar("winfo", "exists", ".nua").booleano()) tk::chamar("destroy", ".nua");
  tk::chamar("frame", ".nua", "-background", "gray10");
  tk::chamar("place", ".nua", "-x", 0, "-y", 0, "-relwidth", 1, "-relheight", 1);
  for (int i = 0; i < n; i += 10) {
    const std::string quadro = ".nua.q" + std::to_string(i);
    tk::chamar("frame", quadro, "-background", "gray15");
    tk::chamar("pack", quadro, "-fill", "x");
    for (int j = 1; j < 10 && i + j < n; ++j) {
      const std::string rotulo = quadro + ".r" + std::to_string(j);
      tk::chamar("label", rotulo, "-text", "Texto " + std::to_string(i + j), "-background",
                 "gray15", "-foreground", "white", "-font", "{} -16");
      tk::chamar("pack", rotulo, "-side", "left");
    }
  }
}

}  // namespace

int main() {
  const fs::path raiz = vorelian::bench::preparar_instalacao("troca");

  std::vector<double> ida, volta, nua;
  int n = 0;
  {
    tk::Interpretador interpretador;
    vorelian::VorelianApp app(vorelian::bench::servicos_quietos());
    app.fechar_splash();
    app.sessao().perfil = "participante";
    app.sessao().ambiente = "pesquisa";
    std::printf("%d changes each way, load average %s on %u cores\n", kTrocas,
                vorelian::bench::carga_da_maquina().c_str(), std::thread::hardware_concurrency());
    for (int i = -1; i < kTrocas; ++i) {  // the first round warms fonts and pictures up
      const double a = medir([&] { app.navegar("identificacao"); });
      if (i == -1) n = janelas(".");
      const double b = medir([&] { app.navegar("perfil"); });
      if (i < 0) continue;
      ida.push_back(a);
      volta.push_back(b);
    }
  }
  {
    tk::Interpretador interpretador;
    tk::chamar("wm", "geometry", ".", "1920x1080+0+0");
    tk::chamar("wm", "overrideredirect", ".", 1);
    for (int i = -1; i < kTrocas; ++i) {
      const double t = medir([&] { tela_nua(n); });
      if (i >= 0) nua.push_back(t);
    }
  }
  std::printf("identification screen: %d windows\n", n);
  imprimir("profile -> identification", ida);
  imprimir("identification -> profile", volta);
  imprimir("bare Tk, as many windows", nua);
  std::printf("ratio (medians, profile -> identification / bare Tk) %.2f\n",
              resumir(ida).p50 / resumir(nua).p50);
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return 0;
}

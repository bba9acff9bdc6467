// Cost of one refresh of the pre-test monitor on the UI thread, the thread
// that also runs the session's timers: the refresh call itself, and the call
// plus the redraws and layout it queues for when Tk is idle. Three cases over
// 3,000 refreshes each (ten minutes at five a second):
//  - none: no refresh, the idle pass alone (the baseline);
//  - steady: nothing changed since the last refresh;
//  - running: a live phase, the time every fifth refresh, a click every
//    third, the grid shown and hidden every ten refreshes;
//  - worst: every value, cell and section changes on every refresh.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../apoio/maquina.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/tk/interpretador.h"
#include "telas/execucao/painel_monitor.h"

namespace kit = vorelian::kit;
namespace tk = vorelian::tk;
using vorelian::sessao::ModeloMonitor;
using vorelian::telas::PainelMonitor;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kRefreshes = 3000;

struct Figuras {
  double p50, p99, maximo, media;  // microseconds
};

Figuras resumir(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  auto quantil = [&](double q) { return us[static_cast<size_t>(std::ceil(q * us.size())) - 1]; };
  double soma = 0;
  for (double v : us) soma += v;
  return {quantil(0.50), quantil(0.99), us.back(), soma / us.size()};
}

// The model of refresh `i` of a fixed-ratio phase in progress.
ModeloMonitor em_curso(int i) {
  ModeloMonitor m;
  m.fase = "2 de 5";
  m.esquema = "FR  n=5";
  m.n_visivel = "10s";
  m.x_intervalo = "2s";
  m.criterio = "25 ref / 5 min";
  m.alvo_nome = "estrela.png";
  m.alvo_tipo = "Fixa";
  const int cliques = i / 3;
  const int segundos = i / 5;
  m.reforcos = std::to_string(cliques / 5) + " / 25";
  std::string s = std::to_string(segundos % 60);
  m.tempo_fase = std::to_string(segundos / 60) + ":" + (s.size() < 2 ? "0" : "") + s;
  m.cl_alvo = std::to_string(cliques);
  m.cl_outros = std::to_string(cliques / 2);
  m.cl_vazia = "0";
  const bool visivel = (i / 10) % 2 == 0;
  for (int c = 0; c < 9; ++c) {
    const bool alvo = c == 4, figura = c % 2 == 0 || alvo;
    using vorelian::sessao::SentidoCelula;
    m.posicoes[c] = {std::to_string(c + 1), !visivel ? SentidoCelula::oculta
                                            : alvo   ? SentidoCelula::alvo
                                            : figura ? SentidoCelula::neutra
                                                     : SentidoCelula::vazia};
    m.cliques[c] = !figura ? vorelian::sessao::CelulaMini{"—", SentidoCelula::vazia}
                   : alvo  ? vorelian::sessao::CelulaMini{m.cl_alvo, SentidoCelula::alvo}
                           : vorelian::sessao::CelulaMini{std::to_string(cliques / 8),
                                                          SentidoCelula::neutra};
  }
  return m;
}

// Every value differs from the previous refresh's.
ModeloMonitor tudo_muda(int i) {
  ModeloMonitor m = em_curso(i * 317);
  m.fase = std::to_string(i % 7 + 1) + " de 9";
  m.esquema = i % 2 ? "Ext  inat=—" : "LAG";
  m.criterio = std::to_string(i) + " min";
  m.secao_alvo = m.secao_reforcos = i % 2 == 0;
  m.secao_lag = i % 2 == 1;
  m.lag_apresentado = std::to_string(i % 8) + " / 8";
  for (int c = 0; c < 9; ++c) {
    m.posicoes[c].sentido =
        i % 2 ? vorelian::sessao::SentidoCelula::neutra : vorelian::sessao::SentidoCelula::vazia;
    m.cliques[c].texto = std::to_string(i + c);
  }
  return m;
}

struct Medidas {
  std::vector<double> chamada, com_redesenho;
};

// `modelo` empty: no refresh at all, the bare cost of the idle pass.
Medidas medir(PainelMonitor& mon, const std::function<ModeloMonitor(int)>& modelo) {
  Medidas r;
  for (int i = 0; i < kRefreshes; ++i) {
    const ModeloMonitor m = modelo ? modelo(i) : ModeloMonitor{};
    const auto t0 = Relogio::now();
    if (modelo) {
      mon.atualizar(m);
      mon.mostrar_progresso("FR5: " + std::to_string(i / 3 % 5) + "/5 resp");
    }
    const auto t1 = Relogio::now();
    tk::update_idletasks();
    const auto t2 = Relogio::now();
    r.chamada.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    r.com_redesenho.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
    tk::update();  // what X sends back (exposures) before the next refresh
  }
  return r;
}

void imprimir(const char* caso, const Medidas& m) {
  for (auto [nome, v] :
       {std::pair{"call", &m.chamada}, std::pair{"call+redraw", &m.com_redesenho}}) {
    const Figuras f = resumir(*v);
    std::printf("%-8s %-12s mean %7.1f us  p50 %7.1f us  p99 %7.1f us  max %8.1f us\n", caso, nome,
                f.media, f.p50, f.p99, f.maximo);
  }
}

}  // namespace

int main() {
  tk::Interpretador interpretador;
  kit::Janela raiz;
  raiz.geometria(1920, 1080, 0, 0);
  auto& tela = kit::criar<kit::Quadro>(raiz, kit::OpcoesQuadro{.cor = "gray10", .raio = 0});
  tela.pack({.preencher = "both", .expandir = true});
  auto& mon = kit::criar<PainelMonitor>(tela, 1080, 260);
  tk::update();

  std::printf("%d refreshes per case, 1920x1080, panel 260; load average %s on %u cores\n",
              kRefreshes, vorelian::bench::carga_da_maquina().c_str(),
              std::thread::hardware_concurrency());
  const ModeloMonitor fixo = em_curso(100);
  medir(mon, [&](int) { return fixo; });  // warm-up: fonts, glyph caches
  imprimir("none", medir(mon, nullptr));
  imprimir("steady", medir(mon, [&](int) { return fixo; }));
  imprimir("running", medir(mon, em_curso));
  imprimir("worst", medir(mon, tudo_muda));
  return 0;
}

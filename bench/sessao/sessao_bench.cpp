// Timing of sessions on the real session screen while the program's four
// thumbnail workers keep decoding a large photo, with real presses (XTest) on
// the cells about five times a second for the whole run:
//  1. a 3-minute session: one FT 1 s phase (display 5 s, blank 2 s, ended by
//     a 3-minute time criterion) with nine large pictures; presses there earn
//     nothing and redraw only what the pointer passes over;
//  2. a 1-minute CRF session on the same pictures with a fixed target, half
//     the presses aimed at it: each of those shows the feedback colour and a
//     point.
//
// Reported, as p50 / p99 / max: how late each point runs after its deadline
// (when its timer step starts, and once Tk has drawn everything it caused),
// and for presses, from sending the press to the X server to the end of the
// drawing it caused. "Drawn" is when Tk has no event or idle work left and
// the X server has taken every request (XSync). Also: results rows against
// the phase's elapsed whole seconds (one row per second is the target, plus
// the blank row every phase starts with), and how far the phase's end lies
// from its nominal moment and from the deadline of the step that ended it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <tk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../apoio/app_quieto.h"
#include "../apoio/ate_desenhar.h"
#include "../apoio/maquina.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"
#include "plataforma/tk/vida.h"
#include "shell/vorelian_app.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/quadro/recursos_editor.h"

namespace fs = std::filesystem;
namespace tk = vorelian::tk;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;
using vorelian::telas::TelaExecucao;

namespace {

constexpr int kMinutos = 3;
constexpr int kMinutosCrf = 1;
constexpr int kIntervaloToquesMs = 200;

double ms(Relogio::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Figuras {
  double p50, p99, maximo;
};

Figuras resumir(std::vector<Relogio::duration> v) {
  if (v.empty()) return {0, 0, 0};
  std::sort(v.begin(), v.end());
  auto q = [&](double f) { return ms(v[static_cast<size_t>(std::ceil(f * v.size())) - 1]); };
  return {q(0.50), q(0.99), ms(v.back())};
}

void imprimir(const char* nome, const std::vector<Relogio::duration>& v) {
  const Figuras f = resumir(v);
  std::printf("%-24s p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   (%zu)\n", nome, f.p50, f.p99,
              f.maximo, v.size());
}

// The program's own thumbnail pool (four workers, below the program's
// priority) kept busy making thumbnails of a large photo, over and over: the
// decoding a session screen meets (its panel's pictures, a gallery's loads
// still draining).
class CargaDecodificacao {
 public:
  explicit CargaDecodificacao(fs::path foto) {
    for (int i = 0; i < vorelian::telas::MAXIMO_TRABALHADORES_MINIATURAS; ++i)
      vorelian::telas::THUMB_EXECUTOR().submeter([this, foto] {
        while (!parar_) {
          vorelian::imagem::abrir_ajustada(foto, {300, 200});
          ++feitas;
        }
      });
  }
  ~CargaDecodificacao() {
    parar_ = true;
    vorelian::telas::THUMB_EXECUTOR().encerrar();
  }
  std::atomic<int> feitas{0};

 private:
  std::atomic<bool> parar_{false};
};

Json fase(const char* esquema, Json params, int minutos, const Json& estimulos) {
  return {{"esquema", esquema},
          {"params", std::move(params)},
          {"n_segundos", 5},
          {"x_segundos", 2},
          {"criterio_tempo_min", std::to_string(minutos)},
          {"criterio_reforcos", ""},
          {"figura_alvo", "Fixa"},
          {"figura_fixa", "f0.jpg"},
          {"estimulos", estimulos}};
}

// Where a measurement goes once everything it caused has been drawn.
struct Pendente {
  Relogio::time_point desde;
  std::vector<Relogio::duration>* serie;
};

// Runs the loop; after an event that left measurements waiting, waits for
// everything it caused to be drawn and closes them.
class Medidor {
 public:
  void esperar(Relogio::time_point desde, std::vector<Relogio::duration>& serie) {
    pendentes_.push_back({desde, &serie});
  }

  // Runs the loop until `fim` says so or `limite` passes.
  template <class Fim>
  void correr(Fim fim, Relogio::time_point limite) {
    while (!fim() && Relogio::now() < limite) {
      if (!tk::processar_um_evento(100ms) || pendentes_.empty()) continue;
      vorelian::bench::ate_desenhar();
      const auto agora = Relogio::now();
      for (const Pendente& p : pendentes_) p.serie->push_back(agora - p.desde);
      pendentes_.clear();
    }
  }

 private:
  std::vector<Pendente> pendentes_;
};

// Presses a cell of the session screen through the X server every 200 ms:
// the pointer moves onto the cell, button 1 goes down and up. Each press is
// timed from the moment it is sent; the root window's binding, which runs
// after the screen's own, hands it to the Medidor as a plain press or as one
// that earned a point.
class Toques {
 public:
  Toques(vorelian::VorelianApp& app, Medidor& medidor) : app_(app), medidor_(medidor) {
    tk::bind(
        tk::raiz(), "<ButtonPress-1>", [this](const tk::Evento&) { recebido(); }, vida_.vida());
    agendar();
  }

  std::vector<Relogio::duration> simples, com_ponto;
  // Share of presses aimed at the phase's target when it shows (else at random).
  double no_alvo = 0;

 private:
  // The session screen while its window lives (its cells with it).
  TelaExecucao* tela() const {
    auto* t = dynamic_cast<TelaExecucao*>(app_.frame_atual());
    return t && t->existe() ? t : nullptr;
  }

  void agendar() {
    tk::after(vida_.vida(), kIntervaloToquesMs, [this] {
      tocar();
      agendar();
    });
  }

  int escolher_celula(const TelaExecucao& t) {
    const auto& m = t.motor();
    if (m.alvo_nome() && std::uniform_real_distribution<>(0, 1)(sorteio_) < no_alvo)
      for (int i = 0; i < 9; ++i)
        if (m.posicoes()[i] == *m.alvo_nome()) return i;
    return std::uniform_int_distribution<>(0, 8)(sorteio_);
  }

  void tocar() {
    TelaExecucao* t = tela();
    if (!t) return;
    const tk::Widget& alvo = t->celula(escolher_celula(*t)).desenho();
    auto inteiro = [&](const char* o) {
      return static_cast<int>(tk::chamar("winfo", o, alvo).inteiro());
    };
    const int x = inteiro("rootx") + inteiro("width") / 2;
    const int y = inteiro("rooty") + inteiro("height") / 2;
    Display* d = Tk_Display(Tk_MainWindow(tk::interp_da_interface()));
    enviados_.push_back(Relogio::now());
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
  }

  void recebido() {
    if (enviados_.empty()) return;
    const auto enviado = enviados_.front();
    enviados_.pop_front();
    TelaExecucao* t = tela();
    const std::int64_t pontos = t ? t->motor().pontos() : 0;
    const bool ganhou = t == ultima_tela_ && pontos > pontos_vistos_;
    ultima_tela_ = t;
    pontos_vistos_ = pontos;
    medidor_.esperar(enviado, ganhou ? com_ponto : simples);
  }

  vorelian::VorelianApp& app_;
  Medidor& medidor_;
  tk::Sentinela vida_;
  std::deque<Relogio::time_point> enviados_;
  std::mt19937 sorteio_{41};
  TelaExecucao* ultima_tela_ = nullptr;
  std::int64_t pontos_vistos_ = 0;
};

}  // namespace

int main() {
  const fs::path raiz = vorelian::bench::preparar_instalacao("sessao");
  fs::create_directories(raiz / "figuras");

  std::printf("preparing pictures...\n");
  Json estimulos = Json::array();
  for (int i = 0; i < 9; ++i) {
    const fs::path p = raiz / "figuras" / ("f" + std::to_string(i) + ".jpg");
    const uint8_t c = static_cast<uint8_t>(20 * i);
    vorelian::imagem::gravar_jpeg(
        vorelian::imagem::ImagemRgb::preenchida({4000, 3000}, {c, 120, 200}), p, 90);
    estimulos.push_back(p.string());
  }
  const fs::path foto_carga = raiz / "figuras" / "carga.jpg";
  vorelian::imagem::gravar_jpeg(vorelian::imagem::ImagemRgb::preenchida({6000, 4000}, {90, 90, 90}),
                                foto_carga, 90);

  tk::Interpretador interpretador;
  vorelian::VorelianApp app(vorelian::bench::servicos_quietos());
  app.fechar_splash();
  tk::update();
  auto& sessao = app.sessao();
  sessao.nome_ficticio = "bench";
  sessao.experimento = {{"nome", "bench"},
                        {"fases", {fase("FT", {{"ft_segundos", 1}}, kMinutos, estimulos)}}};

  std::printf(
      "%d-minute FT 1 s session, display 5 s / blank 2 s, then a %d-minute CRF session; "
      "load average %s on %u cores\n",
      kMinutos, kMinutosCrf, vorelian::bench::carga_da_maquina().c_str(),
      std::thread::hardware_concurrency());
  // Stopped before the installation folder goes: its workers would fail on
  // every picture after that.
  std::optional<CargaDecodificacao> carga(std::in_place, foto_carga);
  Medidor medidor;
  Toques toques(app, medidor);
  app.navegar("execucao");
  auto* tela = dynamic_cast<TelaExecucao*>(app.frame_atual());
  if (!tela) return 1;

  std::vector<Relogio::duration> atraso_passo, atraso_desenho, atraso_todos;
  std::optional<Relogio::time_point> inicio_fase, fim_fase, primeiro_ponto;
  std::int64_t pontos_antes = 0;
  size_t linhas = 0, linhas_p1 = 0;
  Relogio::time_point comecou{};
  tela->agendador().observar({.antes =
                                  [&](Relogio::time_point prazo) {
                                    comecou = Relogio::now();
                                    atraso_todos.push_back(comecou - prazo);
                                    pontos_antes = tela->motor().pontos();
                                  },
                              .depois =
                                  [&](Relogio::time_point prazo) {
                                    const auto& m = tela->motor();
                                    if (!inicio_fase && m.estado_esquema()) inicio_fase = comecou;
                                    if (m.pontos() > pontos_antes) {
                                      if (!primeiro_ponto) primeiro_ponto = prazo;
                                      atraso_passo.push_back(comecou - prazo);
                                      medidor.esperar(prazo, atraso_desenho);
                                    }
                                    if (m.encerrado() && !fim_fase) {
                                      fim_fase = comecou;
                                      linhas_p1 = m.linhas_p1().size();
                                      linhas = linhas_p1 + m.linhas_p2().size();
                                    }
                                  }});

  auto no_encerramento = [&] { return app.tela_atual() == "encerramento"; };
  medidor.correr(no_encerramento, Relogio::now() + std::chrono::minutes(kMinutos) + 60s);
  if (!inicio_fase || !fim_fase) {
    std::printf("the session did not end in time\n");
    return 1;
  }
  const std::vector<Relogio::duration> toques_ft = std::move(toques.simples);
  toques.simples.clear();
  toques.com_ponto.clear();

  sessao.experimento = {{"nome", "bench"},
                        {"fases", {fase("CRF", Json::object(), kMinutosCrf, estimulos)}}};
  toques.no_alvo = 0.5;
  app.navegar("execucao");
  medidor.correr(no_encerramento, Relogio::now() + std::chrono::minutes(kMinutosCrf) + 60s);
  if (!no_encerramento()) {
    std::printf("the CRF session did not end in time\n");
    return 1;
  }

  const double decorrido = std::chrono::duration<double>(*fim_fase - *inicio_fase).count();
  // The phase's time runs from its start, picture preparation included; its
  // criteria are checked on the schedule's one-second steps, which start once
  // the pictures are ready (one second before the first point).
  const auto erro_fim = *fim_fase - (*inicio_fase + std::chrono::minutes(kMinutos));
  const auto passos = *primeiro_ponto - 1s;
  const auto preparo = passos - *inicio_fase;
  const auto erro_passo = *fim_fase - (passos + std::chrono::minutes(kMinutos));
  std::printf("FT session:\n");
  std::printf("rows written             %zu (%zu display, %zu blank) over %.3f s of phase\n",
              linhas, linhas_p1, linhas - linhas_p1, decorrido);
  imprimir("point, step starts", atraso_passo);
  imprimir("point, drawn", atraso_desenho);
  imprimir("press, drawn", toques_ft);
  imprimir("every timer step", atraso_todos);
  std::printf(
      "phase end error          %+.2f ms after its nominal end (%.2f ms of picture preparation, "
      "%+.2f ms after its last step's deadline)\n",
      ms(erro_fim), ms(preparo), ms(erro_passo));
  std::printf("CRF session:\n");
  imprimir("press, drawn", toques.simples);
  imprimir("press with point, drawn", toques.com_ponto);
  std::printf("thumbnails made by the load workers: %d\n", carga->feitas.load());
  carga.reset();
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return 0;
}

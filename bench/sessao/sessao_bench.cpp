// Timing of a 3-minute session on the real session screen: one FT 1 s phase
// (display 5 s, blank 2 s, ended by a 3-minute time criterion) with nine large
// pictures, while four threads keep decoding and scaling large photos.
//
// Reported: results rows against the phase's elapsed whole seconds (one row
// per second is the target, plus the blank row every phase starts with), how
// late each point runs after its deadline (when its timer step starts, and
// once the redraw it queued has been drawn) as p50 / p99 / max, and how far
// the phase's end lies from its nominal moment and from the deadline of the
// step that ended it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base.h"
#include "config_backend.h"
#include "configuracao.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"
#include "telas/tela_execucao.h"
#include "vorelian_app.h"

namespace fs = std::filesystem;
namespace tk = vorelian::tk;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kMinutos = 3;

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

// Four threads decoding a large photo and scaling it down, over and over.
class CargaDecodificacao {
 public:
  explicit CargaDecodificacao(fs::path foto) {
    for (int i = 0; i < 4; ++i)
      threads_.emplace_back([this, foto] {
        while (!parar_) {
          auto rgb = vorelian::imagem::abrir_rgb(foto);
          vorelian::imagem::redimensionar(rgb, {300, 200});
          ++feitas;
        }
      });
  }
  ~CargaDecodificacao() {
    parar_ = true;
    for (auto& t : threads_) t.join();
  }
  std::atomic<int> feitas{0};

 private:
  std::atomic<bool> parar_{false};
  std::vector<std::thread> threads_;
};

std::string carga_da_maquina() {
  std::string linha;
  std::ifstream("/proc/loadavg") >> linha;
  return linha;
}

vorelian::ServicosPartida servicos_quietos() {
  return {.importar_exemplos = [] {},
          .carregar_instalacao = [] { return Json::object(); },
          .registrar = [](std::string_view, Json) {},
          .tentar_envio = [] {},
          .relatar_presenca = [](std::string) {},
          .verificar_versao = [](vorelian::atualizacao::RetornoVerificacao) {}};
}

}  // namespace

int main() {
  char modelo[] = "/tmp/bench-sessao-XXXXXX";
  const fs::path raiz = mkdtemp(modelo);
  for (const char* p : {"instalacao/dados", "home", "appdata", "figuras", "resultados"})
    fs::create_directories(raiz / p);
  setenv("HOME", (raiz / "home").c_str(), 1);
  setenv("APPDATA", (raiz / "appdata").c_str(), 1);
  vorelian::definir_pasta_base(raiz / "instalacao");
  vorelian::recarregar_configuracao_instalacao();
  vorelian::alterar_config("pasta_csv", (raiz / "resultados").string());
  vorelian::alterar_config("analytics", false);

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
  vorelian::VorelianApp app(servicos_quietos());
  app.fechar_splash();
  tk::update();
  app.sessao["nome_ficticio"] = "bench";
  app.sessao["experimento"] = {{"nome", "bench"},
                               {"fases",
                                {{{"esquema", "FT"},
                                  {"params", {{"ft_segundos", 1}}},
                                  {"n_segundos", 5},
                                  {"x_segundos", 2},
                                  {"criterio_tempo_min", std::to_string(kMinutos)},
                                  {"criterio_reforcos", ""},
                                  {"estimulos", estimulos}}}}};

  std::printf("%d-minute session, FT 1 s, display 5 s / blank 2 s; load average %s on %u cores\n",
              kMinutos, carga_da_maquina().c_str(), std::thread::hardware_concurrency());
  CargaDecodificacao carga(foto_carga);
  app.navegar("execucao");
  auto* tela = dynamic_cast<vorelian::telas::TelaExecucao*>(app.frame_atual());
  if (!tela) return 1;
  const tk::Vida vida_tela = tela->vida();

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
                                      tk::after_idle(vida_tela, [&atraso_desenho, prazo] {
                                        atraso_desenho.push_back(Relogio::now() - prazo);
                                      });
                                    }
                                    if (m.encerrado() && !fim_fase) {
                                      fim_fase = comecou;
                                      linhas_p1 = m.linhas_p1().size();
                                      linhas = linhas_p1 + m.linhas_p2().size();
                                    }
                                  }});

  const auto limite = Relogio::now() + std::chrono::minutes(kMinutos) + 60s;
  while (app.tela_atual() != "encerramento" && Relogio::now() < limite)
    tk::processar_um_evento(100ms);
  if (!inicio_fase || !fim_fase) {
    std::printf("the session did not end in time\n");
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
  std::printf("rows written        %zu (%zu display, %zu blank) over %.3f s of phase\n", linhas,
              linhas_p1, linhas - linhas_p1, decorrido);
  auto imprimir = [](const char* nome, const Figuras& f, size_t n) {
    std::printf("%-20s p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   (%zu)\n", nome, f.p50, f.p99,
                f.maximo, n);
  };
  imprimir("point, step starts", resumir(atraso_passo), atraso_passo.size());
  imprimir("point, drawn", resumir(atraso_desenho), atraso_desenho.size());
  imprimir("every timer step", resumir(atraso_todos), atraso_todos.size());
  std::printf(
      "phase end error     %+.2f ms after its nominal end (%.2f ms of picture preparation, "
      "%+.2f ms after its last step's deadline)\n",
      ms(erro_fim), ms(preparo), ms(erro_passo));
  std::printf("pictures decoded by the load threads: %d\n", carga.feitas.load());
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return 0;
}

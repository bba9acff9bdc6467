// The history screen taking an answer of 5,000 sessions (more than the
// backend client ever asks for). Measures, on the screen at 1920x1080:
//  - the time from the answer to a usable table: the records filtered, the
//    menus filled, the table's rows drawn and the loop idle again;
//  - the longest gap between two turns of the event loop meanwhile (a 1 ms
//    timer re-armed on every run);
//  - the longest time one wheel step takes over the list, 200 steps down,
//    until its rows are filled and drawn.
// Anchors measured in the same run: the same time for a bare Tk window
// with one label (built, drawn, idle), and the longest gap of the same
// timer on a bare window over as long a time.
//
// Usage (under a display): bench_telas_historico [number of sessions]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "fundacao/base.h"
#include "laco.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/historico/tela_historico.h"

namespace fs = std::filesystem;
namespace kit = vorelian::kit;
namespace tk = vorelian::tk;
using vorelian::telas::TelaHistorico;
using Json = nlohmann::ordered_json;
using vorelian::bench::ms;
using vorelian::bench::Pulso;
using vorelian::bench::ate_ocioso;
using vorelian::bench::Relogio;
using vorelian::bench::rodar_por;
using namespace std::chrono_literals;

namespace {



std::vector<Json> sessoes(int n) {
  std::vector<Json> r;
  r.reserve(n);
  for (int i = 0; i < n; ++i) {
    char ini[40];
    std::snprintf(ini, sizeof ini, "2025-%02d-%02dT%02d:%02d:00+00:00", 12 - i / 600 % 12,
                  28 - i / 24 % 28, 23 - i % 24, i % 60);
    r.push_back({{"instituicao", "Escola"},
                 {"numero_maquina", i % 12 + 1},
                 {"experimento_nome", "Experimento " + std::to_string(i % 40)},
                 {"ambiente", i % 2 ? "aula" : "pesquisa"},
                 {"sujeito", "P" + std::to_string(i)},
                 {"iniciado_em", ini},
                 {"duracao_segundos", 600 + i % 900},
                 {"total_respostas", i % 500},
                 {"total_reforcos", i % 50},
                 {"concluido", i % 7 != 0}});
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int quantidade = argc > 1 ? std::atoi(argv[1]) : 5000;
  // A private installation and per-user folder: no backend, no trace left.
  std::string modelo = (fs::temp_directory_path() / "bench-historico-XXXXXX").string();
  if (!mkdtemp(modelo.data())) return 1;
  const fs::path base = modelo;
  vorelian::definir_pasta_base(base);
  setenv("APPDATA", (base / "usuario").c_str(), 1);
  const std::vector<Json> dados = sessoes(quantidade);

  tk::Interpretador interpretador;
  vorelian::teste::ContextoFalso contexto(1920, 1080);
  contexto.estado.perfil = "professor";
  contexto.raiz.geometria(1920, 1080, 0, 0);
  Pulso pulso;
  pulso.iniciar();

  tk::update();
  // Anchor 1: the window filled by a bare frame with one label, built and drawn.
  auto inicio = Relogio::now();
  auto& nua = kit::criar<kit::Quadro>(contexto.raiz, kit::OpcoesQuadro{.cor = "gray10", .raio = 0});
  nua.pack({.preencher = "both", .expandir = true});
  kit::criar<kit::Rotulo>(nua, kit::OpcoesRotulo{.texto = "Vorelian"}).pack();
  tk::update();
  const auto janela_nua = Relogio::now() - inicio;
  nua.destroy();
  tk::update();

  auto& tela = kit::criar<TelaHistorico>(contexto);
  tela.pack({.preencher = "both", .expandir = true});
  tk::update();
  rodar_por(400ms);  // the first load finds no backend and says so

  std::vector<Json> resposta = dados;  // what the worker hands over
  pulso.zerar();
  inicio = Relogio::now();
  tela.exibir_dados(std::move(resposta));
  const auto chamada = Relogio::now() - inicio;
  while (!tela.grade().pintada()) tk::processar_um_evento(5ms);
  ate_ocioso();
  const auto usavel = Relogio::now() - inicio;
  rodar_por(50ms);
  const auto gap_tabela = pulso.maior();
  const size_t mostradas = tela.grade().linhas_mostradas();
  const std::string rodape = tela.rodape().texto();

  // Scrolling down the list, one wheel notch at a time.
  pulso.zerar();
  Relogio::duration passo_maior{};
  for (int i = 0; i < 200; ++i) {
    const auto t0 = Relogio::now();
    tk::chamar("event", "generate", tela.grade().linha(0).tk(), "<Button-5>");
    while (!tela.grade().pintada()) tk::processar_um_evento(5ms);
    ate_ocioso();
    passo_maior = std::max(passo_maior, Relogio::now() - t0);
  }
  const size_t primeira = tela.grade().primeira();
  const auto gap_roda = pulso.maior();
  const auto duracao = Relogio::now() - inicio;

  tela.destroy();
  const auto gap_nua = vorelian::bench::gap_janela_nua(pulso, duracao);  // anchor 2

  std::printf("%d sessions, 1920x1080; load average %.1f\n", quantidade,
              vorelian::bench::carga_media());
  std::printf("bare window built and drawn (anchor): %7.1f ms\n", ms(janela_nua));
  std::printf("answer to usable table:               %7.1f ms (%zu rows drawn, footer \"%s\"); "
              "ratio %.1f\n",
              ms(usavel), mostradas, rodape.c_str(), ms(usavel) / ms(janela_nua));
  std::printf("  of which the call that takes the answer: %.1f ms\n", ms(chamada));
  std::printf("longest loop gap: table %.1f ms; bare window (anchor) %.1f ms; ratio %.1f\n",
              ms(gap_tabela), ms(gap_nua), ms(gap_tabela) / std::max(0.001, ms(gap_nua)));
  std::printf("wheel: 200 steps to record %zu, longest step %.1f ms, longest loop gap %.1f ms\n",
              primeira, ms(passo_maior), ms(gap_roda));
  fs::remove_all(base);
  return 0;
}

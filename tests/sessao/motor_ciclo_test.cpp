// The phase runner in virtual time: display and blank times, the time
// criterion, phase skipping, targets, placements and the phase ending.
#include <gtest/gtest.h>

#include "falsos.h"

namespace vorelian::sessao {
namespace {

using teste::Bancada;
using teste::fase;

TEST(Ciclo, TemposDeExibicaoEVazio) {
  struct Caso {
    Json n;  // null: key missing
    Json x;
    std::int64_t exibicao_ms;
    std::int64_t vazio_ms;
  } casos[] = {
      {nullptr, nullptr, 5000, 2000}, {0, 3, 5000, 3000}, {-3, 1, 1000, 1000}, {0.5, 1, 1000, 1000},
      {2.7, 1, 2000, 1000},           {"3", "", 3000, 0}, {"", 0, 5000, 0},
  };
  for (const auto& c : casos) {
    Json f = fase("CRF");
    f.erase("n_segundos");
    f.erase("x_segundos");
    if (!c.n.is_null()) f["n_segundos"] = c.n;
    if (!c.x.is_null()) f["x_segundos"] = c.x;
    Bancada b;
    b.iniciar(Json::array({f}));
    SCOPED_TRACE(f.dump());
    b.ate(c.exibicao_ms - 1);
    EXPECT_TRUE(b.motor->grade_visivel());
    EXPECT_EQ(b.vista.exibicoes, 1);
    b.ate(c.exibicao_ms);
    if (c.vazio_ms == 0) {
      // Back to back, with a new placement and no blank screen.
      EXPECT_TRUE(b.motor->grade_visivel());
      EXPECT_EQ(b.vista.exibicoes, 2);
      EXPECT_EQ(b.motor->ocorrencia_vazia(), 0);
      continue;
    }
    EXPECT_FALSE(b.motor->grade_visivel());
    b.ate(c.exibicao_ms + c.vazio_ms - 1);
    EXPECT_FALSE(b.motor->grade_visivel());
    b.ate(c.exibicao_ms + c.vazio_ms);
    EXPECT_TRUE(b.motor->grade_visivel());
    EXPECT_EQ(b.motor->ocorrencia_vazia(), 1);
  }
}

TEST(Ciclo, CriterioDeTempoSoNasFronteirasDoCiclo) {
  struct Caso {
    std::int64_t n, x;
    Json minutos;
    std::int64_t fim_ms;  // -1: never within an hour
  } casos[] = {
      {10, 3, "5", 312000},  // the end of the 24th blank, not 300 s
      {7, 0, "1", 63000},    // the first display ending at or after 60 s
      {5, 2, " 1 ", 63000},  // blanks around the digits are ignored
      {5, 2, "0", 7000},     // the first check
      {5, 2, -1, 7000},
      {5, 2, 1, 63000},
      {5, 2, "2.5", -1},
      {5, 2, "1min", -1},
      {5, 2, "", -1},
      {5, 2, "99999999999999999999", -1},
  };
  for (const auto& c : casos) {
    Bancada b;
    b.iniciar(Json::array({fase(
        "FR", {}, {{"n_segundos", c.n}, {"x_segundos", c.x}, {"criterio_tempo_min", c.minutos}})}));
    b.ate(3600 * 1000);
    SCOPED_TRACE(c.minutos.dump());
    if (c.fim_ms < 0) {
      EXPECT_EQ(b.fim.vezes, 0);
      continue;
    }
    EXPECT_EQ(b.fim.vezes, 1);
    EXPECT_EQ(b.fim.quando, b.inicio + milliseconds(c.fim_ms));
    EXPECT_TRUE(b.motor->concluido());
  }
}

TEST(Ciclo, SemFasesOuSemFigurasEncerra) {
  Bancada vazio;
  vazio.iniciar(Json::array());
  EXPECT_EQ(vazio.fim.vezes, 1);
  EXPECT_FALSE(vazio.motor->concluido());

  // The last phase has no picture that loads: the session ends 100 ms after
  // its start, without a display; the missing names still get their counts.
  Bancada b;
  b.figuras.ausentes = {"/f/x.png", "/f/y.png"};
  b.iniciar(Json::array({fase("CRF", {}, {{"criterio_reforcos", "1"}}),
                         fase("CRF", {}, {{"estimulos", {"/f/x.png", "/f/y.png"}}})}));
  b.clicar("a.png");
  b.ate(600);  // the phase ends at 400, the next starts at 600
  EXPECT_EQ(b.motor->fase_idx(), 1u);
  EXPECT_EQ(b.fim.vezes, 0);
  const int exibicoes = b.vista.exibicoes;
  b.ate(700);
  EXPECT_EQ(b.fim.vezes, 1);
  EXPECT_EQ(b.vista.exibicoes, exibicoes);
  EXPECT_FALSE(b.motor->concluido());
  ASSERT_EQ(b.motor->cliques_fig().size(), 5u);
  EXPECT_EQ(b.motor->cliques_fig()[4], (std::pair<std::string, std::int64_t>{"y.png", 0}));
}

TEST(Ciclo, PosicoesMostramCadaFiguraUmaVez) {
  Bancada b;
  Json muitas = Json::array();
  for (int i = 0; i < 11; ++i) muitas.push_back("/f/" + std::to_string(i) + ".png");
  b.iniciar(Json::array({fase("CRF", {}, {{"estimulos", {"/f/a", "/f/b", "/f/c", "/f/d"}}}),
                         fase("CRF", {}, {{"estimulos", muitas}})}));
  auto ordenadas = [](std::array<std::string, 9> p) {
    std::sort(p.begin(), p.end());
    return p;
  };
  EXPECT_EQ(ordenadas(b.vista.grade),
            (std::array<std::string, 9>{"", "", "", "", "", "a", "b", "c", "d"}));
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(b.vista.cores[i],
              b.vista.grade[i].empty() ? SentidoCelula::vazia : SentidoCelula::neutra);
  b.clicar("a");  // the target: CRF pays, no ending criterion
  EXPECT_EQ(b.motor->pontos(), 1);
  EXPECT_EQ(b.motor->reforcos_fase(), 1);
  EXPECT_EQ(b.motor->fase_idx(), 0u);
  b.motor->parar();
  // Only the first nine of eleven figures are shown.
  Bancada c;
  c.iniciar(Json::array({fase("CRF", {}, {{"estimulos", muitas}})}));
  EXPECT_EQ(ordenadas(c.vista.grade),
            (std::array<std::string, 9>{"0.png", "1.png", "2.png", "3.png", "4.png", "5.png",
                                        "6.png", "7.png", "8.png"}));
}

TEST(Alvo, ModosDeEscolha) {
  auto alvo_de = [](Json fases, int fase_n, std::set<std::string> ausentes = {}) {
    Bancada b;
    b.figuras.ausentes = std::move(ausentes);
    for (auto& f : fases) f["criterio_reforcos"] = "1";
    b.iniciar(fases);
    for (int i = 0; i < fase_n; ++i) {
      if (b.motor->alvo_nome()) {
        b.clicar(*b.motor->alvo_nome());
      } else {
        b.clicar("a.png");
      }
      b.tempo.avancar(600);
    }
    EXPECT_EQ(b.motor->fase_idx(), static_cast<std::size_t>(fase_n));
    return b.motor->alvo_caminho();
  };
  using O = std::optional<std::string>;
  EXPECT_EQ(alvo_de({fase("CRF", {}, {{"figura_fixa", "b.png"}})}, 0), O("/f/b.png"));
  EXPECT_EQ(alvo_de({fase("CRF", {}, {{"figura_fixa", "B.png"}})}, 0), O("/f/a.png"));
  // A missing picture can still be the target.
  EXPECT_EQ(alvo_de({fase("CRF", {}, {{"figura_fixa", "c.png"}})}, 0, {"/f/c.png"}), O("/f/c.png"));
  EXPECT_EQ(alvo_de({fase("LAG"), fase("Ext")}, 0), std::nullopt);
  // Kept from the previous phase even when not among this phase's stimuli.
  EXPECT_EQ(
      alvo_de({fase("CRF", {}, {{"figura_fixa", "c.png"}}),
               fase("CRF", {},
                    {{"figura_alvo", "Manter da fase anterior"}, {"estimulos", {"/g/z.png"}}})},
              1),
      O("/f/c.png"));
  // "Sorteada" avoids the previous target, unless it is the only stimulus.
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(alvo_de({fase("CRF", {}, {{"figura_fixa", "c.png"}}),
                       fase("CRF", {}, {{"figura_alvo", "Sorteada"}})},
                      1),
              O("/f/c.png"));
  EXPECT_EQ(alvo_de({fase("CRF", {}, {{"estimulos", {"/f/a.png"}}}),
                     fase("CRF", {}, {{"figura_alvo", "Sorteada"}, {"estimulos", {"/f/a.png"}}})},
                    1),
            O("/f/a.png"));
  // "Manter" after a phase without a target draws at random.
  EXPECT_TRUE(
      alvo_de({fase("LAG"), fase("CRF", {}, {{"figura_alvo", "Manter da fase anterior"}})}, 1)
          .has_value());
}

TEST(FimDeFase, TextoEntreFasesEResposta) {
  Bancada b;
  const std::string longo(250, 'x');
  b.iniciar(Json::array({fase("CRF", {},
                              {{"criterio_reforcos", "1"},
                               {"tipo_entre_fases", "Texto + caixa de resposta"},
                               {"texto_entre_fases", "\n\n  Leia\ncom calma \n"}}),
                         fase("CRF", {},
                              {{"criterio_reforcos", "1"},
                               {"tipo_entre_fases", "Outro"},
                               {"texto_entre_fases", longo}}),
                         fase("CRF", {},
                              {{"criterio_reforcos", "1"},
                               {"tipo_entre_fases", "Sem texto"},
                               {"texto_entre_fases", "x"}}),
                         fase("CRF", {},
                              {{"criterio_reforcos", "1"},
                               {"tipo_entre_fases", "Só texto"},
                               {"texto_entre_fases", "fim"}})}));
  b.clicar("a.png");
  b.tempo.avancar(400);
  ASSERT_TRUE(b.vista.entre);
  EXPECT_EQ(b.vista.entre->numero_fase, 1);
  EXPECT_EQ(b.vista.entre->texto, "Leia\ncom calma");
  EXPECT_TRUE(b.vista.entre->com_resposta);
  // Nothing runs or records while the text is shown; blank clicks count.
  const auto linhas = b.motor->linhas_p2().size();
  b.motor->clicar_fora(900);
  b.tempo.avancar(60000);
  EXPECT_EQ(b.motor->linhas_p2().size(), linhas);
  EXPECT_EQ(b.motor->fase_idx(), 0u);
  EXPECT_EQ(b.motor->cliques_vazia(), 1);

  b.motor->continuar_entre_fases("\n \n minha\nresposta \n\n");
  b.motor->continuar_entre_fases("de novo");  // a second press does nothing
  b.tempo.avancar(199);
  EXPECT_EQ(b.motor->fase_idx(), 0u);
  b.tempo.avancar(1);
  EXPECT_EQ(b.motor->fase_idx(), 1u);

  b.clicar("a.png");
  b.tempo.avancar(400);
  ASSERT_FALSE(b.vista.entre->com_resposta);  // another type: the text alone
  b.motor->continuar_entre_fases("ignorada");
  b.tempo.avancar(200);
  b.vista.entre.reset();
  b.clicar("a.png");
  b.tempo.avancar(400);
  EXPECT_FALSE(b.vista.entre);  // "Sem texto": the next phase 200 ms later
  b.tempo.avancar(200);
  EXPECT_EQ(b.motor->fase_idx(), 3u);
  b.clicar("a.png");
  b.tempo.avancar(400);
  // The last phase's text is never shown: the session ends at once.
  EXPECT_FALSE(b.vista.entre);
  EXPECT_EQ(b.fim.vezes, 1);
  EXPECT_TRUE(b.motor->concluido());

  ASSERT_EQ(b.motor->linhas_p3().size(), 2u);
  EXPECT_EQ(b.motor->linhas_p3()[0], (LinhaP3{1, "Leia\ncom calma", "minha\nresposta"}));
  EXPECT_EQ(b.motor->linhas_p3()[1], (LinhaP3{2, std::string(200, 'x'), ""}));
}

TEST(FimDeFase, FimAtrasadoSoEncerraASuaFase) {
  // The time criterion ends phase 1 at 60 s; a point at 59.9 s schedules a
  // reinforcer end for 60.3 s, after phase 2 has started at 60.2 s.
  Bancada b;
  b.iniciar(Json::array(
      {fase("CRF", {},
            {{"n_segundos", 60}, {"criterio_reforcos", "1"}, {"criterio_tempo_min", "1"}}),
       fase("CRF")}));
  b.ate(59900);
  b.clicar("a.png");
  b.ate(60000);
  EXPECT_FALSE(b.motor->grade_visivel());
  b.ate(60200);
  EXPECT_EQ(b.motor->fase_idx(), 1u);
  b.ate(70000);
  EXPECT_TRUE(b.motor->grade_visivel());
  EXPECT_EQ(b.motor->fase_idx(), 1u);
  EXPECT_EQ(b.fim.vezes, 0);
}

// Every callback runs 7 ms late; the phases still start 200 ms after the
// deadline the previous one ended on, so the lateness never adds up. The time
// criterion is met at the end of the first 60 s + 2 s cycle, and every second
// of display still has its one row.
TEST(FimDeFase, InicioDasFasesNaoAcumulaAtraso) {
  Bancada b;
  b.tempo.atraso = milliseconds(7);
  const Instante chamada = b.tempo.agora();
  Json fases = Json::array();
  for (int i = 0; i < 4; ++i)
    fases.push_back(
        fase("CRF", {}, {{"n_segundos", 60}, {"x_segundos", 2}, {"criterio_tempo_min", "1"}}));
  b.iniciar(fases);
  b.tempo.avancar(5 * 60 * 1000);
  ASSERT_EQ(b.fim.vezes, 1);
  const Instante nominal = chamada + milliseconds(300 + 4 * 62000 + 3 * 200);
  EXPECT_GE(b.fim.quando, nominal);
  EXPECT_LE(b.fim.quando, nominal + b.tempo.atraso)
      << duration_cast<milliseconds>(b.fim.quando - nominal).count() << " ms late";
  EXPECT_EQ(b.motor->linhas_p1().size(), 4u * 60);
}

TEST(FimDeFase, FaseQueTerminaNoProprioInicioNaoGravaNemCicla) {
  Bancada b;
  b.iniciar(Json::array({fase("Ext", {}, {{"criterio_tempo_min", "0"}}), fase("CRF")}));
  EXPECT_FALSE(b.motor->grade_visivel());
  EXPECT_EQ(b.vista.exibicoes, 0);
  EXPECT_TRUE(b.motor->linhas_p2().empty());
  b.tempo.avancar(200);
  EXPECT_EQ(b.motor->fase_idx(), 1u);
  b.tempo.avancar(5000);
  EXPECT_EQ(b.vista.exibicoes, 1);
  EXPECT_EQ(b.motor->linhas_p2().front(), (LinhaP2{2, 1, 0}));
  EXPECT_EQ(b.motor->linhas_p1().size(), 5u);
}

TEST(Encerramento, SessaoEncerradaNaoMudaMais) {
  Bancada b;
  b.iniciar(Json::array({fase("FT", {{"ft_segundos", "1"}}), fase("CRF")}));
  b.tempo.avancar(2500);
  b.motor->parar();
  EXPECT_TRUE(b.motor->encerrar());
  EXPECT_FALSE(b.motor->encerrar());
  const auto p1 = b.motor->linhas_p1().size();
  const auto pontos = b.motor->pontos();
  b.clicar("a.png");
  b.motor->clicar_fora(900);
  b.tempo.avancar(60000);
  EXPECT_EQ(b.motor->linhas_p1().size(), p1);
  EXPECT_EQ(b.motor->pontos(), pontos);
  EXPECT_EQ(b.motor->cliques_vazia(), 0);
  EXPECT_EQ(b.fim.vezes, 0);  // an early ending is the caller's to finish
  EXPECT_EQ(b.tempo.pendentes(), 0u);
}

}  // namespace
}  // namespace vorelian::sessao

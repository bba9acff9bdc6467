// The two operator panels on real widgets, each in a plain frame standing
// for the session screen: phase cards and their marks, the list following
// the current phase, the monitor's values, sections and miniature grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/janela.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "telas/execucao/painel_fases.h"
#include "telas/execucao/painel_monitor.h"

namespace vorelian::telas {
namespace {

using namespace std::chrono_literals;
using sessao::Json;

constexpr int SH = 1080;
// Handed to both panels as their width and later compared with the width the left one really gets
// on screen.
constexpr int PAINEL_W = 260;

class Paineis : public teste::TesteComTk {
 protected:
  // Runs after raiz and tela have been built. The frame is packed to fill the window, so panels
  // placed in it have the full 1920 x 1080 to lay themselves out in.
  Paineis() {
    raiz.geometria(1920, SH, 0, 0);
    tela.pack({.preencher = "both", .expandir = true});
  }

  kit::Janela raiz;
  // Must stay declared after raiz: members are initialised in declaration order, and this one is
  // created as a child of the window.
  kit::Quadro& tela = kit::criar<kit::Quadro>(raiz, kit::OpcoesQuadro{.cor = "gray10", .raio = 0});
};

Json fase(const char* esquema, Json extra = Json::object()) {
  Json f = {{"esquema", esquema},
            {"params", {{"fr_valor", "5"}}},
            {"n_segundos", 5},
            {"x_segundos", 2},
            {"criterio_reforcos", "25"},
            {"criterio_tempo_min", "5"},
            {"estimulos", {"/f/a.png", "/f/b.png"}},
            {"figura_alvo", "Fixa"},
            {"tipo_entre_fases", "Sem texto"}};
  // Each key in extra replaces the whole value, so passing an empty "params" also removes the
  // default fr_valor.
  for (auto& [k, v] : extra.items()) f[k] = v;
  return f;
}

Json fases(int n) {
  Json r = Json::array();
  for (int i = 0; i < n; ++i) r.push_back(fase("FR"));
  return r;
}

// The view of a scrolled list, as fractions of its content.
std::pair<double, double> vista(PainelFases& p) {
  return p.lista().yview();
}

TEST_F(Paineis, CartoesMostramAFaseEMarcamOEstado) {
  Json lista = fases(4);
  // The fifth phase differs in three ways the card must show: no parameter gives "inat=—", a
  // single figure uses the singular "estímulo", and Ext has no target line even though the fixture
  // still says "Fixa".
  lista.push_back(fase("Ext", {{"params", Json::object()}, {"estimulos", {"/f/a.png"}}}));
  auto& painel = kit::criar<PainelFases>(tela, lista, SH, PAINEL_W);
  ASSERT_EQ(painel.cards().size(), 5u);
  EXPECT_EQ(painel.cards()[2].lbl_num->texto(), "FASE 3");
  EXPECT_EQ(painel.cards()[0].lbl_det->texto(),
            "Esquema:  FR  n=5\nGrade visível: 5s  |  Intervalo: 2s\nCritério: 25 ref / 5 min\n"
            "Figuras:  2 estímulos\nFigura-alvo: Fixa\nEntre fases: Sem texto");
  // An extinction phase earns no point: its reinforcer criterion is not one.
  EXPECT_EQ(painel.cards()[4].lbl_det->texto(),
            "Esquema:  Ext  inat=—\nGrade visível: 5s  |  Intervalo: 2s\n"
            "Critério: 5 min\nFiguras:  1 estímulo\nEntre fases: Sem texto");

  struct Esperado {
    const char *card, *marca, *cor_marca, *cor_numero, *cor_detalhes;
  };
  const Esperado feita{"#162416", "✓ ", "#66BB6A", "#81C784", "gray58"};
  const Esperado atual{"#1B3A1B", "▶ ", "orange", "white", "gray65"};
  const Esperado futura{"gray18", "  ", "gray40", "gray60", "gray45"};
  // Marks one phase as current and then checks all five cards, since each call must also restyle
  // the cards it passes: lower indexes are done, higher ones still to come.
  auto confere = [&](std::size_t ativa) {
    painel.marcar_fase(ativa);
    for (std::size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(testing::Message() << "ativa " << ativa << ", card " << i);
      const Esperado& e = i < ativa ? feita : i == ativa ? atual : futura;
      const PainelFases::Card& c = painel.cards()[i];
      EXPECT_EQ(c.card->cor(), e.card);
      EXPECT_EQ(c.lbl_ind->texto(), e.marca);
      EXPECT_EQ(c.lbl_ind->cor_texto(), e.cor_marca);
      EXPECT_EQ(c.lbl_num->cor_texto(), e.cor_numero);
      EXPECT_EQ(c.lbl_det->cor_texto(), e.cor_detalhes);
    }
  };
  // The three calls cover the first card (none done), the middle (two done, two to come) and the
  // last (none to come).
  confere(0);
  confere(2);
  confere(4);
}

TEST_F(Paineis, ListaSemFasesNaoTemCartoes) {
  auto& painel = kit::criar<PainelFases>(tela, Json::array(), SH, PAINEL_W);
  EXPECT_TRUE(painel.cards().empty());
  painel.marcar_fase(0);  // nothing to mark or scroll to
  // Keeps the event loop running beyond the 80 ms scroll delay, so a scroll scheduled by mistake
  // would still run inside the test.
  teste::rodar_por(120ms);
}

TEST_F(Paineis, ListaLongaCentraOCartaoAtual) {
  auto& painel = kit::criar<PainelFases>(tela, fases(14), SH, PAINEL_W);
  // The panel must be on screen before anything is measured, as the positions and heights read
  // below come from the real layout.
  teste::mostrar(painel.tk());
  const tk::Widget& canvas = painel.lista().canvas();
  // Pixels between the middle of card `idx` and the middle of the view.
  auto desvio = [&](std::size_t idx) {
    // Both middles are in screen coordinates, so the scroll offset is already part of the card's
    // position. Halving whole pixels rounds down, which is why the check allows a difference of 1.
    const kit::Quadro& card = *painel.cards()[idx].card;
    return std::abs(card.y_raiz() + card.altura_atual() / 2 -
                    static_cast<int>(tk::chamar("winfo", "rooty", canvas).inteiro() +
                                     tk::chamar("winfo", "height", canvas).inteiro() / 2));
  };

  // Card 7 of 14 has enough cards on both sides to be centred. The first and last cards do not, so
  // for them the view is expected to stop at the start or end of the list.
  painel.marcar_fase(7);
  // The scroll happens some time after the call, so the test runs the event loop until the
  // position is right instead of checking at once.
  EXPECT_TRUE(teste::rodar_ate([&] { return desvio(7) <= 1; })) << desvio(7);

  // The end of the list, the last card in view.
  painel.marcar_fase(13);
  EXPECT_TRUE(teste::rodar_ate([&] { return vista(painel).second == 1.0; }));

  painel.marcar_fase(0);
  EXPECT_TRUE(teste::rodar_ate([&] { return vista(painel).first == 0.0; }));
}

TEST_F(Paineis, ListaCurtaNaoRolaEPainelDestruidoAntesDaRolagem) {
  auto& curta = kit::criar<PainelFases>(tela, fases(2), SH, PAINEL_W);
  teste::mostrar(curta.tk());
  curta.marcar_fase(1);
  teste::rodar_por(150ms);
  // The view covers the whole content, from 0.0 to 1.0, so marking the second card had nothing to
  // scroll.
  EXPECT_EQ(vista(curta), (std::pair{0.0, 1.0}));

  auto& longa = kit::criar<PainelFases>(tela, fases(14), SH, PAINEL_W);
  teste::mostrar(longa.tk());
  longa.marcar_fase(13);
  // Destroys the panel while its scroll is still waiting. Running on for 150 ms goes past the
  // moment it was due, and the test passes if nothing then fails on the missing widgets.
  longa.destroy();  // the screen left within the 80 ms
  teste::rodar_por(150ms);
}

sessao::ModeloMonitor modelo(const char* esquema) {
  sessao::ModeloMonitor m;
  m.fase = "2 de 5";
  m.esquema = esquema;
  m.n_visivel = "5s";
  m.x_intervalo = "2s";
  m.criterio = "25 ref / 5 min";
  m.alvo_nome = "a.png";
  m.alvo_tipo = "Fixa";
  m.reforcos = "3 / 25";
  m.tempo_fase = "1:05";
  m.cl_alvo = "4";
  m.cl_outros = "7";
  m.cl_vazia = "1";
  // All nine cells start empty, numbered from 1. Index 4 then becomes the target with 4 clicks and
  // index 0 another figure with 7, matching cl_alvo and cl_outros above.
  for (int i = 0; i < 9; ++i) {
    m.posicoes[i] = {std::to_string(i + 1), sessao::SentidoCelula::vazia};
    m.cliques[i] = {"—", sessao::SentidoCelula::vazia};
  }
  m.posicoes[4] = {"5", sessao::SentidoCelula::alvo};
  m.cliques[4] = {"4", sessao::SentidoCelula::alvo};
  m.posicoes[0] = {"1", sessao::SentidoCelula::neutra};
  m.cliques[0] = {"7", sessao::SentidoCelula::neutra};
  return m;
}

std::vector<std::string> ordem(PainelMonitor& p) {
  std::vector<std::string> r;
  // Tk's "pack slaves" lists the packed children by path in packing order. A section taken out of
  // the packing is missing from the list, so one list shows both visibility and place.
  for (const tk::Obj& o : tk::chamar("pack", "slaves", p.lista().interior().tk()).itens())
    r.push_back(o.texto());
  return r;
}

TEST_F(Paineis, MonitorComecaVazioEMostraOModelo) {
  auto& mon = kit::criar<PainelMonitor>(tela, SH, PAINEL_W);
  // Before the first model arrives, these values show a dash, while the cells already have their
  // numbers and the grid counts as visible.
  for (const char* chave : {"fase", "esquema", "criterio", "alvo_nome", "reforcos", "cl_vazia"})
    EXPECT_EQ(mon.valor(chave).texto(), "—") << chave;
  EXPECT_EQ(mon.valor("estado_grade").texto(), "execucao.grade_visivel");
  EXPECT_EQ(mon.valor("estado_grade").cor_texto(), "green");
  EXPECT_EQ(mon.celulas_posicao()[8]->texto(), "9");
  EXPECT_EQ(mon.celulas_posicao()[8]->cor(), "gray20");
  EXPECT_EQ(mon.celulas_cliques()[8]->texto(), "—");
  EXPECT_EQ(mon.progresso().texto(), "—");
  // An unknown name throws instead of giving an empty label, so a mistyped key in a test cannot
  // pass unnoticed.
  EXPECT_THROW(mon.valor("nada"), std::out_of_range);

  // The model fills the value rows and the cells; progress, status and grid state each have a call
  // of their own.
  mon.atualizar(modelo("FR  n=5"));
  mon.mostrar_progresso("FR5: 2/5 resp");
  mon.mostrar_status("Aguardando", "orange");
  mon.mostrar_estado_grade(false);
  EXPECT_EQ(mon.valor("fase").texto(), "2 de 5");
  EXPECT_EQ(mon.valor("esquema").texto(), "FR  n=5");
  EXPECT_EQ(mon.valor("fase").cor_texto(), "orange");  // a value keeps its row's colour
  EXPECT_EQ(mon.valor("tempo_fase").texto(), "1:05");
  EXPECT_EQ(mon.valor("reforcos").texto(), "3 / 25");
  EXPECT_EQ(mon.valor("estado_grade").texto(), "execucao.grade_oculta");
  EXPECT_EQ(mon.valor("estado_grade").cor_texto(), "red");
  EXPECT_EQ(mon.status().texto(), "Aguardando");
  EXPECT_EQ(mon.status().cor_texto(), "orange");
  EXPECT_EQ(mon.progresso().texto(), "FR5: 2/5 resp");
  const kit::Rotulo& alvo = *mon.celulas_posicao()[4];
  EXPECT_EQ((std::tuple{alvo.texto(), alvo.cor(), alvo.cor_texto()}),
            (std::tuple{"5", "#1B5E20", "white"}));
  const kit::Rotulo& clq = *mon.celulas_cliques()[0];
  EXPECT_EQ((std::tuple{clq.texto(), clq.cor(), clq.cor_texto()}),
            (std::tuple{"7", "gray22", "gray70"}));
}

// A hidden section takes no room; shown again it is back at its own place,
// whichever other section is hidden meanwhile.
TEST_F(Paineis, SecoesVoltamAoSeuLugar) {
  using S = PainelMonitor::Secao;
  auto& mon = kit::criar<PainelMonitor>(tela, SH, PAINEL_W);
  // Taken before any model is applied, when all sections are still packed, LAG included. It is the
  // reference order for the rest of the test.
  const std::vector<std::string> completa = ordem(mon);
  auto posicao = [&](S s) {
    const auto o = ordem(mon);
    // For a hidden section find gives end(), so the result is the size of the list and not a real
    // place.
    return std::find(o.begin(), o.end(), mon.secao(s).caminho()) - o.begin();
  };
  auto visivel = [&](S s) { return mon.secao(s).gerenciado(); };

  sessao::ModeloMonitor fr = modelo("FR  n=5");
  sessao::ModeloMonitor ext = modelo("Ext  inat=—");
  ext.secao_alvo = false;
  ext.secao_reforcos = false;
  sessao::ModeloMonitor lag = modelo("LAG");
  lag.secao_alvo = false;
  lag.secao_lag = true;
  lag.lag_apresentado = "3 / 4";

  mon.atualizar(fr);
  EXPECT_FALSE(visivel(S::lag));
  EXPECT_EQ(ordem(mon).size(), completa.size() - 1);

  mon.atualizar(ext);
  EXPECT_FALSE(visivel(S::alvo));
  EXPECT_FALSE(visivel(S::reforcos));
  // Four entries fewer than the full list: LAG, target, reinforcers and the separator that belongs
  // to the target.
  EXPECT_EQ(ordem(mon).size(), completa.size() - 4);  // the target's separator goes too

  mon.atualizar(lag);  // LAG right above the reinforcers, both back at once
  // This is the hard case: LAG and the reinforcers return in the same call while the target is
  // still hidden, so the place of either cannot be worked out from the target.
  EXPECT_EQ(posicao(S::reforcos), posicao(S::lag) + 1);
  EXPECT_EQ(mon.valor("lag_apresentado").texto(), "3 / 4");

  mon.atualizar(fr);
  EXPECT_TRUE(visivel(S::alvo));
  auto sem_lag = completa;
  std::erase(sem_lag, mon.secao(S::lag).caminho());
  // Compares the complete order rather than single positions, so a separator put back in the wrong
  // place shows as well.
  EXPECT_EQ(ordem(mon), sem_lag);

  sessao::ModeloMonitor tudo = fr;
  tudo.secao_lag = true;
  mon.atualizar(tudo);
  EXPECT_EQ(ordem(mon), completa);
}

// A phase start only asks for the target thumbnail: a worker decodes it and
// it shows once the event loop runs. The latest request wins over earlier
// ones still being decoded, and a file that is not a picture changes nothing.
TEST_F(Paineis, MiniaturaDoAlvoDecodificadaForaDoPasso) {
  auto& mon = kit::criar<PainelMonitor>(tela, SH, PAINEL_W);
  const auto figura = [&](const char* nome, imagem::Rgb cor) {
    const auto caminho = pastas.raiz() / nome;
    imagem::gravar_jpeg(imagem::ImagemRgb::preenchida({300, 200}, cor), caminho, 90);
    return caminho.string();
  };
  const std::string vermelha = figura("vermelha.jpg", {200, 30, 30});
  const std::string azul = figura("azul.jpg", {30, 30, 200});
  const auto cor_ao_centro = [&] {
    // The thumbnail is 72 x 72, so (36, 36) is its centre.
    return teste::cor_na_imagem(mon.miniatura().imagem()->nome(), 36, 36);
  };
  const auto azulada = [&] {
    std::istringstream rgb(cor_ao_centro());
    int r = 0, g = 0, b = 0;
    rgb >> r >> g >> b;
    // The limits are loose because JPEG does not keep colours exactly. Blue (30, 30, 200) meets
    // both by a wide margin, and red (200, 30, 30) fails both.
    return b > 150 && r < 80;
  };

  mon.mostrar_alvo_mini(vermelha);
  EXPECT_FALSE(mon.miniatura().imagem());  // nothing decoded inside the step
  // The thumbnail workers run below the UI thread's priority: on a busy
  // machine they get the processor last.
  ASSERT_TRUE(teste::rodar_ate([&] { return mon.miniatura().imagem() != nullptr; }, 60s));
  EXPECT_EQ(mon.miniatura().imagem()->largura_px(), 72);
  EXPECT_EQ(mon.miniatura().imagem()->altura_px(), 72);
  EXPECT_FALSE(azulada());

  mon.mostrar_alvo_mini(vermelha);
  // Asked for right after the red one, with no event loop run in between, so both requests are
  // open together and the order of their answers is not fixed.
  mon.mostrar_alvo_mini(azul);
  ASSERT_TRUE(teste::rodar_ate(azulada));
  teste::rodar_por(300ms);  // the earlier request's answer, if any, comes too late
  EXPECT_TRUE(azulada());

  // Keeps the current image so that the check below compares the image object itself, not just its
  // colour. The path asked for next was never written.
  const auto antes = mon.miniatura().imagem();
  mon.mostrar_alvo_mini((pastas.raiz() / "nada.png").string());
  teste::rodar_por(300ms);
  EXPECT_EQ(mon.miniatura().imagem(), antes);
}

TEST_F(Paineis, OsDoisPaineisLadoALado) {
  Json lista = fases(6);
  lista[2] = fase("Ext");
  auto& esquerdo = kit::criar<PainelFases>(tela, lista, SH, PAINEL_W);
  auto& direito = kit::criar<PainelMonitor>(tela, SH, PAINEL_W);
  // Both panels are filled before the window is shown, so the layout measured below already has
  // their real contents.
  esquerdo.marcar_fase(3);
  direito.atualizar(modelo("FR  n=5"));
  direito.mostrar_progresso("FR5: 2/5 resp");
  teste::mostrar(raiz.tk());
  teste::rodar_por(200ms);
  // The left panel starts at the window's left edge and the right one ends at its right edge,
  // which its position plus its width must show.
  EXPECT_EQ(esquerdo.x_raiz(), raiz.x_raiz());
  EXPECT_EQ(esquerdo.largura_atual(), PAINEL_W);
  EXPECT_EQ(direito.x_raiz() + direito.largura_atual(), raiz.x_raiz() + raiz.largura_atual());
  EXPECT_EQ(direito.altura_atual(), tela.altura_atual());
  teste::capturar_tela(raiz.tk(), "paineis_pre_teste");
}

}  // namespace
}  // namespace vorelian::telas

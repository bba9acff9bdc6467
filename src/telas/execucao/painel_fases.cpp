// The pre-test phase list; see painel_fases.h.
#include "telas/execucao/painel_fases.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "comum/python.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/interpretador.h"
#include "sessao/textos.h"
#include "telas/execucao/painel_comum.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

namespace {

// Builds one card per phase record and afterwards only recolours it. The constructor lays out the
// header and the scrolling list and fills cards_ and estados_ in step, so one index serves both
// and the phase number. marcar_fase compares each card's new state with the one last drawn,
// repaints the differences and hands the index to rolar_para. That sets a timer which measures the
// settled layout and scrolls by the fraction fracao_centralizada works out.
struct CoresEstado {
  const char* card;
  const char* marca;
  const char* cor_marca;
  const char* cor_numero;
  const char* cor_detalhes;
};

// Done, current, to come. Every mark ends in a space.
constexpr CoresEstado FEITA{"#162416", "✓ ", kit::CORES.feito, "#81C784", "gray58"};
constexpr CoresEstado ATUAL{kit::CORES.tinta_sucesso, "▶ ", kit::CORES.fase_atual, "white", "gray65"};
constexpr CoresEstado FUTURA{kit::CORES.painel, "  ", "gray40", "gray60", "gray45"};

// The line break goes in front of a line once the result holds text, so {"a", "b"} gives "a\nb"
// with no trailing break, and an empty list gives an empty string.
std::string juntar_linhas(const std::vector<std::string>& linhas) {
  std::string r;
  for (const std::string& l : linhas) r += (r.empty() ? "" : "\n") + l;
  return r;
}

}  // namespace

// On a screen 768 high the two fonts hit their minimums, 10 (768 // 78 is 9) and 9 (768 // 90 is
// 8), while the top space comes out at 11.
MedidasPainelFases medidas_painel_fases(int sh) {
  return {no_minimo(10, sh, 78), no_minimo(9, sh, 90), no_minimo(10, sh, 65)};
}

std::optional<double> fracao_centralizada(std::int64_t total, std::int64_t vista, std::int64_t y,
                                          std::int64_t h) {
  // Also keeps a zero height out of the division below.
  if (total <= vista) return std::nullopt;
  // Floor division: a card taller than the view gives a negative half.
  const std::int64_t alvo =
      std::max<std::int64_t>(0, y - comum::div_piso(vista - h, std::int64_t{2}));
  // With total 1000, view 400 and a card 100 high at y 500, the target is 500 - 150 = 350 and the
  // result 0.35. At y 100 the target would be -50, which the maximum above turns into 0, the top
  // of the list.
  return std::min(1.0, static_cast<double>(alvo) / static_cast<double>(total));
}

PainelFases::PainelFases(kit::Widget& pai, const sessao::Json& fases, int sh, int painel_w)
    : kit::Quadro(pai, opcoes_quadro_painel(painel_w)) {
  fixar_na_borda(*this, Borda::esquerda);
  const MedidasPainelFases m = medidas_painel_fases(sh);
  // A JSON object has a size too, so the type is tested first; with n at 0 the panel shows its
  // header and an empty list.
  const std::size_t n = fases.is_array() ? fases.size() : 0;

  kit::criar<kit::Rotulo>(*this,
                          kit::OpcoesRotulo{.texto = t("execucao.fases_painel"),
                                            .fonte = kit::fonte(m.fonte_titulo, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto_secundario})
      .pack({.padx = 6, .pady = {m.espaco_topo, 2}});
  kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = sessao::rotulo_numero_fases(n),
                                                   .fonte = kit::fonte(m.fonte_item),
                                                   .cor_texto = "gray40"})
      .pack({.padx = 6, .pady = {0, 4}});
  kit::criar<kit::Quadro>(
      *this,
      kit::OpcoesQuadro{.cor = kit::CORES.regra_painel, .raio = 0, .largura = 1, .altura = 1})
      .pack({.preencher = "x", .padx = 6});

  lista_ = &kit::criar<ScrollRapido>(*this, opcoes_lista_painel(sh));
  lista_->pack({.preencher = "both", .expandir = true});
  for (std::size_t i = 0; i < n; ++i) cards_.push_back(criar_card(i, fases[i], m));
  // construido matches none of the states marcar_fase assigns, so its first call paints every
  // card.
  estados_.assign(cards_.size(), Estado::construido);
}

PainelFases::Card PainelFases::criar_card(std::size_t idx, const sessao::Json& fase,
                                          const MedidasPainelFases& m) {
  Card c{};
  c.card =
      &kit::criar<kit::Quadro>(*lista_, kit::OpcoesQuadro{.cor = kit::CORES.painel, .raio = 6});
  c.card->pack({.preencher = "x", .padx = 5, .pady = 3});
  auto& cabecalho = kit::criar<kit::Quadro>(*c.card, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  cabecalho.pack({.preencher = "x", .padx = 6, .pady = {6, 1}});
  // The mark has a label of its own with a set width, so marcar_fase can change mark and colour
  // without rewriting the phase number beside it.
  c.lbl_ind =
      &kit::criar<kit::Rotulo>(cabecalho, kit::OpcoesRotulo{.texto = "  ",
                                                            .fonte = kit::fonte(m.fonte_titulo),
                                                            .ancora = "w",
                                                            .cor_texto = kit::CORES.fase_atual,
                                                            .largura = 16});
  c.lbl_ind->pack({.lado = "left"});
  // Indexes count from 0 and the operator's numbers from 1: index 0 reads "FASE 1".
  c.lbl_num = &kit::criar<kit::Rotulo>(
      cabecalho, kit::OpcoesRotulo{.texto = "FASE " + std::to_string(idx + 1),
                                   .fonte = kit::fonte(m.fonte_titulo, kit::Peso::negrito),
                                   .ancora = "w",
                                   .cor_texto = "gray65"});
  c.lbl_num->pack({.lado = "left"});
  c.lbl_det = &kit::criar<kit::Rotulo>(
      *c.card, kit::OpcoesRotulo{.texto = juntar_linhas(sessao::detalhes_fase(fase)),
                                 .fonte = kit::fonte(m.fonte_item),
                                 .ancora = "w",
                                 .justificar = "left",
                                 .cor_texto = kit::CORES.texto_apagado});
  c.lbl_det->pack({.padx = 10, .pady = {1, 6}, .ancora = "w"});
  return c;
}

void PainelFases::marcar_fase(std::size_t fase_ativa) {
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    // With three cards and fase_ativa 1, card 0 is done, card 1 current and card 2 to come. With
    // fase_ativa 3 no index is equal or greater, so all three are done.
    const Estado novo = i < fase_ativa    ? Estado::feita
                        : i == fase_ativa ? Estado::atual
                                          : Estado::futura;
    // Moving from phase 1 to phase 2 repaints just those two cards; the others keep their widgets
    // untouched.
    if (estados_[i] == novo) continue;
    estados_[i] = novo;
    const CoresEstado& c = novo == Estado::feita ? FEITA : novo == Estado::atual ? ATUAL : FUTURA;
    const Card& card = cards_[i];
    card.card->configurar({.cor = c.card});
    card.lbl_ind->atualizar(c.marca, c.cor_marca);
    card.lbl_num->configurar({.cor_texto = c.cor_numero});
    card.lbl_det->configurar({.cor_texto = c.cor_detalhes});
  }
  // Requested even when no card changed state, so repeating a call brings the current card back
  // into view after the operator has scrolled away.
  rolar_para(fase_ativa);
}

void PainelFases::rolar_para(std::size_t idx) {
  if (idx >= cards_.size()) return;
  // The timer dies with this panel, so `this` is alive when it runs.
  after(80, [this, idx] {
    try {
      tk::update_idletasks();  // the measures below must be current
      // update_idletasks runs pending callbacks, and one of them may have destroyed the widget, so
      // its existence is tested again before measuring.
      if (!existe()) return;
      kit::Quadro& conteudo = lista_->interior();
      const kit::Quadro& card = *cards_[idx].card;
      const auto vista = tk::chamar("winfo", "height", lista_->canvas()).inteiro();
      const auto y = tk::chamar("winfo", "y", card.tk()).inteiro();  // within the content
      const auto fracao =
          fracao_centralizada(conteudo.altura_atual(), vista, y, card.altura_atual());
      // No fraction means that the whole content fits, and the list is left where it is.
      if (fracao) lista_->canvas()("yview", "moveto", *fracao);
    } catch (const std::exception&) {
      // The screen is being torn down: the scroll no longer matters.
    }
  });
}

}  // namespace vorelian::telas

// The selection screen; see tela_selecao.h. A damaged list file shows its error in
// place of the list, and Back still works.
#include "telas/participante/tela_selecao.h"

#include <algorithm>
#include <exception>

#include "comum/python.h"
#include "dados/gerenciador.h"
#include "dados/perfis.h"
#include "fundacao/base.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/participante/botoes_fluxo.h"
#include "telas/participante/nome_experimento.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/listagem_experimentos.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// Builds the whole chooser in the constructor: the profile in the session gives the environment,
// the environment gives the listing, and the listing becomes either clickable cards or a single
// notice. A click goes to selecionar(), which keeps a copy of the record and enables the Start
// button. Start calls iniciar(), which copies that record into the session and navigates on. The
// session carries the choice to the next screen, so it must be filled in before navegar(), which
// destroys this one.
constexpr const char* COR_CARD = kit::CORES.linha;
constexpr const char* COR_CARD_ESCOLHIDO = "#1A3A5C";

}  // namespace

// Filters and sorts its own copy of the listing, then moves it out. The default of true applies
// only to an absent key; a stored null goes to py_verdadeiro() as it is. A record that is not a
// JSON object makes value() throw, which the constructor turns into the error notice.
std::vector<Json> experimentos_disponiveis(std::vector<Json> listagem) {
  std::erase_if(listagem, [](const Json& exp) {
    return !comum::py_verdadeiro(exp.value("disponivel", Json(true)));
  });
  return ordenar_por_nome(std::move(listagem));
}

std::string texto_duracao(const Json& exp) {
  return texto_total(exp, "tempo_total_min", "tempo_total_indefinido", " min", "—");
}

TelaSelecao::TelaSelecao(Contexto& app) : Tela(app) {
  const int sh = app.sh();
  // Font sizes follow the screen height, with a floor for small screens: a height of 1080 gives
  // 28, 18 and 13, while 600 would give 15, 10 and 7 and so ends at 20, 14 and 11.
  const int sw = app.sw();
  const int font_titulo = std::max(20, sh / 38);
  const int font_label = std::max(14, sh / 60);
  const int font_ajuda = std::max(11, sh / 80);

  EstadoSessao& sessao = app.sessao();
  // A session without a profile is treated as "aluno". The environment is also stored in the
  // session, so that what is read there later matches the listing shown here.
  const std::string ambiente(
      dados::regras_do_perfil(sessao.perfil.value_or("aluno")).ambiente_selecao);
  sessao.ambiente = ambiente;

  criar_titulo_marca(*this, std::max(26, sh / 22), kit::Margem{sh / 20, 0});
  const std::optional<std::string>& nome_ficticio = sessao.nome_ficticio;
  // The pseudonym may be unset or set but empty; both mean no greeting, and lbl_ola_ then stays
  // null.
  const bool saudar = nome_ficticio && !nome_ficticio->empty();
  if (saudar) {
    // A long pseudonym wraps within the screen.
    lbl_ola_ = &kit::criar<kit::Rotulo>(
        *this, kit::OpcoesRotulo{.texto = t("selecao.ola", {{"nome", *nome_ficticio}}),
                                 .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                 .quebra = sw * 4 / 5,
                                 .cor_texto = kit::CORES.texto});
    lbl_ola_->pack({.pady = {sh / 30, 2}});
  }
  // The gap of sh / 30 belongs to whichever label comes first. After a greeting, which already has
  // it, the title adds none above itself.
  kit::criar<kit::Rotulo>(*this,
                          kit::OpcoesRotulo{.texto = t("selecao.titulo"),
                                            .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto})
      .pack({.pady = {saudar ? 0 : sh / 30, sh / 40}});

  // The footer is packed before the list area so that a long list can never
  // push the buttons out of the window.
  kit::Quadro& rodape = criar_rodape(*this);
  const MedidasBotao botao = medidas_botao(sh);
  // The Back handler captures the context and not this screen, because navegar() destroys the
  // screen while the handler is still running.
  Contexto* raiz = &app;
  btn_voltar_ = &criar_botao_voltar(rodape, botao, t("comum.voltar"),
                                    [raiz] { raiz->navegar("identificacao"); });
  empacotar_no_rodape(*btn_voltar_, "left", sw, sh);
  // Both background colours are the same grey, so the button does not react to the pointer until
  // selecionar() gives it its active colours.
  btn_iniciar_ = &criar_botao_fluxo(rodape, botao,
                                    {.texto = t("selecao.iniciar"),
                                     .negrito = true,
                                     .cor = "gray35",
                                     .cor_hover = "gray35",
                                     .cor_texto = "gray55",
                                     .comando = [this] { iniciar(); }});
  btn_iniciar_->configurar(
      {.cor_texto_desabilitado = "gray55", .estado = kit::Estado::desabilitado});
  empacotar_no_rodape(*btn_iniciar_, "right", sw, sh);

  auto& lista_frame = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "transparent"});
  // The side margin is a sixth of the width, 320 pixels on a screen 1920 wide, and never below 40.
  lista_frame.pack({.preencher = "both", .expandir = true, .padx = std::max(40, sw / 6)});

  // A damaged list file must not leave a blank window: its error takes the
  // place of the list and Back still works.
  std::vector<Json> experimentos;
  // This text also decides what is built below: if it stays empty the cards are created, otherwise
  // the notice is.
  std::string aviso;
  std::string cor_aviso = kit::CORES.texto_apagado;
  try {
    dados::Gerenciador loja({PASTA_DADOS(), PASTA_FIGURAS()});
    // Reading and filtering both stay inside the try, so that an exception from either one ends as
    // the notice.
    experimentos = experimentos_disponiveis(loja.listar(ambiente));
    if (experimentos.empty()) aviso = t("selecao.vazio");
  } catch (const std::exception& e) {
    aviso = t("selecao.erro_lista") + "\n" + e.what();
    cor_aviso = kit::CORES.erro;
  }
  if (!aviso.empty()) {
    aviso_lista_ =
        &kit::criar<kit::Rotulo>(lista_frame, kit::OpcoesRotulo{.texto = aviso,
                                                                .fonte = kit::fonte(font_label),
                                                                .justificar = "center",
                                                                .quebra = sw / 2,
                                                                .cor_texto = cor_aviso});
    aviso_lista_->pack({.expandir = true});
    // Without cards nothing can call selecionar(), so Start stays disabled and itens() stays
    // empty.
    return;
  }
  auto& lista = kit::criar<ScrollRapido>(lista_frame, kit::OpcoesQuadroRolavel{
                                                          .cor = kit::CORES.area,
                                                          .raio = 10,
                                                          .cor_barra = "gray35",
                                                          .cor_barra_hover = "gray50",
                                                      });
  lista.configurar({.largura_barra = std::max(10, sh / 45)});
  lista.pack({.preencher = "both", .expandir = true});
  for (const Json& exp : experimentos) criar_item(lista, exp, font_label, font_ajuda);
}

// Builds one card from a frame and two labels, and registers it in botoes_itens_ so that
// selecionar() can recolour it later.
void TelaSelecao::criar_item(kit::Widget& pai, const Json& exp, int font_label, int font_ajuda) {
  auto& card = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = COR_CARD, .raio = 8});
  card.pack({.preencher = "x", .padx = 8, .pady = 5});
  card.configurar_cursor("hand2");
  auto& nome = kit::criar<kit::Rotulo>(
      card, kit::OpcoesRotulo{.texto = nome_experimento(exp, "Sem nome"),
                              .fonte = kit::fonte(font_label, kit::Peso::negrito),
                              .ancora = "w",
                              .cor_texto = kit::CORES.texto});
  nome.pack({.preencher = "x", .padx = 14, .pady = {10, 2}});
  auto& duracao =
      kit::criar<kit::Rotulo>(card, kit::OpcoesRotulo{.texto = texto_duracao(exp),
                                                      .fonte = kit::fonte(font_ajuda),
                                                      .ancora = "w",
                                                      .cor_texto = kit::CORES.texto_secundario});
  duracao.pack({.preencher = "x", .padx = 14, .pady = {0, 10}});
  kit::Quadro* alvo = &card;
  // Tk delivers a click to the widget under the pointer, not to its parent, so the labels need the
  // binding as well as the card. The handler holds its own copy of the record because the
  // constructor's vector is gone by the time of a click.
  for (kit::Widget* w : std::initializer_list<kit::Widget*>{&card, &nome, &duracao}) {
    w->bind("<Button-1>", [this, exp, alvo](const tk::Evento&) { selecionar(exp, *alvo); });
  }
  botoes_itens_.emplace_back(exp, &card);
}

// Makes this card the only highlighted one. All cards are reset first and the chosen one is
// coloured afterwards; the reverse order would wipe out the highlight. Choosing another card
// replaces the stored record, and nothing returns the screen to having no choice.
void TelaSelecao::selecionar(const Json& exp, kit::Quadro& card) {
  experimento_selecionado_ = exp;
  for (auto& [_, c] : botoes_itens_) c->configurar({.cor = COR_CARD});
  card.configurar({.cor = COR_CARD_ESCOLHIDO});
  btn_iniciar_->configurar({.cor = kit::CORES.sucesso,
                            .cor_hover = kit::CORES.sucesso_hover,
                            .cor_texto = kit::CORES.texto_sobre_cor,
                            .estado = kit::Estado::normal});
}

// Does nothing until a card has been chosen. The pre-test fields are written on each start because
// the session object lives as long as the program and may still hold values from an earlier run.
void TelaSelecao::iniciar() {
  if (!experimento_selecionado_) return;
  EstadoSessao& sessao = app.sessao();
  sessao.experimento = *experimento_selecionado_;
  sessao.pre_teste = false;
  sessao.pre_teste_origem = "selecao";
  // Must stay last: the call destroys this screen, and experimento_selecionado_ with it.
  app.navegar("instrucoes");
}

}  // namespace vorelian::telas

// The instructions screen; see tela_instrucoes.h.
#include "telas/participante/tela_instrucoes.h"

#include <algorithm>

#include "comum/python.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/tema.h"
#include "telas/participante/botoes_fluxo.h"
#include "telas/participante/nome_experimento.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

std::string texto_instrucoes(std::string_view instrucoes) {
  const std::string limpo = comum::py_strip(instrucoes);
  size_t fim = 0;
  for (int linha = 0; linha < LINHAS_INSTRUCOES && fim != std::string::npos; ++linha) {
    fim = limpo.find('\n', linha == 0 ? 0 : fim + 1);
  }
  return fim == std::string::npos ? limpo : limpo.substr(0, fim);
}

TelaInstrucoes::TelaInstrucoes(Contexto& app) : Tela(app) {
  const Json experimento = app.sessao().experimento;
  // value() throws on JSON that is not an object, hence the test first. Instructions that are not
  // a string count as none.
  const Json instrucoes =
      experimento.is_object() ? experimento.value("instrucoes", Json("")) : Json("");
  const std::string texto =
      texto_instrucoes(instrucoes.is_string() ? instrucoes.get<std::string>() : std::string());
  Contexto* raiz = &app;
  if (texto.empty()) {
    // The jump waits for the event loop, because navegar replaces the current screen and this one
    // is still being constructed. The widget pointers stay null.
    after(0, [raiz] { raiz->navegar("execucao"); });
    return;
  }

  const int sh = app.sh();
  const int sw = app.sw();
  const int font_titulo = std::max(20, sh / 38);
  const int font_subtit = std::max(14, sh / 58);
  const int font_texto = std::max(14, sh / 55);
  // On a screen 1280 wide the box takes 800, with 240 left at each side; on one 800 wide it takes
  // 700, with 50 at each side.
  const int box_w = std::min(800, sw - 100);

  criar_titulo_marca(*this, std::max(26, sh / 22), kit::Margem{sh / 20, 0});
  kit::criar<kit::Rotulo>(*this,
                          kit::OpcoesRotulo{.texto = t("instrucoes.titulo"),
                                            .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto})
      .pack({.pady = {sh / 30, 2}});
  nome_ = &kit::criar<kit::Rotulo>(
      *this, kit::OpcoesRotulo{.texto = nome_experimento(experimento, "Experimento"),
                               .fonte = kit::fonte(font_subtit),
                               .cor_texto = kit::CORES.texto_secundario});
  nome_->pack({.pady = {0, sh / 40}});

  // The footer comes before the text area because pack gives out room in packing order: long
  // instructions lose space before the buttons do.
  kit::Quadro& rodape = criar_rodape(*this);
  const MedidasBotao botao = medidas_botao(sh);
  btn_voltar_ = &criar_botao_voltar(rodape, botao, t("comum.voltar"), [this] { voltar(); });
  empacotar_no_rodape(*btn_voltar_, "left", sw, sh);
  btn_continuar_ = &criar_botao_fluxo(rodape, botao,
                                      {.texto = t("comum.continuar"),
                                       .negrito = true,
                                       .cor = kit::CORES.primario,
                                       .cor_hover = kit::CORES.primario_hover,
                                       .comando = [this] { continuar(); }});
  empacotar_no_rodape(*btn_continuar_, "right", sw, sh);

  auto& area = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::CORES.area, .raio = 8});
  area.pack({.preencher = "x", .padx = std::max(20, (sw - box_w) / 2), .pady = {0, sh / 15}});
  // The wrap width is 40 less than the box, which covers the padding of 16 at each side.
  texto_ = &kit::criar<kit::Rotulo>(area, kit::OpcoesRotulo{.texto = texto,
                                                            .fonte = kit::fonte(font_texto),
                                                            .ancora = "nw",
                                                            .justificar = "left",
                                                            .quebra = box_w - 40,
                                                            .cor_texto = kit::CORES.texto});
  texto_->pack({.preencher = "x", .padx = 16, .pady = 14, .ancora = "nw"});
}

void TelaInstrucoes::continuar() {
  // A pre-test keeps the origin already in the session.
  if (!app.sessao().pre_teste) app.sessao().pre_teste_origem = "selecao";
  app.navegar("execucao");
}

void TelaInstrucoes::voltar() {
  // A pre-test hands the session's experiment back to the editor; a participant's run returns to
  // the selection.
  if (app.sessao().pre_teste) {
    app.navegar("editor", {.experimento = app.sessao().experimento});
  } else {
    app.navegar("selecao");
  }
}

}  // namespace vorelian::telas

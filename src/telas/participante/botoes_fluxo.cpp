// The participant-flow buttons and their footer bar; see botoes_fluxo.h.
#include "telas/participante/botoes_fluxo.h"

#include <algorithm>

#include "plataforma/kit/tema.h"

namespace vorelian::telas {

// Builds the participant-flow buttons from one set of measures: the caller derives the measures
// once from the screen height, hands them to the creators and places the returned button itself,
// in a footer bar or elsewhere.
MedidasBotao medidas_botao(int sh) {
  // At sh = 1080 this gives font 19, width 180 and height 54, hence a corner radius of 54 / 4 =
  // 13. At sh = 720 all three floors hold: 14, 180 and 44.
  return {std::max(14, sh / 55), std::max(180, sh / 6), std::max(44, sh / 20)};
}

kit::Botao& criar_botao_fluxo(kit::Widget& pai, const MedidasBotao& m, const OpcoesBotaoFluxo& o) {
  return kit::criar<kit::Botao>(
      pai, kit::OpcoesBotao{
               .texto = o.texto,
               .fonte = kit::fonte(m.fonte, o.negrito ? kit::Peso::negrito : kit::Peso::normal),
               .cor = o.cor,
               .cor_hover = o.cor_hover,
               .cor_texto = o.cor_texto,
               .raio = m.raio(),
               .largura = m.largura,
               .altura = m.altura,
               .comando = o.comando});
}

kit::Botao& criar_botao_voltar(kit::Widget& pai, const MedidasBotao& m, const std::string& texto,
                               std::function<void()> comando) {
  return criar_botao_fluxo(pai, m,
                           {.texto = texto,
                            .cor = kit::CORES.neutro,
                            .cor_hover = kit::CORES.neutro_hover,
                            .comando = std::move(comando)});
}

kit::Quadro& criar_rodape(kit::Widget& tela) {
  auto& rodape = kit::criar<kit::Quadro>(tela, kit::OpcoesQuadro{.cor = "gray12", .raio = 0});
  rodape.pack({.lado = "bottom", .preencher = "x"});
  return rodape;
}

void empacotar_no_rodape(kit::Botao& botao, const std::string& lado, int sw, int sh) {
  // A 1920 x 1080 screen gives margins of 48 and 18 pixels; the floors 20 and 12 take over below
  // sw = 800 and sh = 720.
  botao.pack({.lado = lado, .padx = std::max(20, sw / 40), .pady = std::max(12, sh / 60)});
}

}  // namespace vorelian::telas

// The between-phase screen's widgets; see tela_execucao_entre_fases.h.
#include "telas/execucao/tela_execucao_entre_fases.h"

#include <algorithm>

#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

TelaEntreFases mostrar_tela_entre_fases(kit::Quadro& tela, const sessao::EntreFases& entre, int sh,
                                        int sw, std::function<void(std::string)> continuar) {
  using kit::Peso;
  // The reading box is at most 800 x 460. Narrow screens keep 100 pixels of width free, and
  // screens under 780 high keep 320 for the headings, answer box and button: a height of 720 gives
  // 720 - 320 = 400.
  const int bw = std::min(800, sw - 100);
  const int bh = std::min(460, sh - 320);
  // Side margin that lines the answer box up with the centred reading box: 1920 wide gives (1920 -
  // 800) / 2 = 560.
  const int m = (sw - bw) / 2;

  auto& tela_entre = kit::criar<kit::Quadro>(tela, kit::OpcoesQuadro{.cor = "gray8", .raio = 0});
  // Relative sizes of 1.0 make the overlay fill `tela`, and lift() raises it above the widgets
  // already there.
  tela_entre.place({.x = 0, .y = 0, .rellargura = 1.0, .relaltura = 1.0});
  tela_entre.lift();

  kit::criar<kit::Rotulo>(
      tela_entre,
      kit::OpcoesRotulo{.texto = "Fase " + std::to_string(entre.numero_fase) + " concluída",
                        .fonte = kit::fonte(std::max(16, sh / 42), Peso::negrito),
                        .cor_texto = kit::CORES.texto_suave})
      .pack({.pady = {std::max(30, sh / 22), 4}});
  kit::criar<kit::Rotulo>(tela_entre,
                          kit::OpcoesRotulo{.texto = "Leia o texto abaixo antes de continuar.",
                                            .fonte = kit::fonte(std::max(12, sh / 68)),
                                            .cor_texto = kit::CORES.texto_dica})
      .pack({.pady = {0, std::max(14, sh / 55)}});
  auto& texto = kit::criar<kit::CaixaTexto>(
      tela_entre, kit::OpcoesCaixaTexto{.cor = kit::CORES.area,
                                        .cor_texto = kit::CORES.texto,
                                        .fonte = kit::fonte(std::max(14, sh / 55)),
                                        .largura = bw,
                                        .altura = bh,
                                        .quebra = "word"});
  // The text goes in before the box is disabled, since a disabled Tk text widget ignores
  // insertions.
  texto.inserir("1.0", entre.texto);
  texto.configurar({.estado = kit::Estado::desabilitado});
  texto.pack({.pady = {0, std::max(10, sh / 60)}});

  // Stays null when the phase wants no answer; the button's handler and the returned struct both
  // rely on that.
  kit::CaixaTexto* resposta = nullptr;
  if (entre.com_resposta) {
    const kit::Fonte fonte_resposta = kit::fonte(std::max(13, sh / 65));
    kit::criar<kit::Rotulo>(tela_entre, kit::OpcoesRotulo{.texto = "Sua resposta:",
                                                          .fonte = fonte_resposta,
                                                          .cor_texto = kit::CORES.texto_rotulo})
        .pack({.padx = m, .ancora = "w"});
    // No width is set: filling the row between two margins of `m` gives it the reading box's
    // width.
    resposta = &kit::criar<kit::CaixaTexto>(tela_entre,
                                            kit::OpcoesCaixaTexto{.cor = "gray18",
                                                                  .cor_texto = "gray90",
                                                                  .fonte = fonte_resposta,
                                                                  .altura = std::max(60, sh / 12),
                                                                  .quebra = "word"});
    resposta->pack({.preencher = "x", .padx = m, .pady = {4, std::max(10, sh / 60)}});
  }

  const int bth = std::max(44, sh / 20);
  // The handler captures the overlay by reference and the answer box as a copied pointer. Both
  // widgets outlive this function, while the local variable `resposta` does not.
  auto& botao = kit::criar<kit::Botao>(
      tela_entre,
      kit::OpcoesBotao{.texto = t("execucao.entre_fases_continuar"),
                       .fonte = kit::fonte(std::max(14, sh / 55), Peso::negrito),
                       .cor = kit::CORES.primario,
                       .cor_hover = kit::CORES.primario_hover,
                       .raio = bth / 4,
                       .largura = std::max(180, sh / 6),
                       .altura = bth,
                       .comando = [&tela_entre, resposta, continuar = std::move(continuar)] {
                         // The answer has to be read before destroy(), which takes the box with
                         // it. From then on the handler uses only its two locals, the text and the
                         // copied continuation.
                         std::string texto_resposta = resposta ? resposta->obter("1.0", "end") : "";
                         auto seguir = continuar;  // goes with the overlay
                         tela_entre.destroy();
                         seguir(std::move(texto_resposta));
                       }});
  botao.pack({.pady = {0, std::max(20, sh / 40)}});
  // These pointers own nothing and dangle as soon as the button has been pressed.
  return {&tela_entre, resposta, &botao};
}

}  // namespace vorelian::telas

// The card, badge, help caption, entry frame and error flash of the two screens where
// a person types to get in; see cartao_acesso.h.
#include "telas/participante/cartao_acesso.h"

#include "plataforma/kit/tema.h"

namespace vorelian::telas {

// Builds the access card piece by piece and handles its two moving parts, the help text and the
// error display. The caller first makes the card and gets back its inner column, then passes that
// column to the other creators; each one that packs its piece appends it, so the order of calls is
// the order on screen. The help text and the error line are created without being packed and take
// no room until a click or a refused input shows them. No state is kept here: whether a text is
// visible is asked of the widget itself.
kit::Quadro& criar_cartao(kit::Widget& tela, const std::string& cor_borda, int margem) {
  auto& cartao = kit::criar<kit::Quadro>(
      tela, kit::OpcoesQuadro{
                .cor = kit::CORES.caixa, .cor_borda = cor_borda, .raio = 20, .largura_borda = 2});
  // Placed relative to the centre rather than packed, so the card takes no room from the items
  // packed on the screen and is not pushed by them.
  cartao.place({.relx = 0.5, .rely = 0.5, .ancora = "center"});
  auto& coluna = kit::criar<kit::Quadro>(cartao, kit::OpcoesQuadro{.cor = "transparent"});
  coluna.pack({.padx = margem, .pady = margem});
  // The column is returned, not the card, so that what the caller packs stays inside the margin
  // and clear of the rounded border.
  return coluna;
}

void criar_selo_perfil(kit::Widget& coluna, const std::string& texto, const std::string& cor,
                       int tamanho_fonte, int espaco) {
  auto& selo = kit::criar<kit::Quadro>(coluna, kit::OpcoesQuadro{.cor = cor, .raio = 20});
  selo.pack({.pady = {0, espaco}});
  kit::criar<kit::Rotulo>(selo,
                          kit::OpcoesRotulo{.texto = "  " + texto + "  ",
                                            .fonte = kit::fonte(tamanho_fonte, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto_sobre_claro})
      .pack({.padx = 8, .pady = 4});
}

RotuloAjuda criar_rotulo_com_ajuda(kit::Quadro& coluna, const OpcoesRotuloAjuda& o) {
  auto& linha = kit::criar<kit::Quadro>(coluna, kit::OpcoesQuadro{.cor = "transparent"});
  linha.pack();
  kit::criar<kit::Rotulo>(linha, o.rotulo).pack({.lado = "left"});
  auto& selo = kit::criar<kit::Rotulo>(
      linha, kit::OpcoesRotulo{.texto = " ? ",
                               .fonte = kit::fonte(o.tamanho_fonte, kit::Peso::negrito),
                               .cor = kit::CORES.selo_ajuda,
                               .cor_texto = kit::CORES.ajuda,
                               .raio = 4,
                               .cursor = "hand2"});
  selo.pack({.lado = "left", .padx = {8, 0}});
  // Created but not packed here; the first click on the badge packs it.
  auto& ajuda =
      kit::criar<kit::Rotulo>(coluna, kit::OpcoesRotulo{.texto = o.ajuda,
                                                        .fonte = kit::fonte(o.tamanho_fonte),
                                                        .ancora = "w",
                                                        .justificar = "left",
                                                        .quebra = o.quebra,
                                                        .cor_texto = kit::CORES.ajuda});
  // The labels live as long as the badge that owns this binding.
  kit::Rotulo* texto = &ajuda;
  // The handler runs long after this function has returned, so it copies plain pointers to the
  // widgets.
  kit::Quadro* acima = &linha;
  selo.bind("<Button-1>", [texto, acima](const tk::Evento&) {
    if (texto->gerenciado()) {
      texto->pack_forget();
    } else {
      // Without `depois` the text would be appended at the end of the column, below the entry and
      // buttons packed since; with it the text opens directly under its caption row each time.
      texto->pack({.pady = {4, 0}, .ancora = "w", .depois = acima});
    }
  });
  return {selo, ajuda};
}

kit::Quadro& criar_moldura_entrada(kit::Quadro& coluna, int raio) {
  auto& moldura = kit::criar<kit::Quadro>(
      coluna,
      kit::OpcoesQuadro{
          .cor = "gray25", .cor_borda = kit::CORES.borda, .raio = raio, .largura_borda = 1});
  moldura.pack({.pady = {6, 0}});
  return moldura;
}

BotoesCartao criar_botoes_cartao(kit::Quadro& coluna, const MedidasBotao& m, int espaco,
                                 const OpcoesBotoesCartao& o) {
  auto& linha = kit::criar<kit::Quadro>(coluna, kit::OpcoesQuadro{.cor = "transparent"});
  linha.pack({.pady = {espaco, 0}});
  kit::Botao& voltar = criar_botao_voltar(linha, m, o.texto_voltar, o.voltar);
  // Both buttons pack to the left, so the order of these two calls puts Back first.
  voltar.pack({.lado = "left"});
  kit::Botao& seguir = criar_botao_fluxo(linha, m,
                                         {.texto = o.texto_seguir,
                                          .negrito = true,
                                          .cor = o.cor,
                                          .cor_hover = o.cor_hover,
                                          .cor_texto = kit::CORES.texto_sobre_claro,
                                          .comando = o.seguir});
  seguir.pack({.lado = "left", .padx = {16, 0}});
  return {voltar, seguir};
}

kit::Rotulo& criar_linha_erro(kit::Quadro& coluna, int tamanho_fonte) {
  return kit::criar<kit::Rotulo>(
      coluna, kit::OpcoesRotulo{.fonte = kit::fonte(tamanho_fonte), .cor_texto = kit::CORES.erro});
}

void piscar_borda_erro(kit::Quadro& moldura) {
  moldura.configurar({.cor_borda = kit::CORES.erro});
  kit::Quadro* alvo = &moldura;
  // Calls at 0 ms and 1500 ms leave two timers running, and the border returns to its normal
  // colour at 2000 ms, when the first one fires.
  moldura.after(MS_BORDA_ERRO, [alvo] { alvo->configurar({.cor_borda = kit::CORES.borda}); });
}

void mostrar_linha_erro(kit::Rotulo& lbl_erro, const std::string& texto) {
  lbl_erro.configurar({.texto = texto});
  // The label joins the column only now, after everything packed while the screen was built, which
  // is what makes it the last item.
  lbl_erro.pack({.pady = {8, 0}});
}

}  // namespace vorelian::telas

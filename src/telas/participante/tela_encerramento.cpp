// The closing screen; see tela_encerramento.h. A long value is wrapped and cut in its
// middle, so that the screen keeps room for its button.
#include "telas/participante/tela_encerramento.h"

#include <algorithm>
#include <filesystem>

#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/participante/botoes_fluxo.h"
#include "telas/participante/nome_experimento.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// Lines a long value (a pseudonym, a deep folder) wraps onto at most, its
// middle cut beyond them: the screen keeps room for its button.
constexpr int LINHAS_MAX = 3;

}  // namespace

// Builds the closing screen from what the session holds at that moment. The constructor packs the
// items from top to bottom: brand title, heading, experiment name, a card of label and value rows,
// an optional warning, the thanks and the footer with the button that returns to the selection.
// Rows are made by one helper that packs into the card it is given, and the constructor keeps the
// label references it returns. Items whose session value is missing are left out, so the number of
// rows varies.
LinhaEncerramento linha_encerramento(kit::Widget& pai, const std::string& rotulo,
                                     const std::string& valor, int font_size, int sh,
                                     const std::string& cor_valor) {
  const int espaco = std::max(8, sh / 80);
  auto& linha = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = "transparent"});
  linha.pack({.preencher = "x", .padx = 20, .pady = {espaco, 0}});
  // The width depends on the font size alone, not on the text, so rows built with the same font
  // ask for equal label widths and their values line up. Font 17 gives 170; the floor of 120 holds
  // up to font 12.
  auto& r =
      kit::criar<kit::Rotulo>(linha, kit::OpcoesRotulo{.texto = rotulo,
                                                       .fonte = kit::fonte(font_size),
                                                       .ancora = "w",
                                                       .cor_texto = kit::CORES.texto_secundario,
                                                       .largura = std::max(120, font_size * 10)});
  r.pack({.lado = "left"});
  auto& v = kit::criar<kit::Rotulo>(
      linha, kit::OpcoesRotulo{.texto = valor,
                               .fonte = kit::fonte(font_size, kit::Peso::negrito),
                               .ancora = "w",
                               .justificar = "left",
                               .quebra = 500,
                               .linhas_max = LINHAS_MAX,
                               .cor_texto = cor_valor});
  v.pack({.lado = "left", .padx = {8, 0}});
  // Packed into `pai`, not `linha`: inside the row it would join the two labels, while here it
  // runs across the card below them.
  kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = "gray20", .raio = 0, .altura = 1})
      .pack({.preencher = "x", .padx = 20, .pady = {espaco, 0}});
  return {r, v};
}

// Reads the session once, while building; the labels do not follow later changes to it.
TelaEncerramento::TelaEncerramento(Contexto& app) : Tela(app) {
  const int sh = app.sh();
  const int sw = app.sw();
  const int font_titulo = std::max(22, sh / 35);
  const int font_sub = std::max(15, sh / 52);
  const int font_texto = std::max(13, sh / 62);
  // At sw = 1920 each side margin is 320, which leaves the card and the warning 1920 - 2 * 320 =
  // 1280 pixels.
  const int pad_h = std::max(60, sw / 6);

  const EstadoSessao& sessao = app.sessao();
  // An absent value and an empty one are treated alike from here on: both leave the row out.
  const std::string nome_ficticio = sessao.nome_ficticio.value_or("");
  const std::string csv_caminho = sessao.csv_caminho.value_or("");
  const Json& experimento = sessao.experimento;

  criar_titulo_marca(*this, std::max(26, sh / 22), kit::Margem{sh / 20, 0});
  kit::criar<kit::Rotulo>(*this,
                          kit::OpcoesRotulo{.texto = t("encerramento.titulo"),
                                            .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto_forte})
      .pack({.pady = {sh / 30, 4}});
  // The `telas::` in the call is needed: inside the class the bare name finds the accessor
  // `nome_experimento()`, which hides the free function.
  nome_experimento_ = &kit::criar<kit::Rotulo>(
      *this, kit::OpcoesRotulo{.texto = telas::nome_experimento(experimento, "Experimento"),
                               .fonte = kit::fonte(font_sub),
                               .cor_texto = kit::CORES.texto_secundario});
  nome_experimento_->pack({.pady = {0, sh / 30}});

  auto& cartao =
      kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::CORES.area, .raio = 12});
  cartao.pack({.preencher = "x", .padx = pad_h, .pady = {0, sh / 30}});
  // Rows are added only for values that exist, so `linhas_` holds zero to three entries and an
  // index has no fixed meaning: without a pseudonym, entry 0 is the file name.
  if (!nome_ficticio.empty()) {
    linhas_.push_back(
        linha_encerramento(cartao, t("encerramento.participante"), nome_ficticio, font_texto, sh));
  }
  // One stored path makes two rows: "/dados/ana/s1.csv" shows "s1.csv" as the file and
  // "/dados/ana" as the folder, the latter in the secondary colour.
  if (!csv_caminho.empty()) {
    const std::filesystem::path caminho(csv_caminho);
    linhas_.push_back(linha_encerramento(cartao, t("encerramento.arquivo"),
                                         caminho.filename().string(), font_texto, sh));
    linhas_.push_back(linha_encerramento(cartao, t("encerramento.pasta"),
                                         caminho.parent_path().string(), font_texto, sh,
                                         kit::CORES.texto_secundario));
  }
  // Without a refused folder `aviso_pasta_` stays null, and callers of `aviso_pasta()` have to
  // test for that.
  if (sessao.pasta_recusada) {
    aviso_pasta_ = &kit::criar<kit::Rotulo>(
        *this, kit::OpcoesRotulo{
                   .texto = t("encerramento.pasta_recusada", {{"pasta", *sessao.pasta_recusada}}),
                   .fonte = kit::fonte(font_texto),
                   .justificar = "left",
                   .quebra = sw - 2 * pad_h,
                   .linhas_max = LINHAS_MAX,
                   .cor_texto = kit::CORES.alerta});
    // The same `pad_h` is subtracted twice in the wrap width above, so the wrapped text fits
    // between these margins; change both together.
    aviso_pasta_->pack({.padx = pad_h, .pady = {0, sh / 30}, .ancora = "w"});
  }
  kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = t("encerramento.obrigado"),
                                                   .fonte = kit::fonte(font_sub),
                                                   .cor_texto = kit::CORES.texto_suave})
      .pack({.pady = {0, sh / 30}});

  // The packer hands out space in packing order, so the footer, packed last, gets what the items
  // above leave. That is why the long texts above are limited to LINHAS_MAX lines.
  kit::Quadro& rodape = criar_rodape(*this);
  // The command runs after the constructor has returned, so it keeps a pointer to the context,
  // which must outlive this screen.
  Contexto* raiz = &app;
  btn_encerrar_ = &criar_botao_fluxo(rodape, medidas_botao(sh),
                                     {.texto = t("comum.encerrar"),
                                      .negrito = true,
                                      .cor = kit::CORES.primario,
                                      .cor_hover = kit::CORES.primario_hover,
                                      .comando = [raiz] { raiz->navegar("selecao"); }});
  empacotar_no_rodape(*btn_encerrar_, "right", sw, sh);
}

}  // namespace vorelian::telas

// The session screen's dialogs, their looks worked out from the screen's height;
// see tela_execucao_dialogos.h.
#include "telas/execucao/tela_execucao_dialogos.h"

#include <algorithm>
#include <string>

#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

using kit::Peso;

// Lines a folder or a file name of the saved-data notice wraps onto at most,
// its middle cut beyond them: the notice stays within a small screen.
constexpr int LINHAS_MAX_CAMINHO = 4;

// The corner radius follows the height by integer division: a button 54 pixels high gets 54 / 4 =
// 13. The strings come by value so that they can be moved into the options.
kit::OpcoesBotao botao(std::string texto, int fonte, int largura, int altura, std::string cor,
                       std::string hover) {
  return {.texto = std::move(texto),
          .fonte = kit::fonte(fonte),
          .cor = std::move(cor),
          .cor_hover = std::move(hover),
          .raio = altura / 4,
          .largura = largura,
          .altura = altura};
}

kit::Quadro& linha_de_botoes(kit::Widget& pai, int pady) {
  auto& linha = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = pady});
  return linha;
}

// Wires `resposta` to a dialog's two buttons and its close button: the left
// button and the close button answer false, the right one true.
void responder_com(DialogoSessao& dialogo, kit::Botao& nao, kit::Botao& sim,
                   std::function<void(bool)> resposta) {
  // Each of the three handlers below holds its own copy of this closure, and with it a copy of
  // `resposta`. The dialog can be captured by reference because the handlers belong to it or to
  // its buttons.
  auto responder = [&dialogo, resposta = std::move(resposta)](bool valor) {
    auto r = resposta;  // the dialog, and this closure with it, go away next
    // Closing comes first, so the root window has been made topmost again by the time the
    // continuation runs. After this call only `r` and `valor`, both on the stack, may be used.
    dialogo.fechar(true);
    r(valor);
  };
  nao.configurar({.comando = [responder] { responder(false); }});
  sim.configurar({.comando = [responder] { responder(true); }});
  dialogo.protocolo("WM_DELETE_WINDOW", [responder] { responder(false); });
}

}  // namespace

DialogoSessao::DialogoSessao(kit::JanelaBase& dona, int largura, int altura)
    : kit::JanelaDialogo(dona), dona_(dona) {
  // The owner gives up its topmost flag before the dialog claims it below; fechar(true) is what
  // hands it back.
  dona_.sempre_no_topo(false);
  titulo("");
  redimensionavel(false, false);
  // Half of the space left over goes on each side: a 480 x 220 dialog on a 1920 x 1080 screen is
  // placed at x = (1920 - 480) / 2 = 720 and y = (1080 - 220) / 2 = 430.
  geometria(largura, altura, (dona.largura_tela() - largura) / 2,
            (dona.altura_tela() - altura) / 2);
  capturar();
  sempre_no_topo(true);
}

// The object may be gone once destroy() returns, so the owner is taken into a local reference
// first and `dona_` is not read afterwards. Callers must likewise leave the dialog alone after
// this call.
void DialogoSessao::fechar(bool restaurar_topo) {
  kit::JanelaBase& dona = dona_;
  destroy();
  if (restaurar_topo) dona.sempre_no_topo(true);
}

// The button is recorded here but packed by the caller, so botoes() matches the order on screen
// only while buttons are made in the order they are packed.
kit::Botao& DialogoSessao::adicionar_botao(kit::Widget& pai, kit::OpcoesBotao opcoes) {
  auto& b = kit::criar<kit::Botao>(pai, std::move(opcoes));
  botoes_.push_back(&b);
  return b;
}

namespace {

// What differs between the two answers. Font and height sit in ModeloPergunta, which keeps the
// pair level.
struct BotaoPergunta {
  std::string texto;
  int largura;
  std::string cor, hover;
};

// A question with two answers: its look, from the screen's height.
struct ModeloPergunta {
  int largura, altura;  // the window
  std::string titulo;
  int fonte_titulo, pady_titulo_antes, pady_titulo_depois;
  std::string subtitulo;
  int fonte_subtitulo;
  int pady_linha;  // above and below the row of buttons
  int fonte_botao, altura_botao;
  BotaoPergunta nao, sim;  // left (also the close button) and right
};

// Widgets are packed from the top down: title, subtitle, row of buttons. The model is read only
// during construction, so a temporary is enough.
class DialogoPergunta final : public DialogoSessao {
 public:
  DialogoPergunta(kit::JanelaBase& dona, const ModeloPergunta& m,
                  std::function<void(bool)> resposta)
      : DialogoSessao(dona, m.largura, m.altura) {
    kit::criar<kit::Rotulo>(*this,
                            kit::OpcoesRotulo{.texto = m.titulo,
                                              .fonte = kit::fonte(m.fonte_titulo, Peso::negrito),
                                              .cor_texto = kit::CORES.texto})
        .pack({.pady = {m.pady_titulo_antes, m.pady_titulo_depois}});
    kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = m.subtitulo,
                                                     .fonte = kit::fonte(m.fonte_subtitulo),
                                                     .cor_texto = kit::CORES.texto_secundario})
        .pack();
    auto& linha = linha_de_botoes(*this, m.pady_linha);
    auto fazer = [&](const BotaoPergunta& b) -> kit::Botao& {
      return adicionar_botao(
          linha, botao(b.texto, m.fonte_botao, b.largura, m.altura_botao, b.cor, b.hover));
    };
    // The false answer is made first, which puts it at botoes()[0] and the true one at
    // botoes()[1].
    auto& nao = fazer(m.nao);
    // The gap between the buttons is this one's right padding; the other adds none, so the row
    // gets no extra margin at its ends.
    nao.pack({.lado = "left", .padx = {0, 12}});
    auto& sim = fazer(m.sim);
    sim.pack({.lado = "left"});
    responder_com(*this, nao, sim, std::move(resposta));
  }
};

// Sizes are a share of the screen with a floor for small ones. At 1920 x 1080 the window is
// max(480, 480) = 480 by max(220, 216) = 220, and the buttons take 216 + 12 + 180 = 408 of its
// width. At their floors they take 210 + 12 + 160 = 382. A longer label or wider button has to
// stay within that room. Height comes before width in the parameters, and swapping two ints would
// still compile.
ModeloPergunta modelo_esc(int sh, int sw) {
  return {.largura = std::max(480, sw / 4),
          .altura = std::max(220, sh / 5),
          .titulo = "Deseja encerrar o experimento?",
          .fonte_titulo = std::max(20, sh / 38),
          .pady_titulo_antes = std::max(24, sh / 30),
          .pady_titulo_depois = 8,
          .subtitulo = "O progresso atual será salvo.",
          .fonte_subtitulo = std::max(14, sh / 60),
          .pady_linha = std::max(20, sh / 35),
          .fonte_botao = std::max(14, sh / 55),
          .altura_botao = std::max(44, sh / 20),
          .nao = {"Continuar experimento", std::max(210, sh / 5), kit::CORES.sucesso,
                  kit::CORES.sucesso_hover},
          .sim = {"Encerrar", std::max(160, sh / 6), kit::CORES.perigo, kit::CORES.perigo_hover}};
}

// Both buttons share one width, so neither answer stands out by size: at a height of 1080 it is
// max(130, 154) = 154, and the row takes 154 + 12 + 154 = 320 of a window at least 420 wide.
ModeloPergunta modelo_salvar(int sh, int sw) {
  const int btn_w = std::max(130, sh / 7);
  return {.largura = std::max(420, sw / 4),
          .altura = std::max(180, sh / 6),
          .titulo = t("encerramento.pre_teste"),
          .fonte_titulo = std::max(16, sh / 48),
          .pady_titulo_antes = std::max(20, sh / 38),
          .pady_titulo_depois = 4,
          .subtitulo = t("encerramento.salvar_csv_pergunta"),
          .fonte_subtitulo = std::max(13, sh / 62),
          .pady_linha = std::max(16, sh / 40),
          .fonte_botao = std::max(13, sh / 62),
          .altura_botao = std::max(36, sh / 24),
          .nao = {t("comum.nao"), btn_w, kit::CORES.neutro, kit::CORES.neutro_hover},
          .sim = {t("comum.sim"), btn_w, kit::CORES.acao, kit::CORES.acao_hover}};
}

class AvisoSalvo final : public DialogoSessao {
 public:
  AvisoSalvo(kit::JanelaBase& dona, const sessao::ArquivoSalvo& salvo, std::function<void()> sair)
      : DialogoSessao(dona, std::max(560, dona.largura_tela() / 3),
                      std::max(280, dona.altura_tela() / 4)) {
    const int sh = dona.altura_tela();
    // Repeats the width given to the base constructor above; the two must change together, because
    // the labels wrap at w - 48, the width less their 24 pixels of padding on each side. On a
    // screen 1920 wide, w is 640 and lines wrap at 592.
    const int w = std::max(560, dona.largura_tela() / 3);
    const int btn_h = std::max(44, sh / 20);
    const std::filesystem::path& csv = salvo.caminho;
    // A path that is a bare file name has an empty parent, so the folder line then shows its label
    // alone.
    const std::string pasta = csv.empty() ? "" : csv.parent_path().string();
    const std::string nome_arq = csv.empty() ? "" : csv.filename().string();
    kit::criar<kit::Rotulo>(
        *this, kit::OpcoesRotulo{.texto = "Dados salvos com sucesso",
                                 .fonte = kit::fonte(std::max(20, sh / 38), Peso::negrito),
                                 .cor_texto = kit::CORES.feito})
        .pack({.pady = {std::max(20, sh / 35), std::max(12, sh / 60)}});
    // The warning is packed ahead of the folder line, so the refused folder is read before the one
    // really used.
    if (!salvo.pasta_recusada.empty()) {
      kit::criar<kit::Rotulo>(
          *this, kit::OpcoesRotulo{.texto = t("encerramento.pasta_recusada",
                                              {{"pasta", salvo.pasta_recusada.string()}}),
                                   .fonte = kit::fonte(std::max(12, sh / 70)),
                                   .justificar = "left",
                                   .quebra = w - 48,
                                   .linhas_max = LINHAS_MAX_CAMINHO,
                                   .cor_texto = kit::CORES.alerta})
          .pack({.padx = 24, .pady = {0, std::max(10, sh / 80)}, .ancora = "w"});
    }
    kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = "Pasta:  " + pasta,
                                                     .fonte = kit::fonte(std::max(12, sh / 70)),
                                                     .justificar = "left",
                                                     .quebra = w - 48,
                                                     .linhas_max = LINHAS_MAX_CAMINHO,
                                                     .cor_texto = kit::CORES.texto_secundario})
        .pack({.padx = 24, .ancora = "w"});
    kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = "Arquivo:  " + nome_arq,
                                                     .fonte = kit::fonte(std::max(14, sh / 60)),
                                                     .justificar = "left",
                                                     .quebra = w - 48,
                                                     .linhas_max = LINHAS_MAX_CAMINHO,
                                                     .cor_texto = kit::CORES.texto})
        .pack({.padx = 24, .pady = {6, 0}, .ancora = "w"});
    auto& botao_sair =
        adicionar_botao(*this, botao("Sair", std::max(14, sh / 55), std::max(160, sh / 6), btn_h,
                                     kit::CORES.neutro, kit::CORES.neutro_hover));
    botao_sair.pack({.pady = std::max(20, sh / 35)});
    // Both the button and the close button run this. `sair` is copied to the stack first because
    // closing destroys the button that holds the closure; after fechar() neither `this` nor the
    // captures may be touched.
    auto sair_agora = [this, sair = std::move(sair)] {
      auto s = sair;
      fechar(false);
      s();
    };
    botao_sair.configurar({.comando = sair_agora});
    protocolo("WM_DELETE_WINDOW", sair_agora);
  }
};

}  // namespace

// The returned reference is good only until the dialog closes, which either button or the close
// button can bring about.
DialogoSessao& abrir_dialogo_esc(kit::JanelaBase& dona, std::function<void(bool)> resposta) {
  return kit::criar<DialogoPergunta>(dona, modelo_esc(dona.altura_tela(), dona.largura_tela()),
                                     std::move(resposta));
}

DialogoSessao& abrir_pergunta_salvar(kit::JanelaBase& dona, std::function<void(bool)> resposta) {
  return kit::criar<DialogoPergunta>(dona, modelo_salvar(dona.altura_tela(), dona.largura_tela()),
                                     std::move(resposta));
}

// `salvo` is read while the notice is being built and not kept, so the caller may drop it
// afterwards.
DialogoSessao& abrir_aviso_salvo(kit::JanelaBase& dona, const sessao::ArquivoSalvo& salvo,
                                 std::function<void()> sair) {
  return kit::criar<AvisoSalvo>(dona, salvo, std::move(sair));
}

}  // namespace vorelian::telas

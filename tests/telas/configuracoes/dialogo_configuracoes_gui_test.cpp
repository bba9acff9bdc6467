// The experiments screen's settings dialog on a fake context: its sizes, what
// its cards show when it opens, the cards' actions, and closing.
#include <gtest/gtest.h>

#include "analytics/coletor.h"
#include "fundacao/instalacao.h"
#include "comum/arquivo.h"
#include "fundacao/configuracao.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/roteiro_dialogos.h"
#include "telas/configuracoes/dialogo_configuracoes.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::MedidasConfiguracoes;
using telas::t;

// The 576 and 810 are three quarters of the screen heights 768 and 1080. The 640 is a third of
// 1920, whereas a third of 1366 would be about 455, less than the 480 expected.
TEST(ConfiguracoesMedidas, FollowTheScreen) {
  EXPECT_EQ(telas::medidas_configuracoes(1366, 768),
            (MedidasConfiguracoes{14, 13, 12, 40, 140, 480, 576, 17, 10, 12, 16}));
  EXPECT_EQ(telas::medidas_configuracoes(1920, 1080),
            (MedidasConfiguracoes{18, 16, 15, 45, 140, 640, 810, 24, 15, 15, 21}));
}

// Runs the dialog on the fake context, so no root window of the program is started. `contexto`
// must stay declared before `tela`, which is built inside its window.
class Configuracoes : public TesteComApp {
 protected:
  // The dialog gets the screen's life token besides the callback, and the last test relies on it:
  // `confirmacoes` may grow only while `tela` exists.
  telas::DialogoConfiguracoes abrir() {
    return telas::abrir_dialogo_configuracoes(contexto, contexto.sh(), tela.vida(), oferta,
                                              [this] { ++confirmacoes; });
  }

  ContextoFalso contexto{1366, 768};
  kit::Quadro& tela = kit::criar<kit::Quadro>(contexto.raiz);
  telas::OfertaUpdate oferta;
  int confirmacoes = 0;
  RoteiroDialogos roteiro;
};

TEST_F(Configuracoes, OpensWithEveryValueReadAfreshAndNoCheckStarted) {
  // Takes away the results folder that the fixture's constructor stored, so the label has nothing
  // to show but the dash.
  alterar_config("pasta_csv", nullptr);
  auto d = abrir();
  // Taken while the window exists, because it is asked again after the window is gone.
  const tk::Vida janela = d.janela.vida();
  // The fake starts topmost. Opening the dialog turns that off, and closing it turns it on again.
  EXPECT_FALSE(contexto.no_topo);
  EXPECT_EQ(d.lbl_csv.texto(), "—");
  EXPECT_EQ(d.lbl_inst_nome.texto(), "—");
  EXPECT_EQ(d.upd.lbl_status_upd->texto(), t("configuracoes.update_aguardando"));
  EXPECT_FALSE(d.upd.btn_baixar_upd->gerenciado());
  // Blue goes with "tela_cheia", the fake's starting mode; the next test expects green once the
  // mode is "maximizado".
  EXPECT_EQ(d.lbl_modo_atual.cor_texto(), "#5b9cf6");
  EXPECT_EQ(d.lbl_status.cor_texto(), "#43A047");
  mostrar(d.janela.tk());
  // Centred on the fake's 1366x768 screen: (1366 - 480) / 2 = 443 and (768 - 576) / 2 = 96.
  EXPECT_EQ(d.janela.geometria(), "480x576+443+96");
  capturar_tela(d.janela.tk(), "dialogo_configuracoes");
  d.ok.invocar();
  EXPECT_FALSE(janela.viva());
  EXPECT_TRUE(contexto.no_topo);

  definir_instalacao(Json{{"instituicao", "Lab Central"}});
  alterar_config("pasta_csv", "/srv/resultados");
  contexto.modo = "maximizado";
  contexto.no_topo = false;  // a maximised window is not topmost
  auto outra = abrir();
  const tk::Vida segunda = outra.janela.vida();
  EXPECT_EQ(outra.lbl_csv.texto(), "/srv/resultados");
  EXPECT_EQ(outra.lbl_inst_nome.texto(), "Lab Central");
  // Asks Tk for the script registered for the window's close button and runs it, so closing that
  // way is tested without a window manager. The context ends topmost although it was not when this
  // dialog opened: closing sets the flag and does not bring back its earlier value.
  tk::chamar("eval", tk::chamar("wm", "protocol", outra.janela.tk(), "WM_DELETE_WINDOW"));
  EXPECT_FALSE(segunda.viva());
  EXPECT_TRUE(contexto.no_topo);
}

TEST_F(Configuracoes, CardsStoreAtOnceAndTheDialogStaysOpen) {
  auto d = abrir();
  d.btn_modo.invocar();
  EXPECT_EQ(ler_config()["modo_janela"], "maximizado");
  EXPECT_EQ(contexto.modo, "maximizado");
  EXPECT_EQ(d.lbl_modo_atual.cor_texto(), "#43A047");
  d.btn_toggle.invocar();
  EXPECT_FALSE(analytics::coletor::analytics_ativo());
  EXPECT_EQ(d.lbl_status.texto(), "○ " + t("analytics.status_inativo"));

  mostrar(d.janela.tk());
  // Without this the check after the chooser would prove nothing, since it must find the dialog
  // topmost again.
  ASSERT_TRUE(d.janela.sempre_no_topo());
  const auto escolhida = pastas.raiz() / "nova pasta";
  // The answer has to be queued first, because the chooser is asked for and answered inside
  // `invocar()`.
  roteiro->responder_caminho(escolhida.string());
  d.btn_csv.invocar();
  EXPECT_EQ(ler_config()["pasta_csv"], escolhida.string());
  EXPECT_EQ(d.lbl_csv.texto(), escolhida.string());
  EXPECT_TRUE(d.janela.sempre_no_topo()) << "topmost again after the chooser";

  roteiro->responder_caminho("");  // cancelled: nothing changes
  d.btn_csv.invocar();
  EXPECT_EQ(d.lbl_csv.texto(), escolhida.string());
  EXPECT_TRUE(d.janela.existe());
}

// Two ways for a write to fail: an object in a read-only file, and a writable file whose JSON is a
// list and not an object. Both must give the same message and leave the file, the labels and the
// window mode as they were.
TEST_F(Configuracoes, ASettingsFileThatCannotBeWrittenIsReportedAndNothingShowsAsStored) {
  const std::string conteudos[] = {"{\"pasta_csv\": \"/srv/antiga\"}", "[\"feito à mão\"]"};
  for (const std::string& conteudo : conteudos) {
    SCOPED_TRACE(conteudo);
    std::error_code nenhum;  // no file yet on the first turn
    // The first turn leaves the file read-only, so its permissions are opened before the second
    // content is written.
    std::filesystem::permissions(caminho_config(), std::filesystem::perms::owner_all, nenhum);
    comum::escrever_atomico(caminho_config(), conteudo);
    if (conteudo.front() == '{') {
      std::filesystem::permissions(caminho_config(), std::filesystem::perms::owner_read);
    }
    auto d = abrir();
    const std::string csv_antes = d.lbl_csv.texto();
    const std::string modo_antes = d.lbl_modo_atual.texto();
    // The script lives through both turns, so boxes are counted from here: two more are expected,
    // one for the folder button and one for the mode button.
    const size_t avisos = roteiro.mensagens().size();

    roteiro->responder_caminho((pastas.raiz() / "nova").string());
    d.btn_csv.invocar();
    d.btn_modo.invocar();
    EXPECT_EQ(d.lbl_csv.texto(), csv_antes);
    EXPECT_EQ(d.lbl_modo_atual.texto(), modo_antes);
    EXPECT_EQ(contexto.modo, "tela_cheia");
    // Compared as text, so even a rewrite with the same settings in another layout would fail.
    EXPECT_EQ(comum::ler_arquivo(caminho_config()), conteudo);
    const auto mensagens = roteiro.mensagens();
    ASSERT_EQ(mensagens.size(), avisos + 2);
    for (size_t i = avisos; i < mensagens.size(); ++i) {
      EXPECT_EQ(mensagens[i].icone, tk::Icone::erro);
      EXPECT_EQ(mensagens[i].mensagem,
                t("configuracoes.erro_gravar_config", {{"arquivo", caminho_config().string()}}));
    }
    d.janela.destroy();
  }
}

TEST_F(Configuracoes, DownloadButtonClosesTheDialogThenConfirmsOnlyWhileTheScreenLives) {
  auto d = abrir();
  const tk::Vida janela = d.janela.vida();
  // `invocar()` works on the button although no update was offered and it is not laid out.
  d.upd.btn_baixar_upd->invocar();
  EXPECT_FALSE(janela.viva());
  EXPECT_EQ(confirmacoes, 1);

  auto orfao = abrir();
  // The screen goes while the dialog's button can still be invoked; the count staying at 1 shows
  // that the callback was not run.
  tela.destroy();
  orfao.upd.btn_baixar_upd->invocar();
  EXPECT_EQ(confirmacoes, 1);
}

}  // namespace
}  // namespace vorelian::teste

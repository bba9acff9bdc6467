// The root window's two questions: closing the program, and the results
// folder on the first run (with a scripted folder chooser).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "comum/arquivo.h"
#include "comum/danificado.h"
#include "fundacao/configuracao.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/janela.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/participante/dialogo_pasta_csv.h"
#include "telas/quadro/dialogo_fechar.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Toplevel windows of the root window that are on screen.
std::vector<std::string> dialogos_visiveis() {
  // Asks Tk for the direct children of the root. A dialog that exists but is not yet mapped is
  // left out, which lets the tests tell "created" from "shown"; the splash counts while it is up.
  std::vector<std::string> vistos;
  for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
    if (tk::chamar("winfo", "class", filho).texto() == "Toplevel" &&
        tk::chamar("winfo", "viewable", filho).booleano()) {
      vistos.push_back(filho.texto());
    }
  }
  return vistos;
}

class DialogosRaiz : public TesteComApp {
 protected:
  // The app belongs to the base class and would otherwise be destroyed after falsos, whose
  // services it may have been started with. Resetting it here ends it while they still exist.
  ~DialogosRaiz() override { app.reset(); }
  ServicosFalsos falsos;
};

TEST_F(DialogosRaiz, CloseRequestAsksAndYesEndsTheProgramRecordingOnce) {
  iniciar_app_com_splash(falsos.servicos());
  app->fechar_splash();
  mostrar(app->tk());
  // The inner call fetches the script bound to the window's close button and the outer one runs
  // it, as a click on that button would.
  tk::chamar(tk::chamar("wm", "protocol", ".", "WM_DELETE_WINDOW"));
  EXPECT_TRUE(dialogos_visiveis().empty());  // shown only after 150 ms
  ASSERT_TRUE(rodar_ate([] { return dialogos_visiveis().size() == 1; }));
  const tk::Widget dlg(dialogos_visiveis().front());
  // Centred on a 1920x1080 screen: (1920 - 384) / 2 = 768 and (1080 - 160) / 2 = 460.
  EXPECT_EQ(tk::wm_geometry(dlg), "384x160+768+460");
  EXPECT_TRUE(rodar_ate([&] { return tk::grab_current() == dlg.caminho(); }));
  rodar_por(100ms);
  capturar_tela(dlg, "dialogo_fechar");

  // The request is asked again: a second dialog answered "Sim".
  telas::DialogoFechar outro = telas::abrir_dialogo_fechar(*app);
  outro.sim.invocar();
  EXPECT_FALSE(app->existe());
  // Destroying an app that has already ended must add no event: the count stays at two, with the
  // closing one last.
  app->destroy();
  ASSERT_EQ(falsos.eventos.size(), 2u);
  EXPECT_EQ(falsos.eventos[1]["evento"], "app_fechado");
}

// Without a window manager the display never confirms a change of the
// topmost flag of a mapped window, so only the grab and the windows are seen.
TEST_F(DialogosRaiz, AnEarlyNoClosesTheDialogAndTakesNoGrab) {
  iniciar_app();
  telas::DialogoFechar d = telas::abrir_dialogo_fechar(*app);
  d.nao.invocar();  // before the dialog is even shown
  // Waits well past the 150 ms delay, so a showing or a grab still pending after the early answer
  // would have happened by now.
  rodar_por(400ms);
  EXPECT_EQ(tk::grab_current(), "");
  EXPECT_TRUE(dialogos_visiveis().empty());
  EXPECT_TRUE(app->existe());
}

TEST_F(DialogosRaiz, CloseDialogSizesFollowTheScreen) {
  using M = telas::MedidasDialogoFechar;
  // The first four numbers are width, height, x and y. Width is a fifth of the screen at 1920 and
  // 2560 (384 and 512), but 1366 gets 340 rather than 273. The position centres the dialog,
  // rounding down: (1440 - 205) / 2 gives 617.
  EXPECT_EQ(telas::medidas_dialogo_fechar(1920, 1080), (M{384, 160, 768, 460, 18, 15, 100, 41}));
  EXPECT_EQ(telas::medidas_dialogo_fechar(1366, 768), (M{340, 160, 513, 304, 13, 12, 100, 32}));
  EXPECT_EQ(telas::medidas_dialogo_fechar(2560, 1440), (M{512, 205, 1024, 617, 24, 21, 128, 55}));
}

TEST_F(DialogosRaiz, FolderDialogSizesFollowTheScreen) {
  using M = telas::MedidasDialogoPasta;
  // The size and then the position stand seventh to tenth, so 640, 360 appears twice by
  // coincidence of centring: (1920 - 640) / 2 = 640 and (1080 - 360) / 2 = 360. At 1366x768 the
  // same sum gives 443, 234. The last number is the width less 60.
  EXPECT_EQ(telas::medidas_dialogo_pasta(1920, 1080),
            (M{18, 16, 15, 45, 180, 11, 640, 360, 640, 360, 580}));
  EXPECT_EQ(telas::medidas_dialogo_pasta(1366, 768),
            (M{14, 13, 12, 40, 180, 10, 480, 300, 443, 234, 420}));
}

class PastaCsv : public DialogosRaiz {
 protected:
  // Clears the stored folder so that the question is due, then puts scripted dialogs in place of
  // the current ones. Ownership of the script moves away in the swap, so its raw pointer is taken
  // first.
  PastaCsv() {
    alterar_config("pasta_csv", nullptr);
    auto novos = std::make_unique<tk::DialogosRoteiro>();
    roteiro = novos.get();
    anteriores_ = tk::trocar_dialogos(std::move(novos));
  }
  // Puts the earlier dialogs back before the base destructor ends the app. The script is released
  // here, and roteiro must not be used afterwards.
  ~PastaCsv() override { tk::trocar_dialogos(std::move(anteriores_)); }

  // Folder and message requests share one recorded sequence; this copies out the messages in the
  // order they were made.
  std::vector<tk::PedidoMensagem> mensagens() const {
    std::vector<tk::PedidoMensagem> m;
    for (const auto& p : roteiro->pedidos()) {
      if (auto* msg = std::get_if<tk::PedidoMensagem>(&p)) m.push_back(*msg);
    }
    return m;
  }

  tk::DialogosRoteiro* roteiro = nullptr;

 private:
  std::unique_ptr<tk::Dialogos> anteriores_;
};

TEST_F(PastaCsv, AskedOnlyWhileNoFolderIsStored) {
  iniciar_app();
  for (const Json& valor : {Json(nullptr), Json(""), Json("/pasta/que/nao/existe")}) {
    alterar_config("pasta_csv", valor);
    telas::DialogoPasta d = telas::verificar_pasta_csv(*app);
    // Null and the empty string bring the question up. A stored path does not, even though that
    // folder does not exist.
    EXPECT_EQ(d.dlg != nullptr, !valor.is_string() || valor == "") << valor;
    // Closes the question so that the next value starts without one open.
    if (d.dlg) d.dlg->destroy();
  }
}

TEST_F(PastaCsv, ComesAfterStartUpAndConfirmingStoresTheDefaultFolder) {
  iniciar_app_com_splash(falsos.servicos());
  // The question has to hold back for as long as the splash is up, however long start-up has been
  // over.
  rodar_por(1300ms);
  EXPECT_EQ(dialogos_visiveis().size(), 1u);  // the splash alone
  app->fechar_splash();
  ASSERT_TRUE(rodar_ate([] { return dialogos_visiveis().size() == 1; }, 2s));
  const tk::Widget dlg(dialogos_visiveis().front());
  EXPECT_EQ(tk::wm_geometry(dlg), "640x360+640+360");
  EXPECT_EQ(tk::chamar("wm", "transient", dlg).texto(), ".");
  EXPECT_TRUE(rodar_ate([&] { return tk::grab_current() == dlg.caminho(); }));

  // No "Documents" in the home folder: the default is the home folder's.
  const fs::path padrao = pastas.home() / "Resultados_Vorelian";
  tk::chamar(tk::chamar("wm", "protocol", dlg, "WM_DELETE_WINDOW"));  // closing confirms
  EXPECT_FALSE(dlg.exists());
  EXPECT_TRUE(fs::is_directory(padrao));
  EXPECT_EQ(ler_config()["pasta_csv"], padrao.string());
}

TEST_F(PastaCsv, ChooserAnswersAreProbedAndOnlyAUsableFolderIsTaken) {
  iniciar_app();
  telas::DialogoPasta d = telas::verificar_pasta_csv(*app);
  ASSERT_NE(d.dlg, nullptr);
  const std::string inicial = d.pasta->texto();

  // A plain file stands where a parent folder would be needed, so "arquivo/sub" cannot be created,
  // whatever the user's permissions.
  std::ofstream(pastas.home() / "arquivo") << "x";
  const fs::path ruim = pastas.home() / "arquivo" / "sub";
  const fs::path boa = pastas.home() / "dados" / "novos";
  // Answers are used up in this order, one for each press of the change button below.
  roteiro->responder_caminho("");  // cancelled
  roteiro->responder_caminho(ruim.string());
  roteiro->responder_caminho(boa.string());
  d.alterar->invocar();
  EXPECT_EQ(d.pasta->texto(), inicial);
  d.alterar->invocar();
  EXPECT_EQ(d.pasta->texto(), inicial);
  // One message after two presses: the unusable folder is reported, while cancelling passes in
  // silence.
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(mensagens()[0].mensagem, "Não é possível salvar arquivos nesta pasta:\n" +
                                         ruim.string() + "\n\nEscolha outra pasta.");
  d.alterar->invocar();
  EXPECT_EQ(d.pasta->texto(), boa.string());
  // The folder did not exist before it was chosen, so this also shows that choosing it created it.
  EXPECT_TRUE(fs::is_empty(boa));  // the probe left nothing

  // The first request must be a folder request, or std::get throws. It opens at the folder shown
  // at that moment.
  const auto& pedido = std::get<tk::PedidoPasta>(roteiro->pedidos()[0]);
  EXPECT_EQ(pedido.titulo, "Selecionar pasta para arquivos CSV");
  EXPECT_EQ(pedido.pasta_inicial, inicial);

  d.confirmar->invocar();
  EXPECT_EQ(ler_config()["pasta_csv"], boa.string());
}

// A chosen folder too long for the question's given height: the question
// grows, and Confirm stays whole inside it with its margin below.
TEST_F(PastaCsv, ALongChosenFolderGrowsTheQuestion) {
  iniciar_app();
  telas::DialogoPasta d = telas::verificar_pasta_csv(*app);
  ASSERT_NE(d.dlg, nullptr);
  ASSERT_TRUE(rodar_ate([&] { return tk::winfo_viewable(d.dlg->tk()); }));
  fs::path longa = pastas.home();
  // Sixteen nested names add 422 characters with their separators, enough to wrap over several
  // lines, while each single name stays short enough for the file system.
  for (int i = 0; i < 16; ++i) longa /= "uma_pasta_de_nome_longo_" + std::to_string(i);
  roteiro->responder_caminho(longa.string());
  d.alterar->invocar();
  ASSERT_EQ(d.pasta->texto(), longa.string());
  const auto abaixo_do_botao = [&] {
    const int fim = std::stoi(tk::chamar("winfo", "y", d.confirmar->tk()).texto()) +
                    d.confirmar->altura_atual();
    return d.dlg->altura_atual() - fim;
  };
  // A button squeezed by the layout is drawn lower than the height it asks for, so equal heights
  // mean it is whole. The layout settles in the event loop, hence the polling.
  EXPECT_TRUE(rodar_ate([&] {
    return d.confirmar->altura_atual() == d.confirmar->altura_requerida() &&
           abaixo_do_botao() >= 24;
  })) << d.dlg->geometria();
}

TEST_F(PastaCsv, BackAfterDamagedSettingsItSaysWhereTheyWereKept) {
  // The closing brace is missing, so the settings cannot be parsed. They are written before the
  // app starts, replacing what the fixture stored.
  comum::escrever_atomico(caminho_config(), "{\"pasta_csv\": \"/resultados\"");
  iniciar_app();
  telas::DialogoPasta d = telas::verificar_pasta_csv(*app);
  ASSERT_NE(d.dlg, nullptr);
  const std::optional<fs::path> copia = comum::copia_danificada(caminho_config());
  ASSERT_TRUE(copia);
  // The kept copy must match the damaged text exactly, so that the folder named in it can still be
  // recovered by hand.
  EXPECT_EQ(comum::ler_arquivo(*copia), "{\"pasta_csv\": \"/resultados\"");
  ASSERT_TRUE(rodar_ate([&] { return tk::winfo_viewable(d.dlg->tk()); }));
  // The line wraps, the path too: its pieces read back in order.
  std::string desenhado;
  // Pieces are joined with nothing between them, so a path broken across drawn lines is found
  // again as one string.
  for (const std::string& linha : textos_desenhados(d.dlg->tk().caminho())) desenhado += linha;
  EXPECT_NE(desenhado.find(copia->string()), std::string::npos) << desenhado;
  EXPECT_TRUE(rodar_ate([&] {
    return d.confirmar->altura_atual() == d.confirmar->altura_requerida();
  })) << "Confirm stays whole: " << d.dlg->geometria();
}

TEST_F(PastaCsv, AFailedStoreIsShownAndTheDialogStays) {
  iniciar_app();
  telas::DialogoPasta d = telas::verificar_pasta_csv(*app);
  ASSERT_NE(d.dlg, nullptr);
  // A directory takes the place of the settings file, which makes the store fail on confirming.
  fs::remove(caminho_config());
  fs::create_directory(caminho_config());  // the settings file cannot be written
  d.confirmar->invocar();
  // Nothing was stored, so the question stays open after the one error message and can be answered
  // again.
  EXPECT_TRUE(d.dlg->existe());
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(mensagens()[0].icone, tk::Icone::erro);
}

}  // namespace
}  // namespace vorelian::teste

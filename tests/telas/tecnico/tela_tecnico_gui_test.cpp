// The technician screen on a fake context: its sizes, the cards' first state,
// the window-mode and usage-data switches, the way back, and the password and
// institution dialogs' checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "analytics/coletor.h"
#include "comum/arquivo.h"
#include "fundacao/instalacao.h"
#include "fundacao/configuracao.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/apoio/roteiro_dialogos.h"
#include "telas/configuracoes/cartoes_configuracao.h"
#include "telas/configuracoes/dialogo_instituicao.h"
#include "telas/configuracoes/dialogo_senha.h"
#include "telas/quadro/i18n.h"
#include "telas/tecnico/tela_tecnico.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using telas::TelaTecnico;

// A fresh fixture is built for each test, so every one starts with its own 1920x1080 fake context.
// That context records what the screens ask of the application: the window mode, the topmost flag
// and the navigations. The tests read it back beside the stored settings and the widgets' texts
// and colours.
class Tecnico : public TesteComApp {
 protected:
  // Identity and settings must be in place before this call, because the cards take their first
  // texts while the screen is built. A second call adds another screen and leaves the first as it
  // was.
  TelaTecnico& abrir() {
    auto& tela = kit::criar<TelaTecnico>(contexto);
    tela.pack({.preencher = "both", .expandir = true});
    return tela;
  }
  ContextoFalso contexto{1920, 1080};
};

TEST(TecnicoMedidas, FollowTheScreenHeight) {
  // Of the six sizes only the first shrinks in proportion: 25 * 768 / 1080 is 17.8, shown as 18.
  // The fifth would fall from 45 to 32 but is held at 40, and the last is 180 at both heights.
  EXPECT_EQ(telas::medidas_tecnico(1080), (telas::MedidasTecnico{25, 18, 16, 15, 45, 180}));
  EXPECT_EQ(telas::medidas_tecnico(768), (telas::MedidasTecnico{18, 14, 13, 12, 40, 180}));
  EXPECT_EQ(telas::medidas_tecnico(1440).btn_w, 205);
  EXPECT_EQ(telas::medidas_tecnico(1440).btn_h, 60);
}

TEST_F(Tecnico, CardsShowTheStoredSettingsAndTheSession) {
  definir_instalacao(Json{{"instituicao", "Lab Central"}, {"fingerprint", "ab"}});
  auto& tela = abrir();
  EXPECT_EQ(tela.lbl_csv().texto(), (pastas.home() / "resultados").string());
  EXPECT_EQ(tela.lbl_inst_nome().texto(), "Lab Central");
  EXPECT_EQ(tela.lbl_status_upd().texto(), telas::t("configuracoes.update_aguardando"));
  // The button exists from the start but is not laid out while the update status is still waiting.
  EXPECT_FALSE(tela.btn_baixar_upd().gerenciado());
  // These are the colours of full screen, the mode in force until the switch is pressed; the label
  // and the button both change with it.
  EXPECT_EQ(tela.lbl_modo_atual().cor_texto(), "#5b9cf6");
  EXPECT_EQ(tela.btn_modo().cor(), "#2E7D32");
  EXPECT_EQ(tela.lbl_status_an().cor_texto(), "#43A047");
  mostrar(tela.tk());
  capturar_tela(tela.tk(), "tela_tecnico");

  definir_instalacao(Json::object());
  // An explicit null, unlike a setting never written, leaves no folder to show, so the card falls
  // back to a dash instead of the default folder.
  alterar_config("pasta_csv", nullptr);
  auto& vazia = abrir();
  EXPECT_EQ(vazia.lbl_inst_nome().texto(), "—");
  EXPECT_EQ(vazia.lbl_csv().texto(), "—");
}

TEST_F(Tecnico, TheInstitutionButtonOpensTheRenameWithTheNameInForce) {
  definir_instalacao(Json{{"instituicao", "Lab Central"}, {"fingerprint", "ab"}});
  auto& tela = abrir();
  mostrar(tela.tk());
  EXPECT_EQ(tela.lbl_inst_aviso(), nullptr);
  definir_instituicao_em_vigor("Lab Sul");  // read at the press, not when the card was built
  tela.btn_inst().invocar();
  std::string dialogo;
  // The predicate also stores the window path it finds, and an empty path means keep waiting.
  // Everything below needs that path, hence the assertion that stops the test.
  ASSERT_TRUE(rodar_ate([&] { return !(dialogo = janela_titulada(telas::t("configuracoes.inst_titulo"))).empty(); }));
  const std::vector<std::string> textos = textos_desenhados(dialogo);
  EXPECT_NE(std::ranges::find(textos, "Lab Sul"), textos.end());
  const std::string entrada = achar_classe(dialogo, "Entry");
  ASSERT_FALSE(entrada.empty());
  EXPECT_EQ(tk::chamar(entrada, "get").texto(), "Lab Sul");
  EXPECT_EQ(tk::chamar(entrada, "selection", "present").texto(), "1") << "typing replaces it";
  tk::chamar(entrada, "delete", 0, "end");
  // Two characters are one short of the minimum, so Return leaves the dialog open with the error
  // drawn in it.
  tk::chamar(entrada, "insert", 0, "ab");
  teste::teclar(tk::Widget(entrada), "Return");
  // The earlier list is a snapshot, so the texts have to be collected again after the key.
  const std::vector<std::string> depois = textos_desenhados(dialogo);
  EXPECT_NE(std::ranges::find(depois, telas::t("configuracoes.inst_erro_curto")), depois.end());
}

TEST_F(Tecnico, ADamagedIdentityFileIsToldOnTheInstitutionCard) {
  // The JSON breaks off inside a string and cannot be parsed. Loading it next is what yields the
  // damaged copy whose path the card reports, so the write, the load and the opening must keep
  // this order.
  comum::escrever_atomico(caminho_instalacao(), "{\"instituicao\": \"Lab");
  definir_instalacao(carregar_instalacao("ab"));
  auto& tela = abrir();
  EXPECT_EQ(tela.lbl_inst_nome().texto(), "—");
  ASSERT_NE(tela.lbl_inst_aviso(), nullptr);
  const std::optional<fs::path> copia = instalacao_danificada();
  ASSERT_TRUE(copia);
  EXPECT_EQ(tela.lbl_inst_aviso()->texto(),
            telas::t("configuracoes.inst_arquivo_danificado", {{"arquivo", copia->string()}}));
}

// The folder chosen is stored and shown; a cancelled chooser changes
// nothing; the window beneath is topmost again either way.
TEST_F(Tecnico, TheResultsFolderButtonStoresAndShowsTheFolderChosen) {
  // Supplies the chooser's answers and records the messages shown. An answer has to be queued
  // before the press that consumes it.
  RoteiroDialogos roteiro;
  auto& tela = abrir();
  const std::string antes = tela.lbl_csv().texto();
  const fs::path nova = pastas.raiz() / "outros resultados";
  fs::create_directories(nova);
  roteiro->responder_caminho(nova.string());
  tela.btn_csv().invocar();
  EXPECT_EQ(tela.lbl_csv().texto(), nova.string());
  EXPECT_EQ(ler_config().value("pasta_csv", ""), nova.string());
  EXPECT_TRUE(contexto.no_topo);

  roteiro->responder_caminho("");  // cancelled
  tela.btn_csv().invocar();
  EXPECT_EQ(tela.lbl_csv().texto(), nova.string());
  EXPECT_EQ(ler_config().value("pasta_csv", ""), nova.string());
  EXPECT_TRUE(contexto.no_topo);
  // Shows that the folder really changed; otherwise the checks above could pass with the starting
  // value.
  EXPECT_NE(antes, nova.string());
  EXPECT_TRUE(roteiro.mensagens().empty());
}

TEST_F(Tecnico, ModeAndUsageSwitchesStoreThenShowWhatWasStored) {
  auto& tela = abrir();
  tela.btn_modo().invocar();
  // The setting is read back from storage, then compared with the mode the context was given and
  // with the card, so the three cannot drift apart unnoticed.
  EXPECT_EQ(ler_config()["modo_janela"], "maximizado");
  EXPECT_EQ(contexto.modo, "maximizado");
  EXPECT_EQ(tela.lbl_modo_atual().cor_texto(), "#43A047");
  EXPECT_EQ(tela.btn_modo().cor(), "#2B5EA7");
  tela.btn_modo().invocar();
  EXPECT_EQ(ler_config()["modo_janela"], "tela_cheia");
  EXPECT_EQ(contexto.modo, "tela_cheia");

  // Usage data starts switched on, so the first press turns it off. The button's colour follows
  // the action it offers: green to switch on, red to switch off.
  tela.btn_toggle().invocar();
  EXPECT_FALSE(analytics::coletor::analytics_ativo());
  EXPECT_EQ(tela.lbl_status_an().texto(), "○ " + telas::t("analytics.status_inativo"));
  EXPECT_EQ(tela.btn_toggle().cor(), "#2E7D32");
  tela.btn_toggle().invocar();
  EXPECT_TRUE(analytics::coletor::analytics_ativo());
  EXPECT_EQ(tela.btn_toggle().cor(), "#B71C1C");

  tela.btn_voltar().invocar();
  // Comparing the whole list also proves that none of the earlier presses navigated.
  EXPECT_EQ(contexto.navegacoes, std::vector<std::string>{"perfil"});
}

TEST_F(Tecnico, OnlyTheTechniciansOwnPasswordAsksForTheCurrentOne) {
  for (const char* perfil : {"tecnico", "professor", "pesquisador"}) {
    // The third argument decides whether the current-password field exists; without it `atual` is
    // null. The profile is compared with a std::string because two char pointers would compare
    // addresses, not text.
    const telas::DialogoSenha d = telas::abrir_dialogo_senha(contexto, perfil,
                                                             perfil == std::string("tecnico"),
                                                             1920, 1080);
    EXPECT_EQ(d.atual != nullptr, perfil == std::string("tecnico")) << perfil;
    // The main window gives up topmost while the dialog is open, and closing the dialog must give
    // it back.
    EXPECT_FALSE(contexto.no_topo);
    d.cancelar.invocar();
    EXPECT_TRUE(contexto.no_topo);
  }
}

TEST_F(Tecnico, PasswordDialogRefusesBeforeStoringAndSaysWhereItStored) {
  const telas::DialogoSenha d = telas::abrir_dialogo_senha(contexto, "professor", false, 1920, 1080);
  // Each press answers from a worker: "..." and a disabled Save until then.
  auto salvar = [&] {
    d.salvar.invocar();
    EXPECT_EQ(d.mensagem.texto(), "...");
    EXPECT_EQ(d.salvar.estado(), kit::Estado::desabilitado);
    d.salvar.invocar();  // a second press meanwhile starts nothing
    // Runs the event loop until the answer has arrived, so the message read after `salvar()` is
    // the final one and not "...".
    EXPECT_TRUE(rodar_ate([&] { return d.salvar.estado() == kit::Estado::normal; }));
  };
  // Both fields match, so length alone can cause this refusal.
  d.nova.inserir(0, "abc");
  d.confirmar.inserir(0, "abc");
  salvar();
  EXPECT_EQ(d.mensagem.texto(), telas::t("senha.erro_curta"));
  // Now "abcd" against "abcD": long enough, but different in case. The refusal empties only the
  // confirmation, which is why the whole password is typed there again below.
  d.nova.inserir("end", "d");
  d.confirmar.inserir("end", "D");
  salvar();
  EXPECT_EQ(d.mensagem.texto(), telas::t("senha.erro_confirmar"));
  EXPECT_EQ(d.confirmar.obter(), "");
  d.confirmar.inserir(0, "abcd");
  salvar();
  // No institution: stored on this machine only.
  EXPECT_EQ(d.mensagem.texto(), telas::t("senha.sucesso"));
  EXPECT_EQ(d.mensagem.cor_texto(), "#43A047");
}

// The keys go where the eye does: the dialog opens in its first field, Tab
// goes from each field to the next, and on to Cancel and Save.
TEST_F(Tecnico, PasswordDialogOpensInItsFirstFieldAndTabFollowsTheFields) {
  const telas::DialogoSenha d = telas::abrir_dialogo_senha(contexto, "tecnico", true, 1920, 1080);
  // Focus sits on the Tk entry inside the kit field, so that inner path is compared. It moves
  // through events, hence the wait.
  const auto foco_em = [](const kit::Entrada* e) {
    return rodar_ate([e] { return tk::chamar("focus").texto() == e->entrada().caminho(); });
  };
  ASSERT_TRUE(foco_em(d.atual));
  for (const kit::Entrada* proxima : {&d.nova, &d.confirmar}) {
    // The key goes to whichever widget holds the focus, so each step starts where the last one
    // ended.
    tk::chamar("event", "generate", tk::chamar("focus"), "<Tab>");
    EXPECT_TRUE(foco_em(proxima));
  }
  // The buttons are stops once the dialog has grown to show them.
  ASSERT_TRUE(rodar_ate([&] { return tk::winfo_viewable(d.salvar.desenho()); }));
  std::vector<std::string> depois;
  std::string w = d.confirmar.entrada().caminho();
  // tk_focusNext only computes the next stop and moves nothing, so each result is fed back in. It
  // skips widgets that are not viewable. The third step wraps round to the first field.
  for (int i = 0; i < 3; ++i) depois.push_back(w = tk::chamar("tk_focusNext", w).texto());
  EXPECT_EQ(depois, (std::vector<std::string>{d.cancelar.desenho().caminho(),
                                              d.salvar.desenho().caminho(),
                                              d.atual->entrada().caminho()}));
  d.cancelar.invocar();
}

TEST(TecnicoRegras, NewPasswordAndInstitutionChecks) {
  using telas::ErroSenhaNova;
  EXPECT_EQ(telas::validar_senha_nova("", ""), ErroSenhaNova::curta);
  EXPECT_EQ(telas::validar_senha_nova("abc", "abc"), ErroSenhaNova::curta);
  // Spaces count as characters and are not trimmed: four of them pass.
  EXPECT_EQ(telas::validar_senha_nova("    ", "    "), ErroSenhaNova::nenhum);
  EXPECT_EQ(telas::validar_senha_nova("ãéíõ", "ãéíõ"), ErroSenhaNova::nenhum);
  EXPECT_EQ(telas::validar_senha_nova("abcd", "ABCD"), ErroSenhaNova::diferente);
  using telas::ErroNomeInstituicao;
  EXPECT_EQ(telas::validar_nome_instituicao("", "Lab"), ErroNomeInstituicao::vazio);
  EXPECT_EQ(telas::validar_nome_instituicao("ab", ""), ErroNomeInstituicao::curto);
  EXPECT_EQ(telas::validar_nome_instituicao("ção", ""), ErroNomeInstituicao::nenhum);
  EXPECT_EQ(telas::validar_nome_instituicao("Lab", "Lab"), ErroNomeInstituicao::igual);
  // The comparison with the current name is exact, so changing only the case is a valid rename.
  EXPECT_EQ(telas::validar_nome_instituicao("lab", "Lab"), ErroNomeInstituicao::nenhum);
}

TEST(TecnicoRegras, UpdateStatusForEachAnswer) {
  using telas::ResultadoUpdate;
  const auto status = [](ResultadoUpdate r) { return telas::status_update(r, "1.4.2"); };
  // The flag marks a failed check. No data without a failure, as in the next case, reads as being
  // up to date.
  EXPECT_EQ(status({std::nullopt, true}).fundo, "#3E1A1A");
  EXPECT_EQ(status({std::nullopt, false}).texto,
            telas::t("configuracoes.update_atual", {{"versao", "1.4.2"}}));
  for (const char* nova : {"1.4.10", "1.5", "1.4.2.1"}) {
    const telas::StatusUpdate s = status({Json{{"versao_atual", nova}}, false});
    EXPECT_TRUE(s.mais_nova) << nova;
    EXPECT_EQ(s.fundo, "#3E2800");
    EXPECT_EQ(s.versao, nova);
    EXPECT_EQ(s.url, "");
  }
  // An older answer is no update, yet the text names the answered version, 1.4. Only a null
  // version falls back to the installed 1.4.2.
  const telas::StatusUpdate antiga = status({Json{{"versao_atual", "1.4"}}, false});
  EXPECT_FALSE(antiga.mais_nova);
  EXPECT_EQ(antiga.texto, telas::t("configuracoes.update_atual", {{"versao", "1.4"}}));
  EXPECT_EQ(status({Json{{"versao_atual", nullptr}}, false}).texto,
            telas::t("configuracoes.update_atual", {{"versao", "1.4.2"}}));
  EXPECT_EQ(status({Json{{"versao_atual", "9"}, {"url_download", "https://x/v.AppImage"}}, false}).url,
            "https://x/v.AppImage");
}

}  // namespace
}  // namespace vorelian::teste

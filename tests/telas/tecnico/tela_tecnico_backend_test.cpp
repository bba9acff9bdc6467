// The technician screen against the stand-in backend: the update card's
// check; the download of an offered release with its fall-back address,
// progress on the button, the failure that explains it in the user's
// language, the button given back at once, and the hand-over to the
// replacement step; the institution rename's round trip, its key backup
// included; and the cards whose settings file cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "atualizacao/versao_teste.h"
#include "fundacao/instalacao.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "suporte/chave_assinatura.h"
#include "suporte/servidor_teste.h"
#include "sync/cripto.h"
#include "sync/laboratorio_teste.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/roteiro_dialogos.h"
#include "telas/configuracoes/atualizacao_programa.h"
#include "telas/quadro/i18n.h"
#include "telas/tecnico/tela_tecnico.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::TelaTecnico;
using telas::t;
namespace fs = std::filesystem;

constexpr const char* PUBLICO = "/storage/v1/object/public/";

class TecnicoBackend : public TesteComApp {
 protected:
  TecnicoBackend() {
    comum::escrever_atomico(caminho_configuracao_instalacao(),
                            comum::json_indentado({{"supabase_url", backend.url()},
                                                   {"supabase_key", BackendTeste::CHAVE_ANONIMA},
                                                   {"chave_publica_atualizacao", chave.publica()}}));
    // Makes the program take up the settings just written; values read earlier would not point at
    // this test's backend or key.
    recarregar_configuracao_instalacao();
    const fs::path z = pastas.raiz() / "versao.zip";
    gravar_versao(z, versao_minima("#!/bin/sh\nexit 0\n"));
    // Kept as bytes so that the tests upload and sign exactly the same content.
    release = comum::ler_arquivo(z);
  }

  TelaTecnico& abrir() {
    auto& tela = kit::criar<TelaTecnico>(contexto);
    tela.pack({.preencher = "both", .expandir = true});
    return tela;
  }

  // Types `nome` into a new rename dialog of `tela` and saves; the dialog,
  // once it has answered.
  telas::DialogoInstituicao renomear_em(TelaTecnico& tela, const std::string& nome) {
    // The message reads "..." while the request runs, so any other text is the answer. A timeout
    // is recorded but does not stop the test, and the dialog is returned all the same.
    const telas::DialogoInstituicao d = tela.alterar_instituicao();
    d.nome.apagar(0, "end");
    d.nome.inserir(0, nome);
    d.salvar.invocar();
    EXPECT_TRUE(rodar_ate([&] { return d.mensagem.texto() != "..."; }, 15s));
    return d;
  }

  // A signed release at `objeto` ("bucket/name") of the stand-in.
  void publicar(const std::string& objeto) {
    // The signature lies beside the file under the same name plus ".sig". Publishing again to the
    // same name puts a valid pair where a refused one was.
    backend.enviar_objeto(objeto, release);
    backend.enviar_objeto(objeto + ".sig", chave.assinar(release));
  }

  // Row 1 offers version 99.0 from `url`, and a check shows the download button.
  void oferecer(TelaTecnico& tela, const std::string& url) {
    backend.inserir("config_sistema", {{"id", 1}, {"versao_atual", "99.0"}, {"url_download", url}});
    tela.btn_verificar_upd().invocar();
    // ASSERT in a helper leaves just the helper: after a timeout the calling test goes on, with
    // the failure recorded.
    ASSERT_TRUE(rodar_ate([&] { return tela.btn_baixar_upd().gerenciado(); }, 10s));
  }

  std::vector<tk::PedidoMensagem> mensagens() const { return roteiro.mensagens(); }

  BackendTeste backend;
  ChaveAssinatura chave;
  TmpdirTeste tmpdir{pastas.raiz() / "tmp"};
  ContextoFalso contexto{1920, 1080};
  RoteiroDialogos roteiro;
  std::string release;  // a release's archive
};

TEST_F(TecnicoBackend, UpdateCheckShowsAFailureThenTheOffer) {
  auto& tela = abrir();
  // The fault serves a single request, so the first check gets the 500 and the one made later by
  // oferecer gets through.
  backend.servidor().injetar_falha("GET", "/rest/v1/config_sistema", {.status = 500, .vezes = 1});
  tela.btn_verificar_upd().invocar();
  // Read before the event loop is run again, so the press itself must set this text, not the
  // answer.
  EXPECT_EQ(tela.lbl_status_upd().texto(), t("configuracoes.update_verificando"));
  ASSERT_TRUE(rodar_ate([&] { return tela.btn_verificar_upd().estado() == kit::Estado::normal; }, 10s));
  EXPECT_EQ(tela.lbl_status_upd().texto(), t("configuracoes.update_erro_conexao"));
  EXPECT_FALSE(tela.btn_baixar_upd().gerenciado());

  oferecer(tela, "https://exemplo.test/Vorelian-99.0.zip");
  EXPECT_EQ(tela.versao_update(), "99.0");
  EXPECT_EQ(tela.url_download(), "https://exemplo.test/Vorelian-99.0.zip");
}

TEST_F(TecnicoBackend, DownloadShowsProgressThenHandsTheVerifiedFileToTheReplacement) {
  publicar("releases/Vorelian-99.0.zip");
  auto& tela = abrir();
  oferecer(tela, backend.url() + PUBLICO + "releases/Vorelian-99.0.zip");
  // Drops the update check's requests, so that the log below counts the download alone.
  backend.servidor().limpar_requisicoes();

  // Measured before the text changes, to show that the shorter or longer captions do not resize
  // the button.
  const int largura = tela.btn_baixar_upd().largura_requerida();
  tela.iniciar_download();
  EXPECT_EQ(tela.btn_baixar_upd().texto(), t("atualizacao.baixando"));
  EXPECT_EQ(tela.btn_baixar_upd().estado(), kit::Estado::desabilitado);
  tela.iniciar_download();  // a second press while it runs changes nothing
  ASSERT_TRUE(rodar_ate([&] { return !tela.download_em_andamento(); }, 20s));
  // Installing while the program closes, the button as wide as it was.
  EXPECT_EQ(tela.btn_baixar_upd().texto(), t("atualizacao.pronto"));
  EXPECT_EQ(tela.btn_baixar_upd().estado(), kit::Estado::desabilitado);
  EXPECT_EQ(tela.btn_baixar_upd().largura_requerida(), largura);

  const auto log = backend.servidor().requisicoes();
  // Two requests also prove that the second iniciar_download started nothing; a second download
  // would have added its own.
  ASSERT_EQ(log.size(), 2u);  // the file and its signature, once
  for (const auto& r : log) {
    bool agente = false;
    for (const auto& [nome, valor] : r.cabecalhos) {
      // The download address comes from the offer and may lie on another host, so the backend's
      // key must not travel with the request.
      EXPECT_NE(nome, "apikey");
      agente |= nome == "User-Agent" && valor == "Vorelian-Updater/1.0";
    }
    EXPECT_TRUE(agente) << r.caminho;
  }

  // One second stays well inside the 1.5 s delay: a message by now would mean that the replacement
  // had not waited.
  rodar_por(1000ms);
  EXPECT_TRUE(mensagens().empty()) << "the replacement starts 1.5 s after the download";
  ASSERT_TRUE(rodar_ate([&] { return !mensagens().empty(); }, 5s));
  EXPECT_EQ(mensagens()[0].titulo, "Vorelian");
  EXPECT_NE(mensagens()[0].mensagem.find(telas::t("atualizacao.em_andamento")), std::string::npos)
      << mensagens()[0].mensagem;
  // The hand-over asks the program to close, once; a replacement that cannot start must leave this
  // count at 0.
  EXPECT_EQ(contexto.fechamentos, 1);
}

// The offered file's signature does not verify and the fall-back address
// has no file: the user hears about the signature, and the button is back.
// So it is after a verified release that cannot start.
TEST_F(TecnicoBackend, AFailureTellsWhatExplainsItAndGivesTheButtonBackAtOnce) {
  backend.enviar_objeto("releases/Vorelian-99.0.zip", release);
  // A newly made key signs the same bytes, so the file is intact and the signature well formed,
  // but it does not match the public key in the settings.
  backend.enviar_objeto("releases/Vorelian-99.0.zip.sig", ChaveAssinatura().assinar(release));
  auto& tela = abrir();
  oferecer(tela, backend.url() + PUBLICO + "releases/Vorelian-99.0.zip");
  tela.iniciar_download();
  ASSERT_TRUE(rodar_ate([&] { return !mensagens().empty(); }, 20s));
  // The general text comes first and the cause on the next line. The fall-back address also
  // failed, having no file, yet the signature is the cause reported.
  EXPECT_EQ(mensagens()[0].mensagem,
            t("atualizacao.erro_recusada") + ":\n" + t("atualizacao.falha_assinatura"));
  EXPECT_EQ(tela.btn_baixar_upd().estado(), kit::Estado::normal);
  EXPECT_EQ(tela.btn_baixar_upd().texto(), t("atualizacao.baixar_instalar"));
  // A refused download leaves neither the file nor its signature behind.
  EXPECT_TRUE(fs::is_empty(tmpdir.pasta()));

  publicar("releases/Vorelian-99.0.zip");
  tela.iniciar_download();
  ASSERT_TRUE(rodar_ate([&] { return !tela.download_em_andamento(); }, 20s));
  // Runs in the delay between the end of the download and the start of the replacement. Removing
  // the prepared files then makes a release that passed its signature check fail to start.
  for (const auto& e : fs::directory_iterator(PASTA_BASE()))
    if (e.path().filename().string().starts_with(".vorelian-atualizacao")) fs::remove_all(e.path());
  ASSERT_TRUE(rodar_ate([&] { return mensagens().size() == 2; }, 5s));
  EXPECT_EQ(mensagens()[1].mensagem, t("atualizacao.erro_download"));
  // The button was kept disabled for the installation, so this failure path has to give it back as
  // well.
  EXPECT_EQ(tela.btn_baixar_upd().estado(), kit::Estado::normal);
  EXPECT_EQ(tela.btn_baixar_upd().texto(), t("atualizacao.baixar_instalar"));
  EXPECT_EQ(contexto.fechamentos, 0);
}

TEST_F(TecnicoBackend, TheBackendsPublicCopyIsTriedAfterTheOfferedAddressThenTheFailureShown) {
  publicar("releases/Vorelian_latest.exe");
  auto& tela = abrir();
  oferecer(tela, backend.url() + PUBLICO + "releases/ausente.zip");
  backend.servidor().limpar_requisicoes();
  tela.iniciar_download();
  ASSERT_TRUE(rodar_ate([&] { return !tela.download_em_andamento(); }, 20s));
  const auto log = backend.servidor().requisicoes();
  // The missing file costs one request and asks for no signature, since log[1] is already the
  // fall-back file; that file and its signature make the other two.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].caminho, std::string(PUBLICO) + "releases/ausente.zip");
  EXPECT_EQ(log[1].caminho, std::string(PUBLICO) + "releases/Vorelian_latest.exe");
  // Waits for the delayed replacement to have run, so that its message and its files are settled
  // before they are counted.
  ASSERT_TRUE(rodar_ate([&] { return mensagens().size() == 1; }, 5s));  // the replacement's notice
  EXPECT_EQ(contexto.fechamentos, 1);
  // The first download succeeded and may leave files here. The failed one below is compared with
  // this count instead of with an empty folder.
  const auto guardados = std::distance(fs::directory_iterator(tmpdir.pasta()), {});

  // The body breaks off before its end, so the fall-back address answers but its file is
  // incomplete; this must count as a connection failure.
  backend.servidor().injetar_falha("GET", std::string(PUBLICO) + "releases/Vorelian_latest.exe",
                                   {.corpo_truncado = true});
  tela.iniciar_download();
  ASSERT_TRUE(rodar_ate([&] { return !tela.download_em_andamento(); }, 20s));
  // Checked without waiting: the failure must already be shown when the download stops being in
  // progress.
  ASSERT_EQ(mensagens().size(), 2u);
  EXPECT_EQ(mensagens()[1].titulo, "Vorelian™");
  // rfind with position 0 finds a match at the start or none, so this is a prefix test; further
  // text may follow the cause.
  EXPECT_EQ(mensagens()[1].mensagem.rfind(
                t("atualizacao.erro_download") + ":\n" + t("atualizacao.falha_conexao"), 0),
            0u)
      << mensagens()[1].mensagem;
  EXPECT_EQ(tela.btn_baixar_upd().texto(), t("atualizacao.baixar_instalar"));
  EXPECT_EQ(tela.btn_baixar_upd().estado(), kit::Estado::normal);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmpdir.pasta()), {}), guardados);
}

TEST_F(TecnicoBackend, ConfirmationRunsTheDownloadOnlyOnOkAndWhileItsOwnerLives) {
  auto& dono = kit::criar<kit::Quadro>(contexto.raiz);
  int confirmados = 0;
  auto abrir_confirmacao = [&] {
    // The owner's life token goes in with the callback, which lets the dialog outlive its owner
    // without calling into it.
    return telas::abrir_confirmacao_update(contexto, dono.vida(), "99.0", [&] { ++confirmados; });
  };
  auto c = abrir_confirmacao();
  // Taken while the window exists, because the button destroys it and the token is what can still
  // be asked afterwards.
  const tk::Vida primeira = c.janela.vida();
  mostrar(c.janela.tk());
  // Centred on the 1920 by 1080 screen of the context: (1920 - 440) / 2 = 740 and (1080 - 250) / 2
  // = 415.
  EXPECT_EQ(c.janela.geometria(), "440x250+740+415");
  EXPECT_TRUE(contexto.no_topo);  // the root window's flag is left alone
  c.cancelar.invocar();
  EXPECT_FALSE(primeira.viva());
  EXPECT_EQ(confirmados, 0);

  auto ok = abrir_confirmacao();
  const tk::Vida segunda = ok.janela.vida();
  ok.ok.invocar();
  EXPECT_FALSE(segunda.viva());
  EXPECT_EQ(confirmados, 1);

  auto orfa = abrir_confirmacao();
  // The dialog belongs to the root window and stays open, so its OK button can still be pressed,
  // but the count must remain at 1.
  dono.destroy();
  orfa.ok.invocar();
  EXPECT_EQ(confirmados, 1);
}

TEST_F(TecnicoBackend, RenameRefusedOrUnreachableSaysWhichAndChangesNothing) {
  definir_instalacao(Json{{"instituicao", "Lab"}, {"fingerprint", "f00d"}});
  // Another institution already holds this name, which is what makes the first rename below be
  // refused.
  backend.inserir("senhas_institucionais", {{"instituicao", "Outra"}});
  auto& tela = abrir();
  auto renomear = [&](const std::string& nome) {
    const telas::DialogoInstituicao d = tela.alterar_instituicao();
    d.nome.apagar(0, "end");
    d.nome.inserir(0, nome);
    d.salvar.invocar();
    // The press itself must show the waiting text. Without this the wait below could take the
    // dialog's initial text for an answer.
    EXPECT_EQ(d.mensagem.texto(), "...");
    EXPECT_TRUE(rodar_ate([&] { return d.mensagem.texto() != "..."; }, 15s));
    const std::string texto = d.mensagem.texto();
    d.cancelar.invocar();
    return texto;
  };
  EXPECT_EQ(renomear("Outra"), t("configuracoes.inst_erro_em_uso"));
  backend.servidor().injetar_falha("POST", "/rest/v1/rpc/alterar_nome_instituicao",
                                   {.status = 500});
  EXPECT_EQ(renomear("Nova"), t("configuracoes.inst_erro_recusada"));

  comum::escrever_atomico(caminho_configuracao_instalacao(),
                          comum::json_indentado({{"supabase_url", "http://127.0.0.1:9"},
                                                 {"supabase_key", BackendTeste::CHAVE_ANONIMA}}));
  recarregar_configuracao_instalacao();
  EXPECT_EQ(renomear("Nova"), t("configuracoes.inst_erro_conexao"));  // backend down
  // After three failed attempts neither the identity in force nor the card may have taken any of
  // the names tried.
  EXPECT_EQ(instituicao_em_vigor(), "Lab");
  EXPECT_EQ(tela.lbl_inst_nome().texto(), "Lab");
}

// Renamed on another machine meanwhile: the technician is told, and the card
// shows the name followed.
TEST_F(TecnicoBackend, ARenameFromANameLeftMeanwhileSaysSoAndShowsTheNameInForce) {
  definir_instalacao(Json{{"instituicao", "Lab"}, {"fingerprint", "f00d"}});
  // The record of a rename made elsewhere: this installation still says "Lab", while the backend
  // already knows it as "Lab II".
  backend.inserir("renomeacoes_instituicao", {{"nome_anterior", "Lab"}, {"nome_novo", "Lab II"}});
  auto& tela = abrir();
  const telas::DialogoInstituicao d = renomear_em(tela, "Nova");
  EXPECT_EQ(d.mensagem.texto(), t("configuracoes.inst_erro_renomeada"));
  // The name typed, "Nova", is dropped and the recorded one adopted, so a new attempt starts from
  // "Lab II".
  EXPECT_EQ(instituicao_em_vigor(), "Lab II");
  EXPECT_EQ(tela.lbl_inst_nome().texto(), "Lab II");
  // Save is usable again, so the technician can repeat the rename from the name now shown.
  EXPECT_EQ(d.salvar.estado(), kit::Estado::normal);
}

TEST_F(TecnicoBackend, OverADamagedIdentityFileTheNameIsSetAgain) {
  // The text breaks off inside a key, so it is not valid JSON and even the complete name before it
  // cannot be relied on.
  comum::escrever_atomico(caminho_instalacao(), "{\"instituicao\": \"Lab\", \"numero");
  definir_instalacao(carregar_instalacao("f00d"));
  auto& tela = abrir();
  // A fatal check, because the pointer is dereferenced at the end of the test.
  ASSERT_NE(tela.lbl_inst_aviso(), nullptr);
  const telas::DialogoInstituicao d = tela.alterar_instituicao();
  // Nothing is cleared first, unlike in the other renames: the field has to open empty for the
  // saved name to be exactly "Lab".
  d.nome.inserir(0, "Lab");
  d.salvar.invocar();
  ASSERT_TRUE(rodar_ate([&] { return d.mensagem.texto() != "..."; }, 15s));
  EXPECT_EQ(d.mensagem.texto(), t("configuracoes.inst_sucesso"));
  // Read again from disk, which shows that the damaged file was replaced by a readable one and not
  // just the name in memory.
  EXPECT_EQ(carregar_instalacao("f00d")["instituicao"], "Lab");
  EXPECT_FALSE(tela.lbl_inst_aviso()->gerenciado()) << "the card no longer says it";
}

TEST_F(TecnicoBackend, ARenameInProgressTakesNoSecondSave) {
  definir_instalacao(Json{{"instituicao", "Lab"}, {"fingerprint", "f00d"}});
  const std::string rota = "/rest/v1/rpc/alterar_nome_instituicao";
  // Holds the first answer back for a second, so the second press and the Return key both arrive
  // while it is pending.
  backend.servidor().injetar_falha("POST", rota, {.atraso = 1s});
  auto& tela = abrir();
  const telas::DialogoInstituicao d = tela.alterar_instituicao();
  d.nome.apagar(0, "end");
  d.nome.inserir(0, "Lab Novo");
  backend.servidor().limpar_requisicoes();
  d.salvar.invocar();
  d.salvar.invocar();
  teste::teclar(d.nome.entrada(), "Return");
  ASSERT_TRUE(rodar_ate([&] { return d.mensagem.texto() != "..."; }, 15s));
  EXPECT_EQ(d.mensagem.texto(), t("configuracoes.inst_sucesso"));
  size_t renomeacoes = 0;
  // Adds 1 for each request whose path is the rename's and 0 for the rest, so other traffic of the
  // screen does not disturb the count.
  for (const auto& r : backend.servidor().requisicoes()) renomeacoes += r.caminho == rota;
  EXPECT_EQ(renomeacoes, 1u);
}

TEST_F(TecnicoBackend, RenameAcceptedReachesTheBackendTheSessionTheFileAndTheCard) {
  definir_instalacao(Json{{"instituicao", "Lab"}, {"fingerprint", "f00d"}});
  // The rename needs the session's password to seal the key backup again, because the backup
  // depends on both password and institution name.
  contexto.estado.senha_login = comum::Segredo(std::string("senha"));
  backend.inserir("senhas_institucionais", {{"instituicao", "Lab"}});
  sync::setup_k1("senha", "Lab");  // the institution key, its backup sealed under "Lab"
  // Remembered to compare with what the other machine recovers; a new key there would differ.
  const std::optional<std::string> k1 = sync::carregar_k1();
  ASSERT_TRUE(k1);
  auto& tela = abrir();
  // The spaces around the name are dropped: "  Lab Novo " must reach the backend, the session and
  // the card as "Lab Novo".
  const telas::DialogoInstituicao d = renomear_em(tela, "  Lab Novo ");
  const tk::Vida dialogo = d.janela.vida();
  EXPECT_EQ(d.mensagem.texto(), t("configuracoes.inst_sucesso"));
  EXPECT_EQ(instituicao_em_vigor(), "Lab Novo");
  EXPECT_EQ(tela.lbl_inst_nome().texto(), "Lab Novo");
  EXPECT_EQ(backend.ler("senhas_institucionais")[0]["instituicao"], "Lab Novo");
  EXPECT_TRUE(rodar_ate([&] { return !dialogo.viva(); }, 5s)) << "closes 1.8 s after its success";
  // The key backup moved with the institution and opens under its new name.
  sync::aguardar_setup_k1();
  // From here on the program acts as another installation with its own folder, so the key has to
  // come from the backup on the backend and not from a local copy.
  OutraMaquina outra(pastas.raiz() / "outra");
  sync::setup_k1("senha", "Lab Novo");
  EXPECT_EQ(sync::carregar_k1(), k1);
}

TEST_F(TecnicoBackend, FolderAndModeCardsStoreNothingWhenTheSettingsCannotBeWritten) {
  alterar_config("pasta_csv", "/antiga");
  auto& tela = abrir();
  // Without this folder the settings file has nowhere to go, so both stores fail. It is removed
  // after the screen opens, when the card already shows "/antiga".
  fs::remove_all(pastas.instalacao() / "dados");  // the cards never create it
  const auto escolhida = pastas.raiz() / "escolhida";
  // Prepares the answer of the folder chooser that the button opens, so the card does receive a
  // new folder and fails later, on storing it.
  roteiro->responder_caminho(escolhida.string());
  const size_t antes = roteiro->pedidos().size();
  tela.btn_csv().invocar();
  EXPECT_EQ(tela.lbl_csv().texto(), "/antiga");
  EXPECT_TRUE(contexto.no_topo);

  tela.btn_modo().invocar();
  EXPECT_EQ(contexto.modo, "tela_cheia") << "the window keeps its mode";
  EXPECT_FALSE(fs::exists(pastas.instalacao() / "dados"));

  // Each failed store is said, as an error box, and nothing claims success.
  std::vector<std::string> erros;
  // Starts after the dialogs already logged. The list mixes kinds of request, so get_if passes
  // over the folder chooser and the icon test keeps just the errors.
  for (size_t i = antes; i < roteiro->pedidos().size(); ++i)
    if (const auto* m = std::get_if<tk::PedidoMensagem>(&roteiro->pedidos()[i]))
      if (m->icone == tk::Icone::erro) erros.push_back(m->mensagem);
  const std::string esperado =
      telas::t("configuracoes.erro_gravar_config", {{"arquivo", caminho_config().string()}});
  // The same text twice: one failure from the folder card and one from the mode card, both naming
  // the settings file.
  EXPECT_EQ(erros, (std::vector<std::string>{esperado, esperado}));
}

}  // namespace
}  // namespace vorelian::teste

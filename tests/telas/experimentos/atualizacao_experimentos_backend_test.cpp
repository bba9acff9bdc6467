// The experiments screen's program-update notice against the stand-in
// backend: the offer found by the screen's own check turning the settings
// button into the blinking update button, the confirmation, the locked
// download with its progress and the start of the verified release's
// replacement; the downloads that fail (bad or missing signature, a body cut
// half-way) and a start that cannot happen giving the screen back at once
// with the reason in the user's language; no offer and the researcher's
// screen changing nothing. (Leaving the screen during a download: see the
// update flow's own test.)
#include <gtest/gtest.h>

#include "atualizacao/versao_teste.h"
#include "comum/arquivo.h"
#include "fundacao/backend_instalado_teste.h"
#include "fundacao/base.h"
#include "suporte/chave_assinatura.h"
#include "suporte/disco_cheio.h"
#include "suporte/servidor_teste.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/roteiro_dialogos.h"
#include "telas/experimentos/partes_programa.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::AtualizacaoExperimentos;
using telas::TelaExperimentos;
using telas::t;
namespace fs = std::filesystem;

constexpr const char* PUBLICO = "/storage/v1/object/public/";
constexpr const char* OBJETO = "releases/Vorelian-99.0.zip";

class AtualizacaoTela : public TesteComApp {
 protected:
  AtualizacaoTela() {
    instalar_backend(backend.url(), BackendTeste::CHAVE_ANONIMA, chave.publica());
    const fs::path z = pastas.raiz() / "versao.zip";
    gravar_versao(z, versao_minima("#!/bin/sh\nexit 0\n"));
    release = comum::ler_arquivo(z);
    kit::definir_gancho_dialogo([this](kit::JanelaDialogo& d) { dialogos.push_back(&d); });
  }
  ~AtualizacaoTela() override {
    kit::definir_gancho_dialogo(nullptr);
  }

  TelaExperimentos& abrir(const std::string& perfil = "tecnico") {
    contexto.estado.perfil = perfil;
    contexto.estado.ambiente = "aula";
    auto& tela = kit::criar<TelaExperimentos>(contexto);
    tela.pack({.preencher = "both", .expandir = true});
    return tela;
  }
  static AtualizacaoExperimentos& atualizacao(TelaExperimentos& tela) {
    return *dynamic_cast<telas::PartesPrograma&>(tela.partes()).atualizacao();
  }

  std::string url(const std::string& objeto = OBJETO) const {
    return backend.url() + PUBLICO + objeto;
  }
  // The release at `objeto`, with `assinatura` beside it unless that is empty.
  void publicar(const std::string& assinatura, const std::string& objeto = OBJETO) {
    backend.enviar_objeto(objeto, release);
    if (!assinatura.empty()) backend.enviar_objeto(objeto + ".sig", assinatura);
  }
  void oferecer() {
    backend.inserir("config_sistema", {{"id", 1}, {"versao_atual", "99.0"}, {"url_download", url()}});
  }
  Json linha_oferta(const std::string& objeto = OBJETO) const {
    return {{"versao_atual", "99.0"}, {"url_download", url(objeto)}};
  }
  static bool confirmacao(kit::JanelaDialogo& d) {
    mostrar(d.tk());
    return d.geometria() == "440x250+740+415";
  }

  static std::vector<kit::Botao*> navegacao(TelaExperimentos& tela) {
    return {&tela.btn_voltar(), &tela.btn_lixeira(), &tela.btn_novo(), &tela.btn_opcoes()};
  }
  static void esperar_nav(TelaExperimentos& tela, kit::Estado estado) {
    for (kit::Botao* b : navegacao(tela)) EXPECT_EQ(b->estado(), estado) << b->texto();
  }
  // The update button after a failure: green, usable, not blinking.
  static void esperar_devolvida(TelaExperimentos& tela) {
    esperar_nav(tela, kit::Estado::normal);
    kit::Botao& cfg = *tela.btn_cfg();
    EXPECT_EQ(cfg.estado(), kit::Estado::normal);
    EXPECT_EQ(cfg.texto(), t("experimentos.configuracoes_update"));
    EXPECT_EQ(cfg.cor(), "#2E7D32");
    EXPECT_EQ(cfg.cor_hover(), "#1B5E20");
    EXPECT_FALSE(atualizacao(tela).piscando());
  }
  // Confirms the screen's offer and waits for the download's outcome.
  void baixar(TelaExperimentos& tela) {
    auto c = atualizacao(tela).confirmar();
    ASSERT_TRUE(c.has_value());
    c->ok.invocar();
    ASSERT_TRUE(rodar_ate([&] { return !atualizacao(tela).download_em_andamento(); }, 20s));
  }

  std::vector<tk::PedidoMensagem> mensagens() const { return roteiro.mensagens(); }

  BackendTeste backend;
  ChaveAssinatura chave;
  TmpdirTeste tmpdir{pastas.raiz() / "tmp"};
  ContextoFalso contexto{1920, 1080};
  RoteiroDialogos roteiro;
  std::vector<kit::JanelaDialogo*> dialogos;  // every dialog opened, in order
  std::string release;  // a signed release's archive
};

// The folders of the installation that an update prepared.
std::vector<fs::path> preparadas() {
  std::vector<fs::path> r;
  for (const auto& e : fs::directory_iterator(PASTA_BASE()))
    if (e.path().filename().string().starts_with(".vorelian-atualizacao")) r.push_back(e.path());
  return r;
}

TEST_F(AtualizacaoTela, OfferBlinksThenTheConfirmedDownloadStartsTheVerifiedRelease) {
  publicar(chave.assinar(release));
  oferecer();

  TelaExperimentos& tela = abrir();
  kit::Botao& cfg = *tela.btn_cfg();
  EXPECT_EQ(cfg.texto(), t("experimentos.configuracoes"));
  ASSERT_TRUE(rodar_ate([&] { return cfg.texto() == t("experimentos.configuracoes_update"); }, 10s));
  EXPECT_EQ(tela.oferta_update().versao_update, "99.0");
  EXPECT_EQ(tela.oferta_update().url_download, url());
  EXPECT_EQ(cfg.cor_hover(), "#1B5E20");
  for (const char* cor : {"#2E7D32", "#66BB6A", "#2E7D32"})
    EXPECT_TRUE(rodar_ate([&] { return cfg.cor() == cor; }, 1s)) << cor;

  // A click confirms instead of opening the settings; cancelling freezes the colour.
  cfg.invocar();
  ASSERT_EQ(dialogos.size(), 1u);
  EXPECT_TRUE(confirmacao(*dialogos[0]));
  EXPECT_FALSE(atualizacao(tela).piscando());
  const std::string congelada = cfg.cor();
  dialogos[0]->destroy();
  rodar_por(700ms);
  EXPECT_EQ(cfg.cor(), congelada);

  backend.servidor().injetar_falha("GET", std::string(PUBLICO) + OBJETO,
                                   {.pausa_entre_partes = 150ms});
  auto c = atualizacao(tela).confirmar();
  ASSERT_TRUE(c.has_value());
  c->ok.invocar();
  EXPECT_EQ(cfg.texto(), t("atualizacao.baixando"));
  EXPECT_EQ(cfg.estado(), kit::Estado::desabilitado);
  esperar_nav(tela, kit::Estado::desabilitado);
  EXPECT_EQ(tela.btn_sync().estado(), kit::Estado::normal);
  EXPECT_TRUE(rodar_ate([&] { return cfg.texto().find("%  (0.0/0.0 MB)") != std::string::npos; }, 10s))
      << cfg.texto();

  ASSERT_TRUE(rodar_ate([&] { return !atualizacao(tela).download_em_andamento(); }, 20s));
  EXPECT_EQ(cfg.texto(), t("atualizacao.pronto"));
  EXPECT_EQ(preparadas().size(), 1u);
  EXPECT_EQ(cfg.estado(), kit::Estado::desabilitado);
  esperar_nav(tela, kit::Estado::desabilitado);
  rodar_por(1000ms);
  EXPECT_EQ(contexto.fechamentos, 0) << "the release starts 1.5 s after the download";
  ASSERT_TRUE(rodar_ate([&] { return contexto.fechamentos == 1; }, 5s));
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_NE(mensagens()[0].mensagem.find(telas::t("atualizacao.em_andamento")), std::string::npos)
      << mensagens()[0].mensagem;
}

struct CasoFalha {
  const char* nome;
  bool assinada;         // a signature by the installation's key
  bool outra_assinatura; // a signature by another key
  bool cortada;          // the body stops half-way
  const char* oque;      // the key of what happened
  const char* razao;     // the key of the reason told
};

TEST_F(AtualizacaoTela, AFailedDownloadGivesTheScreenBackAndSaysWhy) {
  const CasoFalha casos[] = {
      {"bad signature", false, true, false, "atualizacao.erro_recusada",
       "atualizacao.falha_assinatura"},
      {"no signature", false, false, false, "atualizacao.erro_download",
       "atualizacao.falha_sem_assinatura"},
      {"body cut half-way", true, false, true, "atualizacao.erro_download",
       "atualizacao.falha_conexao"},
  };
  TelaExperimentos& tela = abrir();
  int n = 0;
  for (const CasoFalha& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string objeto = "releases/caso" + std::to_string(++n) + ".zip";
    publicar(caso.assinada ? chave.assinar(release)
                           : caso.outra_assinatura ? ChaveAssinatura().assinar(release) : "",
             objeto);
    if (caso.cortada)
      backend.servidor().injetar_falha("GET", PUBLICO + objeto, {.corpo_truncado = true});
    atualizacao(tela).marcar(linha_oferta(objeto));
    const size_t antes = mensagens().size();
    baixar(tela);
    ASSERT_EQ(mensagens().size(), antes + 1);
    const tk::PedidoMensagem m = mensagens().back();
    EXPECT_EQ(m.titulo, "Vorelian™");
    EXPECT_TRUE(m.mensagem.starts_with(t(caso.oque) + ":\n" + t(caso.razao))) << m.mensagem;
    esperar_devolvida(tela);
    EXPECT_TRUE(fs::is_empty(tmpdir.pasta()));
    EXPECT_TRUE(preparadas().empty());
  }
  EXPECT_EQ(contexto.fechamentos, 0);
}

// A signed archive that is no release of this program: the user reads, in
// the active language, that it came and why it was refused.
TEST_F(AtualizacaoTela, ARefusedReleaseIsToldInTheUsersLanguage) {
  const fs::path z = pastas.raiz() / "hostil.zip";
  auto arquivos = versao_minima("#!/bin/sh\nexit 0\n");
  arquivos.push_back({"../x", "x"});
  gravar_versao(z, arquivos);
  release = comum::ler_arquivo(z);
  publicar(chave.assinar(release));
  TelaExperimentos& tela = abrir();
  atualizacao(tela).marcar(linha_oferta());
  baixar(tela);
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(mensagens()[0].mensagem, t("atualizacao.erro_recusada") + ":\n" +
                                         t("atualizacao.falha_pacote") + "\n" +
                                         t("atualizacao.recusa_entrada", {{"nome", "../x"}}));
  EXPECT_EQ(mensagens()[0].mensagem.find("refused"), std::string::npos);
  esperar_devolvida(tela);
  EXPECT_TRUE(preparadas().empty());
}

// A full disk when the release is handed over: said in the user's
// language, with what to do; the screen is usable again.
TEST_F(AtualizacaoTela, AFullDiskAtTheHandOverIsToldWithWhatToDo) {
  publicar(chave.assinar(release));
  TelaExperimentos& tela = abrir();
  atualizacao(tela).marcar(linha_oferta());
  baixar(tela);
  {
    const DiscoCheio disco(0);
    ASSERT_TRUE(rodar_ate([&] { return !mensagens().empty(); }, 5s));
  }
  const std::string texto = mensagens()[0].mensagem;
  EXPECT_EQ(texto.rfind(t("atualizacao.erro_entrega") + ":\n", 0), 0u) << texto;
  EXPECT_NE(texto.find(t("atualizacao.motivo_disco_cheio", {{"pasta", PASTA_BASE().string()}})),
            std::string::npos)
      << texto;
  EXPECT_EQ(texto.find("No space"), std::string::npos);
  EXPECT_EQ(texto.find("File too large"), std::string::npos);
  esperar_devolvida(tela);
  EXPECT_EQ(contexto.fechamentos, 0);
}

// The prepared release gone before its start: the user is told, and the
// screen is usable again.
TEST_F(AtualizacaoTela, AReleaseThatCannotStartGivesTheScreenBack) {
  publicar(chave.assinar(release));
  TelaExperimentos& tela = abrir();
  atualizacao(tela).marcar(linha_oferta());
  baixar(tela);
  for (const fs::path& p : preparadas()) fs::remove_all(p);
  ASSERT_TRUE(rodar_ate([&] { return !mensagens().empty(); }, 5s));
  EXPECT_EQ(mensagens()[0].mensagem, t("atualizacao.erro_download"));
  esperar_devolvida(tela);
  EXPECT_EQ(contexto.fechamentos, 0);
}

// The settings dialog's download button, before any offer reached the
// button: the same confirmation and download; after a failure the button is
// green but still opens the settings.
TEST_F(AtualizacaoTela, ADownloadFromTheSettingsKeepsTheSettingsButtonsCommand) {
  publicar("");
  TelaExperimentos& tela = abrir();
  tela.oferta_update() = {.url_download = url(), .versao_update = "99.0"};
  tela.partes().confirmar_update();
  ASSERT_EQ(dialogos.size(), 1u);
  EXPECT_TRUE(confirmacao(*dialogos[0]));
  dialogos[0]->destroy();
  baixar(tela);
  ASSERT_EQ(mensagens().size(), 1u);
  esperar_devolvida(tela);
  tela.btn_cfg()->invocar();
  ASSERT_EQ(dialogos.size(), 3u);  // the confirmation baixar() opened, then this one
  EXPECT_FALSE(confirmacao(*dialogos[2]));
}

TEST_F(AtualizacaoTela, NoOfferOrNoSettingsButtonShowsNothing) {
  TelaExperimentos& tela = abrir();
  const auto perguntou = [&] {
    for (const auto& r : backend.servidor().requisicoes())
      if (r.caminho == "/rest/v1/config_sistema") return true;
    return false;
  };
  ASSERT_TRUE(rodar_ate(perguntou, 10s));
  rodar_por(500ms);
  EXPECT_EQ(tela.btn_cfg()->texto(), t("experimentos.configuracoes"));
  EXPECT_EQ(tela.btn_cfg()->cor(), "gray30");
  EXPECT_TRUE(tela.oferta_update().versao_update.empty());
  tela.destroy();

  oferecer();
  TelaExperimentos& pesquisa = abrir("pesquisador");
  ASSERT_EQ(pesquisa.btn_cfg(), nullptr);
  ASSERT_TRUE(rodar_ate([&] { return !pesquisa.oferta_update().versao_update.empty(); }, 10s));
  EXPECT_FALSE(atualizacao(pesquisa).piscando());
}

// A start would show its box and close the program: none comes, and the
// prepared release is removed.
TEST_F(AtualizacaoTela, LeavingTheScreenBeforeTheStartStartsNothing) {
  publicar(chave.assinar(release));
  TelaExperimentos& tela = abrir();
  atualizacao(tela).marcar(linha_oferta());
  baixar(tela);
  EXPECT_EQ(tela.btn_cfg()->texto(), t("atualizacao.pronto"));
  tela.destroy();
  rodar_por(2000ms);
  EXPECT_TRUE(mensagens().empty());
  EXPECT_EQ(contexto.fechamentos, 0);
  EXPECT_TRUE(preparadas().empty());
}

}  // namespace
}  // namespace vorelian::teste

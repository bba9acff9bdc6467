// The content-package banner and dialog of the experiments screen against the
// stand-in backend: the banner's count, the cards (type tags, versions,
// descriptions), an installation that fails and one retried, an installed
// experiment appearing in the list, the dialog reopened with what is left,
// and the banner and dialog leaving by themselves once nothing is left.
#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "fundacao/backend_instalado_teste.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "plataforma/zip/zip.h"
#include "suporte/servidor_teste.h"
#include "telas/apoio/app_teste.h"
#include "telas/experimentos/partes_programa.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::PacotesExperimentos;
using telas::TelaExperimentos;

std::string vorx(const std::string& nome) {
  plataforma::zip::EscritorZip zip;
  zip.adicionar("experimento.json", Json{{"nome", nome}, {"fases", Json::array()}}.dump());
  return zip.concluir();
}
std::string zip_de_vorx(const std::string& nome) {
  plataforma::zip::EscritorZip zip;
  zip.adicionar(nome + ".vorx", vorx(nome));
  return zip.concluir();
}

class Pacotes : public TesteComApp {
 protected:
  Pacotes() { instalar_backend(backend.url(), BackendTeste::CHAVE_ANONIMA); }

  void oferecer(Json linha, const std::string& conteudo) {
    const std::string objeto = "pacotes/p" + linha["id"].dump() + ".zip";
    backend.enviar_objeto(objeto, conteudo);
    linha["url"] = backend.url() + "/storage/v1/object/public/" + objeto;
    linha["ativo"] = true;
    backend.inserir("pacotes_conteudo", linha);
  }

  TelaExperimentos& abrir() {
    iniciar_app();
    app->sessao().perfil = "tecnico";
    app->sessao().ambiente = "aula";
    app->navegar("experimentos");
    return dynamic_cast<TelaExperimentos&>(*app->frame_atual());
  }
  PacotesExperimentos& pacotes(TelaExperimentos& t) {
    return *dynamic_cast<telas::PartesPrograma&>(t.partes()).pacotes();
  }

  BackendTeste backend;
};

TEST_F(Pacotes, BannerDialogCardsAndInstallations) {
  oferecer({{"id", 1}, {"nome", "Treinos"}, {"descricao", "Dois esquemas simples"}, {"tipo", "experimentos"},
            {"versao", "1.0"}, {"ambiente", "aula"}},
           zip_de_vorx("Recebido"));
  oferecer({{"id", 2}, {"nome", "Avulso"}, {"descricao", ""}, {"tipo", "esquisito"}, {"versao", 3},
            {"ambiente", "aula"}},
           vorx("Avulso"));
  oferecer({{"id", 3}, {"nome", "Misturado"}, {"tipo", nullptr}, {"versao", "2"}, {"ambiente", "aula"}},
           zip_de_vorx("Terceiro"));
  TelaExperimentos& t = abrir();
  ASSERT_TRUE(rodar_ate([&] { return t.banner_pacotes().gerenciado(); }, 10s));
  EXPECT_EQ(t.lbl_pacotes().texto(), telas::t("pacotes.disponiveis", {{"n", 3}, {"s", "s"}}));
  EXPECT_EQ(t.lbl_pacotes().texto(), "3 pacotes de conteúdo para instalar");
  rodar_por(100ms);
  capturar_tela(app->tk(), "pacotes_banner");

  PacotesExperimentos& p = pacotes(t);
  t.partes().abrir_dialog_pacotes();
  ASSERT_NE(p.dialogo(), nullptr);
  rodar_por(200ms);
  EXPECT_EQ(p.dialogo()->geometria(), "560x600+680+240");
  ASSERT_EQ(p.cartoes().size(), 3u);
  const auto& c1 = p.cartoes()[0];
  const auto& c2 = p.cartoes()[1];
  const auto& c3 = p.cartoes()[2];
  EXPECT_EQ(c1.etiqueta->texto(), " [" + telas::t("pacotes.tipo_experimentos") + "]");
  EXPECT_EQ(c1.etiqueta->cor_texto(), "#42A5F5");
  ASSERT_NE(c1.descricao, nullptr);
  EXPECT_EQ(c1.descricao->texto(), "Dois esquemas simples");
  EXPECT_EQ(c2.etiqueta->texto(), " [esquisito]");
  EXPECT_EQ(c2.etiqueta->cor_texto(), "#90CAF9");
  EXPECT_EQ(c2.versao->texto(), "v3");
  EXPECT_EQ(c2.descricao, nullptr);
  EXPECT_EQ(c3.etiqueta->texto(), " [" + telas::t("pacotes.tipo_misto") + "]");
  EXPECT_EQ(c3.etiqueta->cor_texto(), "#66BB6A");
  EXPECT_FALSE(c3.status->gerenciado());

  // A failed download: red on its card, the button usable again, the offer unchanged.
  backend.servidor().injetar_falha("GET", "/storage/v1/object/public/pacotes/p3.zip",
                                   {.status = 500, .vezes = 1});
  clicar(c3.instalar->desenho());
  EXPECT_TRUE(c3.status->gerenciado());
  ASSERT_TRUE(rodar_ate([&] { return c3.status->cor_texto() == "#EF9A9A"; }, 10s));
  EXPECT_TRUE(c3.status->texto().starts_with("Erro ao instalar: ")) << c3.status->texto();
  EXPECT_EQ(c3.instalar->estado(), kit::Estado::normal);
  EXPECT_EQ(p.disponiveis().size(), 3u);

  // One installed (its button held while it runs): green, the experiment
  // listed, the banner's count kept.
  backend.servidor().injetar_falha("GET", "/storage/v1/object/public/pacotes/p1.zip",
                                   {.atraso = 1s, .vezes = 1});
  clicar(c1.instalar->desenho());
  EXPECT_EQ(c1.instalar->estado(), kit::Estado::desabilitado);
  EXPECT_EQ(c1.status->texto(), telas::t("pacotes.baixando"));
  ASSERT_TRUE(rodar_ate([&] { return c1.status->cor_texto() == "#66BB6A"; }, 10s));
  EXPECT_EQ(c1.status->texto(), "\"Treinos\" instalado com sucesso.");
  ASSERT_EQ(t.itens().size(), 1u);
  EXPECT_EQ(t.itens()[0].experimento["nome"], "Recebido");
  EXPECT_EQ(p.disponiveis().size(), 2u);
  EXPECT_EQ(t.lbl_pacotes().texto(), "3 pacotes de conteúdo para instalar");
  rodar_por(100ms);
  capturar_tela(p.dialogo()->tk(), "pacotes_dialogo");

  // Reopened, it lists what is left; installing both empties the offer, and
  // the banner and the dialog leave 1.5 s later.
  // (Closed as its close button would, without the root window's topmost flag.)
  p.dialogo()->destroy();
  t.partes().abrir_dialog_pacotes();
  ASSERT_EQ(p.cartoes().size(), 2u);
  EXPECT_EQ(p.cartoes()[0].nome->texto(), "Avulso");
  clicar(p.cartoes()[0].instalar->desenho());
  clicar(p.cartoes()[1].instalar->desenho());
  ASSERT_TRUE(rodar_ate([&] { return p.disponiveis().empty(); }, 10s));
  EXPECT_NE(p.dialogo(), nullptr);
  EXPECT_TRUE(t.banner_pacotes().gerenciado());
  ASSERT_TRUE(rodar_ate([&] { return p.dialogo() == nullptr && !t.banner_pacotes().gerenciado(); }, 3s));
  EXPECT_EQ(t.itens().size(), 3u);
}

TEST_F(Pacotes, APressWhileAnInstallationRunsInstallsNothingMore) {
  oferecer({{"id", 1}, {"nome", "Treinos"}, {"tipo", "experimentos"}, {"versao", "1.0"},
            {"ambiente", "aula"}},
           zip_de_vorx("Recebido"));
  TelaExperimentos& t = abrir();
  ASSERT_TRUE(rodar_ate([&] { return t.banner_pacotes().gerenciado(); }, 10s));
  PacotesExperimentos& p = pacotes(t);
  backend.servidor().injetar_falha("GET", "/storage/v1/object/public/pacotes/p1.zip",
                                   {.atraso = 1s, .vezes = 1});
  t.partes().abrir_dialog_pacotes();
  clicar(p.cartoes()[0].instalar->desenho());
  clicar(p.cartoes()[0].instalar->desenho());
  // Closed and opened again while the download runs: the new card's button is held too.
  p.dialogo()->destroy();
  t.partes().abrir_dialog_pacotes();
  EXPECT_EQ(p.cartoes()[0].instalar->estado(), kit::Estado::desabilitado);
  clicar(p.cartoes()[0].instalar->desenho());
  // The installation ends with the offer emptied although its first card is gone.
  ASSERT_TRUE(rodar_ate([&] { return p.disponiveis().empty(); }, 10s));
  rodar_por(500ms);
  ASSERT_EQ(t.itens().size(), 1u);
  EXPECT_EQ(t.itens()[0].experimento["nome"], "Recebido");
}

}  // namespace
}  // namespace vorelian::teste

// What this machine last published or received of each experiment: the
// digest that ignores visibility and recycle-bin stamps, the rule that says a
// copy changed whatever the clocks' stamps, a damaged file kept aside, and
// entries a pass adopts that never replace one recorded since, another
// program's entries that a write never loses, and entries from before
// revisions, told by the row's digest.
#include "sync/versoes_locais.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "comum/arquivo.h"
#include "comum/resumo.h"
#include "comum/trava_entre_processos.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class VersoesLocais : public teste::TesteComInstalacao {
 protected:
  VersoesLocais() { fs::create_directories(PASTA_DADOS()); }
  static Json registro(Json mudancas = nullptr) {
    Json r = {{"id", "e1"},
              {"nome", "Treino"},
              {"descricao", "a"},
              {"modificado_em", "2025-03-07T14:05:09+00:00"},
              {"disponivel", true}};
    if (!mudancas.is_null()) r.update(mudancas);
    return r;
  }
};

TEST_F(VersoesLocais, ACopyChangedHereIsToldByContentNeverByWhichStampIsLater) {
  gravar_versao_local("e1", "sha-v1", registro());
  const std::optional<VersaoLocal> v = ler_versao_local("e1");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->versao, "sha-v1");

  const std::string publicado = "2025-03-07T14:05:09+00:00";
  struct Caso {
    const char* nome;
    Json registro;
    bool alterado;
  };
  const Caso casos[] = {
      {"as published", registro(), false},
      {"hidden, binned and restored here", registro({{"disponivel", false}, {"_excluido_em", "x"}}),
       false},
      // A clock ten minutes behind stamps the edit before the published version.
      {"edited, stamped earlier", registro({{"descricao", "b"}, {"modificado_em", "2025-03-07T13:55:10+00:00"}}),
       true},
      {"edited in the same second", registro({{"descricao", "b"}}), true},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(alterado_desde_versao(c.registro, v, publicado), c.alterado) << c.nome;

  // Held and changed since, before the content was recorded.
  gravar_versao_local("e1", "sha-v1", nullptr);
  EXPECT_TRUE(alterado_desde_versao(registro(), ler_versao_local("e1"), publicado));

  // A copy from before anything was recorded: its stamp against the published one.
  EXPECT_FALSE(ler_versao_local("e2"));
  EXPECT_FALSE(alterado_desde_versao(registro(), std::nullopt, "2025-03-07T14:05:09Z"));
  EXPECT_TRUE(alterado_desde_versao(registro(), std::nullopt, "2025-03-07T14:05:10Z"));
}

TEST_F(VersoesLocais, ADamagedFileIsKeptAsideAndCountsAsEmpty) {
  const fs::path arquivo = PASTA_DADOS() / "versoes_laboratorio.json";
  const std::string danificado = "{nao json";
  comum::escrever_atomico(arquivo, danificado);

  // While no copy can be kept (its name is taken by a folder), nothing is
  // written over it.
  fs::path copia = arquivo;
  copia += ".danificado-" + comum::sha256_hex(danificado).substr(0, 8);
  fs::create_directory(copia);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ler_versoes_locais().empty());
  const std::string erro = testing::internal::GetCapturedStderr();
  EXPECT_NE(erro.find("versoes_laboratorio.json"), std::string::npos) << erro;
  gravar_versao_local("e1", "sha-v1", registro());
  EXPECT_EQ(comum::ler_arquivo(arquivo), danificado);
  EXPECT_EQ(falha_versoes_locais(), arquivo.string());  // nothing may be judged by it

  fs::remove(copia);
  testing::internal::CaptureStderr();
  gravar_versao_local("e1", "sha-v1", registro());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(comum::ler_arquivo(copia), danificado);
  EXPECT_EQ(ler_versoes_locais().at("e1").versao, "sha-v1");
}

TEST_F(VersoesLocais, EntriesFromBeforeRevisionsReadWithNoneAndARowIsToldByItsRevision) {
  comum::escrever_atomico(PASTA_DADOS() / "versoes_laboratorio.json",
                          R"([["e1", "sha-v1", "doc"]])");
  const VersaoLocal antiga = ler_versoes_locais().at("e1");
  EXPECT_EQ(antiga.versao, "sha-v1");
  EXPECT_EQ(antiga.revisao, "");
  EXPECT_FALSE(falha_versoes_locais());
  // Without a revision held, the row's digest tells.
  EXPECT_TRUE(mesma_versao(antiga, "1-x", "sha-v1"));
  EXPECT_FALSE(mesma_versao(antiga, "1-x", "sha-outro"));

  gravar_versao_local("e1", "sha-v2", registro(), "2-r", "1-r");
  const VersaoLocal nova = ler_versoes_locais().at("e1");
  EXPECT_EQ(nova.revisao, "2-r");
  EXPECT_EQ(nova.origem, "1-r");
  // Sealed again, the same revision under another digest; a row claiming none goes by the digest.
  EXPECT_TRUE(mesma_versao(nova, "2-r", "sha-outro"));
  EXPECT_FALSE(mesma_versao(nova, "3-r", "sha-v2"));
  EXPECT_TRUE(mesma_versao(nova, "", "sha-v2"));
}

TEST_F(VersoesLocais, EntriesRecordedOnlyWhereAbsentLeaveARecordedVersionAlone) {
  gravar_versao_local("e1", "sha-novo", registro());
  gravar_versoes_ausentes({{"e1", {"sha-antigo", "x"}}, {"e2", {"sha-e2", "y"}}});
  const std::map<std::string, VersaoLocal> v = ler_versoes_locais();
  EXPECT_EQ(v.at("e1").versao, "sha-novo");
  EXPECT_EQ(v.at("e1").documento, resumo_documento(registro()));
  EXPECT_EQ(v.at("e2").versao, "sha-e2");
}

TEST_F(VersoesLocais, AnotherProgramsEntryWrittenMeanwhileIsKept) {
  const fs::path arquivo = PASTA_DADOS() / "versoes_laboratorio.json";
  std::future<void> gravando;
  {
    // Another program of this installation holds the file while it rewrites it.
    const comum::TravaEntreProcessos outro(arquivo.string() + ".trava");
    gravando = std::async(std::launch::async, [] { gravar_versao_local("e1", "sha-e1", nullptr); });
    EXPECT_EQ(gravando.wait_for(300ms), std::future_status::timeout);
    comum::escrever_atomico(arquivo, R"([["e2","sha-e2",""]])");
  }
  ASSERT_EQ(gravando.wait_for(10s), std::future_status::ready);
  const std::map<std::string, VersaoLocal> v = ler_versoes_locais();
  EXPECT_EQ(v.at("e1").versao, "sha-e1");
  EXPECT_EQ(v.at("e2").versao, "sha-e2");
}

// Another program rewrote the file to the same size within one stamp of time:
// what this one read before is no proof of what is there now.
TEST_F(VersoesLocais, AnEntryWrittenByAnotherProgramUnderTheSameStampAndSizeIsKept) {
  const fs::path arquivo = PASTA_DADOS() / "versoes_laboratorio.json";
  gravar_versoes_locais({{"e1", {"sha-e1", ""}}});
  ASSERT_EQ(ler_versoes_locais().size(), 1u);
  const auto hora = fs::last_write_time(arquivo);
  const std::string antes = comum::ler_arquivo(arquivo);
  std::string outro = antes;
  outro.replace(outro.find("e1"), 2, "e2");  // the same length
  comum::escrever_atomico(arquivo, outro);
  fs::last_write_time(arquivo, hora);
  gravar_versoes_locais({{"e3", {"sha-e3", ""}}});
  const std::map<std::string, VersaoLocal> v = ler_versoes_locais();
  EXPECT_TRUE(v.contains("e2"));
  EXPECT_TRUE(v.contains("e3"));
}

}  // namespace
}  // namespace vorelian::sync

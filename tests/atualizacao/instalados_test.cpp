// The list of installed content packages: sorted keys without repeats, a damaged
// list read as empty, and overlapping writes that lose no key.
#include "atualizacao/instalados.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comum/arquivo.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::atualizacao::pacotes {
namespace {

using nlohmann::ordered_json;

TEST(ChaveInstalada, IdAndVersionJoinedAsText) {
  // Numbers and texts are joined alike, without quotes: version 2 and version "2" both give
  // "7-v2". Other fields of the row are ignored.
  EXPECT_EQ(chave({{"id", 7}, {"versao", "1.2"}}), "7-v1.2");
  EXPECT_EQ(chave({{"id", 7}, {"versao", 2}}), "7-v2");
  EXPECT_EQ(chave({{"id", "abc"}, {"versao", "2.0"}, {"nome", "x"}}), "abc-v2.0");
  // Without an id or a version there is no key, and an array is refused even though it holds two
  // values.
  for (const ordered_json& sem : {ordered_json{{"id", 7}}, ordered_json{{"versao", 1}},
                                  ordered_json::array({7, 1})}) {
    EXPECT_THROW(chave(sem), std::invalid_argument) << sem.dump();
  }
}

class Instalados : public teste::TesteComInstalacao {
 protected:
  std::string arquivo() { return comum::ler_arquivo(caminho_instalados()); }
};

TEST_F(Instalados, KeysAreAddedSortedWithoutRepeatsAndKeptIndented) {
  EXPECT_TRUE(ler_instalados().empty());
  gravar_instalado("7-v1.2");
  gravar_instalado("10-v1");
  gravar_instalado("7-v1.2");
  // The order is that of text, not of numbers: "10-v1" precedes "7-v1.2" because '1' sorts before
  // '7'.
  EXPECT_EQ(arquivo(), "{\n  \"instalados\": [\n    \"10-v1\",\n    \"7-v1.2\"\n  ]\n}");
  EXPECT_EQ(ler_instalados(), (std::set<std::string>{"10-v1", "7-v1.2"}));
}

TEST_F(Instalados, AnythingButAListUnderInstaladosReadsAsEmptyAndIsReplaced) {
  // Valid JSON of the wrong shape and JSON cut off midway are treated alike: an empty set, no
  // exception.
  for (const std::string conteudo : {"[\"1-v1\"]", "{\"instalados\": \"1-v1\"}", "{\"outra\": 1}",
                                     "{\"instalados\": [\"1-v1\"", "\xEF\xBB\xBF{}"}) {
    comum::escrever_atomico(caminho_instalados(), conteudo);
    EXPECT_TRUE(ler_instalados().empty()) << conteudo;
  }
  // The file still holds the last damaged text here, so the write has to start from an empty list
  // and replace it.
  gravar_instalado("2-v1");
  EXPECT_EQ(ler_instalados(), std::set<std::string>{"2-v1"});
}

// Installations finishing at once: every key survives.
TEST_F(Instalados, OverlappingWritesLoseNoKey) {
  // Each thread adds its key to the same file. Were reading and writing back not kept together,
  // two threads could start from the same list and one key would vanish, leaving fewer than 16.
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([i] { gravar_instalado(std::to_string(i) + "-v1"); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ler_instalados().size(), 16u);
}

}  // namespace
}  // namespace vorelian::atualizacao::pacotes

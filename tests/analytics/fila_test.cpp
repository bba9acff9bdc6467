// The local usage-event queue: its limit drops the oldest lines, a damaged line
// stops nothing, and removing takes only the lines that were read.
#include "analytics/fila.h"

#include <gtest/gtest.h>

#include <string>

#include "comum/arquivo.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::analytics {
namespace {

namespace fs = std::filesystem;
using comum::escrever_atomico;
using comum::ler_arquivo;
using nlohmann::ordered_json;

class Fila : public teste::TesteComInstalacao {};

std::string linhas_numeradas(int de, int ate) {
  std::string texto;
  for (int i = de; i < ate; ++i) texto += "{\"n\": " + std::to_string(i) + "}\n";
  return texto;
}

ordered_json evento(int n) {
  return {{"n", n}};
}

TEST_F(Fila, AppendingKeepsAtMostTheLimitDroppingTheOldest) {
  struct Caso {
    int antes;
    int primeira_mantida;
  };
  for (const Caso caso : {Caso{0, 0}, Caso{499, 0}, Caso{500, 1}, Caso{520, 21}}) {
    SCOPED_TRACE(caso.antes);
    escrever_atomico(fila::ARQUIVO_FILA(), linhas_numeradas(0, caso.antes));
    fila::registrar(evento(9999));
    EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()),
              linhas_numeradas(caso.primeira_mantida, caso.antes) + "{\"n\": 9999}\n");
  }
}

TEST_F(Fila, BlankLinesCountTowardsTheLimitButAreNotRead) {
  escrever_atomico(fila::ARQUIVO_FILA(), "\n  \t\n" + linhas_numeradas(0, 497));
  fila::registrar(evento(9999));   // 500 lines: nothing dropped
  fila::registrar(evento(10000));  // drops the first blank line
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()),
            "  \t\n" + linhas_numeradas(0, 497) + "{\"n\": 9999}\n{\"n\": 10000}\n");
  const fila::Leitura lidos = fila::ler_todos();
  ASSERT_EQ(lidos.registros.size(), 499u);
  EXPECT_EQ(lidos.registros.front(), evento(0));
  EXPECT_EQ(lidos.linhas, 500u);
}

TEST_F(Fila, LinesAreOneLineJsonWithNonAsciiKeptAndAlwaysEndedByLf) {
  // Written elsewhere with CR LF and without a final break.
  escrever_atomico(fila::ARQUIVO_FILA(), "{\"a\": 1}\r\n{\"b\": 2}");
  fila::registrar({{"evento", "sessao_iniciada"}, {"dados", {{"perfil", "técnico"}, {"x", 1.5}}}});
  EXPECT_EQ(
      ler_arquivo(fila::ARQUIVO_FILA()),
      "{\"a\": 1}\n{\"b\": 2}\n"
      "{\"evento\": \"sessao_iniciada\", \"dados\": {\"perfil\": \"técnico\", \"x\": 1.5}}\n");
}

TEST_F(Fila, ReadingIsAllOrNothing) {
  EXPECT_TRUE(fila::ler_todos().registros.empty());  // no file
  fila::limpar(fila::ler_todos());
  EXPECT_FALSE(fs::exists(fila::ARQUIVO_FILA()));

  for (const std::string& conteudo :
       {std::string("{\"a\": 1}\n{\"b\": \n{\"c\": 3}\n"), std::string("{\"a\": \"\xE9\"}\n"),
        std::string("{\"a\": 1} x\n"), std::string("\n \n")}) {
    SCOPED_TRACE(conteudo);
    escrever_atomico(fila::ARQUIVO_FILA(), conteudo);
    const fila::Leitura lidos = fila::ler_todos();
    EXPECT_TRUE(lidos.registros.empty());
    fila::limpar(lidos);
    EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), conteudo);
  }
}

TEST_F(Fila, ADamagedLineDoesNotStopRecording) {
  escrever_atomico(fila::ARQUIVO_FILA(), "{\"a\": \n");
  fila::registrar(evento(1));
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), "{\"a\": \n{\"n\": 1}\n");
}

TEST_F(Fila, RemovingTakesOnlyTheLinesThatWereRead) {
  fila::registrar(evento(1));
  fila::registrar(evento(2));
  const fila::Leitura lidos = fila::ler_todos();
  fila::registrar(evento(3));  // while the send is under way
  fila::limpar(lidos);
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), "{\"n\": 3}\n");
  fila::limpar(lidos);  // a second removal of the same lines takes nothing
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), "{\"n\": 3}\n");

  fila::limpar(fila::ler_todos());
  EXPECT_FALSE(fs::exists(fila::ARQUIVO_FILA()));
}

TEST_F(Fila, RemovingAfterTheLimitDroppedReadLinesKeepsTheNewOnes) {
  escrever_atomico(fila::ARQUIVO_FILA(), linhas_numeradas(0, 500));
  const fila::Leitura lidos = fila::ler_todos();
  fila::registrar(evento(9999));  // drops line 0, which was read
  fila::registrar(evento(10000));
  fila::limpar(lidos);
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), "{\"n\": 9999}\n{\"n\": 10000}\n");
}

TEST_F(Fila, FailuresDropTheEventSilently) {
  fs::remove_all(PASTA_DADOS());
  fila::registrar(evento(1));
  EXPECT_FALSE(fs::exists(PASTA_DADOS()));  // the data folder is not created

  fs::create_directories(PASTA_DADOS());
  fila::registrar({{"texto", "\xFF"}});  // not UTF-8: cannot be written as JSON
  EXPECT_FALSE(fs::exists(fila::ARQUIVO_FILA()));
}

}  // namespace
}  // namespace vorelian::analytics

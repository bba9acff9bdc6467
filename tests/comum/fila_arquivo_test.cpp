// The queue file itself, with a small limit: the two reads and what each does
// with a damaged line, removal of only the lines read while records arrive
// and the limit drops others, and damaged lines kept aside as they leave.
#include "comum/fila_arquivo.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "suporte/pastas_teste.h"

namespace vorelian::comum {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

class FilaArquivoTeste : public teste::TesteComPastas {
 protected:
  fs::path arquivo = pastas.raiz() / "fila.jsonl";
  FilaArquivo fila{arquivo, 4};

  static std::vector<int> numeros(const FilaArquivo::Leitura& lidos) {
    std::vector<int> n;
    for (const ordered_json& r : lidos.registros) n.push_back(r.at("n"));
    return n;
  }
};

TEST_F(FilaArquivoTeste, ADamagedLineEmptiesTheWholeReadButIsSkippedByTheValidRead) {
  escrever_atomico(arquivo, "{\"n\": 1}\n{\"n\": \n\n{\"n\": 3}\n");
  EXPECT_TRUE(fila.ler_todos().registros.empty());
  const FilaArquivo::Leitura validos = fila.ler_validos();
  EXPECT_EQ(numeros(validos), (std::vector<int>{1, 3}));
  EXPECT_EQ(validos.linhas_ate, (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(validos.linhas, 4u);

  // Only damage, or nothing: nothing to send either way.
  for (const std::string conteudo : {"x\n", "\n \n", ""}) {
    escrever_atomico(arquivo, conteudo);
    EXPECT_TRUE(fila.ler_validos().registros.empty()) << conteudo;
  }
}

// A send removes the records it posted one by one; a damaged line leaves
// with the first record after it, kept aside and named on stderr.
TEST_F(FilaArquivoTeste, DamagedLinesLeaveWithTheRecordsAfterThemAndAreKeptAside) {
  escrever_atomico(arquivo, "{\"n\": 1}\n{\"n\": \n{\"n\": 3}\nx\n");
  const FilaArquivo::Leitura lidos = fila.ler_validos();
  ASSERT_EQ(numeros(lidos), (std::vector<int>{1, 3}));

  testing::internal::CaptureStderr();
  fila.limpar(lidos.primeiros(1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(fila.danificadas()));

  testing::internal::CaptureStderr();
  fila.limpar(lidos.primeiros(2));
  const std::string aviso = testing::internal::GetCapturedStderr();
  EXPECT_NE(aviso.find("1 damaged line(s) of " + arquivo.string()), std::string::npos) << aviso;
  EXPECT_NE(aviso.find(fila.danificadas().string()), std::string::npos) << aviso;
  EXPECT_EQ(ler_arquivo(fila.danificadas()), "{\"n\": \n");
  // The damaged last line waits for a record behind it.
  EXPECT_EQ(ler_arquivo(arquivo), "x\n");
  fila.registrar({{"n", 5}});
  fila.limpar(fila.ler_validos());
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(ler_arquivo(fila.danificadas()), "{\"n\": \nx\n");
  EXPECT_EQ(fila.danificadas().filename(), "fila.jsonl.danificadas");
}

TEST_F(FilaArquivoTeste, RemovalKeepsWhatArrivedAndWhatTheLimitAlreadyDropped) {
  for (int n = 1; n <= 4; ++n) fila.registrar({{"n", n}});
  const FilaArquivo::Leitura lidos = fila.ler_validos();
  fila.registrar({{"n", 5}});  // at the limit: drops 1, which was read
  fila.limpar(lidos.primeiros(2));
  EXPECT_EQ(numeros(fila.ler_todos()), (std::vector<int>{3, 4, 5}));
  fila.limpar(lidos);
  EXPECT_EQ(numeros(fila.ler_todos()), (std::vector<int>{5}));
}

TEST_F(FilaArquivoTeste, DamagedLinesThatCannotBeKeptAreSaidToBeDropped) {
  escrever_atomico(arquivo, "x\n{\"n\": 1}\n");
  fs::create_directory(fila.danificadas());  // not a file: cannot be written
  testing::internal::CaptureStderr();
  fila.limpar(fila.ler_validos());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dropped"), std::string::npos);
  EXPECT_FALSE(fs::exists(arquivo));
}

// A FIFO or a link to a device in the queue's place reads as nothing to send,
// at once: the sender never hangs on it, nor reads it without end.
TEST_F(FilaArquivoTeste, AFifoOrALinkToADeviceIsNothingToSendReadAtOnce) {
  ASSERT_EQ(mkfifo(arquivo.c_str(), 0600), 0);
  EXPECT_TRUE(fila.ler_validos().registros.empty());
  fs::remove(arquivo);
  fs::create_symlink("/dev/zero", arquivo);
  EXPECT_TRUE(fila.ler_validos().registros.empty());
}

}  // namespace
}  // namespace vorelian::comum

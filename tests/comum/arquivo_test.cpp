// Whole-file writes and reads: atomic rewrites, new files that never replace
// anything, copies into new files, and whole reads.
#include "comum/arquivo.h"

#include "suporte/disco_cheio.h"
#include "suporte/pastas_teste.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <string>
#include <system_error>

namespace vorelian::comum {
namespace {

namespace fs = std::filesystem;

// Exercises the whole-file functions on a real folder owned by the fixture, checking both the
// reported result and what is left on disk. Most tests list the folder before an operation and
// again after it, so a forgotten temporary or a half-made file shows up as a difference. Rewriting
// replaces what is there, while creating and copying return false for a taken name and throw for
// other failures. Full disks, links, FIFOs and devices are set up to reach the paths that an
// ordinary write would never take.
class Arquivo : public teste::TesteComPastas {
 protected:
  fs::path pasta = pastas.raiz();
  // Built from pasta, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path arquivo = pasta / "dados.json";

  // Directory iteration has no defined order, so the names are sorted to make two listings
  // comparable with ==. Subfolders appear by name only; their contents are not looked at.
  std::vector<fs::path> conteudo_da_pasta() const {
    std::vector<fs::path> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
};

TEST_F(Arquivo, RewritesWholeFileAndLeavesNoTemporary) {
  // The longer text goes first: if the second write reused the file without shortening it, the
  // tail of this one would still follow "curto".
  escrever_atomico(arquivo, "primeiro conteúdo, mais longo");
  escrever_atomico(arquivo, "curto");
  EXPECT_EQ(ler_arquivo(arquivo), "curto");
  // The explicit length keeps the embedded zero; without it the string would stop at "a".
  escrever_atomico(arquivo, std::string("a\0b", 3));
  EXPECT_EQ(ler_arquivo(arquivo), std::string("a\0b", 3));
  const auto antes = conteudo_da_pasta();
  EXPECT_EQ(antes.size(), 4u);  // instalacao, appdata, home and the file
}

TEST_F(Arquivo, RewriteKeepsPermissions) {
  escrever_atomico(arquivo, "x");
  fs::permissions(arquivo, fs::perms::owner_read | fs::perms::owner_write);
  escrever_atomico(arquivo, "y");
  // The mask keeps the nine read, write and execute bits and ignores set-id and sticky bits.
  EXPECT_EQ(fs::status(arquivo).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Arquivo, FailureLeavesOldFileIntactAndNamesThePath) {
  escrever_atomico(arquivo, "antigo");
  // The rename cannot replace a non-empty folder: everything before it has
  // happened, so this is the latest point a rewrite can fail at.
  const fs::path ocupado = pasta / "ocupado";
  fs::create_directories(ocupado / "dentro");
  const auto antes = conteudo_da_pasta();
  try {
    escrever_atomico(ocupado, "novo");
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find(ocupado.string()), std::string::npos) << e.what();
  }
  // An unchanged listing shows that the temporary was removed after the rename failed.
  EXPECT_EQ(conteudo_da_pasta(), antes);
  EXPECT_EQ(ler_arquivo(arquivo), "antigo");
}

TEST_F(Arquivo, FullDiskMidWriteLeavesOldFileIntact) {
  escrever_atomico(arquivo, "antigo");
  const auto antes = conteudo_da_pasta();
  {
    // The inner braces end the life of disco before the file is read back and the folder is
    // listed.
    teste::DiscoCheio disco(3);
    EXPECT_THROW(escrever_atomico(arquivo, "conteudo novo bem maior"), std::system_error);
  }
  EXPECT_EQ(ler_arquivo(arquivo), "antigo");
  EXPECT_EQ(conteudo_da_pasta(), antes);
}

TEST_F(Arquivo, NewFileNeverReplacesOrFollowsWhatHasTheName) {
  ASSERT_TRUE(criar_novo(arquivo, "primeiro"));
  fs::create_directory(pasta / "pasta");
  // Following this link would report the name as free and then create "alvo" in the folder.
  fs::create_symlink(pasta / "alvo", pasta / "link");  // dangling
  const auto antes = conteudo_da_pasta();
  for (const char* nome : {"dados.json", "pasta", "link"}) {
    EXPECT_FALSE(criar_novo(pasta / nome, "segundo")) << nome;
    // For "dados.json" the source and the destination are the same file, and the answer is still
    // false.
    EXPECT_FALSE(copiar_novo(pasta / nome, arquivo)) << nome;
  }
  EXPECT_EQ(ler_arquivo(arquivo), "primeiro");
  EXPECT_EQ(conteudo_da_pasta(), antes);  // no temporary left, the link's target not made
}

TEST_F(Arquivo, CopiesANewFileWholeButNeverThroughALink) {
  // Larger than one piece of the copy.
  std::string grande(200'000, '\0');
  // The pattern repeats every 251 bytes (i = 36 gives 252 % 251 = 1). As 251 is prime, it never
  // lines up with power-of-two pieces, so a lost or swapped piece changes the content.
  for (size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>(i * 7 % 251);
  ASSERT_TRUE(criar_novo(pasta / "origem.bin", grande));
  ASSERT_TRUE(copiar_novo(pasta / "copia.bin", pasta / "origem.bin"));
  EXPECT_EQ(ler_arquivo(pasta / "copia.bin"), grande);

  fs::create_symlink(pasta / "origem.bin", pasta / "atalho.bin");
  EXPECT_THROW((void)copiar_novo(pasta / "pelo_atalho.bin", pasta / "atalho.bin"),
               std::system_error);
  EXPECT_THROW((void)copiar_novo(pasta / "de_nada.bin", pasta / "nao_existe"), std::system_error);
  EXPECT_FALSE(fs::exists(pasta / "pelo_atalho.bin"));
  EXPECT_FALSE(fs::exists(pasta / "de_nada.bin"));
}

// Mid-copy, the folder holds nothing of the new file under any name, so a
// process killed there leaves nothing behind.
TEST_F(Arquivo, ANewFileHasNoNameUntilItIsWhole) {
  const fs::path fila = pastas.raiz() / "fila";
  ASSERT_EQ(::mkfifo(fila.c_str(), 0600), 0);
  fs::create_directory(pasta / "figuras");
  const fs::path destino = pasta / "figuras" / "foto.png";
  // The copy needs its own thread because opening a FIFO waits for the other end. The future is
  // declared before escritor on purpose: on an early exit the writer is destroyed first, which
  // ends the input that the future's destructor would wait for.
  auto copia = std::async(std::launch::async, [&] { return copiar_novo(destino, fila); });
  std::ofstream escritor(fila, std::ios::binary);
  // A Linux pipe holds 65,536 bytes by default. After all 170,000 are flushed, at least 104,464
  // have been read, which is more than the whole first block.
  escritor << std::string(100'000, 'a') << std::flush;
  // The copier has read what was sent once the pipe takes more.
  escritor << std::string(70'000, 'b') << std::flush;
  EXPECT_TRUE(fs::is_empty(pasta / "figuras"));
  // The copier sees end of file only once the writer closes, so waiting on the result before this
  // would never return.
  escritor.close();
  EXPECT_TRUE(copia.get());
  EXPECT_EQ(ler_arquivo(destino), std::string(100'000, 'a') + std::string(70'000, 'b'));
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta / "figuras"), fs::directory_iterator()), 1);
}

TEST_F(Arquivo, FullDiskLeavesNoNewFileBehind) {
  ASSERT_TRUE(criar_novo(pasta / "origem.bin", std::string(5000, 'x')));
  const auto antes = conteudo_da_pasta();
  {
    teste::DiscoCheio disco(3);
    // A full disk throws instead of returning false, which is kept for a name already taken.
    EXPECT_THROW((void)criar_novo(arquivo, "conteudo novo bem maior"), std::system_error);
    EXPECT_THROW((void)copiar_novo(pasta / "copia.bin", pasta / "origem.bin"), std::system_error);
  }
  EXPECT_EQ(conteudo_da_pasta(), antes);
}

TEST_F(Arquivo, MissingFolderFailsWithoutCreatingIt) {
  EXPECT_THROW(escrever_atomico(pasta / "nao_existe" / "a.json", "x"), std::system_error);
  EXPECT_THROW((void)criar_novo(pasta / "nao_existe" / "a.json", "x"), std::system_error);
  EXPECT_FALSE(fs::exists(pasta / "nao_existe"));
}

TEST_F(Arquivo, ReadingMissingOrFolderThrows) {
  EXPECT_THROW(ler_arquivo(pasta / "nao_existe"), std::system_error);
  // Linux lets a folder be opened for reading and fails only at the read, so an error at that step
  // must be reported too.
  EXPECT_THROW(ler_arquivo(pasta), std::system_error);
}

// A FIFO or a link to a device would block the reader, or feed it for ever.
TEST_F(Arquivo, AFileReadBackIsARegularFileWithinItsBound) {
  comum::escrever_atomico(arquivo, "12345");
  // The bound is inclusive: five bytes pass with 5 and are too large with 4.
  EXPECT_EQ(ler_arquivo_regular(arquivo, 5), "12345");
  ASSERT_EQ(::mkfifo((pasta / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", pasta / "zero");
  fs::create_symlink(arquivo, pasta / "link");
  // A link is refused for being a link, whatever it points to: /dev/zero gives invalid_argument
  // when named directly, but a symbolic-link error through "zero".
  const struct {
    fs::path caminho;
    std::uint64_t limite;
    std::errc erro;
  } casos[] = {
      {arquivo, 4, std::errc::file_too_large},
      {pasta / "fifo", 100, std::errc::invalid_argument},
      {"/dev/zero", 100, std::errc::invalid_argument},
      {pasta / "zero", 100, std::errc::too_many_symbolic_link_levels},
      {pasta / "link", 100, std::errc::too_many_symbolic_link_levels},
      {pasta, 100, std::errc::invalid_argument},
      {pasta / "nao_existe", 100, std::errc::no_such_file_or_directory},
  };
  for (const auto& c : casos) {
    try {
      ler_arquivo_regular(c.caminho, c.limite);
      // Unlike FAIL, this does not leave the function, so the remaining cases still run.
      ADD_FAILURE() << c.caminho << " was read";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), c.erro) << c.caminho;
    }
  }
}

}  // namespace
}  // namespace vorelian::comum

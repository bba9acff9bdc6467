// Zip archives: writing and reading back, name encodings, duplicate and shared
// names, what is no archive, and the size caps.
#include "plataforma/zip/zip.h"

#include <fstream>

#include "suporte/pastas_teste.h"
#include "suporte/zip_cru.h"

namespace vorelian::plataforma::zip {
namespace {

namespace fs = std::filesystem;
using teste::EntradaCrua;
using teste::montar_zip_cru;

class Zip : public teste::TesteComPastas {
 protected:
  fs::path gravar(const std::string& bytes) {
    fs::path caminho = pastas.raiz() / "a.zip";
    std::ofstream(caminho, std::ios::binary) << bytes;
    return caminho;
  }
};

// Flags and method of the local header that precedes `nome` in the bytes.
std::pair<uint16_t, uint16_t> cabecalho_local(const std::string& bytes, const std::string& nome) {
  const size_t pos = bytes.find(nome) - 30;
  auto u16 = [&](size_t i) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1])
                                                                      << 8);
  };
  return {u16(pos + 6), u16(pos + 8)};
}

TEST_F(Zip, WrittenArchiveReadsBackInOrderDeflatedWithTheUtf8FlagOnlyWhereNeeded) {
  EscritorZip escritor;
  escritor.adicionar("experimento.json", "{\"nome\": \"Atenção\"}");
  escritor.adicionar("figuras/maçã.png", std::string(5000, 'x'));
  const std::string bytes = escritor.concluir();

  EXPECT_EQ(bytes.find("experimento.json"), 30u);  // first entry of the archive
  EXPECT_EQ(cabecalho_local(bytes, "experimento.json"), std::make_pair(uint16_t{0}, uint16_t{8}));
  EXPECT_EQ(cabecalho_local(bytes, "figuras/maçã.png"),
            std::make_pair(uint16_t{0x0800}, uint16_t{8}));

  LeitorZip leitor(gravar(bytes));
  ASSERT_EQ(leitor.entradas().size(), 2u);
  EXPECT_EQ(leitor.entradas()[1].nome, "figuras/maçã.png");
  EXPECT_EQ(leitor.ler(0, 1000), "{\"nome\": \"Atenção\"}");
  EXPECT_EQ(leitor.ler(*leitor.localizar("figuras/maçã.png"), 5000), std::string(5000, 'x'));
  EXPECT_FALSE(leitor.localizar("figuras/").has_value());
}

TEST_F(Zip, RefusesASecondEntryOfTheSameName) {
  EscritorZip escritor;
  escritor.adicionar("a.png", "1");
  EXPECT_THROW(escritor.adicionar("a.png", "2"), ErroZip);
}

TEST_F(Zip, NamesWithoutTheUtf8FlagAreCodePage437) {
  LeitorZip leitor(gravar(montar_zip_cru({
      {.nome = "figuras/ma\x87\xa0.png", .conteudo = "a"},  // ç and á in code page 437
      {.nome = "figuras/maçã.png", .conteudo = "b", .flag_utf8 = true},
  })));
  EXPECT_EQ(leitor.entradas()[0].nome, "figuras/maçá.png");
  EXPECT_EQ(leitor.entradas()[1].nome, "figuras/maçã.png");
}

TEST_F(Zip, FlaggedNamesThatAreNotUtf8GetReplacementCharacters) {
  LeitorZip leitor(gravar(montar_zip_cru({
      {.nome = "figuras/a\xC0\xAF.png", .conteudo = "a", .flag_utf8 = true},     // overlong "/"
      {.nome = "figuras/\xED\xA0\x80.png", .conteudo = "b", .flag_utf8 = true},  // surrogate
  })));
  EXPECT_EQ(leitor.entradas()[0].nome, "figuras/a\uFFFD\uFFFD.png");
  EXPECT_EQ(leitor.entradas()[1].nome, "figuras/\uFFFD\uFFFD\uFFFD.png");
  EXPECT_EQ(leitor.ler(1, 10), "b");
}

TEST_F(Zip, RefusesNamesSharingOneStoredMember) {
  const std::string dados(64 * 1024, 'x');
  std::vector<EntradaCrua> entradas = {{.nome = "figuras/0.png", .conteudo = dados}};
  EXPECT_NO_THROW(LeitorZip(gravar(montar_zip_cru(entradas))));
  entradas.push_back({.nome = "figuras/1.png", .conteudo = "", .membro_de = 0});
  EXPECT_THROW(LeitorZip(gravar(montar_zip_cru(entradas))), ErroZip);
}

// Packages hold two entries of one name (two pictures of one file name from
// two folders); the directory must still agree with the local headers.
TEST_F(Zip, DuplicateNamesAreListedAndTheLastOneIsFound) {
  LeitorZip leitor(gravar(montar_zip_cru({
      {.nome = "figuras/a.png", .conteudo = "primeira"},
      {.nome = "experimento.json", .conteudo = "{}"},
      {.nome = "figuras/a.png", .conteudo = "última", .deflate = true},
  })));
  ASSERT_EQ(leitor.entradas().size(), 3u);
  EXPECT_EQ(leitor.localizar("figuras/a.png"), 2u);
  EXPECT_EQ(leitor.ler(0, 100), "primeira");
  EXPECT_EQ(leitor.ler(2, 100), "última");

  const std::string dados(64 * 1024, 'x');
  const std::vector<std::vector<EntradaCrua>> ruins = {
      // A duplicate does not let other names share a member...
      {{.nome = "figuras/a.png", .conteudo = "1"},
       {.nome = "figuras/a.png", .conteudo = "2"},
       {.nome = "figuras/0.png", .conteudo = dados},
       {.nome = "figuras/1.png", .conteudo = "", .membro_de = 2}},
      // ...nor one name be stored twice over one member,
      {{.nome = "figuras/a.png", .conteudo = dados},
       {.nome = "figuras/a.png", .conteudo = "", .membro_de = 0}},
      // ...nor a directory lie about what its local header says.
      {{.nome = "figuras/a.png", .conteudo = "1"},
       {.nome = "figuras/a.png", .conteudo = "2"},
       {.nome = "figuras/b.png", .conteudo = "", .membro_de = 0}},
  };
  for (const auto& entradas : ruins)
    EXPECT_THROW(LeitorZip(gravar(montar_zip_cru(entradas))), ErroZip);
}

TEST_F(Zip, RefusesWhatIsNoArchive) {
  EXPECT_THROW(LeitorZip(pastas.raiz() / "nada.zip"), ErroZip);
  EXPECT_THROW(LeitorZip(gravar("isto não é um zip")), ErroZip);
}

TEST_F(Zip, CapsEntriesByDeclaredAndByActualSize) {
  const std::string grande(1 << 20, '\0');
  LeitorZip leitor(gravar(montar_zip_cru({
      {.nome = "honesto", .conteudo = grande, .deflate = true},
      {.nome = "mentiroso", .conteudo = grande, .deflate = true, .tamanho_falso = 10},
      {.nome = "danificado", .conteudo = "abc", .tamanho_falso = 2},
  })));
  EXPECT_THROW(leitor.ler(0, 1000), ErroZip);
  EXPECT_EQ(leitor.ler(0, grande.size()).size(), grande.size());
  EXPECT_THROW(leitor.ler(1, 1000), ErroZip);
  EXPECT_THROW(leitor.ler(2, 1000), ErroZip);
}

// An entry that stores no bytes is not empty when it declares a size: what it
// yields must agree with the size and CRC it declares, stored or deflated.
TEST_F(Zip, RefusesAnEntryWhoseBytesDifferFromItsDeclaredSizeOrCrc) {
  LeitorZip leitor(gravar(montar_zip_cru({
      {.nome = "vazio", .conteudo = ""},
      {.nome = "guardado", .conteudo = "conteúdo", .sem_dados = true},
      {.nome = "comprimido", .conteudo = std::string(4000, 'a'), .deflate = true, .sem_dados = true},
      {.nome = "crc", .conteudo = "x", .tamanho_falso = 0, .sem_dados = true},
  })));
  EXPECT_EQ(leitor.ler(0, 10), "");
  EXPECT_THROW(leitor.ler(1, 1000), ErroZip);
  EXPECT_THROW(leitor.ler(2, 10000), ErroZip);
  EXPECT_THROW(leitor.ler(3, 10), ErroZip);
}

}  // namespace
}  // namespace vorelian::plataforma::zip

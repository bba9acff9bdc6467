// Our shared modules: found only in the folder given, exporting only their
// table, loaded once by any number of threads, and a missing or damaged one
// reported as the layer's own error.
#include "plataforma/sistema/modulo_dinamico.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "plataforma/sistema/pasta_temporaria.h"
#include "plataforma/sistema/processo.h"

namespace vorelian::sistema {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The build's modules lie beside this test's executable (as links).
const fs::path PASTA_MODULOS = pasta_do_executavel();
constexpr const char* IMAGEM = "libvorelian-imagem.so";
constexpr const char* HTTP = "libvorelian-http.so";

void escrever(const fs::path& caminho, const std::string& texto) {
  std::ofstream(caminho, std::ios::binary) << texto;
}

TEST(AbrirModulo, FindsTheEntryOfAModuleOnlyInTheFolderGiven) {
  const ModuloAberto imagem = abrir_modulo(PASTA_MODULOS, IMAGEM, "vorelian_modulo_imagem");
  ASSERT_NE(imagem.entrada, nullptr) << imagem.erro;
  EXPECT_EQ(abrir_modulo(PASTA_MODULOS, IMAGEM, "vorelian_modulo_imagem").entrada, imagem.entrada);

  PastaTemporaria vazia;
  escrever(vazia.caminho() / "libdanificado.so", "not a shared object");
  struct Caso {
    fs::path pasta;
    const char* arquivo;
    const char* entrada;
    std::vector<std::string> no_erro;
  };
  const Caso casos[] = {
      // Not in the folder given, though the loader's own search would find it.
      {vazia.caminho(),
       IMAGEM,
       "vorelian_modulo_imagem",
       {(vazia.caminho() / IMAGEM).string(), "cannot load"}},
      {vazia.caminho(),
       "libdanificado.so",
       "vorelian_modulo_imagem",
       {"libdanificado.so", "cannot load"}},
      // A module exports its own table only, and no other symbol of its code.
      {PASTA_MODULOS, HTTP, "vorelian_modulo_imagem", {HTTP, "has no vorelian_modulo_imagem"}},
      {PASTA_MODULOS,
       IMAGEM,
       "_ZN8vorelian6imagem7interno9abrir_rgbERKNSt10filesystem7__cxx114pathE",
       {"has no"}},
  };
  for (const Caso& caso : casos) {
    const ModuloAberto aberto = abrir_modulo(caso.pasta, caso.arquivo, caso.entrada);
    EXPECT_EQ(aberto.entrada, nullptr) << caso.arquivo << " " << caso.entrada;
    for (const auto& parte : caso.no_erro)
      EXPECT_NE(aberto.erro.find(parte), std::string::npos) << aberto.erro;
  }
}

struct Tabela {
  int marca;
};
struct ErroDaCamada : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(Modulo, ThrowsTheLayersErrorUntilTheModuleCanBeLoadedThenKeepsIt) {
  PastaTemporaria pasta;
  Modulo<Tabela, ErroDaCamada> modulo(HTTP, "vorelian_modulo_http", pasta.caminho());
  EXPECT_THROW(modulo.tabela(), ErroDaCamada);
  EXPECT_THROW(modulo.tabela(), ErroDaCamada);  // tried again, still missing

  fs::create_symlink(PASTA_MODULOS / HTTP, pasta.caminho() / HTTP);
  std::vector<const Tabela*> vistas(8);
  std::vector<std::thread> threads;
  for (auto& vista : vistas) threads.emplace_back([&] { vista = &modulo.tabela(); });
  for (auto& t : threads) t.join();
  ASSERT_NE(vistas[0], nullptr);
  for (const Tabela* vista : vistas) EXPECT_EQ(vista, vistas[0]);
  EXPECT_EQ(vistas[0], abrir_modulo(PASTA_MODULOS, HTTP, "vorelian_modulo_http").entrada);
}

// The layers' public functions, in a program started beside its modules,
// without them and beside damaged ones.
TEST(Modulo, LayersReportAMissingOrDamagedModuleAsTheirOwnError) {
  const fs::path sonda = VORELIAN_SONDA_MODULOS;
  const auto rodar = [](const fs::path& programa) {
    const ResultadoProcesso r = executar_processo({programa.string()}, 60s);
    EXPECT_TRUE(r.sucesso()) << "status " << r.status << "\n" << r.saida;
    return r.saida;
  };

  const std::string junto = rodar(sonda);
  EXPECT_NE(junto.find(" bytes\n"), std::string::npos) << junto;
  EXPECT_EQ(junto.find("ErroImagem"), std::string::npos) << junto;
  EXPECT_NE(junto.find("http: ErroHttp: "), std::string::npos) << junto;  // the closed port
  EXPECT_EQ(junto.find("module"), std::string::npos) << junto;

  PastaTemporaria sozinha;
  const fs::path copia = sozinha.caminho() / "sonda";
  fs::copy_file(sonda, copia);
  const std::string sem = rodar(copia);
  EXPECT_NE(sem.find("imagem: ErroImagem: cannot load the program module " +
                     (sozinha.caminho() / IMAGEM).string()),
            std::string::npos)
      << sem;
  EXPECT_NE(sem.find("http: ErroHttp: cannot load the program module " +
                     (sozinha.caminho() / HTTP).string()),
            std::string::npos)
      << sem;

  escrever(sozinha.caminho() / IMAGEM, "");
  escrever(sozinha.caminho() / HTTP, std::string(4096, '\x7f'));
  const std::string danificados = rodar(copia);
  EXPECT_NE(danificados.find("imagem: ErroImagem: cannot load the program module"),
            std::string::npos)
      << danificados;
  EXPECT_NE(danificados.find("http: ErroHttp: cannot load the program module"), std::string::npos)
      << danificados;
}

}  // namespace
}  // namespace vorelian::sistema

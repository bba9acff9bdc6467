// The example material that ships in the installation folder: every package
// is in the stored form, installs, and brings every picture it names; the
// picture archive holds pictures.
#include <gtest/gtest.h>

#include "comum/json.h"
#include "loja_teste.h"
#include "plataforma/zip/zip.h"

namespace vorelian::dados {
namespace {

namespace fs = std::filesystem;

using ExemplosEnviados = LojaTeste;

TEST_F(ExemplosEnviados, EveryPackageInstallsWithAllItsPictures) {
  const fs::path exemplos = fs::path(VORELIAN_RECURSOS) / "exemplos";
  for (const char* ambiente : {"aula", "pesquisa"}) {
    size_t pacotes = 0;
    for (const auto& arquivo : fs::directory_iterator(exemplos / ambiente)) {
      SCOPED_TRACE(arquivo.path().string());
      const plataforma::zip::LeitorZip leitor(arquivo.path());
      ASSERT_EQ(leitor.entradas().at(0).nome, "experimento.json");
      EXPECT_EQ(leitor.ler(0, LIMITE_DOCUMENTO),
                comum::json_indentado(Gerenciador::ler_vorx(arquivo.path())));

      const Registro instalado = loja.importar(arquivo.path(), ambiente);
      for (const Registro& fase : instalado.at("fases"))
        for (const Registro& estimulo : fase.at("estimulos"))
          EXPECT_TRUE(fs::is_regular_file(estimulo.get<std::string>())) << estimulo;
      ++pacotes;
    }
    EXPECT_GE(pacotes, 2u) << ambiente;
  }

  const plataforma::zip::LeitorZip figuras(exemplos / "figuras.zip");
  EXPECT_GE(figuras.entradas().size(), 9u);
  for (const auto& entrada : figuras.entradas())
    EXPECT_TRUE(entrada.nome.ends_with(".png")) << entrada.nome;
}

}  // namespace
}  // namespace vorelian::dados

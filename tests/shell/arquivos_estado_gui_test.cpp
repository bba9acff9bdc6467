// The real program starts whatever stands in place of the files it reads
// back: every settings, identity, record, list and queue file replaced by a
// FIFO that nobody writes, or by a link to /dev/zero. Reading one of them
// without bound, or waiting on one, froze the start or grew the program
// until it died; it must reach its first-run question all the same.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "suporte/programa_x.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Planta { fifo, link_zero };

void PrintTo(Planta p, std::ostream* os) { *os << (p == Planta::fifo ? "fifo" : "link_zero"); }

void plantar(const fs::path& caminho, Planta planta) {
  fs::remove(caminho);
  if (planta == Planta::fifo)
    ASSERT_EQ(mkfifo(caminho.c_str(), 0600), 0) << caminho;
  else
    fs::create_symlink("/dev/zero", caminho);
}

class ArquivosEstado : public ::testing::TestWithParam<Planta> {
 protected:
  PastasTeste pastas;
};

TEST_P(ArquivosEstado, TheProgramStartsWhateverStandsInPlaceOfItsFiles) {
  ProgramaX x(pastas, 1366, 768);
  const fs::path dados = pastas.instalacao() / "dados";
  const fs::path usuario = pastas.dados_usuario() / "Vorelian";
  fs::create_directories(usuario);
  for (const char* nome :
       {"config.json", "config.json.trava", "instalacao.json", "versoes_laboratorio.json",
        "versoes_laboratorio.json.trava", "renomeacao_lab.json", "estados_laboratorio.json",
        "experimentos_aula.json", "experimentos_pesquisa.json", "lixeira_aula.json",
        "lixeira_pesquisa.json", "senhas.json", "senhas_cache.json", "pacotes_instalados.json",
        "analytics_queue.jsonl", "historico_pendente.jsonl"})
    plantar(dados / nome, GetParam());
  for (const char* nome : {"inst_key_grupo.json", "inst_key.bin", "maquina_id.json"})
    plantar(usuario / nome, GetParam());
  plantar(pastas.instalacao() / ".vorelian-programa", GetParam());

  x.iniciar();
  EXPECT_TRUE(x.esperar_janela("Vorelian™ — Configuração Inicial", 90s))
      << "the start never reached its first-run question";
  EXPECT_TRUE(x.programa_vivo());
}

INSTANTIATE_TEST_SUITE_P(Plantas, ArquivosEstado,
                         ::testing::Values(Planta::fifo, Planta::link_zero),
                         [](const auto& info) {
                           return info.param == Planta::fifo ? "fifo" : "link_zero";
                         });

}  // namespace
}  // namespace vorelian::teste

// The index-status queue against the stand-in backend: two changes of one
// experiment reach the index in the order asked, even when the first one is
// slow to be answered, and the follow-up runs after its update.
#include <gtest/gtest.h>

#include <future>

#include "sync/fila_status.h"
#include "sync/indice.h"
#include "sync/laboratorio_teste.h"

namespace vorelian::sync {
namespace {

using namespace std::chrono_literals;

class FilaStatus : public teste::TesteComBackendInstalado {};

TEST_F(FilaStatus, UpdatesOfOneExperimentArriveInTheOrderAsked) {
  backend.inserir(TABELA_INDEX, Json{{"uuid", "e1"}, {"grupo", "G"}, {"ambiente", "aula"},
                                     {"nome", "x"}, {"modificado_em", "2020-01-01T00:00:00+00:00"},
                                     {"status", ATIVO_VISIVEL}, {"status_em", "2020-01-01T00:00:00+00:00"},
                                     {"sha256", ""}, {"storage_path", nullptr}});
  const auto status = [&] { return backend.ler("experimentos_index")[0]["status"].get<std::string>(); };
  // The first update is answered late.
  backend.servidor().injetar_falha("PATCH", "/rest/v1/experimentos_index",
                                     {.atraso = 400ms, .vezes = 1});
  std::promise<std::string> visto_no_fim;
  enfileirar_status_index("e1", "G", ATIVO_OCULTO);
  enfileirar_status_index("e1", "G", LIXEIRA);
  enfileirar_status_index("e1", "G", ATIVO_VISIVEL, [&] { visto_no_fim.set_value(status()); });
  auto fim = visto_no_fim.get_future();
  ASSERT_EQ(fim.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(fim.get(), ATIVO_VISIVEL);
  EXPECT_EQ(status(), ATIVO_VISIVEL);
}

}  // namespace
}  // namespace vorelian::sync

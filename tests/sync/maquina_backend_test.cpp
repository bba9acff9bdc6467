// Presence rows against the stand-in backend: one row per machine and group,
// the 150-day window, the encoded group key, and failures giving nothing.
#include <gtest/gtest.h>

#include "comum/tempo.h"
#include "plataforma/sistema/maquina.h"
#include "sync/backend_lab.h"
#include "sync/laboratorio_teste.h"
#include "sync/maquina.h"

namespace vorelian::sync {
namespace {

using namespace std::chrono_literals;

// Drives the presence functions through a whole round: registrar_ativa writes a row, listar_ativas
// reads a group back, and data_corte_ativas gives the oldest date that still counts. Results are
// checked from two sides, the stored table and the server's request log. The log is cleared before
// the listing whose single request is examined.
class Presenca : public teste::TesteComBackendInstalado {
 protected:
  Json linhas() { return backend.ler("maquinas_ativas"); }
};

TEST_F(Presenca, CutOffDateIs150LocalDaysBack) {
  std::tm dia{};
  dia.tm_year = 2025 - 1900;
  dia.tm_mon = 5;  // June
  dia.tm_mday = 1;
  dia.tm_hour = 0;
  // Half past midnight is deliberate: taking off 150 times 24 hours across a clock change can land
  // at 23:30 of the day before.
  dia.tm_min = 30;
  dia.tm_isdst = -1;
  // 1 June is day 152 of 2025, and 152 - 150 = 2, so 2 January.
  EXPECT_EQ(data_corte_ativas(std::chrono::system_clock::from_time_t(std::mktime(&dia))),
            "2025-01-02");
}

TEST_F(Presenca, EachStartRefreshesTheMachinesOneRowInItsGroup) {
  // Space, ampersand, plus and a non-ASCII letter would all alter or break a query if sent raw.
  const std::string grupo = "Lab Ç & C+D/1";
  registrar_ativa(grupo);
  registrar_ativa(grupo);
  const Json rows = linhas();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["fingerprint"], grupo);
  EXPECT_EQ(rows[0]["machine_id"], obter_machine_id());
  EXPECT_EQ(rows[0]["hostname"], sistema::nome_host());
  EXPECT_EQ(rows[0]["ultimo_acesso"],
            comum::formatar_local(std::chrono::system_clock::now(), "%Y-%m-%d"));

  backend.servidor().limpar_requisicoes();
  const std::vector<MaquinaAtiva> ativas = listar_ativas(grupo);
  ASSERT_EQ(ativas.size(), 1u);
  EXPECT_EQ(ativas[0].machine_id, obter_machine_id());
  EXPECT_EQ(ativas[0].hostname, sistema::nome_host());
  const auto registro = backend.servidor().requisicoes();
  ASSERT_EQ(registro.size(), 1u);
  // A raw & would end the filter and a raw + may be read as a space, so they go as %26 and %2B;
  // the slash stays.
  EXPECT_EQ(registro[0].consulta, "fingerprint=eq.Lab%20%C3%87%20%26%20C%2BD/1&ultimo_acesso=gte." +
                                      data_corte_ativas(std::chrono::system_clock::now()) +
                                      "&select=machine_id,hostname");
  EXPECT_TRUE(listar_ativas("Outro").empty());
}

TEST_F(Presenca, OnlyMachinesStartedWithinTheWindowAreActive) {
  const auto agora = std::chrono::system_clock::now();
  // The first row sits exactly on the cut-off date, which is still inside because the filter is
  // gte; the second is one day too old.
  backend.inserir("maquinas_ativas",
                  Json::array({{{"fingerprint", "G"}, {"machine_id", "no-limite"},
                                {"ultimo_acesso", data_corte_ativas(agora)}, {"hostname", "pc1"}},
                               {{"fingerprint", "G"}, {"machine_id", "um-dia-antes"},
                                {"ultimo_acesso", data_corte_ativas(agora - 24h)},
                                {"hostname", "pc2"}}}));
  const std::vector<MaquinaAtiva> ativas = listar_ativas("G");
  ASSERT_EQ(ativas.size(), 1u);
  EXPECT_EQ(ativas[0].machine_id, "no-limite");
  EXPECT_EQ(ativas[0].hostname, "pc1");
}

TEST_F(Presenca, FailuresAndAnEmptyGroupGiveNothing) {
  registrar_ativa("");
  EXPECT_TRUE(listar_ativas("").empty());
  EXPECT_TRUE(backend.servidor().requisicoes().empty());
  // With no group, not even the identifier file may be created.
  EXPECT_FALSE(std::filesystem::exists(pastas.dados_usuario() / "Vorelian" / "maquina_id.json"));

  // This row would normally be listed, so an empty result below can come only from the injected
  // failure.
  backend.inserir("maquinas_ativas",
                  Json{{"fingerprint", "G"}, {"machine_id", "m"},
                       {"ultimo_acesso", data_corte_ativas(std::chrono::system_clock::now())},
                       {"hostname", "h"}});
  const servidor::Falha falhas[] = {{.status = 401}, {.status = 404}, {.status = 500},
                                    {.corpo_nao_json = true}};
  for (const servidor::Falha& falha : falhas) {
    backend.servidor().injetar_falha("", "/rest/v1/maquinas_ativas", falha);
    EXPECT_TRUE(listar_ativas("G").empty()) << falha.status;
    if (falha.status != 0) registrar_ativa("G2");  // refused: nothing written, nothing thrown
  }
  backend.servidor().limpar_falhas();
  // Only the seeded row remains; a stored G2 registration would make two.
  EXPECT_EQ(linhas().size(), 1u);
}

}  // namespace
}  // namespace vorelian::sync

// The revision a package seals: what a received one is beside the one held,
// the next one an edit makes, and a record that does not read.
#include "sync/revisao.h"

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "dados/gerenciador.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::sync {
namespace {

// Follows a revision from sealing to reading. revisao_a_selar chooses its number and origin,
// texto_registro writes the record that travels in the package, ler_registro reads it back, and
// julgar places it beside the revision held. A revision is a number, a hyphen and a digest; D1 and
// D2 are two differing digests of 64 characters. The first two tests need only values in memory,
// the last writes real package files.
const std::string D1(64, '1'), D2(64, '2');

TEST(Revisao, AReceivedRevisionIsJudgedByItsIdAndNumberBesideTheOneHeld) {
  const auto r = [](std::string id, std::string revisao) {
    return RegistroRevisao{std::move(id), std::move(revisao), ""};
  };
  // The id is weighed first: another experiment's revision is alheia even with a higher number.
  // The last number exceeds the 64-bit maximum of 18446744073709551615 and is judged antiga, so an
  // overflow cannot pass for the newest.
  const struct {
    const char* caso;
    RegistroRevisao recebido;
    std::string mantida;
    Juizo juizo;
  } casos[] = {
      {"the one held", r("e1", "2-" + D1), "2-" + D1, Juizo::mesma},
      {"a later number", r("e1", "3-" + D2), "2-" + D1, Juizo::nova},
      {"an older number", r("e1", "1-" + D2), "2-" + D1, Juizo::antiga},
      {"the same number of other content", r("e1", "2-" + D2), "2-" + D1, Juizo::irma},
      {"another experiment's", r("e2", "3-" + D2), "2-" + D1, Juizo::alheia},
      {"anything, with nothing held", r("e1", "1-" + D2), "", Juizo::nova},
      {"no record, with nothing held", r("e1", ""), "", Juizo::nova},
      {"no record, with a revision held", r("e1", ""), "1-" + D1, Juizo::antiga},
      {"no record, of another experiment", r("e2", ""), "", Juizo::alheia},
      {"no record nor id", r("", ""), "", Juizo::nova},
      {"a number past 64 bits", r("e1", "99999999999999999999-" + D2), "2-" + D1, Juizo::antiga},
  };
  for (const auto& c : casos) EXPECT_EQ(julgar(c.recebido, "e1", c.mantida), c.juizo) << c.caso;
}

TEST(Revisao, AnEditIsTheNextRevisionMadeFromTheOneHeld) {
  const Json exp = {{"id", "e1"}, {"nome", "Treino"}};
  const RegistroRevisao primeira = revisao_a_selar(exp, "", "", false);
  EXPECT_TRUE(primeira.revisao.starts_with("1-"));
  EXPECT_EQ(primeira.origem, "");
  // With true, the held revision is sealed again, number and origin unchanged.
  const RegistroRevisao mesma = revisao_a_selar(exp, "4-" + D1, "3-" + D2, true);
  EXPECT_EQ(mesma.revisao, "4-" + D1);
  EXPECT_EQ(mesma.origem, "3-" + D2);
  // With false, 4 becomes 5 and the held revision becomes the origin.
  const RegistroRevisao seguinte = revisao_a_selar(exp, "4-" + D1, "3-" + D2, false);
  EXPECT_TRUE(seguinte.revisao.starts_with("5-"));
  EXPECT_EQ(seguinte.origem, "4-" + D1);
}

class RegistroNoPacote : public teste::TesteComInstalacao {};

TEST_F(RegistroNoPacote, AMalformedRecordIsDamageAndAnOlderPackageNamesItsExperiment) {
  const Json exp = {{"id", "e1"}, {"nome", "Treino"}, {"fases", Json::array()}};
  const std::filesystem::path arquivo = pastas.raiz() / "p.vorx";
  const auto pacote = [&](const std::vector<std::pair<std::string, std::string>>& anexos) {
    comum::escrever_atomico(arquivo, dados::Gerenciador::montar_pacote(exp, anexos));
  };
  const RegistroRevisao registro{"e1", "1-" + D1, ""};
  pacote({{std::string(ENTRADA_REVISAO), texto_registro(registro)}});
  EXPECT_EQ(ler_registro(arquivo).revisao, registro.revisao);
  EXPECT_EQ(dados::Gerenciador::ler_vorx(arquivo)["nome"], "Treino");  // still a package

  // Without a record, the id is taken from the experiment itself and the revision stays empty,
  // which julgar accepts as new only when nothing is held.
  pacote({});
  const RegistroRevisao antigo = ler_registro(arquivo);
  EXPECT_EQ(antigo.id, "e1");
  EXPECT_EQ(antigo.revisao, "");
  // Cut-off JSON, a revision numbered 0, a record without an id, and a digest of three characters
  // instead of 64.
  for (const char* texto : {"[", R"({"id":"e1","revisao":"0-x"})", R"({"revisao":"1-x"})",
                            R"({"id":"e1","revisao":"1-abc","origem":""})"}) {
    pacote({{std::string(ENTRADA_REVISAO), texto}});
    // An empty revision here would be mistaken for an older package, so damage has to throw.
    EXPECT_THROW(ler_registro(arquivo), RevisaoDanificada) << texto;
  }
}

}  // namespace
}  // namespace vorelian::sync

// The machine fingerprint, the installation identity file and its rename, and the
// group key.
#include "fundacao/instalacao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "comum/arquivo.h"
#include "fundacao/instalacao_teste.h"
#include "plataforma/sistema/maquina.h"
#include "plataforma/sistema/processo.h"

namespace vorelian {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using sistema::ResultadoProcesso;
using Fim = ResultadoProcesso::Fim;

// The fingerprint tests hand obter_fingerprint canned program results through Maquina, so that the
// expected digests do not depend on the hardware. The installation tests write the identity file,
// load it with carregar_instalacao and rename it with atualizar_instituicao_no_cache. The record
// in force is kept apart from the file: definir_instalacao and definir_instituicao_em_vigor set
// it, and it outlives a single test. The last test checks how grupo picks its key from a record.
ResultadoProcesso saiu(std::string saida, int status = 0) {
  return {Fim::terminou, status, std::move(saida)};
}
const ResultadoProcesso NAO_INICIOU{Fim::nao_iniciou, -1, ""};
// It carries partial output on purpose: if a query that timed out were used, "parcial" would
// change the digest.
const ResultadoProcesso ESGOTOU{Fim::tempo_esgotado, -1, "parcial\n"};

// Answers the three hardware queries, in order, with the given results (a
// query fails unless its program ended well) and records how each was asked.
struct Maquina {
  std::vector<ResultadoProcesso> respostas;
  std::vector<std::chrono::milliseconds> limites;

  // The queries hold a pointer to this object, so it must stay in place and outlive them.
  std::vector<sistema::ConsultaHardware> consultas() {
    std::vector<sistema::ConsultaHardware> r;
    for (size_t i = 0; i < respostas.size(); ++i)
      r.push_back([this, i](std::chrono::milliseconds limite) -> std::optional<std::string> {
        limites.push_back(limite);
        if (!respostas[i].sucesso()) return std::nullopt;
        return respostas[i].saida;
      });
    return r;
  }
};

// Lines are trimmed, headers and placeholders dropped, and the rest joined by "|"; the three
// answers are then joined by a single ":". An empty answer thus leaves bare colons: "AAA|BBB" and
// two empty answers give "AAA|BBB::". Placeholders match with their case, so "None" and "N/A" go
// while "none" and "n/a" stay. A lone carriage return also ends a line, and one byte that is not
// UTF-8 empties its whole answer.
TEST(Fingerprint, JoinsTheMeaningfulLinesOfEachQuery) {
  struct Caso {
    const char* nome;
    std::vector<ResultadoProcesso> respostas;
    std::string digest;  // of the joined text in the comment
  } casos[] = {
      {"disk fails, board holds a placeholder: the processor alone",
       {NAO_INICIOU, saiu("SerialNumber  \r\r\nTo Be Filled By O.E.M.  \r\r\n\r\r\n"),
        saiu("ProcessorId\r\nBFEBFBFF000906EA\r\n")},
       "71819a26259898038b6473b6d107690a546f24e2e11c6f5c8d91c9ed9b1ca2af"},  // ::BFEBFBFF000906EA
      {"two disks in order; board fails; processor times out",
       {saiu("  AAA  \nBBB\n\n"), saiu("", 1), ESGOTOU},
       "1ca6b974b67a9a8fdf07d945b5ea6d9052ea3c8dcdca10c783a8e7331c14f3f2"},  // AAA|BBB::
      {"only exact placeholders are dropped",
       {saiu("None\nnone\nN/A\nn/a\nDefault string\nNot Applicable\n"), saiu("\tSERIALNUMBER \r"),
        saiu("vendor_id : X\rcpu family : 6")},
       // none|n/a::vendor_id : X|cpu family : 6
       "e8156034f7263551ec6cef7ec67b7bf1e7248b2ec647a26fdbe4255e3475bacc"},
      {"output that is not text counts as empty",
       {saiu("DISCO\n"), saiu("PLACA\xFF\n"), saiu("CPU")},
       "75c42cd9ff41446a01a505daf1c5d4b67c6b03b69bad5f340f4a3f73f845ce54"},  // DISCO::CPU
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Maquina maquina{c.respostas, {}};
    EXPECT_EQ(obter_fingerprint(maquina.consultas()), c.digest);
    // Each query is asked exactly once, with a limit of five seconds.
    EXPECT_THAT(maquina.limites, testing::ElementsAre(5s, 5s, 5s));
  }
}

TEST(Fingerprint, FallsBackToHostAndUserWhenEveryQueryFails) {
  // Host and user are this machine's, so the digest is held to what it must
  // be: the same for every machine whose queries give nothing, and not the
  // digest of three empty answers ("::").
  Maquina maquina{{ESGOTOU, saiu("To Be Filled By O.E.M.\n", 0), saiu("X", 2)}, {}};
  // Other failures on the same host: a program that did not start, blank lines, and another
  // placeholder. The digest must not depend on how the queries failed.
  Maquina outra{{NAO_INICIOU, saiu("\n\n"), saiu("N/A\n")}, {}};
  const std::string digest = obter_fingerprint(maquina.consultas());
  EXPECT_THAT(digest, testing::MatchesRegex("[0-9a-f]{64}"));
  EXPECT_EQ(obter_fingerprint(outra.consultas()), digest);
  EXPECT_NE(digest, "71546855d6279ef70d20909b292c42c2dcb02cd06bde01485da52d13e304ebf4");
}

TEST(Fingerprint, ThisMachineGivesTheSameDigestEveryTime) {
  const std::string primeiro = obter_fingerprint();
  EXPECT_THAT(primeiro, testing::MatchesRegex("[0-9a-f]{64}"));
  // Passing the machine's own queries explicitly must equal the call without arguments.
  EXPECT_EQ(obter_fingerprint(sistema::consultas_hardware()), primeiro);
}

class Instalacao : public teste::TesteComInstalacao {
 protected:
  Maquina maquina{{saiu("DISCO"), saiu("PLACA"), saiu("CPU")}, {}};
  // The fingerprint for the three answers above, which join as "DISCO:PLACA:CPU".
  const std::string digest = "a63546ae34fd78a4b425ecd4d22157d16276f6f2a50e09edf9de30191aba2f8a";

  void escrever(const std::string& conteudo) {
    comum::escrever_atomico(caminho_instalacao(), conteudo);
  }
  std::string ler() { return comum::ler_arquivo(caminho_instalacao()); }
};

TEST_F(Instalacao, LoadsTheFileWithDefaultsAndAFreshFingerprint) {
  // Null members take the same defaults as missing ones, and a cut-off file or an array counts as
  // no record at all.
  struct Caso {
    const char* conteudo;  // nullptr: no file
    ordered_json instituicao;
    ordered_json numero;
  } casos[] = {
      {nullptr, "", 1},
      {"{\"instituicao\": \"Lab", "", 1},
      {"[\"Lab\"]", "", 1},
      {"{\"instituicao\": null, \"numero_maquina\": null}", "", 1},
      {"{\"outro\": 1, \"numero_maquina\": 4, \"instituicao\": \"Universidade São Paulo\"}",
       "Universidade São Paulo", 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.conteudo ? c.conteudo : "(no file)");
    fs::remove(caminho_instalacao());
    if (c.conteudo) escrever(c.conteudo);
    maquina.limites.clear();
    const ordered_json registro = carregar_instalacao(obter_fingerprint(maquina.consultas()));
    // Comparing the dumps also fixes the order of the members and shows that "outro" is not
    // carried into the record.
    EXPECT_EQ(registro.dump(), ordered_json({{"instituicao", c.instituicao},
                                             {"fingerprint", digest},
                                             {"numero_maquina", c.numero}})
                                   .dump());
    EXPECT_EQ(fs::exists(caminho_instalacao()), c.conteudo != nullptr) << "nothing is written";
  }
}

TEST_F(Instalacao, RenameCreatesAMissingFileWithTheInstitutionAlone) {
  fs::remove_all(PASTA_DADOS());
  EXPECT_TRUE(atualizar_instituicao_no_cache("Instituto Ângela"));
  // The machine number is not written; the 1 seen below is the default given on loading.
  EXPECT_EQ(ler(), "{\n  \"instituicao\": \"Instituto Ângela\"\n}");
  const ordered_json registro = carregar_instalacao(obter_fingerprint(maquina.consultas()));
  EXPECT_EQ(registro["instituicao"], "Instituto Ângela");
  EXPECT_EQ(registro["numero_maquina"], 1);
}

TEST_F(Instalacao, RenameKeepsOtherMembersInPlace) {
  escrever("{\"instituicao\": \"Velho\", \"numero_maquina\": 3, \"sala\": \"B2\"}");
  EXPECT_TRUE(atualizar_instituicao_no_cache("Novo"));
  EXPECT_EQ(ler(),
            "{\n  \"instituicao\": \"Novo\",\n  \"numero_maquina\": 3,\n  \"sala\": \"B2\"\n}");
  escrever("{\"numero_maquina\": 2}");
  EXPECT_TRUE(atualizar_instituicao_no_cache(""));
  // An empty name is accepted and stored, and a member that was missing is added at the end.
  EXPECT_EQ(ler(), "{\n  \"numero_maquina\": 2,\n  \"instituicao\": \"\"\n}");
}

TEST_F(Instalacao, ADamagedFileIsKeptAsideAndTheNameCanBeSetAgain) {
  // An array or a string is valid JSON, yet here it counts as damaged and can be replaced, unlike
  // in the settings file, where such content makes the writers throw.
  for (const std::string conteudo : {"{\"instituicao\": ", "[1]", "\"texto\"", "\xEF\xBB\xBF{}"}) {
    SCOPED_TRACE(conteudo);
    for (const auto& e : fs::directory_iterator(PASTA_DADOS())) fs::remove_all(e.path());
    escrever(conteudo);
    // Loading sets the damaged file aside, and the record it returns is then put in force with an
    // empty name. instalacao_danificada reports the copy in that state.
    definir_instalacao(carregar_instalacao(digest));
    EXPECT_EQ(instituicao_em_vigor(), "");
    const std::optional<fs::path> copia = instalacao_danificada();
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->parent_path(), PASTA_DADOS());
    EXPECT_TRUE(copia->filename().string().starts_with("instalacao.json.danificado-"));
    EXPECT_EQ(comum::ler_arquivo(*copia), conteudo);
    EXPECT_EQ(ler(), conteudo) << "a read replaces nothing";

    EXPECT_TRUE(atualizar_instituicao_no_cache("Novo"));
    EXPECT_EQ(ler(), "{\n  \"instituicao\": \"Novo\"\n}");
    EXPECT_EQ(comum::ler_arquivo(*copia), conteudo);
    // The copy is still on disk, but with a name in force again it is no longer reported.
    definir_instituicao_em_vigor("Novo");
    EXPECT_FALSE(instalacao_danificada()) << "the name is set again";
  }
  // The record in force belongs to the process, so it is cleared for the tests that follow.
  definir_instalacao(ordered_json::object());
}

TEST_F(Instalacao, ANameCannotBeWrittenWhereNoDataFolderCanBeMade) {
  fs::remove_all(PASTA_DADOS());
  // A regular file now stands where the folder should be, so the folder cannot be created. The
  // rename reports this by returning false and does not throw.
  std::ofstream(PASTA_DADOS()) << "x";
  EXPECT_FALSE(atualizar_instituicao_no_cache("Novo"));
}

TEST(Grupo, IsTheInstitutionElseTheFingerprint) {
  EXPECT_EQ(grupo({{"instituicao", "Lab Ç"}, {"fingerprint", "ab12"}}), "Lab Ç");
  // The name is not trimmed, so a single space counts as an institution. Only an empty, null or
  // missing one falls back to the fingerprint.
  EXPECT_EQ(grupo({{"instituicao", " "}, {"fingerprint", "ab12"}}), " ");
  EXPECT_EQ(grupo({{"instituicao", ""}, {"fingerprint", "ab12"}}), "ab12");
  EXPECT_EQ(grupo({{"instituicao", nullptr}, {"fingerprint", "ab12"}}), "ab12");
  // With neither value present the key is empty, and no exception is thrown.
  EXPECT_EQ(grupo({{"instituicao", ""}}), "");
  EXPECT_EQ(grupo(ordered_json::object()), "");
}

}  // namespace
}  // namespace vorelian

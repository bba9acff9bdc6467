// The settings file: damaged, read-only or not an object, failed writes and a full
// disk that change nothing, and writers on two threads or in two processes
// that lose nothing.
#include "fundacao/configuracao.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "comum/arquivo.h"
#include "comum/danificado.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

using comum::escrever_atomico;
using comum::ler_arquivo;

// These tests write config.json directly, run it through ler_config, alterar_config,
// atualizar_config and salvar_config, and compare the file's exact bytes afterwards. Damaged text
// is copied aside and may then be replaced, while valid JSON that is not an object, or a read-only
// file, makes the writers throw. The concurrent tests run the same escrever_chaves in two threads
// or two processes and let conferir_chaves count what survived.
class Configuracao : public teste::TesteComInstalacao {};

TEST_F(Configuracao, FirstWriteCreatesTheDataFolderAndTheFile) {
  fs::remove_all(PASTA_DADOS());
  // The read comes before any write to show that a missing folder reads as empty settings and is
  // no error.
  EXPECT_EQ(ler_config(), ordered_json::object());
  alterar_config("modo_janela", "maximizado");
  EXPECT_EQ(ler_arquivo(caminho_config()), "{\n  \"modo_janela\": \"maximizado\"\n}");
}

// The copies of damaged settings kept beside the file.
std::vector<std::string> copias_danificadas() {
  std::vector<std::string> copias;
  for (const auto& e : fs::directory_iterator(PASTA_DADOS()))
    if (e.path().filename().string().starts_with("config.json.danificado-"))
      copias.push_back(ler_arquivo(e.path()));
  return copias;
}

TEST_F(Configuracao, DamagedContentIsKeptAsideReadsAsEmptyAndTheNextWriteKeepsOnlyItsKey) {
  // Cut-off JSON, an empty file, a byte order mark, and a byte that is not UTF-8. The last two
  // follow JSON's grammar yet count as damaged: 1e400 is beyond the range of a double, and 100,000
  // nested arrays could exhaust the stack of a recursive parser.
  const std::string casos[] = {
      "{\"idioma\": \"en\"",
      "",
      "\xEF\xBB\xBF{\"idioma\": \"en\"}",
      "{\"idioma\": \"\xE9\"}",
      "{\"sessoes_total\": 1e400}",
      "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
  };
  for (const std::string& conteudo : casos) {
    SCOPED_TRACE(conteudo);
    // The folder is emptied so that the single copy expected below can only come from this case.
    for (const auto& e : fs::directory_iterator(PASTA_DADOS())) fs::remove(e.path());
    escrever_atomico(caminho_config(), conteudo);
    EXPECT_EQ(ler_config(), ordered_json::object());
    EXPECT_EQ(ler_config(), ordered_json::object());  // kept once, however often read
    EXPECT_EQ(copias_danificadas(), std::vector<std::string>{conteudo});
    EXPECT_TRUE(comum::copia_danificada(caminho_config()));
    // The write starts from empty settings, so the old content lives on only in the copy, which
    // the write must leave alone.
    alterar_config("sessoes_total", 1);
    EXPECT_EQ(ler_arquivo(caminho_config()), "{\n  \"sessoes_total\": 1\n}");
    EXPECT_EQ(copias_danificadas(), std::vector<std::string>{conteudo});
  }
}

TEST_F(Configuracao, ValidJsonThatIsNotAnObjectReadsAsEmptyAndIsNeverReplaced) {
  for (const std::string conteudo : {"[1, 2]", "null", "\"tela_cheia\"", "7"}) {
    SCOPED_TRACE(conteudo);
    escrever_atomico(caminho_config(), conteudo);
    EXPECT_EQ(ler_config(), ordered_json::object());
    // Both ways of writing refuse here. Going ahead from the empty object that ler_config returned
    // would wipe out content that is still readable.
    EXPECT_THROW(alterar_config("sessoes_total", 1), std::runtime_error);
    EXPECT_THROW(salvar_config({{"sessoes_total", 1}}), std::runtime_error);
    EXPECT_EQ(ler_arquivo(caminho_config()), conteudo);
  }
}

TEST_F(Configuracao, AReadOnlyFileIsNeverReplaced) {
  const std::string antigo = "{\"idioma\": \"es\"}";
  escrever_atomico(caminho_config(), antigo);
  // POSIX lets a rename replace a read-only file when its folder is writable, so a writer that
  // works by renaming has to look at the file's own mode to refuse.
  fs::permissions(caminho_config(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_THROW(alterar_config("modo_janela", "maximizado"), std::system_error);
  EXPECT_THROW(salvar_config({{"idioma", "pt"}}), std::system_error);
  EXPECT_EQ(ler_arquivo(caminho_config()), antigo);
  EXPECT_EQ(fs::status(caminho_config()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(Configuracao, WritersKeepOtherMembersInPlaceAndNonAsciiAsText) {
  escrever_atomico(caminho_config(),
                   "{\"feito_a_mao\": [1, {\"a\": null}], \"modo_janela\": \"maximizado\", "
                   "\"analytics\": false}");
  alterar_config("modo_janela", "tela_cheia");
  alterar_config("pasta_csv", "/home/usuário/Resultados Vorelian");
  EXPECT_EQ(ler_arquivo(caminho_config()),
            "{\n"
            "  \"feito_a_mao\": [\n"
            "    1,\n"
            "    {\n"
            "      \"a\": null\n"
            "    }\n"
            "  ],\n"
            "  \"modo_janela\": \"tela_cheia\",\n"
            "  \"analytics\": false,\n"
            "  \"pasta_csv\": \"/home/usuário/Resultados Vorelian\"\n"
            "}");
}

TEST_F(Configuracao, FailedWritesAreReportedAndChangeNothing) {
  // A file where the data folder should be defeats even the administrator.
  fs::remove_all(PASTA_DADOS());
  escrever_atomico(PASTA_DADOS(), "não é uma pasta");
  EXPECT_THROW(salvar_config({{"idioma", "es"}}), std::system_error);
  EXPECT_THROW(alterar_config("idioma", "es"), std::system_error);
  EXPECT_EQ(ler_arquivo(PASTA_DADOS()), "não é uma pasta");

  // Writers that must not create the folder fail instead.
  fs::remove(PASTA_DADOS());
  EXPECT_THROW(alterar_config("analytics", false, CriarPasta::nao), std::system_error);
  EXPECT_FALSE(fs::exists(PASTA_DADOS()));

  // A root that is not an object is the caller's mistake, so it is reported as invalid_argument
  // and not as a failed write.
  EXPECT_THROW(salvar_config(ordered_json::array()), std::invalid_argument);
}

// Each writer makes 100 keys and raises the count 100 times, so two writers must leave 200 keys
// and a count of 200.
constexpr int ESCRITAS = 100;

// Writes keys `prefixo`0.. and raises the shared count, once each.
void escrever_chaves(char prefixo) {
  for (int i = 0; i < ESCRITAS; ++i) {
    alterar_config(prefixo + std::to_string(i), i);
    // The count is read and raised inside the callback, so one update has to cover both read and
    // write. With a separate ler_config and alterar_config, two writers could both read 41 and
    // both write 42, losing one.
    atualizar_config([](ordered_json& cfg) {
      cfg["contagem"] = cfg.value("contagem", 0) + 1;
      return true;
    });
  }
}

void conferir_chaves(const std::string& prefixos) {
  const ordered_json cfg = ler_config();
  // A missing key reads as -1, which no writer stores, so a lost write cannot pass for a value.
  for (const char prefixo : prefixos)
    for (int i = 0; i < ESCRITAS; ++i)
      EXPECT_EQ(cfg.value(prefixo + std::to_string(i), -1), i) << prefixo << i;
  EXPECT_EQ(cfg.value("contagem", 0), static_cast<int>(prefixos.size()) * ESCRITAS);
}

// The example import writes from its own thread while the interface thread
// writes other keys: no write is lost, nor a count.
TEST_F(Configuracao, WritersOnTwoThreadsLoseNothing) {
  std::thread outra(escrever_chaves, 'a');
  escrever_chaves('b');
  outra.join();
  conferir_chaves("ab");
}

// Two programs of one installation writing at once lose nothing either.
TEST_F(Configuracao, WritersInTwoProcessesLoseNothing) {
  std::vector<pid_t> filhos;
  for (const char prefixo : {'a', 'b'}) {
    // The child leaves through _exit, so it neither goes on with the test nor runs the exit
    // handlers it inherited from the parent.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      escrever_chaves(prefixo);
      ::_exit(0);
    }
    filhos.push_back(pid);
  }
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (const pid_t pid : filhos) {
    int estado = 0;
    pid_t fim = 0;
    // Polling with WNOHANG against a deadline shared by both children turns a deadlock between
    // writers into a failure instead of an endless wait.
    while ((fim = ::waitpid(pid, &estado, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means that the child is still running. It is killed so that it does not outlive the
    // test, and the assertion below then fails because `fim` is not its pid.
    if (fim == 0) ::kill(pid, SIGKILL);
    ASSERT_EQ(fim, pid) << "a writer did not end";
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  }
  conferir_chaves("ab");
}

// A change that declines writes nothing.
TEST_F(Configuracao, AnUpdateThatDeclinesLeavesTheFileAlone) {
  const std::string antigo = "{\"sessoes_total\": \"x\"}";
  escrever_atomico(caminho_config(), antigo);
  // The callback changes its copy before returning false, so the test shows that the edit itself
  // is dropped, not just that an unchanged object is skipped.
  atualizar_config([](ordered_json& cfg) {
    cfg["sessoes_total"] = 1;
    return false;
  });
  EXPECT_EQ(ler_arquivo(caminho_config()), antigo);
}

TEST_F(Configuracao, AFullDiskLeavesTheOldFileWhole) {
  const std::string antigo = "{\"idioma\": \"es\", \"sessoes_total\": 7}";
  escrever_atomico(caminho_config(), antigo);
  // Too small a file-size limit fails the write much as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal ignored,
  // the write fails with an error instead, and that is what the writer has to report.
  rlimit antes{};
  getrlimit(RLIMIT_FSIZE, &antes);
  rlimit pequeno = antes;
  // Eight bytes is less than the new settings need. Only the soft limit is lowered, so the process
  // may raise it again without privileges.
  pequeno.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &pequeno);
  EXPECT_THROW(alterar_config("modo_janela", "maximizado"), std::system_error);
  // The limit is lifted before the signal gets its default action back; in the other order, a
  // large write in between would end the process.
  setrlimit(RLIMIT_FSIZE, &antes);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(ler_arquivo(caminho_config()), antigo);
}

}  // namespace
}  // namespace vorelian

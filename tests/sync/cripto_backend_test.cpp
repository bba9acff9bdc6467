// The institution key's backup against the stand-in backend: a new group, a
// second machine, wrong passwords and failing answers, a password change, and
// two machines setting up at once.
#include <gtest/gtest.h>

#include <thread>

#include "comum/arquivo.h"
#include "comum/cifra.h"
#include "comum/json.h"
#include "sync/cripto.h"
#include "sync/backend_lab.h"
#include "sync/laboratorio_teste.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string GRUPO = "Escola Á & B/2";
const std::string ROTA = "/rest/v1/chaves_criptografia";

class ChaveBackend : public teste::TesteComBackendInstalado {
 protected:
  fs::path maquina(const std::string& nome) const { return pastas.raiz() / nome; }
  // The key that set-up leaves on the machine `nome`, if any.
  std::optional<std::string> chave_de(const std::string& nome, const std::string& senha,
                                      const std::string& grupo = GRUPO) {
    teste::OutraMaquina outra(maquina(nome));
    setup_k1(senha, grupo);
    return carregar_k1();
  }
  Json backups() { return backend.ler("chaves_criptografia"); }
  size_t pedidos() { return backend.servidor().requisicoes().size(); }
  bool envio_chegou() {
    for (const auto& r : backend.servidor().requisicoes())
      if (r.metodo == "POST" && r.caminho == ROTA) return true;
    return false;
  }
};

TEST_F(ChaveBackend, FirstMachineCreatesTheBackupOthersTakeItWithThePassword) {
  const std::optional<std::string> k1 = chave_de("a", "senha-1");
  ASSERT_TRUE(k1);
  EXPECT_EQ(k1->size(), 32u);
  const Json linhas = backups();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["fingerprint"], GRUPO);
  const std::string texto = linhas[0]["chave_cifrada"];
  EXPECT_EQ(texto.size(), 80u);
  EXPECT_EQ(texto.find(comum::codificar_base64(*k1)), std::string::npos);

  // The query percent-encodes the group; the body carries it as it is.
  const auto registro = backend.servidor().requisicoes();
  EXPECT_EQ(registro[0].consulta,
            "fingerprint=eq.Escola%20%C3%81%20%26%20B/2&select=chave_cifrada");
  EXPECT_EQ(registro[1].metodo, "POST");
  EXPECT_NE(registro[1].corpo.find("Escola \\u00c1 & B/2"), std::string::npos);

  EXPECT_EQ(chave_de("b", "senha-1"), k1);
  EXPECT_FALSE(chave_de("c", "outra senha"));
  EXPECT_FALSE(fs::exists(maquina("c") / "Vorelian" / "inst_key.bin"));
  // Another group gets a key and a backup of its own.
  const std::optional<std::string> outro = chave_de("d", "senha-1", "Outro grupo");
  ASSERT_TRUE(outro);
  EXPECT_NE(outro, k1);
  EXPECT_EQ(backups().size(), 2u);

  // A machine holding the group's key keeps it and writes nothing, whatever
  // password it is given.
  backend.servidor().limpar_requisicoes();
  EXPECT_EQ(chave_de("a", "qualquer"), k1);
  EXPECT_EQ(chave_de("a", "senha-1"), k1);
  EXPECT_FALSE(envio_chegou());
}

TEST_F(ChaveBackend, AMachineTakesItsGroupsKeyAndAGroupWithoutBackupTakesTheMachines) {
  // "a" made a key of its own before it belonged to the group.
  const std::optional<std::string> proprio = chave_de("a", "senha", "outro grupo");
  const std::optional<std::string> do_grupo = chave_de("b", "senha");
  ASSERT_NE(proprio, do_grupo);
  {
    teste::OutraMaquina a(maquina("a"));
    EXPECT_FALSE(tomar_republicacao("aula"));
  }
  // Joining the group, it takes the group's key and marks what it published
  // under its own to go out again, in both environments.
  EXPECT_EQ(chave_de("a", "senha"), do_grupo);
  {
    teste::OutraMaquina a(maquina("a"));
    EXPECT_TRUE(tomar_republicacao("aula"));
    EXPECT_FALSE(tomar_republicacao("aula"));
    EXPECT_TRUE(tomar_republicacao("pesquisa"));
  }
  // A group without a backup gets the key of the machine that holds one.
  EXPECT_EQ(chave_de("a", "senha", "terceiro grupo"), do_grupo);
  EXPECT_EQ(chave_de("c", "senha", "terceiro grupo"), do_grupo);
}

// Someone who knows the staff password seals a key of their own as the
// group's backup: a machine that took its key for this group keeps it,
// writes nothing and says so, until the backup holds its key again. A
// failed upload of its key to the emptied group meanwhile changes nothing.
TEST_F(ChaveBackend, AnotherKeyInTheBackupOfTheGroupAMachineTookItsKeyForIsRefused) {
  const std::optional<std::string> k1 = chave_de("a", "senha");
  http::chamar_backend(backend.config_servico(),
                       {.metodo = "DELETE", .caminho = "chaves_criptografia?fingerprint=neq.x"});
  backend.servidor().injetar_falha("POST", ROTA, {.status = 503});
  EXPECT_EQ(chave_de("a", "senha"), k1);
  backend.servidor().limpar_falhas();
  const std::optional<std::string> intrusa = chave_de("x", "senha");
  ASSERT_NE(intrusa, k1);
  const Json backup_intruso = backups();

  teste::OutraMaquina a(maquina("a"));
  EXPECT_FALSE(backup_com_outra_chave(GRUPO));
  setup_k1("senha", GRUPO);
  EXPECT_EQ(carregar_k1(), k1);
  EXPECT_TRUE(backup_com_outra_chave(GRUPO));
  EXPECT_FALSE(backup_com_outra_chave("Outro grupo"));
  EXPECT_FALSE(tomar_republicacao("aula"));
  EXPECT_EQ(backups(), backup_intruso);

  // A password change here puts this machine's key back in the backup.
  atualizar_k1_supabase("nova", GRUPO);
  setup_k1("nova", GRUPO);
  EXPECT_EQ(carregar_k1(), k1);
  EXPECT_FALSE(backup_com_outra_chave(GRUPO));
}

// The record of which group the key here belongs to, found empty, is kept
// aside and named before a set-up writes it again.
TEST_F(ChaveBackend, ADamagedKeyOwnerRecordIsKeptAsideAndNamedBeforeItIsWritten) {
  ASSERT_TRUE(chave_de("a", "senha"));
  ASSERT_TRUE(chave_de("b", "senha"));
  const fs::path dono = maquina("b") / "Vorelian" / "inst_key_grupo.json";
  ASSERT_TRUE(fs::is_regular_file(dono));
  comum::escrever_atomico(dono, "");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(chave_de("b", "senha"));
  const std::string erros = testing::internal::GetCapturedStderr();
  std::vector<fs::path> copias;
  for (const auto& e : fs::directory_iterator(dono.parent_path()))
    if (e.path().filename().string().starts_with("inst_key_grupo.json.danificado-"))
      copias.push_back(e.path());
  ASSERT_EQ(copias.size(), 1u);
  EXPECT_EQ(fs::file_size(copias[0]), 0u);
  EXPECT_NE(erros.find(copias[0].string()), std::string::npos) << erros;
  EXPECT_EQ(comum::ler_json(dono).valor.value("grupo", ""), GRUPO);
}

TEST_F(ChaveBackend, ARenamedGroupsBackupIsSealedAgainUnderTheNewName) {
  const std::optional<std::string> k1 = chave_de("a", "senha", "nome antigo");
  http::chamar_backend(backend.config_servico(),
                       {.metodo = "PATCH",
                        .caminho = "chaves_criptografia?fingerprint=eq.nome%20antigo",
                        .cabecalhos = {{"Content-Type", "application/json"}},
                        .corpo = R"({"fingerprint":"nome novo"})"});
  // Sealed under the old name, the moved backup opens for nobody...
  EXPECT_FALSE(chave_de("b", "senha", "nome novo"));
  // ...until the machine that renamed sets up with both names.
  {
    teste::OutraMaquina a(maquina("a"));
    setup_k1("senha", "nome novo", "nome antigo");
    EXPECT_EQ(carregar_k1(), k1);
  }
  EXPECT_EQ(chave_de("b", "senha", "nome novo"), k1);
}

TEST_F(ChaveBackend, FailingBackendOrEmptyGroupWritesNothingAnywhere) {
  const servidor::Falha falhas[] = {{.status = 500}, {.status = 401}, {.corpo_nao_json = true}};
  for (const servidor::Falha& falha : falhas) {
    backend.servidor().injetar_falha("GET", ROTA, falha);
    EXPECT_FALSE(chave_de("a", "senha")) << falha.status;
  }
  backend.servidor().limpar_falhas();
  backend.servidor().limpar_requisicoes();
  EXPECT_FALSE(chave_de("a", "senha", ""));
  EXPECT_EQ(pedidos(), 0u);
  EXPECT_EQ(backups().size(), 0u);

  // Without a backend no request leaves and no key is made.
  instalar_backend("", "");
  EXPECT_FALSE(chave_de("a", "senha"));
}

// Until its backup is stored, that key is no group's: the backup another
// machine stores meanwhile is the group's key, and taken.
TEST_F(ChaveBackend, FailedUploadOfANewKeyStillKeepsItHere) {
  backend.servidor().injetar_falha("POST", ROTA, {.status = 503});
  const std::optional<std::string> proprio = chave_de("a", "senha");
  EXPECT_TRUE(proprio);
  EXPECT_EQ(backups().size(), 0u);
  backend.servidor().limpar_falhas();
  const std::optional<std::string> do_grupo = chave_de("b", "senha");
  ASSERT_NE(do_grupo, proprio);
  EXPECT_EQ(chave_de("a", "senha"), do_grupo);
  teste::OutraMaquina a(maquina("a"));
  EXPECT_FALSE(backup_com_outra_chave(GRUPO));
}

TEST_F(ChaveBackend, PasswordChangeReencryptsTheBackupOfAMachineHoldingTheKey) {
  const std::optional<std::string> k1 = chave_de("a", "velha");
  {
    teste::OutraMaquina a(maquina("a"));
    atualizar_k1_supabase("nova", GRUPO);
  }
  EXPECT_FALSE(chave_de("b", "velha"));
  EXPECT_EQ(chave_de("c", "nova"), k1);

  // A machine without the key leaves the backup alone.
  const Json antes = backups();
  {
    teste::OutraMaquina d(maquina("d"));
    atualizar_k1_supabase("terceira", GRUPO);
    atualizar_k1_supabase("terceira", "");
  }
  EXPECT_EQ(backups(), antes);
}

TEST_F(ChaveBackend, SecondMachineCreatingAtOnceAdoptsTheBackupThatWonTheRace) {
  // Machine "b" makes the backup that will win; take it off the backend for now.
  const std::optional<std::string> k1_b = chave_de("b", "senha");
  const Json backup_b = backups();
  http::chamar_backend(backend.config_servico(),
                       {.metodo = "DELETE", .caminho = "chaves_criptografia?fingerprint=neq.x"});
  ASSERT_EQ(backups().size(), 0u);

  // "a" finds no backup; while its own upload is on the way, b's arrives.
  backend.servidor().limpar_requisicoes();
  backend.servidor().injetar_falha("POST", ROTA, {.atraso = 1000ms, .vezes = 1});
  std::thread chegada([&] {
    for (int i = 0; i < 1000 && !envio_chegou(); ++i) std::this_thread::sleep_for(10ms);
    backend.inserir("chaves_criptografia", backup_b);
  });
  const std::optional<std::string> k1_a = chave_de("a", "senha");
  chegada.join();
  EXPECT_EQ(k1_a, k1_b);
  EXPECT_EQ(backups(), backup_b);
}

}  // namespace
}  // namespace vorelian::sync

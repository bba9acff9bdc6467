// Key file, backup and package encryption (see cripto.h).
#include "sync/cripto.h"

#include <chrono>

#include "comum/arquivo.h"
#include "comum/cifra.h"
#include "comum/tempo.h"
#include "plataforma/sistema/protecao.h"
#include "plataforma/sistema/usuario.h"
#include "sync/backend_lab.h"

namespace vorelian::sync {

namespace {

constexpr const char* ARQUIVO_K1 = "inst_key.bin";
constexpr const char* TABELA_CHAVES = "chaves_criptografia";
constexpr int ITERACOES_PBKDF2 = 200000;
constexpr int PRAZO_BACKUP_S = 10;
constexpr std::size_t CABECALHO_PACOTE = 5;  // magic and version byte

bool cripto_ok() { return comum::aes_gcm_disponivel(); }

// The key that protects the backup: derived from the staff password, salted
// with the group key.
std::string derivar_chave_senha(std::string_view senha, std::string_view grupo) {
  return comum::pbkdf2_sha256(senha, grupo, ITERACOES_PBKDF2, comum::TAMANHO_CHAVE_AES);
}

// Backup text: base64 of nonce, ciphertext of K1 and tag (80 characters).
std::string cifrar_k1(std::string_view k1, std::string_view senha, std::string_view grupo) {
  const std::string nonce = comum::bytes_aleatorios(comum::TAMANHO_NONCE_GCM);
  return comum::codificar_base64(
      comum::cifrar_gcm(derivar_chave_senha(senha, grupo), nonce, k1, nonce));
}

std::optional<std::string> decifrar_k1(std::string_view texto, std::string_view senha,
                                       std::string_view grupo) {
  const std::optional<std::string> bytes = comum::decodificar_base64(texto);
  if (!bytes || bytes->size() < comum::TAMANHO_NONCE_GCM) return std::nullopt;
  const std::string_view todos = *bytes;
  std::optional<std::string> k1 =
      comum::decifrar_gcm(derivar_chave_senha(senha, grupo), todos.substr(0, comum::TAMANHO_NONCE_GCM),
                          todos.substr(comum::TAMANHO_NONCE_GCM));
  if (!k1 || k1->size() != comum::TAMANHO_CHAVE_AES) return std::nullopt;
  return k1;
}

Json linha_backup(std::string_view k1, const std::string& senha, const std::string& grupo) {
  return Json{{"fingerprint", grupo},
              {"chave_cifrada", cifrar_k1(k1, senha, grupo)},
              {"atualizado_em", comum::iso_utc_sem_zona(std::chrono::floor<std::chrono::seconds>(
                                    std::chrono::system_clock::now())) +
                                    "Z"}};
}

// Writes the group's backup of `k1`: an upsert replaces the group's row; a
// plain insert is refused (409) when the group has one. Returns the status;
// throws on a failure of the exchange.
long enviar_backup(std::string_view k1, const std::string& senha, const std::string& grupo,
                   Preferencia preferencia) {
  return escrever_linha("POST", TABELA_CHAVES, linha_backup(k1, senha, grupo), preferencia,
                        PRAZO_BACKUP_S)
      .status;
}

enum class Backup { chave, ausente, falha };

struct BuscaBackup {
  Backup resultado = Backup::falha;
  std::string k1{};  // only with Backup::chave
};

// The group's backup, opened with the password.
BuscaBackup buscar_backup(const std::string& senha, const std::string& grupo) {
  if (!backend_lab_configurado()) return {};
  try {
    const Json linhas = ler_linhas(
        consulta_tabela(TABELA_CHAVES, {{"fingerprint", "eq", grupo}}, "chave_cifrada"),
        PRAZO_BACKUP_S);
    if (linhas.empty()) return {Backup::ausente};
    const Json& texto = linhas[0].is_object() ? linhas[0].value("chave_cifrada", Json()) : Json();
    if (!texto.is_string()) return {};
    if (auto k1 = decifrar_k1(texto.get<std::string>(), senha, grupo))
      return {Backup::chave, std::move(*k1)};
  } catch (const std::exception&) {
  }
  return {};
}

std::filesystem::path caminho_k1() { return sistema::pasta_usuario() / ARQUIVO_K1; }

}  // namespace

std::string criptografar(std::string_view dados) {
  if (!cripto_ok()) return std::string(dados);
  const std::optional<std::string> k1 = carregar_k1();
  if (!k1) return std::string(dados);
  const std::string nonce = comum::bytes_aleatorios(comum::TAMANHO_NONCE_GCM);
  std::string cabecalho(MAGIC_PACOTE);
  cabecalho += VERSAO_PACOTE;
  cabecalho += nonce;
  return comum::cifrar_gcm(*k1, nonce, dados, cabecalho);
}

std::optional<std::string> descriptografar(std::string_view dados) {
  try {
    if (dados.empty()) return std::nullopt;
    if (!dados.starts_with(MAGIC_PACOTE)) return std::string(dados);
    if (!cripto_ok()) return std::nullopt;
    const std::optional<std::string> k1 = carregar_k1();
    if (!k1) return std::nullopt;
    const std::string_view corpo = dados.substr(std::min(dados.size(), CABECALHO_PACOTE));
    if (corpo.size() < comum::TAMANHO_NONCE_GCM + comum::TAMANHO_TAG_GCM) return std::nullopt;
    return comum::decifrar_gcm(*k1, corpo.substr(0, comum::TAMANHO_NONCE_GCM),
                               corpo.substr(comum::TAMANHO_NONCE_GCM));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> carregar_k1() {
  std::string conteudo;
  try {
    conteudo = comum::ler_arquivo(caminho_k1());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (conteudo.size() == comum::TAMANHO_CHAVE_AES) return conteudo;
  std::optional<std::string> k1 = sistema::desproteger(conteudo);
  if (!k1 || k1->size() != comum::TAMANHO_CHAVE_AES) return std::nullopt;
  return k1;
}

void salvar_k1(std::string_view k1) {
  try {
    comum::escrever_atomico_privado(caminho_k1(), sistema::proteger(k1));
  } catch (const std::exception&) {
    // The next set-up fetches the backup again.
  }
}

void setup_k1(const std::string& senha, const std::string& grupo) {
  try {
    if (!cripto_ok() || grupo.empty()) return;
    if (carregar_k1()) return;
    BuscaBackup busca = buscar_backup(senha, grupo);
    if (busca.resultado == Backup::ausente) {
      const std::string novo = comum::bytes_aleatorios(comum::TAMANHO_CHAVE_AES);
      long status = 0;
      try {
        status = enviar_backup(novo, senha, grupo, Preferencia::minima);
      } catch (const std::exception&) {
        // Not sent: the key is kept here all the same.
      }
      // Another machine created the group's backup first: take its key.
      busca = status == 409 ? buscar_backup(senha, grupo) : BuscaBackup{Backup::chave, novo};
    }
    if (busca.resultado == Backup::chave) salvar_k1(busca.k1);
  } catch (const std::exception&) {
  }
}

void atualizar_k1_supabase(const std::string& nova_senha, const std::string& grupo) {
  try {
    if (!cripto_ok() || grupo.empty() || !backend_lab_configurado()) return;
    const std::optional<std::string> k1 = carregar_k1();
    if (!k1) return;
    enviar_backup(*k1, nova_senha, grupo, Preferencia::mesclar);
  } catch (const std::exception&) {
  }
}

}  // namespace vorelian::sync

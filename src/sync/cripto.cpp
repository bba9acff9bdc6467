// Key file, backup and package encryption (see cripto.h).
#include "sync/cripto.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "comum/arquivo.h"
#include "comum/cifra.h"
#include "comum/danificado.h"
#include "comum/json.h"
#include "comum/segredo.h"
#include "comum/tempo.h"
#include "plataforma/http/linhas.h"
#include "plataforma/sistema/protecao.h"
#include "plataforma/sistema/usuario.h"
#include "sync/backend_lab.h"

namespace vorelian::sync {

namespace {

constexpr const char* ARQUIVO_K1 = "inst_key.bin";
constexpr std::uint64_t LIMITE_ARQUIVO_K1 = 4096;  // a protected 32-byte key
// Beside the key: the group it was made or taken for, and whether that
// group's backup was last found holding another key, which was kept out.
constexpr const char* ARQUIVO_DONO_K1 = "inst_key_grupo.json";
// Present, per environment, while what this machine published under a key
// it has since given up for the group's still waits to go out again.
constexpr const char* ARQUIVO_REPUBLICAR = "republicar_lab_";  // + environment
constexpr const char* TABELA_CHAVES = "chaves_criptografia";
constexpr int ITERACOES_PBKDF2 = 200000;
constexpr int PRAZO_BACKUP_S = 10;
constexpr std::size_t CABECALHO_PACOTE = 5;  // magic and version byte

bool cripto_ok() { return comum::aes_gcm_disponivel(); }

// The key that protects the backup: derived from the staff password, salted
// with the group key; as good as the password, so overwritten after use.
comum::Segredo derivar_chave_senha(std::string_view senha, std::string_view grupo) {
  return comum::Segredo(
      comum::pbkdf2_sha256(senha, grupo, ITERACOES_PBKDF2, comum::TAMANHO_CHAVE_AES));
}

// Backup text: base64 of nonce, ciphertext of K1 and tag (80 characters).
std::string cifrar_k1(std::string_view k1, std::string_view senha, std::string_view grupo) {
  const std::string nonce = comum::bytes_aleatorios(comum::TAMANHO_NONCE_GCM);
  return comum::codificar_base64(
      comum::cifrar_gcm(derivar_chave_senha(senha, grupo).texto(), nonce, k1, nonce));
}

std::optional<std::string> decifrar_k1(std::string_view texto, std::string_view senha,
                                       std::string_view grupo) {
  const std::optional<std::string> bytes = comum::decodificar_base64(texto);
  if (!bytes || bytes->size() < comum::TAMANHO_NONCE_GCM) return std::nullopt;
  const std::string_view todos = *bytes;
  std::optional<std::string> k1 = comum::decifrar_gcm(derivar_chave_senha(senha, grupo).texto(),
                                                      todos.substr(0, comum::TAMANHO_NONCE_GCM),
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

// The group's backup text as the backend holds it: the text, an empty
// text when the group has none, nullopt when it cannot be read.
std::optional<std::string> ler_backup(const std::string& grupo) {
  if (!backend_lab_configurado()) return std::nullopt;
  try {
    const std::optional<Json> linha = http::primeira_linha(ler_linhas(
        consulta_tabela(TABELA_CHAVES, {{"fingerprint", "eq", grupo}}, "chave_cifrada"),
        PRAZO_BACKUP_S));
    if (!linha) return std::string();
    const Json texto = linha->value("chave_cifrada", Json());
    if (texto.is_string() && !texto.get<std::string>().empty()) return texto.get<std::string>();
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The key in the group's backup, opened with the password. A backup sealed
// under `grupo_anterior` (a rename moved it to `grupo`) is sealed again
// under `grupo`, so every machine of the group can open it.
std::optional<std::string> abrir_backup(const std::string& texto, const std::string& senha,
                                        const std::string& grupo,
                                        const std::string& grupo_anterior) {
  if (auto k1 = decifrar_k1(texto, senha, grupo)) return k1;
  if (grupo_anterior.empty() || grupo_anterior == grupo) return std::nullopt;
  std::optional<std::string> k1 = decifrar_k1(texto, senha, grupo_anterior);
  if (k1) {
    try {
      enviar_backup(*k1, senha, grupo, Preferencia::mesclar);
    } catch (const std::exception&) {
      // Sealed again at the next set-up that finds it under the old name.
    }
  }
  return k1;
}

// Set-ups running now; publishing waits for them to end.
struct SetupsEmCurso {
  std::mutex trava;
  std::condition_variable fim;
  int n = 0;
};

SetupsEmCurso& setups() {
  static SetupsEmCurso* s = new SetupsEmCurso;  // outlives detached set-ups at exit
  return *s;
}

class MarcaSetup {
 public:
  MarcaSetup() {
    std::lock_guard trava(setups().trava);
    ++setups().n;
  }
  ~MarcaSetup() {
    {
      std::lock_guard trava(setups().trava);
      --setups().n;
    }
    setups().fim.notify_all();
  }
  MarcaSetup(const MarcaSetup&) = delete;
  MarcaSetup& operator=(const MarcaSetup&) = delete;
};

std::filesystem::path caminho_k1() { return sistema::pasta_usuario() / ARQUIVO_K1; }

struct DonoK1 {
  std::string grupo;        // empty: the key here is no group's yet (its backup never went out)
  bool divergente = false;  // that group's backup holds another key
};

std::filesystem::path caminho_dono_k1() { return sistema::pasta_usuario() / ARQUIVO_DONO_K1; }

// The owner record as it reads: nullopt when not known (a key kept from
// before this was noted, or a file that does not read). One that does not
// read is kept aside first; `substituivel` is false while it could not be,
// and nothing may be written over it then.
struct LeituraDono {
  std::optional<DonoK1> dono;
  bool substituivel = true;
};

LeituraDono ler_arquivo_dono() {
  const comum::LeituraJson lido = comum::ler_json(caminho_dono_k1());
  const Json& dono = lido.valor;
  if (lido.estado == comum::EstadoLeitura::ausente) return {};
  if (!dono.is_object() || !dono.contains("grupo") || !dono["grupo"].is_string())
    return {std::nullopt, comum::guardar_danificado(caminho_dono_k1(), lido.erro.empty()
                                                                           ? "not a key owner record"
                                                                           : lido.erro)
                              .has_value()};
  const Json divergente = dono.value("divergente", Json());
  return {DonoK1{dono["grupo"].get<std::string>(),
                 divergente.is_boolean() && divergente.get<bool>()}};
}

std::optional<DonoK1> ler_dono_k1() { return ler_arquivo_dono().dono; }

void gravar_dono_k1(const std::string& grupo, bool divergente) {
  try {
    if (!ler_arquivo_dono().substituivel) return;
    comum::escrever_atomico(caminho_dono_k1(),
                            comum::json_indentado(Json{{"grupo", grupo}, {"divergente", divergente}}));
  } catch (const std::exception&) {
    // Unknown, the key counts as the current group's: a differing backup is kept out.
  }
}

// The backup of `grupo` opened to `k1`, which differs from the key held
// here. Taken only when the key here was made or taken for another group,
// that is when this machine has just joined `grupo` (a machine that named
// its institution after its first login), or is no group's yet; otherwise
// (also when that is not known) someone sealed another key under the
// group's password, and taking it would let packages sealed under it
// replace the group's: kept out, and reported.
void tratar_chave_diferente(const std::string& k1, const std::string& grupo) {
  const std::optional<DonoK1> dono = ler_dono_k1();
  if (!dono || dono->grupo == grupo) {
    gravar_dono_k1(grupo, true);
    return;
  }
  salvar_k1(k1);
  gravar_dono_k1(grupo, false);
  // What this machine published under its own key cannot be opened by the
  // group: it goes out again under the group's key.
  marcar_republicacao();
}

}  // namespace

std::string criptografar(std::string_view dados) {
  if (!cripto_ok()) throw SemChave();
  const std::optional<std::string> k1 = carregar_k1();
  if (!k1) throw SemChave();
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
    conteudo = comum::ler_arquivo_regular(caminho_k1(), LIMITE_ARQUIVO_K1);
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

void setup_k1(const std::string& senha, const std::string& grupo,
              const std::string& grupo_anterior) {
  try {
    if (!cripto_ok() || grupo.empty()) return;
    const MarcaSetup marca;
    const std::optional<std::string> local = carregar_k1();
    std::optional<std::string> texto = ler_backup(grupo);
    if (!texto) return;
    if (texto->empty()) {
      // The group has no backup yet: ours becomes the group's key.
      const std::string k1 = local ? *local : comum::bytes_aleatorios(comum::TAMANHO_CHAVE_AES);
      long status = 0;
      try {
        status = enviar_backup(k1, senha, grupo, Preferencia::minima);
      } catch (const std::exception&) {
        // Not sent: the key is kept here all the same, and sent at the next set-up.
      }
      if (status != 409) {
        if (!local) salvar_k1(k1);
        // A new key is not the group's until its backup is there: until
        // then a backup another machine stores meanwhile is the group's key.
        // A failed upload leaves a held key's group as it was.
        if (status >= 200 && status <= 299)
          gravar_dono_k1(grupo, false);
        else if (!local || !ler_dono_k1())
          gravar_dono_k1("", false);
        return;
      }
      // Another machine created the group's backup first: its key is the group's.
      texto = ler_backup(grupo);
      if (!texto || texto->empty()) return;
    }
    const std::optional<std::string> k1 = abrir_backup(*texto, senha, grupo, grupo_anterior);
    if (!k1) return;
    if (local && k1 != local) return tratar_chave_diferente(*k1, grupo);
    if (!local) salvar_k1(*k1);
    gravar_dono_k1(grupo, false);
  } catch (const std::exception&) {
  }
}

void setup_k1_em_segundo_plano(const std::string& senha, const std::string& grupo,
                               const std::string& grupo_anterior,
                               std::function<std::string(const std::string&)> grupo_em_vigor) {
  try {
    // Counted from here, so a publication asked for right after the login waits.
    auto marca = std::make_shared<MarcaSetup>();
    // The thread's copy of the password is overwritten when it is done.
    std::thread([marca, senha = comum::Segredo(std::string(senha)), grupo, grupo_anterior,
                 grupo_em_vigor = std::move(grupo_em_vigor)] {
      const std::string alvo = grupo_em_vigor ? grupo_em_vigor(grupo) : grupo;
      setup_k1(senha.texto(), alvo, alvo != grupo ? grupo : grupo_anterior);
    }).detach();
  } catch (const std::system_error&) {
  }
}

void aguardar_setup_k1() {
  std::unique_lock trava(setups().trava);
  setups().fim.wait(trava, [] { return setups().n == 0; });
}

bool chave_disponivel() { return cripto_ok() && carregar_k1().has_value(); }

bool backup_com_outra_chave(const std::string& grupo) {
  const std::optional<DonoK1> dono = ler_dono_k1();
  return dono && dono->divergente && dono->grupo == grupo;
}

void renomear_dono_k1(const std::string& de, const std::string& para) {
  const std::optional<DonoK1> dono = ler_dono_k1();
  if (dono && !de.empty() && dono->grupo == de) gravar_dono_k1(para, dono->divergente);
}

void marcar_republicacao(const std::string& ambiente) {
  try {
    for (const char* a : {"aula", "pesquisa"})
      if (ambiente.empty() || ambiente == a)
        comum::escrever_atomico(sistema::pasta_usuario() / (ARQUIVO_REPUBLICAR + std::string(a)),
                                "");
  } catch (const std::exception&) {
    // Without the mark, what went out under the old key waits for a new publication.
  }
}

bool tomar_republicacao(const std::string& ambiente) {
  try {
    std::error_code erro;
    return std::filesystem::remove(sistema::pasta_usuario() / (ARQUIVO_REPUBLICAR + ambiente),
                                   erro);
  } catch (const std::exception&) {
    return false;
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

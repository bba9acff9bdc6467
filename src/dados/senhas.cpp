// Staff passwords: the lookup orders over backend row, cache, password file
// and default, and the two backend procedures (password change, institution
// rename). Every helper here absorbs its own failures, so the public calls
// never throw.
#include "dados/senhas.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <optional>
#include <thread>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "comum/segredo.h"
#include "plataforma/http/codificacao.h"
#include "plataforma/http/linhas.h"

namespace vorelian::dados {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using Digests = std::array<std::string, 3>;  // in the order of PERFIS_SENHA

namespace {

constexpr const char* ARQUIVO_SENHAS = "senhas.json";
constexpr const char* ARQUIVO_CACHE_SENHA = "senhas_cache.json";

std::optional<size_t> indice_do_perfil(std::string_view perfil) {
  for (size_t i = 0; i < PERFIS_SENHA.size(); ++i)
    if (PERFIS_SENHA[i] == perfil) return i;
  return std::nullopt;
}

std::string chave_digest(size_t perfil) {
  return "hash_" + std::string(PERFIS_SENHA[perfil]);
}

// The text under `chave` of a JSON object; "" when absent or not text.
std::string texto_em(const ordered_json& objeto, const std::string& chave) {
  auto valor = objeto.find(chave);
  return (valor != objeto.end() && valor->is_string()) ? valor->get<std::string>() : "";
}

// The object stored in a file; nullopt when the file is missing, damaged or
// holds something else.
std::optional<ordered_json> ler_objeto(const fs::path& caminho) {
  comum::LeituraJson leitura = comum::ler_json(caminho);
  if (leitura.estado != comum::EstadoLeitura::ok || !leitura.valor.is_object()) return std::nullopt;
  return std::move(leitura.valor);
}

bool gravar_objeto(const fs::path& caminho, const ordered_json& objeto) {
  try {
    comum::escrever_atomico(caminho, comum::json_indentado(objeto));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Days since the civil epoch of today's local date.
std::chrono::sys_days hoje_local() {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  return std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
}

std::string data_iso(std::chrono::sys_days dia) {
  const std::chrono::year_month_day ymd{dia};
  char texto[16];
  std::snprintf(texto, sizeof texto, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return texto;
}

// "YYYY-MM-DD" naming a real day; nullopt for any other text.
std::optional<std::chrono::sys_days> ler_data_iso(std::string_view texto) {
  if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-') return std::nullopt;
  auto numero = [&](size_t inicio, size_t tamanho) -> std::optional<int> {
    int valor = 0;
    for (size_t i = inicio; i < inicio + tamanho; ++i) {
      if (texto[i] < '0' || texto[i] > '9') return std::nullopt;
      valor = valor * 10 + (texto[i] - '0');
    }
    return valor;
  };
  const auto ano = numero(0, 4), mes = numero(5, 2), dia = numero(8, 2);
  if (!ano || !mes || !dia) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{*ano},
                                        std::chrono::month{static_cast<unsigned>(*mes)},
                                        std::chrono::day{static_cast<unsigned>(*dia)}};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

// POSTs `argumentos` to a remote procedure and gives the answer's status
// (its body is not read); 0 when no answer came within `prazo`.
long status_procedimento(const http::ConfigBackend& backend, const std::string& nome,
                         const ordered_json& argumentos, std::chrono::milliseconds prazo) {
  try {
    http::ChamadaBackend chamada;
    chamada.metodo = "POST";
    chamada.caminho = "rpc/" + nome;
    chamada.cabecalhos = {{"Content-Type", "application/json"}};
    chamada.corpo = comum::json_linha(argumentos);
    chamada.prazo = http::Prazo::total(prazo);
    return http::chamar_backend(backend, chamada).status;
  } catch (const std::exception&) {
    return 0;
  }
}

// True on a 2xx answer within `prazo`; false on any failure.
bool chamar_procedimento(const http::ConfigBackend& backend, const std::string& nome,
                         const ordered_json& argumentos, std::chrono::milliseconds prazo) {
  const long status = status_procedimento(backend, nome, argumentos, prazo);
  return status >= 200 && status <= 299;
}

// The lookups, over one configuration. Each reads its files anew.
class Consulta {
 public:
  explicit Consulta(const ConfigSenhas& config) : config_(config) {}

  // The institution name of the installation identity; "" when there is none
  // or the identity file is missing or damaged.
  std::string instituicao() const {
    auto identidade = ler_objeto(config_.pasta_dados / "instalacao.json");
    return identidade ? texto_em(*identidade, "instituicao") : "";
  }

  // "" when the profile has no default password.
  std::string digest_padrao(size_t perfil) const {
    const std::string& senha = config_.senhas_padrao[perfil];
    return senha.empty() ? "" : comum::sha256_hex(senha);
  }

  // The password file's digest of the profile: its digest entry, else the
  // digest of its plain-text entry, else the default.
  std::string digest_do_arquivo(size_t perfil) const {
    auto arquivo = ler_objeto(config_.pasta_dados / ARQUIVO_SENHAS);
    if (!arquivo) return digest_padrao(perfil);
    if (std::string digest = texto_em(*arquivo, chave_digest(perfil)); !digest.empty())
      return digest;
    auto simples = arquivo->find(std::string(PERFIS_SENHA[perfil]));
    if (simples != arquivo->end() && simples->is_string())
      return comum::sha256_hex(simples->get<std::string>());
    return digest_padrao(perfil);
  }

  // The cached digests ("" where the cache holds no text) when the cache
  // belongs to `inst` and is at most DIAS_CACHE_SENHA days old.
  std::optional<Digests> ler_cache(const std::string& inst) const {
    auto cache = ler_objeto(config_.pasta_dados / ARQUIVO_CACHE_SENHA);
    if (!cache) return std::nullopt;
    auto dono = cache->find("instituicao");
    if (dono == cache->end() || !dono->is_string() || dono->get<std::string>() != inst)
      return std::nullopt;
    auto data = ler_data_iso(texto_em(*cache, "cache_data"));
    if (!data || (hoje_local() - *data).count() > DIAS_CACHE_SENHA) return std::nullopt;
    Digests digests;
    for (size_t i = 0; i < digests.size(); ++i) digests[i] = texto_em(*cache, chave_digest(i));
    return digests;
  }

  // The digest this machine holds for the profile: the cache's for `inst`,
  // else the password file's.
  std::string digest_local(size_t perfil, const std::string& inst) const {
    if (!inst.empty())
      if (auto cache = ler_cache(inst); cache && !(*cache)[perfil].empty()) return (*cache)[perfil];
    return digest_do_arquivo(perfil);
  }

  void salvar_cache(const std::string& inst, const Digests& digests) const {
    try {
      fs::create_directories(config_.pasta_dados);
      ordered_json cache = ordered_json::object();
      cache["instituicao"] = inst;
      for (size_t i = 0; i < digests.size(); ++i) cache[chave_digest(i)] = digests[i];
      cache["cache_data"] = data_iso(hoje_local());
      gravar_objeto(config_.pasta_dados / ARQUIVO_CACHE_SENHA, cache);
    } catch (const std::exception&) {
      // The cache only saves a round trip; the next backend read rewrites it.
    }
  }

  // The institution's backend row, an empty or missing digest replaced by
  // the default, and written to the cache. nullopt when the backend gives no
  // row (unreachable, slow, refusing, no row for the institution).
  std::optional<Digests> ler_linha_e_atualizar_cache(const std::string& inst) const {
    std::optional<Digests> digests;
    try {
      http::ChamadaBackend chamada;
      chamada.caminho = "senhas_institucionais?instituicao=eq." + http::codificar_caminho(inst) +
                        "&select=hash_professor,hash_pesquisador,hash_tecnico";
      chamada.prazo = http::Prazo::total(config_.prazo_leitura);
      const std::optional<ordered_json> linha =
          http::primeira_linha(http::ler_linhas(config_.backend, chamada));
      if (!linha) return std::nullopt;
      digests.emplace();
      for (size_t i = 0; i < digests->size(); ++i) {
        (*digests)[i] = texto_em(*linha, chave_digest(i));
        if ((*digests)[i].empty()) (*digests)[i] = digest_padrao(i);
      }
    } catch (const std::exception&) {
      return std::nullopt;
    }
    salvar_cache(inst, *digests);
    return digests;
  }

  // The digest in force: cache, backend row, password file, default.
  std::string digest_salvo(size_t perfil, const std::string& inst) const {
    if (!inst.empty()) {
      if (auto cache = ler_cache(inst); cache && !(*cache)[perfil].empty()) return (*cache)[perfil];
      if (auto linha = ler_linha_e_atualizar_cache(inst)) return (*linha)[perfil];
    }
    return digest_do_arquivo(perfil);
  }

  // Rewrites the password file with the profile's new digest, turning the
  // plain-text entries of the three profiles into digest entries. A file that
  // exists but cannot be read as an object is left alone. Whether it was written.
  bool salvar_arquivo(size_t perfil, const std::string& digest_novo) const {
    const fs::path caminho = config_.pasta_dados / ARQUIVO_SENHAS;
    comum::LeituraJson leitura = comum::ler_json(caminho);
    ordered_json arquivo = ordered_json::object();
    if (leitura.estado == comum::EstadoLeitura::ausente) {
      for (size_t i = 0; i < PERFIS_SENHA.size(); ++i)
        if (std::string padrao = digest_padrao(i); !padrao.empty())
          arquivo[chave_digest(i)] = padrao;
    } else if (leitura.estado == comum::EstadoLeitura::ok && leitura.valor.is_object()) {
      arquivo = std::move(leitura.valor);
    } else {
      return false;
    }
    arquivo[chave_digest(perfil)] = digest_novo;
    for (size_t i = 0; i < PERFIS_SENHA.size(); ++i) {
      const std::string nome(PERFIS_SENHA[i]);
      auto simples = arquivo.find(nome);
      if (simples == arquivo.end()) continue;
      if (simples->is_string() && texto_em(arquivo, chave_digest(i)).empty())
        arquivo[chave_digest(i)] = comum::sha256_hex(simples->get<std::string>());
      arquivo.erase(nome);
    }
    return gravar_objeto(caminho, arquivo);
  }

 private:
  const ConfigSenhas& config_;
};

}  // namespace

Senhas::Senhas(ConfigSenhas config) : config_(std::move(config)) {}

bool Senhas::verificar_senha(std::string_view perfil, std::string_view senha_digitada) const {
  const auto indice = indice_do_perfil(perfil);
  if (!indice) return false;
  const Consulta consulta(config_);
  const std::string inst = consulta.instituicao();
  // The backend first, so that a change made on another machine counts at
  // once; when it answers, neither the cache nor the file has a say.
  std::optional<Digests> linha;
  if (!inst.empty()) linha = consulta.ler_linha_e_atualizar_cache(inst);
  const std::string em_vigor = linha ? (*linha)[*indice] : consulta.digest_local(*indice, inst);
  return comum::iguais_em_tempo_constante(comum::sha256_hex(senha_digitada), em_vigor);
}

bool Senhas::verificar_senha_local(std::string_view perfil, std::string_view senha_digitada) const {
  const auto indice = indice_do_perfil(perfil);
  if (!indice) return false;
  const Consulta consulta(config_);
  return comum::iguais_em_tempo_constante(comum::sha256_hex(senha_digitada),
                                          consulta.digest_local(*indice, consulta.instituicao()));
}

SenhaSalva Senhas::salvar_senha(std::string_view perfil, std::string_view nova_senha) const {
  const auto indice = indice_do_perfil(perfil);
  if (!indice) return SenhaSalva::em_lugar_nenhum;
  const Consulta consulta(config_);
  const std::string inst = consulta.instituicao();
  const std::string digest_atual = consulta.digest_salvo(*indice, inst);
  const std::string digest_novo = comum::sha256_hex(nova_senha);

  const bool salvo_aqui = consulta.salvar_arquivo(*indice, digest_novo);
  const SenhaSalva so_local =
      salvo_aqui ? SenhaSalva::so_nesta_maquina : SenhaSalva::em_lugar_nenhum;
  if (inst.empty()) return so_local;

  Digests para_cache;
  for (size_t i = 0; i < para_cache.size(); ++i)
    para_cache[i] = i == *indice ? digest_novo : consulta.digest_salvo(i, inst);

  ordered_json argumentos = ordered_json::object();
  argumentos["p_instituicao"] = inst;
  argumentos["p_perfil"] = std::string(perfil);
  argumentos["p_hash_atual"] = digest_atual;
  argumentos["p_hash_novo"] = digest_novo;
  if (!chamar_procedimento(config_.backend, "alterar_senha_inst", argumentos,
                           config_.prazo_alteracao))
    return so_local;

  consulta.salvar_cache(inst, para_cache);
  if (config_.atualizar_chave) {
    try {
      // The thread's copy of the password is overwritten when it is done.
      std::thread([atualizar = config_.atualizar_chave,
                   senha = comum::Segredo(std::string(nova_senha)), inst] {
        try {
          atualizar(senha.texto(), inst);
        } catch (...) {
          // Nobody waits for the backup update; it must not end the program.
        }
      }).detach();
    } catch (const std::exception&) {
      // Without a thread the backup keeps the old password until the next change.
    }
  }
  return SenhaSalva::na_instituicao;
}

std::string Senhas::obter_senha(std::string_view perfil) const {
  const auto indice = indice_do_perfil(perfil);
  if (!indice) return "";
  const Consulta consulta(config_);
  return consulta.digest_salvo(*indice, consulta.instituicao());
}

RespostaRenomeacao alterar_instituicao(const http::ConfigBackend& backend,
                                       std::string_view inst_atual, std::string_view inst_nova,
                                       std::string_view fingerprint,
                                       std::chrono::milliseconds prazo) {
  ordered_json argumentos = ordered_json::object();
  argumentos["p_fingerprint"] = std::string(fingerprint);
  argumentos["p_inst_atual"] = std::string(inst_atual);
  argumentos["p_inst_nova"] = std::string(inst_nova);
  const long status = status_procedimento(backend, "alterar_nome_instituicao", argumentos, prazo);
  if (status == 0) return RespostaRenomeacao::sem_conexao;
  if (status >= 200 && status <= 299) return RespostaRenomeacao::aceita;
  if (status == 409) return RespostaRenomeacao::nome_em_uso;
  return status == 412 ? RespostaRenomeacao::renomeada : RespostaRenomeacao::recusada;
}

}  // namespace vorelian::dados

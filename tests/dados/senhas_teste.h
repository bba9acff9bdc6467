// A fresh data folder for the password tests, with helpers that set the
// institution, write the password and cache files and read them back. Each
// profile has a default password of its own, so a mix-up between profiles
// shows.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <string>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "dados/senhas.h"
#include "suporte/pastas_teste.h"

namespace vorelian::dados {

inline std::string sha(const std::string& senha) {
  return comum::sha256_hex(senha);
}

// Today's local date moved by `dias`, as "YYYY-MM-DD".
inline std::string data_local(int dias = 0) {
  std::time_t instante = std::time(nullptr) + static_cast<std::time_t>(dias) * 86400;
  std::tm local{};
  localtime_r(&instante, &local);
  char texto[16];
  std::strftime(texto, sizeof texto, "%Y-%m-%d", &local);
  return texto;
}

class SenhasTeste : public teste::TesteComPastas {
 protected:
  std::filesystem::path dados() const { return pastas.instalacao() / "dados"; }

  ConfigSenhas config(http::ConfigBackend backend = {}) const {
    ConfigSenhas c;
    c.pasta_dados = dados();
    c.backend = std::move(backend);
    c.senhas_padrao = {"padrao-prof", "padrao-pesq", "padrao-tec"};
    return c;
  }

  void escrever(const std::string& nome, const std::string& conteudo) const {
    comum::escrever_atomico(dados() / nome, conteudo);
  }
  void escrever(const std::string& nome, const nlohmann::ordered_json& valor) const {
    escrever(nome, comum::json_indentado(valor));
  }
  std::string ler(const std::string& nome) const { return comum::ler_arquivo(dados() / nome); }
  nlohmann::ordered_json ler_json(const std::string& nome) const {
    return nlohmann::ordered_json::parse(ler(nome));
  }
  bool existe(const std::string& nome) const { return std::filesystem::exists(dados() / nome); }

  void definir_instituicao(const std::string& inst) const {
    escrever("instalacao.json", nlohmann::ordered_json{{"instituicao", inst}});
  }

  // A cache of `inst` whose three digests are those of `senhas`.
  void escrever_cache(const std::string& inst, const std::string& data,
                      const std::array<std::string, 3>& senhas) const {
    escrever("senhas_cache.json", nlohmann::ordered_json{{"instituicao", inst},
                                                         {"hash_professor", sha(senhas[0])},
                                                         {"hash_pesquisador", sha(senhas[1])},
                                                         {"hash_tecnico", sha(senhas[2])},
                                                         {"cache_data", data}});
  }
};

}  // namespace vorelian::dados

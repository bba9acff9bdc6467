// Fixtures for the laboratory tests: a private installation pointed at a
// fresh stand-in backend, other machines of the group as per-user folders
// of their own, and where a publication stores its package.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "comum/resumo.h"
#include "dados/gerenciador.h"
#include "fundacao/backend_instalado_teste.h"
#include "fundacao/base.h"
#include "sync/publicador.h"
#include "sync/revisao.h"

namespace vorelian::teste {

// While it lives, the per-user folder ($APPDATA) is `pasta`: the program acts
// as another machine (or user account) of the group. Nests.
class OutraMaquina {
 public:
  explicit OutraMaquina(const std::filesystem::path& pasta) {
    if (const char* valor = std::getenv("APPDATA")) anterior_ = valor;
    std::filesystem::create_directories(pasta);
    setenv("APPDATA", pasta.c_str(), 1);
  }
  ~OutraMaquina() { setenv("APPDATA", anterior_.c_str(), 1); }
  OutraMaquina(const OutraMaquina&) = delete;
  OutraMaquina& operator=(const OutraMaquina&) = delete;

 private:
  std::string anterior_;
};

// While it lives, `nome` is the running machine of the group: its own
// installation folder below `raiz`, pointed at the backend `url`, and its
// per-user folder. One at a time: the next replaces the installation.
class MaquinaEmUso {
 public:
  MaquinaEmUso(const std::filesystem::path& raiz, const std::string& nome, const std::string& url)
      : usuario_(raiz / nome / "usuario") {
    std::filesystem::create_directories(raiz / nome / "instalacao" / "dados");
    definir_pasta_base(raiz / nome / "instalacao");
    instalar_backend(url, BackendTeste::CHAVE_ANONIMA);
  }

 private:
  OutraMaquina usuario_;
};

// Where the first publication of `exp` (a listed record) stores its package:
// it seals the experiment's first revision.
inline std::string caminho_primeira_publicacao(const std::string& grupo,
                                               const std::string& ambiente,
                                               const sync::Json& exp) {
  const std::string registro = sync::texto_registro(sync::revisao_a_selar(exp, "", "", false));
  const std::string pacote = dados::Gerenciador::montar_pacote(
      exp, {{std::string(sync::ENTRADA_REVISAO), registro}});
  return sync::caminho_pacote(grupo, ambiente, exp["id"], comum::sha256_hex(pacote));
}

}  // namespace vorelian::teste

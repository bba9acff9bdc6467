// Shared by the benchmarks that build the whole program's root window: a
// throw-away installation and the start-up services with nothing imported,
// recorded or sent.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "atualizacao/verificar.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "shell/vorelian_app.h"

namespace vorelian::bench {

// Makes /tmp/bench-<nome>-XXXXXX holding an installation folder, HOME,
// APPDATA and a results folder, points the program at them (no usage
// events) and returns it; the caller removes it.
inline std::filesystem::path preparar_instalacao(const std::string& nome) {
  namespace fs = std::filesystem;
  std::string modelo = "/tmp/bench-" + nome + "-XXXXXX";
  const fs::path raiz = mkdtemp(modelo.data());
  for (const char* p : {"instalacao/dados", "home", "appdata", "resultados"})
    fs::create_directories(raiz / p);
  setenv("HOME", (raiz / "home").c_str(), 1);
  setenv("APPDATA", (raiz / "appdata").c_str(), 1);
  definir_pasta_base(raiz / "instalacao");
  recarregar_configuracao_instalacao();
  alterar_config("pasta_csv", (raiz / "resultados").string());
  alterar_config("analytics", false);
  return raiz;
}

inline ServicosPartida servicos_quietos() {
  using Json = nlohmann::ordered_json;
  return {
      .abrir_banner = [](std::function<void(std::optional<imagem::ImagemRgb>)> entregar) {
        entregar(std::nullopt);
      },
      .abrir_icone = [](std::function<void(imagem::ImagemRgb)>) {},
      .importar_exemplos = [] {},
      .carregar_instalacao = [](std::function<void(Json)> entregar) { entregar(Json::object()); },
      .registrar = [](std::string_view, Json) {},
      .tentar_envio = [] {},
      .relatar_presenca = [](std::string) {},
      .verificar_versao = [](atualizacao::RetornoVerificacao) {},
      .preparar_imagens = [] {}};
}

}  // namespace vorelian::bench

// What the settings cards read, store and show for each state; see
// cartoes_configuracao.h.
#include "telas/tecnico/cartoes_configuracao.h"

#include <exception>

#include "atualizacao/verificar.h"
#include "comum/python.h"
#include "shell/config_backend.h"
#include "shell/configuracao.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;

// Returns "" both for a missing key and for a value that py_verdadeiro rejects. An accepted value
// that is not a string is turned into text instead of raising a type error.
std::string ler_pasta_csv() {
  const Json cfg = ler_config();
  const auto pasta = cfg.find("pasta_csv");
  if (pasta == cfg.end() || !comum::py_verdadeiro(*pasta)) return "";
  return pasta->is_string() ? pasta->get<std::string>() : comum::py_str(*pasta);
}

// The folder is created before it is stored: create_directories throws on failure, which leaves
// the setting as it was.
void salvar_pasta_csv(const std::string& pasta) {
  std::filesystem::create_directories(pasta);
  alterar_config("pasta_csv", pasta, CriarPasta::nao);
}

// Returns the raw JSON value, so a stored value of another type can still be compared in
// estado_modo without a conversion that throws.
Json ler_modo() {
  return ler_config().value("modo_janela", Json("tela_cheia"));
}

void salvar_modo(const std::string& modo) {
  alterar_config("modo_janela", modo, CriarPasta::nao);
}

// Whatever is not exactly "tela_cheia" is shown as maximised, a value of the wrong type included.
EstadoCartao estado_modo(const Json& modo) {
  if (modo == "tela_cheia") {
    return {"● " + t("configuracoes.modo_atual_label") + " " + t("configuracoes.modo_tela_cheia"),
            "#5b9cf6", t("configuracoes.mudar_para_janela"), "#2E7D32", "#1B5E20"};
  }
  return {"● " + t("configuracoes.modo_atual_label") + " " + t("configuracoes.modo_maximizado"),
          "#43A047", t("configuracoes.mudar_para_fullscreen"), "#2B5EA7", "#1E4580"};
}

EstadoCartao estado_dados_uso(bool ativo) {
  if (ativo) {
    return {"● " + t("analytics.status_ativo"), "#43A047", t("analytics.btn_desativar"), "#B71C1C",
            "#7F0000"};
  }
  return {"○ " + t("analytics.status_inativo"), "gray50", t("analytics.btn_ativar"), "#2E7D32",
          "#1B5E20"};
}

ResultadoUpdate consultar_update() {
  try {
    return {atualizacao::ler_linha_versao(config_backend()), false};
  } catch (...) {
    // Catching everything lets a worker thread call this, where an escaping exception would end
    // the program.
    return {std::nullopt, true};
  }
}

StatusUpdate status_update(const ResultadoUpdate& resultado, const std::string& versao_atual) {
  // Tested first, because a failed query has no row and would otherwise be shown as up to date.
  if (resultado.erro) {
    return {"#3E1A1A", t("configuracoes.update_erro_conexao"), "#EF9A9A"};
  }
  // A row without a version compares as "" and shows the running version.
  const Json versao = resultado.linha ? resultado.linha->value("versao_atual", Json()) : Json();
  if (resultado.linha && atualizacao::versao_maior(versao.is_null() ? Json("") : versao,
                                                   versao_atual)) {
    const Json url = resultado.linha->value("url_download", Json(""));
    const std::string texto = comum::py_str(versao);
    // The one result that marks a newer version and carries its number and address; an address
    // that is not a string becomes "".
    return {"#3E2800", t("configuracoes.update_disponivel", {{"versao", texto}}), "#FFCC80", true,
            texto, url.is_string() ? url.get<std::string>() : ""};
  }
  // A row that is not newer shows its own version; without one, the running version is shown.
  const std::string mostrada = versao.is_null() ? versao_atual : comum::py_str(versao);
  return {"#1A3E1A", t("configuracoes.update_atual", {{"versao", mostrada}}), "#A5D6A7"};
}

}  // namespace vorelian::telas

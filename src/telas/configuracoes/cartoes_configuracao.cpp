// What the settings cards read, store and show for each state; see
// cartoes_configuracao.h.
#include "telas/configuracoes/cartoes_configuracao.h"

#include <exception>

#include "atualizacao/verificar.h"
#include "comum/python.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;

// Truthiness follows Python's rule, so a stored 0 or "" counts as no folder, while a stored value
// that is true but not a string still comes back as text: the number 5 gives "5".
std::string ler_pasta_csv() {
  const Json cfg = ler_config();
  const auto pasta = cfg.find("pasta_csv");
  if (pasta == cfg.end() || !comum::py_verdadeiro(*pasta)) return "";
  return pasta->is_string() ? pasta->get<std::string>() : comum::py_str(*pasta);
}

void salvar_pasta_csv(const std::string& pasta) {
  // The folder comes first: if it cannot be created, the exception leaves the stored setting as it
  // was. A folder that already exists is no error.
  std::filesystem::create_directories(pasta);
  alterar_config("pasta_csv", pasta, CriarPasta::nao);
}

Json ler_modo() {
  return ler_config().value("modo_janela", Json("tela_cheia"));
}

void salvar_modo(const std::string& modo) {
  alterar_config("modo_janela", modo, CriarPasta::nao);
}

EstadoCartao estado_modo(const Json& modo) {
  // The comparison is between JSON values, so a null or a number is simply unequal and ends in the
  // maximised state below.
  if (modo == "tela_cheia") {
    return {"● " + t("configuracoes.modo_atual_label") + " " + t("configuracoes.modo_tela_cheia"),
            kit::CORES.destaque, t("configuracoes.mudar_para_janela"), kit::CORES.sucesso,
            kit::CORES.sucesso_hover};
  }
  return {"● " + t("configuracoes.modo_atual_label") + " " + t("configuracoes.modo_maximizado"),
          kit::CORES.ativo, t("configuracoes.mudar_para_fullscreen"), kit::CORES.primario,
          kit::CORES.primario_hover};
}

EstadoCartao estado_dados_uso(bool ativo) {
  if (ativo) {
    return {"● " + t("analytics.status_ativo"), kit::CORES.ativo, t("analytics.btn_desativar"),
            kit::CORES.perigo, kit::CORES.perigo_hover};
  }
  return {"○ " + t("analytics.status_inativo"), kit::CORES.texto_apagado, t("analytics.btn_ativar"),
          kit::CORES.sucesso, kit::CORES.sucesso_hover};
}

ResultadoUpdate consultar_update() {
  try {
    return {atualizacao::ler_linha_versao(config_backend()), false};
  } catch (...) {
    // Every exception becomes a result here, because one that escaped a worker thread's function
    // would end the program.
    return {std::nullopt, true};
  }
}

StatusUpdate status_update(const ResultadoUpdate& resultado, const std::string& versao_atual) {
  if (resultado.erro) {
    return {"#3E1A1A", t("configuracoes.update_erro_conexao"), kit::CORES.texto_erro};
  }
  // A row without a version compares as "" and shows the running version.
  const Json versao = resultado.linha ? resultado.linha->value("versao_atual", Json()) : Json();
  if (resultado.linha && atualizacao::versao_maior(versao.is_null() ? Json("") : versao,
                                                   versao_atual)) {
    // An address that is not a string becomes "", yet the version is still reported as newer; the
    // address decides only whether it can be downloaded.
    const Json url = resultado.linha->value("url_download", Json(""));
    const std::string texto = comum::py_str(versao);
    return {"#3E2800",
            t("configuracoes.update_disponivel", {{"versao", texto}}),
            kit::CORES.texto_aviso,
            true,
            texto,
            url.is_string() ? url.get<std::string>() : ""};
  }
  // Without a row, versao is null and the running version is shown. mais_nova, versao and url keep
  // their defaults, so this result carries no offer.
  const std::string mostrada = versao.is_null() ? versao_atual : comum::py_str(versao);
  return {"#1A3E1A", t("configuracoes.update_atual", {{"versao", mostrada}}),
          kit::CORES.texto_sucesso};
}

}  // namespace vorelian::telas

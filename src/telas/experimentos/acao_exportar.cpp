// The experiments screen's package export: one experiment to a file the
// user names, or every experiment of the environment into a folder
// (tela_experimentos.h).
//
// Runs on the user-interface thread. A dialog's buttons capture the screen's
// liveness token, not the screen, since a dialog of the root window may
// outlive it.
#include <exception>
#include <filesystem>

#include "dados/gerenciador.h"
#include "plataforma/tk/dialogos.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/caixas_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;

void TelaExperimentos::exportar(const Json& exp) {
  app.sempre_no_topo(false);
  const std::string caminho =
      tk::dialogos().salvar_arquivo({.titulo = t("experimentos.exportar"),
                                     .tipos = TIPOS_PACOTE,
                                     .pasta_inicial = {},
                                     .nome_inicial = nome_sugerido_exportacao(exp),
                                     .extensao_padrao = ".vorx",
                                     .pai = {}});
  app.sempre_no_topo(true);
  if (caminho.empty()) return;
  try {
    dados::Gerenciador::exportar(exp, caminho);
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, e.what());
    return;
  }
  caixa(tk::Icone::info, t("experimentos.exportar_ok"));
}

std::optional<TelaExperimentos::DialogoAviso> TelaExperimentos::exportar_todos() {
  std::vector<Json> experimentos;
  try {
    experimentos = loja().listar(ambiente_);
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, t("experimentos.erro_lista") + "\n" + e.what());
    return std::nullopt;
  }
  if (experimentos.empty()) return dlg_aviso(t("experimentos.exportar_todos_vazio"));
  const std::string pasta = tk::dialogos().escolher_pasta(
      {.titulo = t("experimentos.exportar_todos"), .pasta_inicial = {}, .pai = {}});
  if (pasta.empty()) return std::nullopt;

  NomesExportacao nomes;
  int exportados = 0;
  for (const Json& exp : experimentos) {
    try {
      dados::Gerenciador::exportar(exp, std::filesystem::path(pasta) / nomes.proximo(exp));
      ++exportados;
    } catch (const std::exception&) {
      // Only the count tells of a package that could not be written.
    }
  }
  return dlg_aviso(t("experimentos.exportar_todos_ok", {{"n", exportados}, {"pasta", pasta}}));
}

}  // namespace vorelian::telas

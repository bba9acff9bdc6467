// The experiments screen's package import: the file chooser, then the
// store's import and its outcome in a message box (tela_experimentos.h).
//
// Runs on the user-interface thread. A dialog's buttons capture the screen's
// liveness token, not the screen, since a dialog of the root window may
// outlive it.
#include <exception>

#include "dados/gerenciador.h"
#include "plataforma/tk/dialogos.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/caixas_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;

void TelaExperimentos::importar() {
  app.sempre_no_topo(false);
  const std::string caminho = tk::dialogos().abrir_arquivo({.titulo = t("experimentos.importar"),
                                                            .tipos = TIPOS_PACOTE,
                                                            .pasta_inicial = {},
                                                            .nome_inicial = {},
                                                            .extensao_padrao = {},
                                                            .pai = {}});
  app.sempre_no_topo(true);
  if (caminho.empty()) return;

  const tk::Vida viva = vida();
  try {
    dados::Gerenciador l = loja();
    // The store's own reader, under its caps; the package is read again when
    // it is installed.
    const Json documento = dados::Gerenciador::ler_vorx(caminho);
    if (!documento.is_object()) throw dados::ErroLoja("experimento.json is not an object");
    const Json nome = documento.value("nome", Json(""));
    const std::string texto_nome = nome.is_string() ? nome.get<std::string>() : "";
    if (!texto_nome.empty() && l.nome_existe(ambiente_, texto_nome)) {
      const tk::Resposta resposta = tk::dialogos().mensagem(
          {.titulo = "Vorelian",
           .mensagem = t("experimentos.importar_duplicata", {{"nome", texto_nome}}),
           .icone = tk::Icone::pergunta,
           .botoes = tk::Botoes::sim_nao,
           .pai = {},
           .padrao = tk::Resposta::nao});
      if (resposta != tk::Resposta::sim) return;
    }
    l.importar(caminho, ambiente_);
    caixa(tk::Icone::info, t("experimentos.importar_ok"));
    if (viva.viva()) renderizar_lista();
  } catch (const dados::ErroDocumentoProfundo&) {
    caixa(tk::Icone::erro, t("experimentos.importar_profundo",
                             {{"n", dados::PROFUNDIDADE_MAXIMA_EXPERIMENTO}}));
  } catch (const std::exception&) {
    caixa(tk::Icone::erro, t("experimentos.importar_erro"));
  }
}

}  // namespace vorelian::telas

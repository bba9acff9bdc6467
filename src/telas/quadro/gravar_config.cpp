// A settings write that tells its failure in an error box.
#include "telas/quadro/gravar_config.h"

#include <exception>

#include "fundacao/configuracao.h"
#include "plataforma/tk/dialogos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

// Runs the write and turns an exception derived from std::exception into an error box naming the
// settings file, plus a false answer; anything else thrown passes through to the caller.
bool gravar_config_ou_avisar(const std::function<void()>& gravar) {
  try {
    gravar();
    // A write that signals failure other than by throwing counts as stored.
    return true;
  } catch (const std::exception&) {
    tk::dialogos().mensagem({.titulo = "Vorelian",
                             .mensagem = t("configuracoes.erro_gravar_config",
                                           {{"arquivo", caminho_config().string()}}),
                             .icone = tk::Icone::erro,
                             .botoes = tk::Botoes::ok,
                             .pai = {}});
    return false;
  }
}

}  // namespace vorelian::telas

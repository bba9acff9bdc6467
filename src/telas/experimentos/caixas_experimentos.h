// What the experiments screen's dialog actions (acao_*.cpp) share: the
// store of the installation, the message box with the product's mark, and
// the file types of a package.
#pragma once

#include <string>
#include <vector>

#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "plataforma/tk/dialogos.h"

namespace vorelian::telas {

inline dados::Gerenciador loja() {
  return dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()});
}

// An OK box over the root window, titled with the product's mark.
void caixa(tk::Icone icone, const std::string& mensagem);

inline const std::vector<tk::TipoArquivo> TIPOS_PACOTE = {{"Vorelian", {"*.vorx"}},
                                                          {"Todos", {"*.*"}}};

}  // namespace vorelian::telas

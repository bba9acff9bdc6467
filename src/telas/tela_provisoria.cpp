/*
 * Builds a plain screen from a centred label and a button below it that navigates to "perfil". The
 * name appears just as the caller gave it, while the button text is translated.
 */
#include "telas/tela_provisoria.h"

#include "plataforma/kit/botao.h"
#include "plataforma/kit/rotulo.h"
#include "telas/i18n.h"

namespace vorelian::telas {

TelaProvisoria::TelaProvisoria(Contexto& app, std::string nome) : Tela(app) {
  kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = "Tela \"" + nome + "\"",
                                                   .fonte = kit::Fonte{.tamanho = 24},
                                                   .cor_texto = "gray85"})
      .pack({.expandir = true});
  // Copied into the command by value, so the press does not depend on this constructor's
  // parameter.
  Contexto* raiz = &app;
  kit::criar<kit::Botao>(*this, kit::OpcoesBotao{.texto = t("comum.voltar"),
                                                 .comando = [raiz] { raiz->navegar("perfil"); }})
      .pack({.pady = {0, 40}});
}

}  // namespace vorelian::telas

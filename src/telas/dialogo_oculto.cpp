/*
 * Creates the root window's dialogs, hiding each one straight after its creation so that title,
 * fixed size and position are set before it is shown.
 */
#include "telas/dialogo_oculto.h"

namespace vorelian::telas {

kit::JanelaDialogo& criar_dialogo_oculto(Contexto& app, const std::string& titulo, int largura,
                                         int altura, int x, int y) {
  auto& dlg = kit::criar<kit::JanelaDialogo>(app.janela());
  dlg.ocultar();
  dlg.transitoria_de(app.janela());
  dlg.titulo(titulo);
  dlg.redimensionavel(false, false);
  dlg.geometria(largura, altura, x, y);
  return dlg;
}

}  // namespace vorelian::telas

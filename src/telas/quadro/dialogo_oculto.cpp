// How the root window's dialogs are built hidden and shown later; see dialogo_oculto.h.
#include "telas/quadro/dialogo_oculto.h"

namespace vorelian::telas {

kit::JanelaDialogo& criar_dialogo_oculto(Contexto& app, const std::string& titulo, int largura,
                                         int altura, int x, int y) {
  return criar_dialogo_oculto(app.janela(), titulo, largura, altura, x, y);
}

kit::JanelaDialogo& criar_dialogo_oculto(kit::JanelaBase& dona, const std::string& titulo,
                                         int largura, int altura, int x, int y) {
  auto& dlg = kit::criar<kit::JanelaDialogo>(dona);
  dlg.ocultar();
  dlg.transitoria_de(dona);
  dlg.titulo(titulo);
  dlg.redimensionavel(false, false);
  dlg.geometria(largura, altura, x, y);
  return dlg;
}

void mostrar_dialogo_depois(kit::JanelaDialogo& dlg, int atraso_ms) {
  kit::JanelaDialogo* d = &dlg;  // the timers die with the dialog
  dlg.after(atraso_ms, [d] {
    d->mostrar();
    d->sempre_no_topo(true);
    d->levantar();
    d->forcar_foco();
    d->capturar();
  });
}

}  // namespace vorelian::telas

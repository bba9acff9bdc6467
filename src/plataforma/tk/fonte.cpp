// Fonts held open per interpreter; see fonte.h.
#include "plataforma/tk/fonte.h"

#include "plataforma/tk/nucleo.h"
#include "plataforma/tk/obj.h"

namespace vorelian::tk {
namespace {

// Tk tears its font tables down with the main window: the fonts held open
// go back just before, while its <Destroy> handlers run.
void ao_destruir_principal(ClientData, XEvent* evento) {
  if (evento->type != DestroyNotify) return;
  if (Nucleo* n = nucleo()) fechar_fontes(*n);
}

Tk_Font abrir(const std::string& descricao) {
  Nucleo& n = nucleo_exigido();
  if (auto it = n.fontes.find(descricao); it != n.fontes.end()) return it->second;
  const Tk_Window principal = Tk_MainWindow(n.interp);
  if (principal == nullptr) throw ErroTcl("no main window to open a font on");
  Tk_Font fonte = Tk_AllocFontFromObj(n.interp, principal, Obj(descricao).get());
  if (fonte == nullptr) throw ErroTcl(Tcl_GetStringResult(n.interp));
  if (n.fontes.empty())
    Tk_CreateEventHandler(principal, StructureNotifyMask, ao_destruir_principal, nullptr);
  n.fontes.emplace(descricao, fonte);
  return fonte;
}

}  // namespace

MetricasFonte metricas_fonte(const std::string& descricao) {
  Tk_FontMetrics m;
  Tk_GetFontMetrics(abrir(descricao), &m);
  return {m.ascent, m.descent, m.linespace};
}

int largura_texto(const std::string& descricao, std::string_view texto) {
  if (texto.empty()) return 0;
  const Tk_Font fonte = abrir(descricao);
  // Tk reads Tcl's internal form of the text.
  const std::string interno = para_interno(texto);
  return Tk_TextWidth(fonte, interno.data(), static_cast<int>(interno.size()));
}

void fechar_fontes(Nucleo& n) {
  for (auto& [descricao, fonte] : n.fontes) Tk_FreeFont(fonte);
  n.fontes.clear();
}

}  // namespace vorelian::tk

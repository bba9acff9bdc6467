// Fonts held open per interpreter; see fonte.h.
#include "plataforma/tk/fonte.h"

#include "comum/utf8.h"
#include "plataforma/tk/nucleo.h"
#include "plataforma/tk/obj.h"

namespace vorelian::tk {
namespace {

Nucleo::FonteAberta& abrir(const std::string& descricao) {
  Nucleo& n = nucleo_exigido();
  if (auto it = n.fontes.find(descricao); it != n.fontes.end()) return it->second;
  Tk_Font fonte = Tk_AllocFontFromObj(n.interp, principal_para_reter(n), Obj(descricao).get());
  if (fonte == nullptr) throw ErroTcl(Tcl_GetStringResult(n.interp));
  return n.fontes.emplace(descricao, Nucleo::FonteAberta{fonte, {}}).first->second;
}

}  // namespace

MetricasFonte metricas_fonte(const std::string& descricao) {
  Tk_FontMetrics m;
  Tk_GetFontMetrics(abrir(descricao).fonte, &m);
  return {m.ascent, m.descent, m.linespace};
}

// Tk measures a text one character at a time and adds up their advances, so
// the sum of the kept character widths is the width Tk would give.
int largura_texto(const std::string& descricao, std::string_view texto) {
  if (texto.empty()) return 0;
  Nucleo::FonteAberta& aberta = abrir(descricao);
  int largura = 0;
  for (size_t i = 0; i < texto.size();) {
    const char32_t c = comum::proximo_codigo(texto, i);
    auto [it, nova] = aberta.larguras.try_emplace(c, 0);
    if (nova) {
      std::string caractere;
      comum::anexar_utf8(caractere, c);
      // Tk reads Tcl's internal form of the text.
      const std::string interno = para_interno(caractere);
      it->second = Tk_TextWidth(aberta.fonte, interno.data(), static_cast<int>(interno.size()));
    }
    largura += it->second;
  }
  return largura;
}

void manter_aberta(const std::string& descricao) { abrir(descricao); }

void fechar_fontes(Nucleo& n) {
  for (auto& [descricao, aberta] : n.fontes) Tk_FreeFont(aberta.fonte);
  n.fontes.clear();
}

}  // namespace vorelian::tk

// Fonts held open per interpreter; see fonte.h.
#include "plataforma/tk/fonte.h"

#include "plataforma/tk/nucleo.h"
#include "plataforma/tk/obj.h"

namespace vorelian::tk {
namespace {

// How many widths a font keeps before it forgets them all.
constexpr size_t kLargurasGuardadas = 256;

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

int largura_texto(const std::string& descricao, std::string_view texto) {
  if (texto.empty()) return 0;
  Nucleo::FonteAberta& aberta = abrir(descricao);
  const std::string chave(texto);
  if (auto it = aberta.larguras.find(chave); it != aberta.larguras.end()) return it->second;
  // Tk reads Tcl's internal form of the text.
  const std::string interno = para_interno(texto);
  const int largura =
      Tk_TextWidth(aberta.fonte, interno.data(), static_cast<int>(interno.size()));
  if (aberta.larguras.size() >= kLargurasGuardadas) aberta.larguras.clear();
  aberta.larguras.emplace(chave, largura);
  return largura;
}

void manter_aberta(const std::string& descricao) { abrir(descricao); }

void fechar_fontes(Nucleo& n) {
  for (auto& [descricao, aberta] : n.fontes) Tk_FreeFont(aberta.fonte);
  n.fontes.clear();
}

}  // namespace vorelian::tk

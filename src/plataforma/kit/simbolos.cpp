// Display text split around characters above U+FFFF; see simbolos.h.
#include "plataforma/kit/simbolos.h"

#include "comum/utf8.h"

namespace vorelian::kit {
namespace {

bool so_aparencia(char32_t cp) {
  return cp == 0xFE0E || cp == 0xFE0F || cp == 0x200D;
}

}  // namespace

bool tem_simbolos(std::string_view texto) {
  for (size_t i = 0; i < texto.size();) {
    // proximo_codigo moves `i` past the character it reads, which is why the loop header has no
    // step.
    if (comum::proximo_codigo(texto, i) > 0xFFFF) return true;
  }
  return false;
}

std::vector<Trecho> separar_simbolos(std::string_view texto) {
  std::vector<Trecho> trechos;
  std::string corrente;
  for (size_t i = 0; i < texto.size();) {
    const size_t inicio = i;
    const auto cp = comum::decodificar_utf8(texto, i);
    if (!cp) {
      corrente.append(texto.substr(inicio, i - inicio));  // broken bytes pass through
    } else if (*cp > 0xFFFF) {
      // Closing the run first keeps the pieces in reading order: "a", a symbol, then "b" gives
      // three pieces, and two adjacent symbols get no empty run between them.
      if (!corrente.empty()) trechos.push_back({std::move(corrente), 0});
      // A moved-from string has an unspecified value, so it is emptied before the next run grows
      // in it.
      corrente.clear();
      trechos.push_back({"", *cp});
    } else if (!so_aparencia(*cp)) {
      corrente.append(texto.substr(inicio, i - inicio));
    }
  }
  if (!corrente.empty()) trechos.push_back({std::move(corrente), 0});
  return trechos;
}

}  // namespace vorelian::kit

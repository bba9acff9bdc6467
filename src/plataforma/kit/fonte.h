// Fonts as the kit's widgets take them.
//
// A font is a plain value: family, size in pixels (scaled by the kit's factor
// when used), weight, slant, underline and overstrike. A font given no family
// takes the process-wide default family at the moment it is made, so that
// start-up can make every unnamed font "Inter" while fonts that name their
// family (the empty text included) keep it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorelian::kit {

enum class Peso { normal, negrito };
enum class Inclinacao { normal, italico };

// The process-wide default family; "" (Tk's own default) until set.
const std::string& familia_padrao();
void definir_familia_padrao(std::string familia);

struct Fonte {
  // Family; a font made without one takes the default family of that moment.
  std::string familia = familia_padrao();
  // Size in the kit's pixels, before scaling; always >= 1 when used.
  int tamanho = 13;
  Peso peso = Peso::normal;
  Inclinacao inclinacao = Inclinacao::normal;
  bool sublinhado = false;
  bool riscado = false;

  bool operator==(const Fonte&) const = default;
};

// Shorthand for the common case: default family, given size and weight.
inline Fonte fonte(int tamanho, Peso peso = Peso::normal) {
  return Fonte{.tamanho = tamanho, .peso = peso};
}

// The Tk font description list of `f` with its size scaled and given in
// pixels (a negative Tk size): {family -size weight slant [underline] [overstrike]}.
std::vector<std::string> descricao_tk(const Fonte& f);

}  // namespace vorelian::kit

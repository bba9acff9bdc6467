// The stimulus paths of a phase, the pictures a session would miss and the
// aspect ratio of a session's pictures.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sessao/portas.h"
#include "sessao/valores.h"

namespace vorelian::sessao {

// The phase's `estimulos` paths in order; entries that are not texts are left
// out.
std::vector<std::string> caminhos_estimulos(const Json& fase);

// A phase whose pictures are not all there. A session draws a missing
// picture as an empty target and passes over a phase left with none, so the
// operator is told before it starts.
struct FiguraAusente {
  std::size_t fase = 0;               // from 1
  std::vector<std::string> ausentes;  // file names, in order, each once; none when
                                      // the phase names no picture at all
  bool operator==(const FiguraAusente&) const = default;
};

// The phases of `fases` (an experiment's phase list) that name a picture
// `figuras` does not find, or no picture at all, in phase order.
std::vector<FiguraAusente> figuras_ausentes(const Json& fases, FonteFiguras& figuras);

// Width / height shared by every picture of the session: that of the first
// stimulus, over all phases in order, that names an existing file; 1.0 when
// there is none, or when that file cannot be measured (no later file is
// tried).
double proporcao_figuras(const Json& fases, FonteFiguras& figuras);

}  // namespace vorelian::sessao

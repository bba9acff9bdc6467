// The stimulus paths of a phase and the aspect ratio of a session's pictures.
#pragma once

#include <string>
#include <vector>

#include "sessao/portas.h"
#include "sessao/valores.h"

namespace vorelian::sessao {

// The phase's `estimulos` paths in order; entries that are not texts are left
// out.
std::vector<std::string> caminhos_estimulos(const Json& fase);

// Width / height shared by every picture of the session: that of the first
// stimulus, over all phases in order, that names an existing file; 1.0 when
// there is none, or when that file cannot be measured (no later file is
// tried).
double proporcao_figuras(const Json& fases, FonteFiguras& figuras);

}  // namespace vorelian::sessao

// Helpers shared by the screens: the two-colour brand title, the fast-scrolling
// frame, the translated drop-down and the key normalisation it uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/widget.h"

namespace vorelian::telas {

// Packs the brand title at the top of `pai` (which must use pack): "Vore" in
// cream and normal weight beside "lian™" in gold and bold, both in "Source
// Serif 4" at `font_sz`, with `pady` (default none) above and below. Where
// that family is not installed Tk draws a substitute. The caller gets no
// handle: the title lives and dies with `pai`.
void criar_titulo_marca(kit::Widget& pai, int font_sz = 28, std::optional<kit::Margem> pady = {});

// The picture at `caminho` laid flat over `bg_rgb` through its own alpha, so
// that its transparent parts blend into a screen of that colour (default:
// the screens' gray10). Throws imagem::ErroImagem when it cannot be decoded.
imagem::ImagemRgb carregar_marca(const std::filesystem::path& caminho,
                                 imagem::Rgb bg_rgb = {26, 26, 26});

// The screens' scrollable frame: the kit's own, with each wheel step moving
// the content MULTIPLICADOR times as far (one notch of a standard wheel, a
// delta of 120, moves 80 px instead of 20). The same rules hold otherwise:
// only events inside its canvas count, Shift turns the wheel sideways, and a
// view that shows the whole content in that direction does not move.
class ScrollRapido : public kit::QuadroRolavel {
 public:
  static constexpr int MULTIPLICADOR = 4;

  explicit ScrollRapido(kit::Widget& pai, const kit::OpcoesQuadroRolavel& opcoes = {});

  // Moves the view by -trunc(delta / 6) * MULTIPLICADOR units (pixels).
  void ao_rodar(const kit::EventoRoda& evento) override;
};

// The translation-key suffix of a stored Portuguese value, so that values such
// as "Só texto" find their text under an ASCII key ("so_texto"): full
// lower-case, canonical decomposition, nonspacing marks dropped, every run of
// characters other than a-z and 0-9 made one "_", and "_" trimmed from both
// ends. Letters with no ASCII base (ß, ø, non-Latin scripts) are separators.
// The result may be empty. Invalid UTF-8 bytes count as separators.
std::string normalizar_chave(std::string_view chave);

}  // namespace vorelian::telas

// The kit's scaling factor.
//
// Sizes handed to kit widgets (widths, heights, radii, border widths, font
// sizes, image display sizes, window sizes) are multiplied by this factor;
// positions (x, y, relative places, paddings) are not. X11 gives Tk no
// per-window scaling of its own, so the factor is 1.0 until someone sets it.
#pragma once

namespace vorelian::kit {

// The current factor; always > 0.
double fator_escala();

// Sets the factor for widgets made or redrawn from now on. A value <= 0 is
// ignored (a programmer mistake, asserted in debug builds).
void definir_fator_escala(double fator);

// `tamanho` scaled and rounded to whole pixels.
int escalar(double tamanho);

}  // namespace vorelian::kit

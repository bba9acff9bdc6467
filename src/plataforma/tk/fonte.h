// Tk fonts held open for the life of the interpreter, one per description.
//
// Tk frees a font when nothing uses it any more, and building one again means
// searching the installed fonts. The kit measures text before it draws it and
// redraws text in a few fonts over and over, so it measures through these
// handles (in C, no Tcl command) and its canvas items, which name the same
// descriptions, find the font still open.
//
// Each font also remembers the width of every character measured in it, and
// a text's width is the sum of its characters' (as Tk adds them up): Tk
// measures through a path that waits for the X server one call in ten (it
// syncs to catch X errors), and the kit measures every new text, such as a
// count that changes, for the size a widget asks and for its drawing.
#pragma once

#include <string>
#include <string_view>

namespace vorelian::tk {

struct MetricasFonte {
  int ascendente = 0, descendente = 0, altura_linha = 0;  // pixels
};

// `descricao` is a Tk font description as text ("{Inter} -16 bold roman").
// Both throw ErroTcl when Tk cannot make the font; UI thread only.
MetricasFonte metricas_fonte(const std::string& descricao);
// Width in pixels of `texto` (one line, standard UTF-8) drawn in the font.
int largura_texto(const std::string& descricao, std::string_view texto);
// Holds the font open, for widgets Tk gives it by default (a new entry takes
// TkTextFont before the kit sets its own font): found open, it costs a
// lookup instead of a search of the installed fonts at every widget made.
void manter_aberta(const std::string& descricao);

}  // namespace vorelian::tk

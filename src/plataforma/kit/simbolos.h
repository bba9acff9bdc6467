// Splitting display text into what Tk can draw and what it cannot.
//
// Tk 8.6 on X11 draws a replacement box for every character above U+FFFF,
// whatever the font. The kit draws those characters itself, as glyph images
// (glifos.h), so text meant for display is cut into runs of ordinary text and
// single symbols. Presentation selectors (U+FE0E, U+FE0F) and the zero-width
// joiner only steer how a symbol looks; they are left out of what is drawn.
// The text a widget was given is always kept and returned unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorelian::kit {

// One piece of display text: either a run of text Tk draws itself
// (`simbolo` == 0) or one character above U+FFFF (`texto` empty).
struct Trecho {
  std::string texto;
  char32_t simbolo = 0;

  bool operator==(const Trecho&) const = default;
};

// True when `texto` holds a character above U+FFFF.
bool tem_simbolos(std::string_view texto);

// The pieces of one line of UTF-8 text, in order. Line breaks stay inside text
// runs; bytes that are not valid UTF-8 pass through as text.
std::vector<Trecho> separar_simbolos(std::string_view texto);

}  // namespace vorelian::kit

// BackSpace and Delete that remove a whole character. Tk 8.6 holds a
// character above U+FFFF (an emoji) as two UTF-16 code units, and its own
// entry and text bindings remove one of them, leaving half a character in
// the text. These bindings remove both halves of a pair together and leave
// every other case (a selection, any other character) to Tk.
#pragma once

#include "plataforma/tk/vida.h"
#include "plataforma/tk/widget.h"

namespace vorelian::kit {

enum class Editor { entrada, texto };  // a Tk entry or a Tk text widget

// Binds <BackSpace> and <Delete> on `alvo` (the editor itself or a binding
// tag of it that comes before its class), owned by `dono`.
void apagar_caracteres_inteiros(const tk::Widget& alvo, const tk::Widget& editor, Editor tipo,
                                const tk::Vida& dono);

}  // namespace vorelian::kit

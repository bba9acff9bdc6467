// The language selector: three small buttons "PT", "EN" and "ES" floating in
// the bottom-right corner of a screen. A press stores the language and
// rebuilds the current screen, since widgets already shown keep the texts
// they were built with; the selector's highlight follows only through that
// rebuild.
#pragma once

#include <string_view>

#include "plataforma/kit/quadro.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

// Builds the selector in `pai`, placed (not packed) so that its bottom-right
// corner sits max(12, font_size) px left of and max(10, font_size) px above
// the parent's. The current language's button is highlighted. A caller may
// pack further widgets into the returned frame.
kit::Quadro& criar_seletor(kit::Widget& pai, Contexto& app, int font_size = 13);

// Tk's own dialogs (message boxes, choosers) in the current language.
void aplicar_idioma_dialogos();

// What a selector button does: definir_idioma(idioma), then navigates to the
// current screen's name (to "perfil" while no screen of the table is shown),
// without named arguments. When the language cannot be stored an error box
// says so and nothing else changes: language, table and screen stay.
void trocar_idioma(std::string_view idioma, Contexto& app);

}  // namespace vorelian::telas

// A stored field named as the editor labels it: messages about a stored
// value (the session's pre-start refusal, the editor's own checks) never
// show the key it is stored under.
#pragma once

#include <string>
#include <string_view>

namespace vorelian::telas {

// The editor's label of a phase's field or schedule parameter `chave`
// (sessao::rotulo_do_campo), in the current language; the key itself for
// one the editor does not name.
std::string rotulo_campo(std::string_view chave);

}  // namespace vorelian::telas

// The two percent-encodings the backend calls use, both over the UTF-8 bytes
// of the text with upper-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelian::http {

// Keeps ASCII letters, digits, "_", ".", "-", "~" and "/"; every other byte
// becomes %XX (a space is %20). For filter values and object paths.
std::string codificar_caminho(std::string_view texto);

// Form style: keeps ASCII letters, digits, "_", ".", "-" and "~", writes a
// space as "+" and every other byte as %XX ("*" is %2A, "+" is %2B).
std::string codificar_formulario(std::string_view texto);

// "k1=v1&k2=v2" in the given order, each key and value form-encoded.
std::string montar_consulta(const std::vector<std::pair<std::string, std::string>>& parametros);

}  // namespace vorelian::http

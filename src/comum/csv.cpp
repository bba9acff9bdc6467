// CSV rows; see csv.h.
#include "comum/csv.h"

namespace vorelian::comum {
namespace {

void escrever_campo(std::string& saida, std::string_view campo) {
  if (campo.find_first_of(",\"\r\n") == std::string_view::npos) {
    saida += campo;
    return;
  }
  saida += '"';
  for (char c : campo) {
    // A quote inside the field is written twice: a"b becomes "a""b".
    if (c == '"') saida += '"';
    saida += c;
  }
  saida += '"';
}

}  // namespace

void escrever_linha_csv(std::string& saida, const std::vector<std::string>& campos) {
  // Empty fields keep their commas, so two of them give a lone comma; no fields at all give just
  // the line end.
  for (std::size_t i = 0; i < campos.size(); ++i) {
    if (i) saida += ',';
    escrever_campo(saida, campos[i]);
  }
  saida += "\r\n";
}

}  // namespace vorelian::comum

// An experiment's name as the participant-flow screens show it; see nome_experimento.h.
#include "telas/participante/nome_experimento.h"

#include "comum/python.h"

namespace vorelian::telas {
namespace {

// Picks the text that names an experiment from its JSON record, tolerating records that are not
// objects and values that are not text.
std::string como_texto(const nlohmann::ordered_json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  // Null is handled apart because Python's text for it would be "None".
  return valor.is_null() ? "" : comum::py_str(valor);
}

}  // namespace

std::string nome_experimento(const nlohmann::ordered_json& experimento, std::string_view sem_nome) {
  if (!experimento.is_object()) return std::string(sem_nome);
  const auto exibido = experimento.find("nome_exibido");
  // An empty `nome_exibido` falls through to `nome`: {"nome_exibido": "", "nome": "A"} gives "A".
  if (exibido != experimento.end() && comum::py_verdadeiro(*exibido)) return como_texto(*exibido);
  const auto nome = experimento.find("nome");
  return nome != experimento.end() ? como_texto(*nome) : std::string(sem_nome);
}

}  // namespace vorelian::telas

// The screens registered for navigation, by name.
#include "telas/quadro/tabela_telas.h"

#include <map>
#include <stdexcept>
#include <string>

namespace vorelian::telas {
namespace {

std::map<std::string, FabricaTela, std::less<>>& TELAS() {
  static std::map<std::string, FabricaTela, std::less<>> telas;
  return telas;
}

}  // namespace

void registrar_tela(std::string_view nome, FabricaTela fabrica) {
  TELAS().insert_or_assign(std::string(nome), fabrica);
}

bool tela_existe(std::string_view nome) {
  return TELAS().contains(nome);
}

TelaConstruida construir_tela(std::string_view nome, Contexto& app,
                              const ArgumentosTela& argumentos) {
  const auto e = TELAS().find(nome);
  if (e == TELAS().end()) throw std::out_of_range("no screen named \"" + std::string(nome) + "\"");
  return e->second(app, argumentos);
}

}  // namespace vorelian::telas

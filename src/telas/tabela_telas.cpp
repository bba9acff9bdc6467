/*
 * Turns a screen name into a built screen through one fixed table of names and factories. Both
 * public functions use the same linear search, so a name that tela_existe accepts is also one that
 * construir_tela can build. Entries made by provisoria build a TelaProvisoria that shows the
 * entry's name.
 */
#include "telas/tabela_telas.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "telas/tela_encerramento.h"
#include "telas/tela_execucao.h"
#include "telas/tela_identificacao.h"
#include "telas/tela_instrucoes.h"
#include "telas/tela_login.h"
#include "telas/tela_perfil.h"
#include "telas/tela_provisoria.h"
#include "telas/tela_selecao.h"

namespace vorelian::telas {
namespace {

using Fabrica = std::function<Tela&(VorelianApp&, const ArgumentosTela&)>;

struct EntradaTela {
  std::string_view nome;
  Fabrica fabrica;
};

// The factory keeps only a view of `nome`, so the characters must outlive it. The string literals
// passed in tabela() do.
Fabrica provisoria(std::string_view nome) {
  return [nome](VorelianApp& app, const ArgumentosTela&) -> Tela& {
    return kit::criar<TelaProvisoria>(app, std::string(nome));
  };
}

const std::array<EntradaTela, 11>& tabela() {
  // Built on the first call and kept until the program ends, so the pointers that procurar returns
  // stay valid. The array size is part of the type and must grow with a new entry.
  static const std::array<EntradaTela, 11> telas{{
      {"perfil",
       [](VorelianApp& a, const ArgumentosTela&) -> Tela& { return kit::criar<TelaPerfil>(a); }},
      {"login",
       [](VorelianApp& a, const ArgumentosTela&) -> Tela& { return kit::criar<TelaLogin>(a); }},
      {"experimentos", provisoria("experimentos")},
      {"editor", provisoria("editor")},
      {"identificacao",
       [](VorelianApp& a, const ArgumentosTela&) -> Tela& {
         return kit::criar<TelaIdentificacao>(a);
       }},
      {"selecao",
       [](VorelianApp& a, const ArgumentosTela&) -> Tela& { return kit::criar<TelaSelecao>(a); }},
      {"instrucoes",
       [](VorelianApp& a, const ArgumentosTela&) -> Tela& {
         return kit::criar<TelaInstrucoes>(a);
       }},
      {"execucao",
       [](VorelianApp& a, const ArgumentosTela&) -> Tela& { return kit::criar<TelaExecucao>(a); }},
      {"encerramento",
       [](VorelianApp& a, const ArgumentosTela&) -> Tela& {
         return kit::criar<TelaEncerramento>(a);
       }},
      {"tecnico", provisoria("tecnico")},
      {"historico", provisoria("historico")},
  }};
  return telas;
}

// Compares names exactly, case included, and returns nullptr when none matches.
const EntradaTela* procurar(std::string_view nome) {
  for (const EntradaTela& e : tabela()) {
    if (e.nome == nome) return &e;
  }
  return nullptr;
}

}  // namespace

bool tela_existe(std::string_view nome) {
  return procurar(nome) != nullptr;
}

Tela& construir_tela(std::string_view nome, VorelianApp& app, const ArgumentosTela& argumentos) {
  const EntradaTela* e = procurar(nome);
  // Checked before the entry is used, because procurar reports an unknown name with a null
  // pointer.
  if (e == nullptr) throw std::out_of_range("no screen named \"" + std::string(nome) + "\"");
  return e->fabrica(app, argumentos);
}

}  // namespace vorelian::telas

// The table of screens: each screen's name and how it is built; see tabela_telas.h.
#include "telas/quadro/tabela_telas.h"

#include <array>
#include <stdexcept>
#include <string>

#include "telas/editor/tela_editor.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/historico/tela_historico.h"
#include "telas/participante/tela_encerramento.h"
#include "telas/participante/tela_identificacao.h"
#include "telas/participante/tela_instrucoes.h"
#include "telas/participante/tela_login.h"
#include "telas/participante/tela_perfil.h"
#include "telas/participante/tela_selecao.h"
#include "telas/tecnico/tela_tecnico.h"

namespace vorelian::telas {
namespace {

using Fabrica = TelaConstruida (*)(Contexto&, const ArgumentosTela&);

// Maps each screen name to the function that builds it. tela_existe and construir_tela both look
// names up through procurar, so they cannot disagree about which names are valid. A new screen
// needs one entry in TELAS, with construir<T> unless it takes named arguments.
struct EntradaTela {
  std::string_view nome;
  Fabrica fabrica;
};

// The editor needs its own factory because construir<T> ignores the named arguments, while this
// screen takes `experimento`. No close handler is given, so encerravel stays nullptr and a close
// request made in the editor asks the user.
TelaConstruida construir_editor(Contexto& app, const ArgumentosTela& argumentos) {
  return {kit::criar<TelaEditor>(app, argumentos.experimento)};
}

constexpr std::array<EntradaTela, 11> TELAS{{
    {"perfil", construir<TelaPerfil>},
    {"login", construir<TelaLogin>},
    {"experimentos", construir<TelaExperimentos>},
    {"editor", construir_editor},
    {"identificacao", construir<TelaIdentificacao>},
    {"selecao", construir<TelaSelecao>},
    {"instrucoes", construir<TelaInstrucoes>},
    {"execucao", construir<TelaExecucao>},
    {"encerramento", construir<TelaEncerramento>},
    {"tecnico", construir<TelaTecnico>},
    {"historico", construir<TelaHistorico>},
}};

// A linear, case-sensitive search. The pointer refers to the constant table, so it stays valid for
// the whole run; nullptr means the name is not listed.
const EntradaTela* procurar(std::string_view nome) {
  for (const EntradaTela& e : TELAS) {
    if (e.nome == nome) return &e;
  }
  return nullptr;
}

}  // namespace

bool tela_existe(std::string_view nome) {
  return procurar(nome) != nullptr;
}

TelaConstruida construir_tela(std::string_view nome, Contexto& app,
                              const ArgumentosTela& argumentos) {
  const EntradaTela* e = procurar(nome);
  // Checked here too, so that a caller that skipped tela_existe gets an exception instead of a
  // null dereference.
  if (e == nullptr) throw std::out_of_range("no screen named \"" + std::string(nome) + "\"");
  return e->fabrica(app, argumentos);
}

}  // namespace vorelian::telas

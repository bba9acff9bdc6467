// The program's screens by name, as navigation reaches them.
#include "shell/telas_programa.h"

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
#include "telas/quadro/tabela_telas.h"
#include "telas/tecnico/tela_tecnico.h"

namespace vorelian {
namespace {

using namespace telas;

// The editor's constructor takes the experiment as well as the context, so it is registered
// through this function instead of construir<T>; the experiment comes straight from the arguments
// given to the navigation.
TelaConstruida construir_editor(Contexto& app, const ArgumentosTela& argumentos) {
  return {kit::criar<TelaEditor>(app, argumentos.experimento)};
}

}  // namespace

// The strings here are the names that navigation asks for, so a renamed entry needs the same
// change wherever navegar is called with it. The table has to be filled before the first
// navigation: VorelianApp's constructor calls this just before navegar("perfil").
void registrar_telas() {
  registrar_tela("perfil", construir<TelaPerfil>);
  registrar_tela("login", construir<TelaLogin>);
  registrar_tela("experimentos", construir<TelaExperimentos>);
  registrar_tela("editor", construir_editor);
  registrar_tela("identificacao", construir<TelaIdentificacao>);
  registrar_tela("selecao", construir<TelaSelecao>);
  registrar_tela("instrucoes", construir<TelaInstrucoes>);
  registrar_tela("execucao", construir<TelaExecucao>);
  registrar_tela("encerramento", construir<TelaEncerramento>);
  registrar_tela("tecnico", construir<TelaTecnico>);
  registrar_tela("historico", construir<TelaHistorico>);
}

}  // namespace vorelian

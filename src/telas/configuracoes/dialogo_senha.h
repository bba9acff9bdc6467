// The staff password change: a modal dialog for one profile ("professor",
// "pesquisador" or "tecnico") that checks the current password where one is
// asked for, checks the new one, stores it and says where it was stored.
//
// The dialog is built visible and topmost over the root window, whose
// topmost flag is off while it is open; it takes the input grab 100 ms after
// it is built and gives it back to the window that held it before (a dialog
// it was opened from) when it closes. The passwords live only in its
// entries, and in the worker of a press of Save until it ends: nothing keeps
// them afterwards.
#pragma once

#include <functional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

enum class ErroSenhaNova { nenhum, curta, diferente };

// The checks of a new password, as typed (nothing trimmed): at least 4 code
// points, and equal to its confirmation.
ErroSenhaNova validar_senha_nova(const std::string& nova, const std::string& confirmacao);

// The shown name of a password profile; any other value counts as "pesquisador".
std::string nome_perfil(const std::string& perfil);

struct DialogoSenha {
  kit::JanelaDialogo& janela;
  kit::Entrada* atual;  // nullptr when the current password is not asked for
  kit::Entrada& nova;
  kit::Entrada& confirmar;
  kit::Rotulo& mensagem;
  kit::Botao& cancelar;
  kit::Botao& salvar;
  std::function<void()> fechar;  // as Cancel; harmless once the dialog is gone
};

// Opens the dialog for `perfil_alvo`, centred on a screen `sw` by `sh`, and
// returns at once. With `requer_senha_atual` the current password is asked
// for and checked first. Stores through config_senhas(); the check and the
// store wait for the backend, so they run on a worker while the dialog shows
// "..." and its Save button is disabled.
DialogoSenha abrir_dialogo_senha(Contexto& app, const std::string& perfil_alvo,
                                 bool requer_senha_atual, int sw, int sh);

}  // namespace vorelian::telas

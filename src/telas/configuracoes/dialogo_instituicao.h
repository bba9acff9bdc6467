// The institution rename: a modal dialog that checks the new name, asks the
// backend to rename the institution on a worker thread and, once the backend
// has accepted, writes the name into the identity file and the session
// state, then shows it on the card that opened the dialog.
//
// The worker never touches the session state or a widget: its result is
// posted to the user-interface thread, where the session state is changed
// even when the dialog has been closed meanwhile (the rename did happen), and
// the dialog's message and the card only while they exist.
#pragma once

#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

enum class ErroNomeInstituicao { nenhum, vazio, curto, igual };

// The checks of a new name: `novo` is the typed text trimmed; it must not be
// empty, must have 3 code points or more and differ from `atual` as passed.
ErroNomeInstituicao validar_nome_instituicao(const std::string& novo, const std::string& atual);

struct DialogoInstituicao {
  kit::JanelaDialogo& janela;
  kit::Entrada& nome;
  kit::Rotulo& mensagem;
  kit::Botao& cancelar;
  kit::Botao& salvar;
};

// Opens the dialog with `inst_atual` as the current name, centred on a
// screen `sw` by `sh`, and returns at once. After a rename `cartao` (which
// may be nullptr) shows the new name.
DialogoInstituicao abrir_dialogo_instituicao(Contexto& app, const std::string& inst_atual,
                                             kit::Rotulo* cartao, int sw, int sh);

}  // namespace vorelian::telas

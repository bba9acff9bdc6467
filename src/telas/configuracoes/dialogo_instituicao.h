// The institution rename: a modal dialog that checks the new name, runs the
// rename (sync/renomeacao.h: the backend, the identity file, the identity in
// force, the key backup) on a worker thread and shows what it did, or what
// failed, then the new name on the card that opened the dialog. While a
// rename runs, Save takes no second press.
//
// The worker touches no widget: its result is posted to the user-interface
// thread, where the dialog's message and the card change only while they
// exist (the rename stands when the dialog was closed meanwhile).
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
// may be nullptr) shows the new name, and the card's notice of a damaged
// identity file, `aviso` (may be nullptr), goes.
DialogoInstituicao abrir_dialogo_instituicao(Contexto& app, const std::string& inst_atual,
                                             kit::Rotulo* cartao, int sw, int sh,
                                             kit::Rotulo* aviso = nullptr);

}  // namespace vorelian::telas

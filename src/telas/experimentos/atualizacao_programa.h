// The user's side of a program update, shared by the screens that offer one
// (the technician screen and the experiments screen): the confirmation
// dialog before a download, the download's start with the offer's addresses,
// the failure told in the user's language, and the start of the replacement
// step once a verified release is prepared, which closes the program.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "atualizacao/instalador.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/tk/vida.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

struct ConfirmacaoUpdate {
  kit::JanelaDialogo& janela;
  kit::Botao& ok;
  kit::Botao& cancelar;
};

// The 440 x 250 confirmation for version `versao`, centred on the screen,
// topmost, taking the input grab 100 ms after it opens; the root window's
// topmost flag is left as it is. OK closes it and then runs `ao_confirmar`
// while `dono` lives; cancel and the close box only close it.
ConfirmacaoUpdate abrir_confirmacao_update(Contexto& app, const tk::Vida& dono,
                                           const std::string& versao,
                                           std::function<void()> ao_confirmar);

// What a screen hands to the download's worker; the callbacks run on the
// user-interface thread, and only while `dono` lives.
struct RetornosUpdate {
  std::function<void(const std::string& texto)> progresso;
  std::function<void(const atualizacao::VersaoPreparada& versao)> concluido;
  // The failure as texto_erro_update gives it.
  std::function<void(const std::string& erro)> erro;
};

// The user's text for a failed update: what went wrong, in the active
// language, then the client's or file system's own description in brackets
// when there is one.
std::string texto_erro_update(const atualizacao::ErroAtualizacao& erro);

// Starts downloading the release from `enderecos` (tried in order) under a
// name taken from the first one (`nome_padrao` when it gives none), checked
// with the installation's update key and prepared in the installation folder.
std::shared_ptr<atualizacao::Download> iniciar_download_update(
    const tk::Vida& dono, std::vector<std::string> enderecos, const std::string& nome_padrao,
    RetornosUpdate retornos);

// Starts the replacement of the installed program by `versao` and closes
// the program once the user has read the notice. When the prepared release
// is gone, or when the step cannot start, a message box says so and the
// program stays open; false then.
bool executar_instalador(Contexto& app, const atualizacao::VersaoPreparada& versao);

}  // namespace vorelian::telas

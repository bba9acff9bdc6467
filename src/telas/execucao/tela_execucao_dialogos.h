// The session screen's own dialogs: the Escape question, the pre-test's save
// question and the saved-data notice.
//
// Each is a small window of the root window (not of the session screen, so it
// outlives a screen that ends while it is open), centred on the screen, with
// an empty title, not resizable and topmost; the root window's topmost flag is
// lowered while it is open so the two do not fight, and the input grab is
// taken 100 ms after it appears. The answer is handed to a continuation after
// the dialog has closed; the caller guards that continuation against its own
// death.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "sessao/resultados.h"

namespace vorelian::telas {

class DialogoSessao : public kit::JanelaDialogo {
 public:
  // A `largura` x `altura` window of `dona` centred on the screen.
  DialogoSessao(kit::JanelaBase& dona, int largura, int altura);

  // Destroys the dialog; with `restaurar_topo` the root window is made
  // topmost again.
  void fechar(bool restaurar_topo);

  // The buttons in the order they were made, left to right (tests).
  const std::vector<kit::Botao*>& botoes() const { return botoes_; }

 protected:
  kit::Botao& adicionar_botao(kit::Widget& pai, kit::OpcoesBotao opcoes);

 private:
  kit::JanelaBase& dona_;
  std::vector<kit::Botao*> botoes_;
};

// "Deseja encerrar o experimento?" with "Continuar experimento" (answers
// false, as the close button does) and "Encerrar" (true). Either answer makes
// the root window topmost again.
DialogoSessao& abrir_dialogo_esc(kit::JanelaBase& dona,
                                 std::function<void(bool encerrar)> resposta);

// The pre-test's save question: "não" (false, as the close button) and
// "sim" (true). The root window is made topmost again.
DialogoSessao& abrir_pergunta_salvar(kit::JanelaBase& dona,
                                     std::function<void(bool salvar)> resposta);

// "Dados salvos com sucesso" with the folder and the file name of the saved
// file (both empty for an empty path), a warning naming the configured folder
// when it was refused, a long folder or name cut in its middle, and "Sair",
// which, as the close button, closes it and calls `sair`. The root window
// stays lowered.
DialogoSessao& abrir_aviso_salvo(kit::JanelaBase& dona, const sessao::ArquivoSalvo& salvo,
                                 std::function<void()> sair);

}  // namespace vorelian::telas

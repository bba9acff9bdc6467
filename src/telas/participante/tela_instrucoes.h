// The instructions screen ("instrucoes"): shows the chosen experiment's
// instructions before its run, for a participant's run and for a pre-test
// started from the editor alike. Continue opens the run ("execucao"); Back
// returns to where the run was chosen. An experiment without instructions
// skips the screen.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

inline constexpr int LINHAS_INSTRUCOES = 25;

// The text shown for the instructions `instrucoes`: white space removed at
// both ends, then at most the first LINHAS_INSTRUCOES lines (cut at "\n").
// Empty means the screen is skipped.
std::string texto_instrucoes(std::string_view instrucoes);

class TelaInstrucoes : public Tela {
 public:
  explicit TelaInstrucoes(Contexto& app);

  // Both nullptr when the screen is being skipped.
  kit::Rotulo* texto() const { return texto_; }
  kit::Rotulo* nome() const { return nome_; }
  kit::Botao* btn_voltar() const { return btn_voltar_; }
  kit::Botao* btn_continuar() const { return btn_continuar_; }

 private:
  void continuar();
  void voltar();

  // Widgets of this screen, alive as long as it is.
  kit::Rotulo* texto_ = nullptr;
  kit::Rotulo* nome_ = nullptr;
  kit::Botao* btn_voltar_ = nullptr;
  kit::Botao* btn_continuar_ = nullptr;
};

}  // namespace vorelian::telas

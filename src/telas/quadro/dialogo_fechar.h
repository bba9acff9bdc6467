// The closing question of the root window: "Deseja fechar o Vorelian?" with
// "Sim" (the program ends) and "Não". Sized from the screen, centred on it,
// shown 150 ms after it is built and modal 100 ms later. While it is open the
// root window is not topmost, so the question stands above it; "Não" makes a
// full-screen root window topmost again.
#pragma once

#include "plataforma/kit/botao.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

struct MedidasDialogoFechar {
  int dlg_w, dlg_h, x, y;
  int fonte_pergunta, fonte_botoes;
  int botao_w, botao_h;
  bool operator==(const MedidasDialogoFechar&) const = default;
};

MedidasDialogoFechar medidas_dialogo_fechar(int sw, int sh);

struct DialogoFechar {
  kit::JanelaDialogo& dlg;
  kit::Botao& sim;
  kit::Botao& nao;
};

// Builds the question (hidden at first) and returns at once.
DialogoFechar abrir_dialogo_fechar(Contexto& app);

}  // namespace vorelian::telas

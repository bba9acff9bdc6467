// The first-run question for the results folder: while the settings hold no
// folder (`pasta_csv` absent, null or ""), start-up shows the default results
// folder, lets the user pick another one that can be written, and stores the
// folder shown when the user confirms (or closes the window: there is no
// cancel). When the question is back because the settings file was
// damaged (kept aside, comum/danificado.h), it says so and where it was kept.
//
// The dialog is transient to the root window, shown topmost 250 ms after it
// is built and modal at once, so it stands above a topmost full-screen root
// window and the splash. The folder chooser and the error boxes come from
// tk::dialogos() and are parented to the dialog, so they stack above it.
#pragma once

#include "plataforma/kit/botao.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

struct MedidasDialogoPasta {
  int font_label, font_botao, font_small;
  int btn_h, btn_w, raio_botao;
  int dlg_w, dlg_h, x, y;
  int quebra;  // wrap length of the explanation and of the folder
  bool operator==(const MedidasDialogoPasta&) const = default;
};

MedidasDialogoPasta medidas_dialogo_pasta(int sw, int sh);

// The parts of an open question; all nullptr when none was built.
struct DialogoPasta {
  kit::JanelaDialogo* dlg = nullptr;
  kit::Rotulo* pasta = nullptr;  // the folder shown
  kit::Botao* alterar = nullptr;
  kit::Botao* confirmar = nullptr;
};

// Builds the question (hidden for 250 ms) when no folder is stored; does
// nothing otherwise. Returns at once.
DialogoPasta verificar_pasta_csv(Contexto& app);

}  // namespace vorelian::telas

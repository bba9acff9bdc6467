// The modal dialogs of the settings cards start and end alike: the root
// window stops being topmost before the dialog is made; the dialog is not
// resizable, topmost, centred on the screen, and takes the input grab 100 ms
// later. Closing it by any path makes the root window topmost again (in
// either window mode) and destroys it; the modal dialog beneath, if any,
// then takes the grab back (the kit's windows do that for every dialog).
#pragma once

#include <functional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

struct DialogoModal {
  kit::JanelaDialogo& janela;  // tree-owned, a child of the root window
  // The closing step above; harmless once the dialog is gone.
  std::function<void()> fechar;
};

// A dialog `largura` by `altura`, centred on a screen `sw` by `sh`.
DialogoModal criar_dialogo_modal(Contexto& app, const std::string& titulo, int largura,
                                 int altura, int sw, int sh);

// Once its content is built: the dialog grows taller than `altura` when its
// content asks for more (never beyond the `sh` high screen), centred again
// on the `sw` by `sh` screen, so that nothing of it is cut at its foot.
void ajustar_altura_modal(kit::JanelaDialogo& janela, int largura, int altura, int sw, int sh);

// A field of a card dialog: its caption in "gray60" above an entry `largura`
// by `altura` (showing `mostrar` for each character when it is not empty),
// with `abaixo` pixels below it.
kit::Entrada& criar_campo_modal(kit::Widget& pai, const std::string& rotulo, int fonte, int largura,
                                int altura, int abaixo, const std::string& mostrar = "");

// The dialog's message line, empty at first, wrapped at `quebra` pixels.
kit::Rotulo& criar_mensagem_modal(kit::Widget& pai, int fonte, int quebra, int abaixo);

struct MedidasBotoesModal {
  int fonte, largura, altura;
  int vao = 12;  // between the two buttons
};
// "" stands for the usual Cancel and Save.
struct TextosBotoesModal {
  std::string cancelar, salvar;
};
struct BotoesModal {
  kit::Botao& cancelar;
  kit::Botao& salvar;
};
// The sizes of a card dialog with entry fields, from the screen height `sh`;
// the dialogs differ only in their height `dlg_h`.
struct MedidasDialogoCampos {
  int font_label, font_botao, entry_w, btn_h, btn_w, dlg_w, dlg_h;
  bool operator==(const MedidasDialogoCampos&) const = default;
};
MedidasDialogoCampos medidas_dialogo_campos(int sh, int dlg_h);

// Cancel ("gray30") and Save (bold, blue) side by side in `linha`: the
// dialog's cancel and default buttons.
BotoesModal criar_botoes_modal(kit::Widget& linha, MedidasBotoesModal m,
                               std::function<void()> cancelar, std::function<void()> salvar,
                               const TextosBotoesModal& textos = {});

}  // namespace vorelian::telas

// The picture import on screen, shared by the picture gallery and the
// experiments browser: the dialog that offers files or a folder, the
// conversion run file after file on a worker while a progress window shows
// how far it got, and the message that says what failed. The conversion
// itself is importacao_figuras.h.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/kit/widget.h"
#include "telas/galerias/importacao_figuras.h"

namespace vorelian::telas {

// Sizes of the source dialog on a screen of `sw` x `sh` pixels.
struct MedidasDialogoImportacao {
  int largura, altura, x, y;  // the window, centred on the screen
  int btn_w, btn_h, raio;     // all three buttons
  int fonte_titulo, fonte_nota, fonte_escolha, fonte_cancelar;
  bool operator==(const MedidasDialogoImportacao&) const = default;
};
MedidasDialogoImportacao medidas_dialogo_importacao(int sw, int sh);

// Opens the source dialog over the window holding `painel`: a heading, `nota`,
// "📄  Selecionar arquivo(s)", "📁  Selecionar pasta" and Cancel. It is built
// hidden and shown 250 ms later, topmost, and takes the input grab 100 ms
// after that. A choice closes it and asks through the system chooser (the
// panel's window lowered meanwhile); the pictures chosen, or those directly
// in the folder chosen, go to `importar`. Nothing follows a cancelled
// chooser, a folder without pictures or a panel that died. A folder that
// cannot be listed throws from the button's command.
void abrir_importacao_figuras(kit::Widget& painel, const std::string& nota,
                              std::function<void(std::vector<std::filesystem::path>)> importar);

// Creates `destino` (throwing when it cannot), then converts `arquivos` into
// it one after another on the shared worker pool, in order, while a modal
// window over `painel`'s window shows how many are done. At the end, once
// Tk is idle, the window closes and then `terminou` gets the result on the
// UI thread, unless `painel` died meanwhile.
void importar_figuras(kit::Widget& painel, std::vector<std::filesystem::path> arquivos,
                      std::filesystem::path destino,
                      std::function<void(const ResultadoImportacao&)> terminou);

// When some file failed, says how many came in, how many failed and the
// first reason (an error when none came in) and returns true; otherwise
// shows nothing and returns false.
bool avisar_falhas_importacao(kit::Widget& painel, const ResultadoImportacao& resultado);

}  // namespace vorelian::telas

// The user manual inside the program: a large modal window holding the PDF
// viewer above a close button, or, when the manual file is missing, a small
// notice that says so. Opened from the experiments screen's options menu.
#pragma once

#include <filesystem>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "telas/manual/visor_pdf.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

// The manual's path: "manual/Manual_Vorelian.pdf" in the installation folder.
std::filesystem::path caminho_manual();

// Size and place of the manual window on a screen `sw` by `sh` pixels:
// at most 1000 x 860, 80% of the width and 90% of the height, centred.
struct GeometriaManual {
  int largura, altura, x, y;
};
GeometriaManual geometria_manual(int sw, int sh);

// What abrir_manual() opened; the window owns the rest, and all of it lives
// only as long as the window.
struct JanelaManual {
  kit::JanelaDialogo& janela;
  VisorPDF* visor;    // null for the notice
  kit::Botao& botao;  // "Fechar", or the notice's "OK"
};

// Opens the manual window (modal 100 ms later) when the manual is a regular
// file, else the missing-manual notice (modal at once). Closing the window by
// its button or its title bar closes the document first. Every call opens a
// new window.
JanelaManual abrir_manual(Contexto& app);

}  // namespace vorelian::telas

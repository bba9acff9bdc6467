// An image type of our own for opaque RGB pictures on TrueColor screens.
//
// A Tk photo shows its picture through a colour table (each of its 256
// colours asked of the X server one round trip at a time, again whenever no
// photo has been shown for a moment) and dithers it; a TrueColor screen needs
// neither. An opaque image packs its samples into the screen's pixel format
// and puts them into a server pixmap when a widget first takes it, and
// copies from there on every redraw. The pixmap lives while a widget shows
// the image, as a photo's converted copy does.
#pragma once

#include <cstdint>
#include <string>

namespace vorelian::tk {

// Whether the main window's screen shows opaque images (TrueColor). UI thread.
bool tela_mostra_imagem_opaca();

// Makes an opaque image of `largura` x `altura` packed RGB samples (rows top
// to bottom, copied) and returns its name; `image delete` frees it. UI
// thread. Throws std::invalid_argument for a size without pixels, ErroTcl
// when Tk refuses the image.
std::string criar_imagem_opaca(const uint8_t* rgb, int largura, int altura);

}  // namespace vorelian::tk

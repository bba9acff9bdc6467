// The program's own pictures shown at start-up (the splash banner, the window
// icon), decoded and scaled without waiting for the general picture library
// to start: that start loads every optional format's module and takes far
// longer than these small files, and the splash must not show without its
// banner.
#pragma once

#include <filesystem>

#include "plataforma/imagem/imagem.h"

namespace vorelian {

// Decodes a JPEG or a PNG without transparency directly; any other file
// (or one these decoders refuse) goes through imagem::abrir_rgb. Throws what
// that throws; a header claiming more than imagem::LIMITE_PIXELS fails with
// ErroImagem before any pixel is allocated.
imagem::ImagemRgb abrir_figura_partida(const std::filesystem::path& caminho);

// `figura` at `tamanho` (both sides at least 1): each sample a tent-weighted
// mean of the samples under it, the tent as wide as one output pixel when
// reducing, so that every input sample counts.
imagem::ImagemRgb escalar_figura_partida(const imagem::ImagemRgb& figura, imagem::Tamanho tamanho);

}  // namespace vorelian

// The table of functions the imaging module (libvorelian-imagem.so) exports:
// everything of the layer that calls the decoding library, which is loaded
// with the module on first use rather than at start-up. The layer's functions
// of the same names forward to it; each behaves as imagem.h says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "plataforma/imagem/imagem.h"

namespace vorelian::imagem {

struct TabelaImagem {
  void (*iniciar)();  // starts the decoding library (once per process)
  ImagemRgb (*abrir_rgb)(const std::filesystem::path& caminho);
  Tamanho (*ler_tamanho)(const std::filesystem::path& caminho);
  ImagemRgb (*abrir_redimensionada)(const std::filesystem::path& caminho,
                                    const std::function<Tamanho(Tamanho)>& tamanho, Rigor rigor);
  ImagemRgb (*abrir_sobre_cor)(const std::filesystem::path& caminho, Rgb fundo);
  ImagemRgb (*redimensionar)(const ImagemRgb& imagem, Tamanho tamanho);
  std::vector<uint8_t> (*codificar_jpeg)(const ImagemRgb& imagem, int qualidade);
};

inline constexpr const char* ARQUIVO_MODULO_IMAGEM = "libvorelian-imagem.so";
inline constexpr const char* ENTRADA_MODULO_IMAGEM = "vorelian_modulo_imagem";

}  // namespace vorelian::imagem

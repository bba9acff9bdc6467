// Converting pictures into the managed picture folder, free of the toolkit,
// so that the gallery's import and the experiments screen's import share one
// routine and a worker thread can run it: decode, RGB, fit within 245 x 165
// (never enlarged, sizes truncated), JPEG at quality 95 and 72 dpi, named
// base.jpg, base_1.jpg... (a name that is not UTF-8 has its stray bytes
// replaced, so the gallery lists it). A picture the decoder reports damaged
// is refused rather than imported as what could be decoded of it. The
// picture is written under a temporary name and linked into place, so it
// appears whole or not at all and never replaces anything.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plataforma/imagem/imagem.h"

namespace vorelian::telas {

inline constexpr imagem::Tamanho CAIXA_IMPORTACAO{245, 165};
inline constexpr int QUALIDADE_IMPORTACAO = 95;

// The size an imported picture of `origem` gets: scale = min(245 / w,
// 165 / h, 1.0) in double precision, each side multiplied and truncated.
// A side may come out 0 (a 2000 x 5 picture); such a picture is refused.
imagem::Tamanho tamanho_importado(imagem::Tamanho origem);

// Converts the picture at `origem` into the folder `pasta` and returns the
// path written. Throws imagem::ErroImagem (not a picture, damaged, a FIFO or
// device, too thin to shrink) or std::system_error (cannot write).
std::filesystem::path converter_figura(const std::filesystem::path& origem,
                                       const std::filesystem::path& pasta);

// What a batch import brought: how many pictures were written, how many
// failed and why the first one did.
struct ResultadoImportacao {
  std::vector<std::filesystem::path> escritas;
  int falhas = 0;
  std::string primeiro_erro;  // "<file name>: <reason in the user's language>"; empty when
                              // none failed
};

// Converts `origem` into `pasta` and adds it to `resultado`: written, or
// counted as failed (the first reason kept). Never throws for the file.
void importar_uma(ResultadoImportacao& resultado, const std::filesystem::path& origem,
                  const std::filesystem::path& pasta);

// Converts each of `arquivos` in order into `pasta` (created when missing;
// a failure there throws). A file that fails is counted and skipped.
ResultadoImportacao converter_e_importar(const std::vector<std::filesystem::path>& arquivos,
                                         const std::filesystem::path& pasta);

// The pictures a folder import takes from `pasta`: the names directly in it
// whose extension (from the last dot, leading dots aside) is one of the
// gallery's, any case, sorted by code point, joined to the folder. Throws
// std::filesystem::filesystem_error when the folder cannot be read.
std::vector<std::filesystem::path> figuras_da_pasta(const std::filesystem::path& pasta);

}  // namespace vorelian::telas

// The experiments browser's picture import (an entry of its options menu):
// the shared source dialog and conversion (importacao_figuras_tela.h) into
// the top level of the gallery's picture folder, then a dialog saying that
// the pictures are in the gallery when every one came in, or the report of
// what failed.
//
// Lives with its screen (like pacotes_experimentos.h): the conversion posts
// back only while the screen is alive.
#pragma once

#include <filesystem>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "telas/galerias/importacao_figuras.h"

namespace vorelian::telas {

class TelaExperimentos;

// Sizes of the result dialog from the root window's screen width `sw` and
// the browser's screen height `sh`.
struct MedidasResultadoImportacao {
  int largura, altura;  // the window, centred on the screen
  int fonte_titulo, fonte_texto;
  int largura_ok, altura_ok, raio;
  int espaco_titulo;  // above the heading
  int espaco_ok;      // above and below "OK"
  bool operator==(const MedidasResultadoImportacao&) const = default;
};
MedidasResultadoImportacao medidas_resultado_importacao(int sw, int sh);

class ImportacaoExperimentos {
 public:
  explicit ImportacaoExperimentos(TelaExperimentos& tela) : tela_(tela) {}

  // Opens the source dialog and returns at once.
  void abrir();
  // Converts `arquivos` into the picture folder's top level, then reports.
  void importar(std::vector<std::filesystem::path> arquivos);

  // The dialog that says every picture came in: the root window stops being
  // topmost until its "OK" (or its close button) destroys it.
  struct DialogoResultado {
    kit::JanelaDialogo& janela;
    kit::Botao& ok;
  };
  DialogoResultado mostrar_resultado();

 private:
  void terminou(const ResultadoImportacao& resultado);

  TelaExperimentos& tela_;
};

}  // namespace vorelian::telas

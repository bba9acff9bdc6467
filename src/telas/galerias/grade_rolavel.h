// A scrolled grid of equal rows that holds widgets only for the rows in view.
//
// A folder of a thousand pictures laid out whole would make one window tens
// of thousands of pixels tall, beyond what X can draw. Here the scroll region
// is computed from the row count and height, while the inner frame holds
// just the rows in view (plus one) and is moved down the canvas as the view
// scrolls; the owner refills those rows when the first row in view changes.
#pragma once

#include <functional>

#include "telas/quadro/utils.h"

namespace vorelian::telas {

class GradeRolavel : public ScrollRapido {
 public:
  // Called with the first row in view and how many rows the inner frame
  // should hold from there, in its grid rows 0, 1, ...
  using MostrarLinhas = std::function<void(int primeira, int quantas)>;

  GradeRolavel(kit::Widget& pai, const kit::OpcoesQuadroRolavel& opcoes, MostrarLinhas mostrar);

  // Lays out `linhas` rows, each about `alt_linha` screen pixels tall (the
  // real height is measured from the inner frame once drawn), and calls the
  // owner for the rows in view. The view stays where it was if it still fits.
  void definir_linhas(int linhas, int alt_linha);
  // Back to a plain scrolled frame whose inner frame holds everything (a
  // notice, a short list), shown from the top.
  void soltar();

  // The rows the inner frame holds now.
  int primeira_linha() const { return primeira_; }
  int linhas_montadas() const { return quantas_; }
  // Screen pixels per row as last measured or given.
  int altura_linha() const { return alt_linha_; }

 protected:
  void ajustar_regiao() override;
  void ao_mudar_vista() override;

 private:
  // Recomputes the rows in view; calls the owner when they changed, or
  // always when `forcar`.
  void atualizar_janela(bool forcar);
  // Measures the row height from the rows held and sets the scroll region
  // from it; true when the height changed.
  bool medir();
  bool primeira_celula_disposta();
  int altura_canvas() const;

  MostrarLinhas mostrar_;
  int linhas_ = -1;  // -1: not a grid (soltar)
  int alt_linha_ = 1;
  int primeira_ = 0;
  int quantas_ = 0;
};

}  // namespace vorelian::telas

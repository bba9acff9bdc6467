// The scrolled grid that holds only the rows in view; see grade_rolavel.h.
#include "telas/galerias/grade_rolavel.h"

#include <algorithm>
#include <cmath>

#include "plataforma/tk/interpretador.h"

namespace vorelian::telas {

GradeRolavel::GradeRolavel(kit::Widget& pai, const kit::OpcoesQuadroRolavel& opcoes,
                           MostrarLinhas mostrar)
    : ScrollRapido(pai, opcoes), mostrar_(std::move(mostrar)) {}

void GradeRolavel::definir_linhas(int linhas, int alt_linha) {
  linhas_ = std::max(0, linhas);
  alt_linha_ = std::max(1, alt_linha);
  if (!canvas().exists()) return;
  medir();
  atualizar_janela(true);
}

void GradeRolavel::soltar() {
  linhas_ = -1;
  primeira_ = quantas_ = 0;
  if (!canvas().exists()) return;
  canvas()("coords", "interior", 0, 0);
  canvas()("yview", "moveto", 0);
  QuadroRolavel::ajustar_regiao();
}

int GradeRolavel::altura_canvas() const {
  return static_cast<int>(tk::chamar("winfo", "height", canvas()).inteiro());
}

void GradeRolavel::ajustar_regiao() {
  if (linhas_ < 0) {
    QuadroRolavel::ajustar_regiao();
    return;
  }
  if (!canvas().exists()) return;
  atualizar_janela(medir());
}

bool GradeRolavel::medir() {
  // Rows are all alike: the first row's height, margins included, is the
  // measure (grid lays out before it answers), once its first cell has laid
  // out its own children: before, the cell asks for less than it will. An
  // empty row says nothing.
  bool mudou = false;
  if (quantas_ > 0 && primeira_celula_disposta()) {
    const auto caixa = tk::chamar("grid", "bbox", interior().destino_filhos(), 0, 0).itens();
    const int alt = caixa.size() == 4 ? static_cast<int>(caixa[3].inteiro()) : 0;
    if (alt > 1 && alt != alt_linha_) {
      alt_linha_ = alt;
      mudou = true;
    }
  }
  const auto largura = tk::chamar("winfo", "width", canvas()).inteiro();
  canvas()("configure", "-scrollregion",
           tk::Obj::lista({0, 0, largura,
                           std::max<int64_t>(int64_t{linhas_} * alt_linha_, altura_canvas())}));
  return mudou;
}

bool GradeRolavel::primeira_celula_disposta() {
  const auto celulas =
      tk::chamar("grid", "slaves", interior().destino_filhos(), "-row", 0, "-column", 0).itens();
  if (celulas.empty()) return false;
  // A geometry manager maps the children once it has placed them.
  for (const tk::Obj& filho : tk::chamar("winfo", "children", celulas[0]).itens()) {
    if (!tk::chamar("winfo", "ismapped", filho).booleano()) return false;
  }
  return true;
}

void GradeRolavel::ao_mudar_vista() {
  if (linhas_ >= 0) atualizar_janela(false);
}

void GradeRolavel::atualizar_janela(bool forcar) {
  if (linhas_ < 0 || !canvas().exists()) return;
  const double topo = canvas()("canvasy", 0).real();
  const int primeira =
      std::clamp(static_cast<int>(std::floor(topo / alt_linha_)), 0, std::max(0, linhas_ - 1));
  const int quantas = std::min(altura_canvas() / alt_linha_ + 2, linhas_ - primeira);
  if (!forcar && primeira == primeira_ && quantas == quantas_) return;
  primeira_ = primeira;
  quantas_ = quantas;
  canvas()("coords", "interior", 0, int64_t{primeira} * alt_linha_);
  mostrar_(primeira, quantas);
}

}  // namespace vorelian::telas

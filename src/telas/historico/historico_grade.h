// The history screen's table: a header row, then the rows of the records in
// view, in fixed-width columns with alternating colours, a highlighted row
// and a scrollbar.
//
// Only as many row widgets exist as fit the table's height; scrolling moves
// the records through them. A table of thousands of records thereby costs
// one screenful of widgets to draw and to scroll, and never grows past the
// largest window X11 can show. The rows are made and filled a few at a time,
// each slice in its own turn of the event loop, so the window keeps answering
// while a new list or a scroll is drawn.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "plataforma/kit/barra_rolagem.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/historico/historico_tabela.h"

namespace vorelian::telas {

class GradeHistorico : public kit::Quadro {
 public:
  using Json = nlohmann::ordered_json;
  // A click on a record's row: the record, after the row was highlighted.
  using AoSelecionar = std::function<void(const Json& registro)>;
  // A list of records shared with whoever made it (never null).
  using Registros = std::shared_ptr<const std::vector<Json>>;

  // Sizes from the screen height `sh` and width `sw`.
  GradeHistorico(kit::Widget& pai, int sh, int sw, AoSelecionar ao_selecionar);

  // The header and `registros` from the top, none highlighted; with no
  // record, the header over "Nenhuma sessão encontrada.".
  void mostrar(Registros registros);
  // Nothing at all: no header, no rows.
  void limpar();

  // Moves the view by `linhas` records (down when positive), never past
  // the first record or beyond the point where the last one shows whole.
  void rolar(int linhas);
  // Highlights record `indice` (and scrolls nothing), then reports it.
  void selecionar(size_t indice);

  const std::vector<Json>& registros() const { return *registros_; }
  std::optional<size_t> selecionado() const { return selecionado_; }
  // The index of the record in the top row.
  size_t primeira() const { return primeira_; }
  // How many rows show a record now.
  size_t linhas_mostradas() const;
  // Row `k` of the view (0 at the top) and its cells; k < linhas_mostradas().
  kit::Quadro& linha(size_t k) { return *linhas_.at(k).fundo; }
  kit::Rotulo& celula(size_t k, size_t coluna) { return *linhas_.at(k).celulas.at(coluna); }
  bool cabecalho_visivel() const { return cabecalho_->gerenciado(); }
  // False while rows are still to be made or filled, or the height that
  // says how many are needed is not known yet.
  bool pintada() const { return !pintura_pendente_; }
  kit::Rotulo& aviso_vazio() { return *vazio_; }
  kit::BarraRolagem& barra() { return *barra_; }

 private:
  struct Linha {
    kit::Quadro* fundo = nullptr;
    std::array<kit::Rotulo*, historico::COLUNAS.size()> celulas{};
  };

  void criar_cabecalho(int sh);
  // As many rows as `altura_px` pixels hold, the last one cut.
  void ajustar_linhas(int altura_px);
  void criar_linha();
  // Rows wholly in view for the current height.
  size_t linhas_cheias() const;
  // Fills every row from the records, a slice per turn of the loop; a newer
  // call takes over from an older one still under way.
  void pintar();
  void pintar_de(size_t k0, uint64_t pintura);
  void pintar_linha(size_t k);
  void atualizar_barra();
  void rodar(int delta);
  void pedido_barra(const std::vector<tk::Obj>& argumentos);

  int lh_;  // row height
  int fonte_celula_;
  std::array<int, historico::COLUNAS.size()> larguras_;
  AoSelecionar ao_selecionar_;
  Registros registros_;
  size_t primeira_ = 0;
  std::optional<size_t> selecionado_;
  int altura_corpo_ = 0;
  bool medida_ = false;     // altura_corpo_ came from a <Configure>
  size_t linhas_alvo_ = 0;  // rows the current height needs
  uint64_t pinturas_ = 0;   // number of the newest paint
  bool pintura_pendente_ = false;
  kit::Quadro* cabecalho_ = nullptr;
  kit::Quadro* corpo_ = nullptr;   // rows and scrollbar
  kit::Quadro* grade_ = nullptr;   // the rows
  kit::BarraRolagem* barra_ = nullptr;
  kit::Rotulo* vazio_ = nullptr;
  std::vector<Linha> linhas_;
};

}  // namespace vorelian::telas

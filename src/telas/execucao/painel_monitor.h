// The live monitor of a pre-test: a panel against the right edge of the
// session screen showing, for the experimenter, what the running phase is
// doing: its settings, the target, the schedule's progress, reinforcers,
// time, click counts, whether the grid shows, and two miniatures of the 3x3
// grid (what lies where, how often each figure was clicked).
//
// Everything is built once. The engine computes what to show (a
// sessao::ModeloMonitor, five times a second); a refresh only sets the texts
// and colours that differ from what is drawn and shows or hides three
// sections, each coming back at its own place in the column, so a refresh
// costs next to nothing when little changed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "sessao/portas.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

// Sizes in kit pixels from the screen height and the panel width.
struct MedidasMonitor {
  int f_hdr = 0;             // max(11, sh // 70), the title
  int f_tit = 0;             // max(10, sh // 78), section titles
  int f_val = 0;             // max(10, sh // 82), captions and values
  int f_big = 0;             // max(12, sh // 65), progress and grid-state lines
  int cell_sz = 0;           // max(20, sh // 38), a position cell's side
  int clq_sz = 0;            // max(18, cell_sz - 4), a click-count cell's side
  int tam_mini = 0;          // max(46, sh // 15), the target thumbnail's side
  int largura_legenda = 0;   // max(72, painel_w // 3), the caption column
  int fonte_celula = 0;      // max(8, cell_sz // 3)
  int fonte_clique = 0;      // max(8, clq_sz // 3)
  int espaco_sep = 0;        // max(2, sh // 280), above and below separators
  int espaco_titulo = 0;     // max(6, sh // 90), above the title
  int espaco_miniatura = 0;  // max(2, sh // 180), above the thumbnail
  int espaco_estado = 0;     // max(2, sh // 220), around the grid-state line
  int espaco_grade = 0;      // max(4, sh // 150), below each 3x3 grid
};
MedidasMonitor medidas_monitor(int sh, int painel_w);

class PainelMonitor : public kit::Quadro {
 public:
  enum class Secao { alvo, lag, reforcos };

  // Builds the monitor in `pai` (the session screen) and places it over the
  // right edge, `painel_w` kit pixels wide and as high as `pai`: every value
  // "—", the grid-state line on its visible text, all sections shown.
  PainelMonitor(kit::Widget& pai, int sh, int painel_w);

  // Shows `m`: values, section visibility and both miniature grids.
  void atualizar(const sessao::ModeloMonitor& m);
  void mostrar_progresso(std::string_view texto);
  void mostrar_status(std::string_view texto, std::string_view cor);
  void mostrar_estado_grade(bool visivel);
  // Shows the picture at `caminho` as the target thumbnail, resized to the
  // thumbnail's square, once a worker has decoded it; a picture that cannot be
  // read leaves it as it was, and a later call wins over an earlier one.
  void mostrar_alvo_mini(const std::string& caminho);

  // The value label under `chave` ("fase", "esquema", "n_visivel",
  // "x_intervalo", "criterio", "alvo_nome", "alvo_tipo", "lag_apresentado",
  // "reforcos", "tempo_fase", "cl_alvo", "cl_outros", "cl_vazia",
  // "estado_grade"). Throws std::out_of_range for any other key.
  const kit::Rotulo& valor(std::string_view chave) const;
  const std::array<kit::Rotulo*, 9>& celulas_posicao() const { return celulas_posicao_; }
  const std::array<kit::Rotulo*, 9>& celulas_cliques() const { return celulas_cliques_; }
  const kit::Rotulo& miniatura() const { return *mini_; }
  const kit::Rotulo& progresso() const { return *progresso_; }
  const kit::Rotulo& status() const { return *status_; }
  // The section's first widget (the one a layout check looks for).
  const kit::Quadro& secao(Secao s) const;
  ScrollRapido& lista() { return *lista_; }

 private:
  // A widget of a hideable section with the packing that puts it back at its
  // place: after or before a neighbour that is never hidden.
  struct ParteSecao {
    kit::Widget* widget;
    kit::OpcoesPack pack;
  };
  struct SecaoOcultavel {
    std::vector<ParteSecao> partes;
    bool visivel = true;
  };

  kit::Quadro& linha_valor(kit::Widget& pai, const std::string& legenda, const std::string& chave,
                           const std::string& cor, const std::string& cor_legenda);
  kit::Quadro& separador(kit::Widget& pai, const char* cor, int padx, int pady);
  void grade_mini(std::array<kit::Rotulo*, 9>& celulas, int lado, int fonte, const char* texto,
                  const char* cor, const char* cor_texto);
  void mostrar_secao(Secao s, bool visivel);
  void definir(std::string_view chave, std::string_view texto);

  MedidasMonitor m_;
  ScrollRapido* lista_ = nullptr;
  std::map<std::string, kit::Rotulo*, std::less<>> mon_;
  std::array<kit::Rotulo*, 9> celulas_posicao_{};
  std::array<kit::Rotulo*, 9> celulas_cliques_{};
  kit::Rotulo* mini_ = nullptr;
  kit::Rotulo* progresso_ = nullptr;
  kit::Rotulo* status_ = nullptr;
  std::array<SecaoOcultavel, 3> secoes_;  // by Secao
  uint64_t pedido_mini_ = 0;              // the latest target thumbnail asked for
};

}  // namespace vorelian::telas

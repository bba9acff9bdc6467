// Rules of the experiments screen's actions that need no toolkit: the file
// names of exported packages, the texts of the duplication dialog and of the
// recycle-bin confirmation, the entries of the options menu by profile, and
// the sizes of the screen's dialogs, menu and gallery window, all worked out
// from the screen size. The screen's dialogs (tela_experimentos_*.cpp) only
// place what these give.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorelian::telas {

// --- Package file names ---

// The name offered by the save dialog for one experiment: its `nome`, then
// " — " and its trimmed `nome_exibido` when that is neither empty nor equal
// to `nome`, with every space and every "/" made "_", then ".vorx".
std::string nome_sugerido_exportacao(const nlohmann::ordered_json& experimento);

// A text usable as a file name: each of \ / : * ? " < > | becomes "_", then
// the text is trimmed; "experimento" when nothing is left.
std::string nome_seguro(std::string_view nome);

// The file names of one export of every experiment, made unique within the
// export: a name already given (letter case aside, for folders that ignore
// it) gets "_1", "_2"... before ".vorx", so no package of the export
// replaces another.
class NomesExportacao {
 public:
  // The next file name for `experimento`: nome_seguro of its `nome`
  // ("sem_nome" when missing), then " — " and its trimmed `nome_exibido` when
  // that is neither empty nor equal to `nome`, made unique, then ".vorx".
  std::string proximo(const nlohmann::ordered_json& experimento);

 private:
  std::set<std::string> usados_;  // names given so far, lower-cased
};

// --- Duplication dialog ---

struct TextosDuplicacao {
  std::string outro;        // the other environment: "pesquisa" or "aula"
  std::string radio_este;   // "Neste ambiente (Aula)"
  std::string radio_outro;  // "No outro ambiente (Pesquisa)"
  std::string toast;        // "Copiado para o ambiente de Pesquisa."
};
TextosDuplicacao textos_duplicacao(std::string_view ambiente);

// "Duplicar  “<nome>”".
std::string titulo_duplicacao(const nlohmann::ordered_json& experimento);

// --- Emptying the recycle bin ---

// "Excluir permanentemente <n> experimento(s)?" and the warning line.
std::string mensagem_limpar_lixeira(std::size_t n);

struct MedidasLimparLixeira {
  int largura, altura, x, y, fonte;
  int largura_excluir, largura_cancelar, altura_botao;
};
MedidasLimparLixeira medidas_limpar_lixeira(int sw, int sh);

// --- Notice dialog ---

struct MedidasAviso {
  int fonte, altura_botao, largura, altura, x, y, largura_ok, raio, quebra;
};
MedidasAviso medidas_aviso(int sw, int sh);

// --- Options menu ---

enum class AcaoOpcoes { importar, importar_imagens, galeria, exportar_todos, historico, manual };

// The entries a profile sees, in menu order: the first four for everyone,
// the history for "professor" and "pesquisador", the manual for "professor".
std::vector<AcaoOpcoes> entradas_opcoes(std::string_view perfil);

// An entry's label: its translation, but the history's is the fixed
// "Histórico" in every language.
std::string rotulo_opcao(AcaoOpcoes acao);

struct GeometriaMenu {
  int altura_item, pad, fonte;
  int largura, altura, x, y;  // the menu window
};
// The menu of `n` entries for an options button at (`bx`, `by`) on the
// screen, `bw` wide: right edges aligned, its bottom 4 px above the button.
GeometriaMenu geometria_menu(int sh, std::size_t n, int bx, int by, int bw);

// --- Gallery window ---

struct MedidasJanelaGaleria {
  int largura, altura;                // the window
  int font_label, font_ajuda, btn_h;  // handed to the gallery
  int raio;                           // the close button's corners
};
MedidasJanelaGaleria medidas_janela_galeria(int sw, int sh);

}  // namespace vorelian::telas

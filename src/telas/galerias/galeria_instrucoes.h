// The text library: a panel over one folder of text files (instructions, or
// the texts shown between phases) that holds one current text. The files
// are only a library: "use" copies a file's first 25 lines into the current
// text, which the host reads with get_texto(); the panel never writes the
// current text to a file. The current text is edited in a dialog that keeps
// it to 25 lines; new .txt files are edited in a file editor of their own.
//
// The host builds it in any frame, places it, and reads get_texto() when it
// saves; no callbacks. Folder rules come from dados/biblioteca_pastas.h and
// file reading from dados/textos_biblioteca.h.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/galerias/galeria_comum.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

// What the host passes in. Sizes derive from `sh`.
struct OpcoesGaleriaInstrucoes {
  std::string texto_salvo{};        // the saved text; becomes the current text
  std::filesystem::path pasta{};    // library root; empty: PASTA_INSTRUCOES()
  int font_label = 13;              // preview and dialog texts
  int font_ajuda = 11;              // bar, list and button texts
  int btn_h = 36;                   // the file editor's buttons
  int sh = 768;                     // screen height
  kit::OpcoesQuadro quadro{};       // further frame options; not cor or raio
};

class GaleriaInstrucoes : public kit::Quadro {
 public:
  static constexpr std::string_view LIXEIRA = "_lixeira";
  static constexpr size_t LIMITE_LINHAS = 25;

  // Creates the root and its recycle folder when missing (throws
  // std::filesystem::filesystem_error when it cannot) and draws the list.
  GaleriaInstrucoes(kit::Widget& parent, OpcoesGaleriaInstrucoes opcoes = {});

  // The current text, trimmed. Reads no file.
  std::string get_texto() const;

  // --- state the host and the tests may read ---
  const std::filesystem::path& pasta_raiz() const { return pasta_raiz_; }
  const std::string& subpasta_atual() const { return subpasta_atual_; }
  const std::string& texto_atual() const { return texto_atual_; }
  kit::Rotulo& previa() const { return *lbl_previa_; }
  // One row of the file list: the file name, its preview line (nullptr when
  // none) and its two buttons (use and delete, or restore and delete for good).
  struct Linha {
    std::string nome;
    kit::Rotulo* previa;
    kit::Botao* primeiro;
    kit::Botao* segundo;
  };
  const std::vector<Linha>& linhas() const { return linhas_; }
  // The text shown instead of rows; nullptr when there are rows.
  kit::Rotulo* aviso() const { return aviso_; }
  const std::vector<kit::Botao*>& entradas_sidebar() const { return sidebar_->entradas(); }
  kit::Botao& botao_importar() const { return *btn_importar_; }
  kit::Botao& botao_nova_instrucao() const { return *btn_nova_; }
  kit::Botao& botao_lixeira() const { return *btn_lixeira_; }
  kit::Botao& botao_nova_subpasta() const { return *btn_subpasta_; }
  kit::Botao& botao_editar_texto() const { return *btn_editar_; }

  void selecionar_subpasta(const std::string& sub);

  // The last dialog opened by the current-text editor or the file editor;
  // its pointers hold only while that dialog is open.
  struct Editor {
    kit::JanelaDialogo* janela;
    kit::CaixaTexto* caixa;
    kit::Botao* cancelar;
    kit::Botao* confirmar;  // Confirm, or Save in the file editor
  };
  const std::optional<Editor>& editor_aberto() const { return editor_aberto_; }

 private:
  void construir();
  void atualizar_previa();
  void atualizar_lista();
  void adicionar_linha(const std::string& arquivo, bool lixeira);
  std::filesystem::path pasta_atual() const;
  std::filesystem::path caminho_completo(const std::string& arquivo) const;
  void nova_subpasta();
  void importar();
  void abrir_editor_texto();
  void usar(const std::filesystem::path& caminho);
  void nova_instrucao();
  void editar(const std::filesystem::path& caminho);
  void excluir(const std::filesystem::path& caminho);
  void restaurar(const std::filesystem::path& caminho);
  void excluir_permanente(const std::filesystem::path& caminho);
  // Tells the user why a file could not be read as text.
  void avisar_ilegivel(const std::filesystem::path& caminho, const std::string& motivo);

  const std::filesystem::path pasta_raiz_;
  const int font_label_;
  const int font_ajuda_;
  const int btn_h_;
  const int sh_;
  std::string subpasta_atual_;
  std::string texto_atual_;  // "\n" separated; at most LIMITE_LINHAS lines as written by us

  std::unique_ptr<SidebarPastas> sidebar_;
  ScrollRapido* area_lista_ = nullptr;
  kit::Rotulo* lbl_previa_ = nullptr;
  kit::Botao* btn_importar_ = nullptr;
  kit::Botao* btn_nova_ = nullptr;
  kit::Botao* btn_lixeira_ = nullptr;
  kit::Botao* btn_subpasta_ = nullptr;
  kit::Botao* btn_editar_ = nullptr;
  std::vector<Linha> linhas_;
  std::vector<kit::Quadro*> quadros_linhas_;
  kit::Rotulo* aviso_ = nullptr;
  std::optional<Editor> editor_aberto_;
};

// Where the current-text editor goes over a root window of width `w` at
// (`x`, `y`) on a screen `hs` high: (width, height, x, y).
struct GeometriaDialogo {
  int largura, altura, x, y;
  bool operator==(const GeometriaDialogo&) const = default;
};
GeometriaDialogo geometria_editor_texto(int w, int x, int y, int hs);
// The file editor on a screen `ws` x `hs`, centred.
GeometriaDialogo geometria_editor_arquivo(int ws, int hs);

}  // namespace vorelian::telas

// What the picture gallery and the text libraries share on screen: the
// guard around system dialogs, the small dialog that asks for a name, the
// sidebar of library folders and the question before a file is deleted for
// good. Both panels are widgets that any window may hold, so everything here
// finds that window from the panel itself.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/tk/dialogos.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

// The galleries' plain buttons: rounded by a quarter of their height.
struct EstiloBotao {
  int largura;
  int altura;
  int fonte;
  std::string cor;
  std::string cor_hover;
  std::optional<std::string> cor_texto{};  // the kit's default when absent
};
kit::Botao& botao_galeria(kit::Widget& pai, const std::string& texto, const EstiloBotao& estilo,
                          std::function<void()> comando = {});

// The bar across the top of a gallery panel, with `legenda` on its left.
// Buttons are then packed from its right edge inward.
kit::Quadro& barra_galeria(kit::Widget& painel, const std::string& legenda, int fonte);

// The kit window holding `w`; nullptr when it stands in no kit window.
kit::JanelaBase* janela_de(kit::Widget& w);
// The Tk top-level window holding `painel`, as system dialogs take their owner.
tk::Widget janela_tk(const kit::Widget& painel);

// Runs `fn` (which opens a system dialog) with the window holding `painel`
// not topmost and its grab released, so the dialog shows above a topmost,
// modal window. Afterwards, also when `fn` throws, the window is made topmost
// again and takes the grab back, unless the panel died meanwhile.
class JanelaSolta {
 public:
  explicit JanelaSolta(kit::Widget& painel);
  ~JanelaSolta();
  JanelaSolta(const JanelaSolta&) = delete;
  JanelaSolta& operator=(const JanelaSolta&) = delete;

 private:
  kit::Widget& painel_;
  tk::Vida viva_;
};

// A yes/no question with the warning icon through the guard above; true for
// yes. `pai` is the Tk window the box belongs to.
bool perguntar(kit::Widget& painel, const std::string& titulo, const std::string& mensagem);

// An error box over the window holding `painel`, through the guard above.
void avisar_erro(kit::Widget& painel, const std::string& mensagem);

// Runs `mover`, a move of the library file `caminho` (to a folder, to the
// recycle folder or back); when it throws, tells the user that the file could
// not be moved and why, and returns false.
bool mover_ou_avisar(kit::Widget& painel, const std::filesystem::path& caminho,
                     const std::function<void()>& mover);

// Deletes the library file `caminho` for good; when that fails, tells the
// user which file could not be deleted and why, and returns false.
bool apagar_ou_avisar(kit::Widget& painel, const std::filesystem::path& caminho);

// The fixed question before a file is deleted for good.
bool confirmar_exclusao_definitiva(kit::Widget& painel, const std::string& nome);

// A 340 x 140 topmost dialog of the window holding `painel`, titled
// `titulo`, with `mensagem`, an entry (Enter confirms), Cancel and OK; it
// takes the grab after 100 ms. Waits, running the event loop, until it
// closes. Returns the text as typed, or nullopt when it was cancelled or
// closed, or when the panel died meanwhile.
std::optional<std::string> pedir_nome(kit::Widget& painel, const std::string& titulo,
                                      const std::string& mensagem);

// Asks for a subfolder name (pedir_nome with the galleries' texts) and
// creates it in `raiz` (an existing folder is simply taken). Returns the
// name, trimmed; nullopt when cancelled, blank or not a single folder name.
// Throws std::filesystem::filesystem_error when the folder cannot be made.
std::optional<std::string> criar_subpasta(kit::Widget& painel, const std::filesystem::path& raiz);

// The sidebar of a library: "Geral" for the root (""), each subfolder, a
// separator and the recycle entry, the current folder highlighted. Rebuilt
// whole on every atualizar().
class SidebarPastas {
 public:
  using Selecionar = std::function<void(const std::string& pasta)>;

  SidebarPastas(ScrollRapido& area, int fonte, std::string lixeira, Selecionar selecionar)
      : area_(area), fonte_(fonte), lixeira_(std::move(lixeira)),
        selecionar_(std::move(selecionar)) {}

  // `pastas` as dados::listar_subpastas gives them; `atual` the current folder.
  void atualizar(const std::vector<std::string>& pastas, const std::string& atual);
  // Folder entries, then the recycle entry.
  const std::vector<kit::Botao*>& entradas() const { return entradas_; }

 private:
  ScrollRapido& area_;
  int fonte_;
  std::string lixeira_;
  Selecionar selecionar_;
  std::vector<kit::Botao*> entradas_;
  kit::Quadro* separador_ = nullptr;
};

}  // namespace vorelian::telas

// Helpers shared by the screens: the two-colour brand title, the fast-scrolling
// frame, the translated drop-down and the key normalisation it uses.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/menu_opcoes.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/widget.h"
#include "plataforma/tk/variavel.h"

namespace vorelian::telas {

// Packs the brand title at the top of `pai` (which must use pack): "Vore" in
// cream and normal weight beside "lian™" in gold and bold, both in "Source
// Serif 4" at `font_sz`, with `pady` (default none) above and below. Where
// that family is not installed Tk draws a substitute. The caller gets no
// handle: the title lives and dies with `pai`.
void criar_titulo_marca(kit::Widget& pai, int font_sz = 28, std::optional<kit::Margem> pady = {});

// The picture at `caminho` laid flat over `bg_rgb` through its own alpha, so
// that its transparent parts blend into a screen of that colour (default:
// the screens' gray10). Throws imagem::ErroImagem when it cannot be decoded.
imagem::ImagemRgb carregar_marca(const std::filesystem::path& caminho,
                                 imagem::Rgb bg_rgb = {26, 26, 26});

// The screens' scrollable frame: the kit's own, with each wheel step moving
// the content MULTIPLICADOR times as far (one notch of a standard wheel, a
// delta of 120, moves 80 px instead of 20). The same rules hold otherwise:
// only events inside its canvas count, Shift turns the wheel sideways, and a
// view that shows the whole content in that direction does not move.
class ScrollRapido : public kit::QuadroRolavel {
 public:
  static constexpr int MULTIPLICADOR = 4;

  explicit ScrollRapido(kit::Widget& pai, const kit::OpcoesQuadroRolavel& opcoes = {});

  // Moves the view by -trunc(delta / 6) * MULTIPLICADOR units (pixels).
  void ao_rodar(const kit::EventoRoda& evento) override;
};

// A drop-down over a fixed list of Portuguese keys (values stored unchanged
// in experiment documents, such as "Sorteada") that shows each key
// translated: the entry of a key is t(prefixo + normalizar_chave(key)). The
// key variable always holds a Portuguese key, never a shown text, and the
// command receives the key of every pick, also of the entry already shown.
// A key written into the variable from elsewhere is shown without calling the
// command; a value outside the list changes nothing shown. Texts are looked
// up when needed, in the language then in force; a language change reaches
// the drop-down by the rebuild of its screen.
//
// The translation-file test reads the keys and prefix of every drop-down
// built with kit::criar in the source: write the keys as a brace list of
// literals, inline or as a named list in the same file, and the prefix as a
// literal or a named constant in that file.
class DropdownI18n : public kit::MenuOpcoes {
 public:
  using Comando = std::function<void(const std::string& chave)>;

  // `chaves` must not be empty (std::invalid_argument). `var_chave` is the
  // Tcl name of the caller's key variable; empty: the drop-down makes one
  // holding the first key. A variable holding a value outside the list
  // keeps it, and the first key's entry is shown. The command is not called
  // while building. `opcoes` go to the option menu, without their values,
  // variable and command, which are the drop-down's own.
  DropdownI18n(kit::Widget& pai, std::vector<std::string> chaves, std::string prefixo_t,
               std::string var_chave = {}, Comando comando = {}, kit::OpcoesMenuOpcoes opcoes = {});

  // As the option menu's, except that `valores` are keys (not empty): they
  // replace the list and, when the current key is not among them, the first
  // is written into the key variable. Never calls the command. A variable
  // or command given here is ignored.
  void configurar(kit::OpcoesMenuOpcoes opcoes);

  // The Tcl name of the key variable, and the key it holds.
  const std::string& var_chave() const { return var_chave_->nome(); }
  std::string chave() const { return var_chave_->ler(); }
  const std::vector<std::string>& chaves() const { return chaves_; }

 private:
  std::string traduzir(const std::string& chave) const;
  std::vector<std::string> traduzir_todos() const;
  bool listada(const std::string& chave) const;
  void ao_mudar(const std::string& valor_display);
  void ao_escrever_chave();

  std::vector<std::string> chaves_;
  std::string prefixo_;
  Comando cmd_ext_;
  bool atualizando_ = false;                      // true while a pick writes its key
  std::optional<tk::VariavelTexto> var_propria_;  // the key variable when the caller gave none
  tk::VariavelTexto var_display_;                 // the option menu's own variable
  std::unique_ptr<tk::ObservadorVariavel> var_chave_;
};

// The translation-key suffix of a stored Portuguese value, so that values such
// as "Só texto" find their text under an ASCII key ("so_texto"): full
// lower-case, canonical decomposition, nonspacing marks dropped, every run of
// characters other than a-z and 0-9 made one "_", and "_" trimmed from both
// ends. Letters with no ASCII base (ß, ø, non-Latin scripts) are separators.
// The result may be empty. Invalid UTF-8 bytes count as separators.
std::string normalizar_chave(std::string_view chave);

}  // namespace vorelian::telas

// Buttons: a rounded fill with a border, text (one or two lines, glyph
// pictures included) and/or an image, a hover colour, and a command run on a
// click (press and release over the button) while the button is enabled.
// A disabled button shows its disabled text colour, has no hover and ignores
// clicks; bindings made on it still see every event. An enabled button is a
// stop of the Tab key (unless asked not to be): with the focus it shows a
// ring, and Return or space runs it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plataforma/kit/conteudo.h"

namespace vorelian::kit {

enum class Estado { normal, desabilitado };

struct OpcoesBotao {
  std::optional<std::string> texto{};
  std::optional<Fonte> fonte{};
  // The image shown; the widget keeps it alive. nullptr removes it.
  std::optional<std::shared_ptr<Imagem>> imagem{};
  std::optional<std::string> composto{};    // image's side: left, right, top, bottom, center
  std::optional<std::string> ancora{};      // where the content sits: center, w, e, n, s, nw...
  std::optional<std::string> justificar{};  // lines: left, center, right
  std::optional<int> quebra{};              // wrap length in kit pixels; 0: none
  std::optional<std::string> cor{};         // fill, or "transparent"
  std::optional<std::string> cor_hover{};
  std::optional<std::string> cor_texto{};
  std::optional<std::string> cor_texto_desabilitado{};
  std::optional<std::string> cor_borda{};
  std::optional<int> largura_borda{};
  std::optional<int> raio{};
  std::optional<int> largura{};  // kit pixels; the button grows to fit its content
  // true: from now on it keeps the width it asks for now, a one-line text
  // too wide for it shown cut with "…" (so that its neighbours never move
  // while its text changes); false: it grows again.
  std::optional<bool> manter_largura{};
  // Texts the button may come to show: it is at least as wide as the widest
  // of them would make it, so that a change among them moves no neighbour.
  // Empty: none.
  std::optional<std::vector<std::string>> textos_largura{};
  // true: the button asks for `largura` alone and takes the width the layout
  // gives; a one-line text too wide for it shows cut with "…" after whole
  // characters, never clipped through a character. Fixed when made.
  bool reticencias = false;
  std::optional<int> altura{};
  std::optional<Estado> estado{};
  std::optional<std::function<void()>> comando{};  // empty function: none
  std::optional<std::string> cursor{};
  // Whether the keyboard reaches it (Tab, Return, space); default true. A
  // button only a click may press (a session's picture) says false.
  std::optional<bool> teclado{};
};

class Botao : public WidgetConteudo {
 public:
  Botao(Widget& pai, const OpcoesBotao& opcoes = {});
  void configurar(const OpcoesBotao& opcoes);

  // Runs the command as a click would: nothing while disabled.
  void invocar();

  Estado estado() const { return estado_; }
  const std::string& cor() const { return cor_; }
  const std::string& cor_hover() const { return cor_hover_; }
  // The fill shown now (the hover colour while the pointer is over it).
  const std::string& cor_mostrada() const {
    return ponteiro_dentro() && estado_ == Estado::normal ? cor_hover_ : cor_;
  }

 protected:
  void redesenhar() override;

 private:
  void pedir_tamanho();
  // Whether Tab stops here, from the state and `teclado_`.
  void aplicar_parada_tab();
  bool tem_foco() const;

  std::string cor_, cor_hover_, cor_texto_, cor_texto_desabilitado_, cor_borda_;
  int largura_borda_, raio_, largura_, altura_;
  int largura_mantida_px_ = 0;  // 0: none kept
  std::vector<std::string> textos_largura_;  // see OpcoesBotao::textos_largura
  bool reticencias_ = false;                 // see OpcoesBotao::reticencias
  Estado estado_ = Estado::normal;
  std::function<void()> comando_;
  bool pressionado_ = false;  // button 1 went down over it
  bool teclado_ = true;
};

}  // namespace vorelian::kit

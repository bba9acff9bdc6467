// Labels: text (with glyph pictures for characters Tk cannot draw) and/or an
// image, on the parent's colour or on a rounded fill of their own.
#pragma once

#include <optional>
#include <string_view>

#include "plataforma/kit/conteudo.h"

namespace vorelian::kit {

struct OpcoesRotulo {
  std::optional<std::string> texto{};
  std::optional<Fonte> fonte{};
  // The image shown; the widget keeps it alive. nullptr removes it.
  std::optional<std::shared_ptr<Imagem>> imagem{};
  std::optional<std::string> composto{};    // image's side: left, right, top, bottom, center
  std::optional<std::string> ancora{};      // where the content sits: center, w, e, n, s, nw...
  std::optional<std::string> justificar{};  // lines: left, center, right
  std::optional<int> quebra{};              // wrap length in kit pixels; 0: none
  // A one-line text cut with "…" to the width the layout gives the label,
  // which then asks only for `largura`: pack it to fill. Fixed when made.
  bool reticencias = false;
  // With `quebra`: each line of the text wraps onto at most this many lines,
  // a longer one cut in its middle with "…"; 0: no limit. Fixed when made.
  int linhas_max = 0;
  std::optional<std::string> cor{};         // fill, or "transparent"
  std::optional<std::string> cor_texto{};
  std::optional<int> raio{};
  std::optional<int> largura{};  // kit pixels; the label grows to fit its content
  std::optional<int> altura{};
  std::optional<std::string> cursor{};
};

class Rotulo : public WidgetConteudo {
 public:
  Rotulo(Widget& pai, const OpcoesRotulo& opcoes = {});
  void configurar(const OpcoesRotulo& opcoes);
  // Sets the text and, when given, the text colour and the fill, configuring
  // only what differs: a configure queues a redraw, which a label refreshed
  // several times a second with mostly the same values should not pay.
  // Returns whether anything changed.
  bool atualizar(std::string_view texto, std::optional<std::string_view> cor_texto = {},
                 std::optional<std::string_view> cor = {});

  const std::string& cor() const { return cor_; }
  const std::string& cor_texto() const { return cor_texto_; }

 protected:
  void redesenhar() override;

 private:
  void pedir_tamanho();

  std::string cor_;
  std::string cor_texto_;
  int raio_;
  int largura_;
  int altura_;
  bool reticencias_;
};

}  // namespace vorelian::kit

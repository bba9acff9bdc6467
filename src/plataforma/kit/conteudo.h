// What labels and buttons show: a text block and an image, arranged side by
// side, stacked or overlaid (Tk's "compound"), anchored in the widget.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/kit/desenhado.h"
#include "plataforma/kit/imagem.h"
#include "plataforma/kit/texto.h"

namespace vorelian::kit {

class WidgetConteudo : public WidgetDesenhado {
 public:
  // The text exactly as set (characters drawn as glyphs included).
  const std::string& texto() const { return texto_; }
  const Fonte& fonte() const { return fonte_; }
  const std::shared_ptr<Imagem>& imagem() const { return imagem_; }

 protected:
  WidgetConteudo(Widget& pai, int largura, int altura, std::string ancora_padrao);

  // Takes the set content fields of `o` (OpcoesRotulo, OpcoesBotao).
  template <class O>
  void aplicar(const O& o) {
    if (o.texto) texto_ = *o.texto;
    if (o.fonte) fonte_ = *o.fonte;
    if (o.imagem) imagem_ = *o.imagem;
    if (o.composto) composto_ = *o.composto;
    if (o.ancora) ancora_ = *o.ancora;
    if (o.justificar) justificar_ = *o.justificar;
    if (o.quebra) quebra_ = *o.quebra;
  }

  void definir_texto(const std::string& texto) { texto_ = texto; }
  void definir_fonte(const Fonte& fonte) { fonte_ = fonte; }
  // From now on a one-line text wider than `px` pixels shows cut, with "…"
  // at its end, within them; 0: never cut.
  void definir_corte(int px) { corte_px_ = px; }
  // From now on, with a wrap length, each line of the text wraps onto at most
  // `n` lines: a longer one shows its start and its end around "…"; 0: no
  // limit.
  void definir_linhas_max(int n) { linhas_max_ = n; }

  // Content size in pixels.
  struct Medida {
    int largura = 0, altura = 0;
  };
  Medida medir_conteudo() const;

  // States the content (part "conteudo") inside the box, anchored there.
  void desenhar_conteudo(double x0, double y0, double x1, double y1, const std::string& cor_texto);

  // The size the widget asks for: the configured one, grown to fit the
  // content plus `folga_px` on each side.
  void pedir_tamanho_para(int largura, int altura, int folga_x_px, int folga_y_px);
  // The same with the least size in pixels.
  void pedir_tamanho_para_px(int largura_px, int altura_px, int folga_x_px, int folga_y_px);
  // The width in pixels `texto` takes laid out as this widget lays out its own.
  int largura_texto(std::string_view texto) const;

 private:
  EstiloTexto estilo(const std::string& cor_texto) const;
  // The text as shown in style `e`: texto_, or its cut by linhas_max_ or
  // corte_px_.
  std::string texto_visivel(const EstiloTexto& e) const;
  // texto_ with each of its lines cut to linhas_max_ wrapped lines.
  std::string limitar_linhas(const EstiloTexto& e) const;
  // The text laid out in `cor_texto`: cut and laid out again only when the
  // text, its style or its cut changed since the last call for that colour's
  // slot.
  struct Disposicao {
    std::string texto;  // texto_ as it was
    EstiloTexto estilo;
    int corte_px = 0, linhas_max = 0;
    std::optional<BlocoTexto> bloco;
  };
  const BlocoTexto& dispor(Disposicao& guardada, const std::string& cor_texto) const;

  std::string texto_;
  Fonte fonte_;
  std::shared_ptr<Imagem> imagem_;
  std::string composto_ = "left";
  std::string ancora_;
  std::string justificar_ = "center";
  int quebra_ = 0;
  int corte_px_ = 0;
  int linhas_max_ = 0;
  // Sizing lays out in the theme's colour, drawing in the shown one; for
  // plain text both give the same layout.
  mutable Disposicao para_medir_, para_desenhar_;
};

}  // namespace vorelian::kit

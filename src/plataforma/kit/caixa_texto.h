// Multi-line text boxes: a Tk text widget on a rounded, bordered fill, with
// the kit's scrollbar inside its right edge on request.
//
// Indices are Tk's ("1.0", "end", "insert"); obter("1.0", "end") ends with
// the line break a Tk text always holds. A disabled box is read-only for the
// user and for inserir()/apagar() alike, as in Tk: callers enable it around
// a change.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <string_view>

#include "plataforma/kit/barra_rolagem.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/desenhado.h"
#include "plataforma/kit/fonte.h"

namespace vorelian::kit {

struct OpcoesCaixaTexto {
  std::optional<std::string> cor{};  // fill, or "transparent"
  std::optional<std::string> cor_borda{};
  std::optional<int> largura_borda{};
  std::optional<std::string> cor_texto{};
  std::optional<Fonte> fonte{};
  std::optional<int> raio{};
  std::optional<int> largura{};  // kit pixels
  std::optional<int> altura{};
  std::optional<std::string> quebra{};  // Tk's -wrap: word, char or none
  std::optional<Estado> estado{};       // desabilitado: read-only
  bool rolagem = false;                 // a vertical scrollbar; fixed when the box is made
};

class CaixaTexto : public WidgetDesenhado {
 public:
  CaixaTexto(Widget& pai, const OpcoesCaixaTexto& opcoes = {});
  void configurar(const OpcoesCaixaTexto& opcoes);

  std::string obter(const tk::Obj& inicio = "1.0", const tk::Obj& fim = "end") const;
  void inserir(const tk::Obj& indice, const std::string& texto);
  void apagar(const tk::Obj& inicio, const tk::Obj& fim = "end");

  // The Tk text widget itself.
  const tk::Widget& texto() const { return texto_; }
  // The scrollbar; null unless asked for.
  BarraRolagem* barra() const { return barra_.get(); }
  Estado estado() const { return estado_; }
  void focar() override;
  // The height (kit pixels) at which the box, at its configured width, shows
  // `texto` whole, wrapped by words, with a line to spare (Tk may break a
  // line a word earlier than the kit's own layout does).
  int altura_para(std::string_view texto) const;

 protected:
  void redesenhar() override;
  std::vector<tk::Widget> janelas_eventos() const override { return {texto_, desenho()}; }

 private:
  void aplicar_estilo();
  // Pixels between the frame's edge and the text, and the scrollbar's width
  // (0 without one).
  int folga_px() const;
  int barra_px() const;

  tk::Widget texto_;
  std::unique_ptr<BarraRolagem> barra_;
  std::string cor_, cor_borda_, cor_texto_, quebra_;
  Fonte fonte_;
  int largura_borda_, raio_;
  Estado estado_ = Estado::normal;
};

}  // namespace vorelian::kit

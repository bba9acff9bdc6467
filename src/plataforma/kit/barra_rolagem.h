// A scrollbar, vertical or horizontal, drawn as a rounded button on a plain
// trough.
//
// It speaks Tk's scrollbar protocol: the scrolled widget reports its view
// with definir(primeiro, ultimo), and the bar asks for view changes through
// its command with Tk's arguments ("moveto" fraction, or "scroll" n "pages").
// The command can be replaced at any time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/kit/desenhado.h"

namespace vorelian::kit {

struct OpcoesBarraRolagem {
  std::optional<std::string> cor{};  // trough, or "transparent"
  std::optional<std::string> cor_botao{};
  std::optional<std::string> cor_botao_hover{};
  std::optional<int> largura{};  // kit pixels, across the bar
  bool horizontal = false;       // fixed when the bar is made
};

class BarraRolagem : public WidgetDesenhado {
 public:
  using Comando = std::function<void(const std::vector<tk::Obj>&)>;

  BarraRolagem(Widget& pai, const OpcoesBarraRolagem& opcoes = {});
  void configurar(const OpcoesBarraRolagem& opcoes);

  // The view shown, as fractions of the content (Tk's "set").
  void definir(double primeiro, double ultimo);
  std::pair<double, double> obter() const { return {primeiro_, ultimo_}; }

  void definir_comando(Comando comando) { comando_ = std::move(comando); }
  const Comando& comando() const { return comando_; }

  // The Tcl command that calls definir(), for a widget's -yscrollcommand.
  tk::Obj comando_definir();

 protected:
  void redesenhar() override;

 private:
  void pedir(const std::vector<tk::Obj>& argumentos);
  // Thumb's extent in pixels along the bar.
  std::pair<double, double> extensao_botao() const;
  // The bar's length, and an event's position along it.
  double comprimento() const;
  double ao_longo(const tk::Evento& e) const { return horizontal_ ? e.x : e.y; }

  std::string cor_, cor_botao_, cor_botao_hover_;
  int largura_;
  bool horizontal_;
  double primeiro_ = 0.0, ultimo_ = 1.0;
  Comando comando_;
  bool sobre_botao_ = false;
  std::optional<double> arraste_;  // pointer offset into the thumb while dragging
};

}  // namespace vorelian::kit

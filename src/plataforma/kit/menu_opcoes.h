// Option menus: a rounded button showing the current value, with an arrow,
// that opens a dark drop-down list of values.
//
// A pick shows the value, writes it into the variable (when one is given)
// and then calls the command with it, on every pick, also of the value
// already shown. A write into the variable from elsewhere only changes what
// is shown. A disabled menu opens nothing and still shows its value.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/conteudo.h"
#include "plataforma/tk/variavel.h"

namespace vorelian::kit {

struct OpcoesMenuOpcoes {
  std::optional<std::vector<std::string>> valores{};  // a new list keeps what is shown
  std::optional<std::string> variavel{};              // Tcl name of a string variable; "" : none
  std::optional<std::function<void(const std::string&)>> comando{};
  std::optional<Fonte> fonte{};
  std::optional<Fonte> fonte_lista{};  // the drop-down's entries
  std::optional<std::string> cor{};
  std::optional<std::string> cor_seta{};
  std::optional<std::string> cor_hover{};
  std::optional<std::string> cor_texto{};
  std::optional<std::string> cor_texto_desabilitado{};
  std::optional<std::string> cor_lista{};
  std::optional<std::string> cor_lista_texto{};
  std::optional<std::string> cor_lista_hover{};
  std::optional<int> raio{};
  std::optional<int> largura{};  // kit pixels
  std::optional<int> altura{};
  std::optional<Estado> estado{};
};

class MenuOpcoes : public WidgetConteudo {
 public:
  MenuOpcoes(Widget& pai, const OpcoesMenuOpcoes& opcoes = {});
  void configurar(const OpcoesMenuOpcoes& opcoes);

  // The value shown.
  const std::string& obter() const { return texto(); }
  // Shows `valor` and writes it into the variable, without calling the command.
  void definir(const std::string& valor);
  const std::vector<std::string>& valores() const { return valores_; }
  Estado estado() const { return estado_; }

  // Opens the list under the menu; nothing while disabled.
  void abrir();
  // What a pick of `valor` in the list does (the list calls it).
  void escolher(const std::string& valor);
  // The Tk menu of the open list; empty when none is open.
  const tk::Widget& lista() const { return lista_; }

 protected:
  void redesenhar() override;

 private:
  void mostrar(const std::string& valor);
  void observar(const std::string& variavel);

  std::vector<std::string> valores_;
  std::unique_ptr<tk::ObservadorVariavel> variavel_;
  bool escrevendo_ = false;  // true while a pick writes the variable
  std::function<void(const std::string&)> comando_;
  Fonte fonte_lista_;
  std::string cor_, cor_seta_, cor_hover_, cor_texto_, cor_texto_desabilitado_;
  std::string cor_lista_, cor_lista_texto_, cor_lista_hover_;
  int raio_, largura_, altura_;
  Estado estado_ = Estado::normal;
  tk::Widget lista_;
};

}  // namespace vorelian::kit

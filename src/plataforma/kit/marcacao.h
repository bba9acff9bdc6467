// Check boxes and radio buttons: an indicator (rounded square or circle)
// with a text beside it, tied to a Tcl variable.
//
// A check box is ticked while its variable holds its "on" value and writes
// the "on" or "off" value when clicked; radio buttons sharing a variable are
// each selected while it holds their own value, and a click writes it. Any
// write to the variable, from anywhere, redraws them. The command runs after
// the variable was written, on clicks only; a disabled one ignores clicks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/conteudo.h"
#include "plataforma/tk/variavel.h"

namespace vorelian::kit {

struct OpcoesMarcacao {
  std::optional<std::string> texto{};
  std::optional<Fonte> fonte{};
  // Tcl name of the variable; "" : one of the widget's own.
  std::optional<std::string> variavel{};
  std::optional<std::string>
      valor{};  // radio: the value it stands for; check: the "on" value ("1")
  std::optional<std::string> valor_desligado{};  // check only: the "off" value ("0")
  std::optional<std::function<void()>> comando{};
  std::optional<std::string> cor{};  // indicator when selected
  std::optional<std::string> cor_hover{};
  std::optional<std::string> cor_borda{};
  std::optional<std::string> cor_marca{};
  std::optional<std::string> cor_texto{};
  std::optional<int> tamanho_caixa{};  // kit pixels
  std::optional<int> largura{};
  std::optional<int> altura{};
  std::optional<Estado> estado{};
};

class Marcacao : public WidgetConteudo {
 public:
  void configurar(const OpcoesMarcacao& opcoes);

  bool marcada() const;
  // The variable's name (made by the widget when none was given).
  const std::string& variavel() const { return variavel_->nome(); }
  Estado estado() const { return estado_; }
  // What a click does while enabled.
  void invocar();

 protected:
  enum class Forma { caixa, circulo };
  Marcacao(Widget& pai, const OpcoesMarcacao& o, Forma forma, std::string valor_padrao);
  // Writes the value a click gives.
  virtual void ao_clicar() = 0;
  void escrever(const std::string& valor) { variavel_->escrever(valor); }
  const std::string& valor() const { return valor_; }
  const std::string& valor_desligado() const { return valor_desligado_; }

  void redesenhar() override;

 private:
  void observar(const std::string& nome);

  Forma forma_;
  std::unique_ptr<tk::ObservadorVariavel> variavel_;
  std::string valor_, valor_desligado_ = "0";
  std::function<void()> comando_;
  std::string cor_, cor_hover_, cor_borda_, cor_marca_, cor_texto_;
  int tamanho_caixa_, largura_, altura_;
  Estado estado_ = Estado::normal;
};

class CaixaSelecao : public Marcacao {
 public:
  CaixaSelecao(Widget& pai, const OpcoesMarcacao& opcoes = {});
  void selecionar() { escrever(valor()); }
  void desmarcar() { escrever(valor_desligado()); }

 protected:
  void ao_clicar() override { marcada() ? desmarcar() : selecionar(); }
};

class BotaoRadio : public Marcacao {
 public:
  BotaoRadio(Widget& pai, const OpcoesMarcacao& opcoes = {});
  void selecionar() { escrever(valor()); }

 protected:
  void ao_clicar() override { selecionar(); }
};

}  // namespace vorelian::kit

// Progress bars: a rounded trough filled up to a fraction (determinate), or
// crossed back and forth by a block while running (indeterminate).
#pragma once

#include <optional>
#include <string>

#include "plataforma/kit/desenhado.h"

namespace vorelian::kit {

enum class ModoProgresso { determinado, indeterminado };

struct OpcoesBarraProgresso {
  std::optional<std::string> cor{};  // trough, or "transparent"
  std::optional<std::string> cor_progresso{};
  std::optional<int> raio{};
  std::optional<int> largura{};  // kit pixels
  std::optional<int> altura{};
  std::optional<ModoProgresso> modo{};
};

class BarraProgresso : public WidgetDesenhado {
 public:
  BarraProgresso(Widget& pai, const OpcoesBarraProgresso& opcoes = {});
  // Changing the mode stops a running animation.
  void configurar(const OpcoesBarraProgresso& opcoes);

  // Determinate value, clamped to [0, 1].
  void definir(double valor);
  double obter() const { return valor_; }

  // Starts or stops the indeterminate animation; nothing in determinate mode.
  void iniciar();
  void parar();
  bool rodando() const { return tk::pendente(passo_); }
  ModoProgresso modo() const { return modo_; }

 protected:
  void redesenhar() override;

 private:
  void avancar();

  std::string cor_, cor_progresso_;
  int raio_, largura_, altura_;
  ModoProgresso modo_;
  double valor_ = 0.0;    // always in [0, 1]
  double posicao_ = 0.0;  // indeterminate block's phase, in [0, 2)
  tk::IdTimer passo_;     // pending animation step; empty when stopped
};

}  // namespace vorelian::kit

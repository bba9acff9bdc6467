// Single-line entries: a Tk entry on a rounded, bordered fill, with a
// placeholder text, a masking character and a disabled state.
//
// The placeholder is shown, in its own colour and unmasked, while the entry
// is empty and has no focus; it goes away on focus or when text is inserted,
// and obter() never returns it.
#pragma once

#include <optional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/desenhado.h"
#include "plataforma/kit/fonte.h"

namespace vorelian::kit {

struct OpcoesEntrada {
  std::optional<std::string> cor{};  // fill, or "transparent"
  std::optional<std::string> cor_borda{};
  std::optional<int> largura_borda{};
  std::optional<std::string> cor_texto{};
  std::optional<std::string> cor_placeholder{};
  std::optional<std::string> placeholder{};  // "" : none
  std::optional<std::string> mostrar{};      // masking character ("●"); "" : none
  std::optional<std::string> justificar{};   // left, center, right
  std::optional<Fonte> fonte{};
  std::optional<int> raio{};
  std::optional<int> largura{};  // kit pixels, the whole widget
  std::optional<int> altura{};
  std::optional<Estado> estado{};
};

class Entrada : public WidgetDesenhado {
 public:
  Entrada(Widget& pai, const OpcoesEntrada& opcoes = {});
  void configurar(const OpcoesEntrada& opcoes);

  // The text typed or inserted; "" while the placeholder shows.
  std::string obter() const;
  // Inserts at Tk index `indice` (0, "end", "insert").
  void inserir(const tk::Obj& indice, const std::string& texto);
  // Deletes from `inicio` up to, not including, `fim` (default: to the end).
  void apagar(const tk::Obj& inicio, const tk::Obj& fim = "end");

  // The Tk entry itself.
  const tk::Widget& entrada() const { return entrada_; }
  Estado estado() const { return estado_; }
  const std::string& cor_borda() const { return cor_borda_; }
  int largura_borda() const { return largura_borda_; }
  bool placeholder_visivel() const { return placeholder_ativo_; }

  void focar() override;

 protected:
  void redesenhar() override;
  std::vector<tk::Widget> janelas_eventos() const override { return {entrada_, desenho()}; }

 private:
  void mostrar_placeholder_se_vazia();
  void esconder_placeholder();
  void aplicar_estilo_entrada();
  bool tem_foco() const;

  tk::Widget entrada_;
  std::string cor_, cor_borda_, cor_texto_, cor_placeholder_, placeholder_, mostrar_, justificar_;
  Fonte fonte_;
  int largura_borda_, raio_, largura_, altura_;
  Estado estado_ = Estado::normal;
  bool placeholder_ativo_ = false;
};

}  // namespace vorelian::kit

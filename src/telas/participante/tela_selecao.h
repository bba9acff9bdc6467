// The selection screen ("selecao"): a student or a participant chooses one of
// the available experiments of the environment of their profile from a
// scrolling list of cards and starts it as a regular run; the instructions
// come next. The list is read once, when the screen is built.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

// The experiments of a listing that can be chosen: those whose `disponivel`
// is true or missing, sorted stably by their lower-cased `nome` ("" when
// missing), code point by code point.
std::vector<nlohmann::ordered_json> experimentos_disponiveis(
    std::vector<nlohmann::ordered_json> listagem);

// A card's duration line: "≥ 30 min" for an open-ended run of 30 minutes at
// least, "—" for an open-ended one without a known minimum, "12 min" for a
// run of fixed length. `tempo_total_indefinido` counts as true when missing,
// `tempo_total_min` as 0.
std::string texto_duracao(const nlohmann::ordered_json& experimento);

class TelaSelecao : public Tela {
 public:
  explicit TelaSelecao(Contexto& app);

  using Item = std::pair<nlohmann::ordered_json, kit::Quadro*>;
  // One pair per card, in display order.
  const std::vector<Item>& itens() const { return botoes_itens_; }
  kit::Botao& btn_iniciar() const { return *btn_iniciar_; }
  kit::Botao& btn_voltar() const { return *btn_voltar_; }
  // The text shown in place of the list (no experiment, or the listing
  // failed); nullptr while a list is shown.
  kit::Rotulo* aviso_lista() const { return aviso_lista_; }
  // The greeting with the pseudonym; null when there is none.
  kit::Rotulo* lbl_ola() const { return lbl_ola_; }

 private:
  void criar_item(kit::Widget& pai, const nlohmann::ordered_json& exp, int font_label,
                  int font_ajuda);
  void selecionar(const nlohmann::ordered_json& exp, kit::Quadro& card);
  void iniciar();

  std::optional<nlohmann::ordered_json> experimento_selecionado_;  // none until a card is chosen
  std::vector<Item> botoes_itens_;
  // Widgets of this screen, alive as long as it is.
  kit::Botao* btn_iniciar_ = nullptr;
  kit::Botao* btn_voltar_ = nullptr;
  kit::Rotulo* aviso_lista_ = nullptr;
  kit::Rotulo* lbl_ola_ = nullptr;
};

}  // namespace vorelian::telas

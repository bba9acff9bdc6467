// Puts scripted system dialogs (file and folder choosers, message boxes) in
// place for as long as the object lives, and gives back the message boxes
// that were asked for.
#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "plataforma/tk/dialogos.h"

namespace vorelian::teste {

class RoteiroDialogos {
 public:
  RoteiroDialogos() {
    auto novos = std::make_unique<tk::DialogosRoteiro>();
    roteiro_ = novos.get();
    anteriores_ = tk::trocar_dialogos(std::move(novos));
  }
  ~RoteiroDialogos() { tk::trocar_dialogos(std::move(anteriores_)); }
  RoteiroDialogos(const RoteiroDialogos&) = delete;
  RoteiroDialogos& operator=(const RoteiroDialogos&) = delete;

  tk::DialogosRoteiro* operator->() const { return roteiro_; }

  std::vector<tk::PedidoMensagem> mensagens() const {
    std::vector<tk::PedidoMensagem> m;
    for (const auto& p : roteiro_->pedidos())
      if (auto* msg = std::get_if<tk::PedidoMensagem>(&p)) m.push_back(*msg);
    return m;
  }

 private:
  tk::DialogosRoteiro* roteiro_ = nullptr;
  std::unique_ptr<tk::Dialogos> anteriores_;
};

}  // namespace vorelian::teste

// The navigator; see navegador.h.
#include "telas/quadro/navegador.h"

#include <stdexcept>

#include "telas/quadro/dialogo_fechar.h"
#include "telas/quadro/tabela_telas.h"

namespace vorelian::telas {

// Keeps at most one screen in the root window: navegar destroys the old one, has the table build
// the next and packs it, and ao_fechar routes a close request by what is shown then. Both reach
// the screen through frame_atual, whose liveness check guards the raw pointer.
Navegador::Navegador(Contexto& contexto) : contexto_(contexto) {}

Tela* Navegador::frame_atual() const {
  return vida_frame_.viva() ? frame_atual_ : nullptr;
}

void Navegador::navegar(std::string_view nome_tela, const ArgumentosTela& argumentos) {
  if (Tela* antiga = frame_atual()) antiga->destroy();
  frame_atual_ = nullptr;
  encerravel_ = nullptr;
  vida_frame_ = {};
  // An unknown name throws with the old screen already gone and tela_atual_ still holding the old
  // name.
  if (!tela_existe(nome_tela)) {
    throw std::out_of_range("no screen named \"" + std::string(nome_tela) + "\"");
  }
  tela_atual_ = nome_tela;
  const TelaConstruida nova = construir_tela(nome_tela, contexto_, argumentos);
  frame_atual_ = &nova.tela;
  encerravel_ = nova.encerravel;
  vida_frame_ = nova.tela.vida();
  nova.tela.pack({.preencher = "both", .expandir = true});
}

void Navegador::ao_fechar() {
  // encerravel_ belongs to the screen object, so it counts only while that screen lives.
  if (frame_atual() != nullptr && encerravel_ != nullptr) {
    encerravel_->solicitar_encerramento(true);
    return;
  }
  if (tela_atual_ == "splash") {
    contexto_.destroy();
    return;
  }
  abrir_dialogo_fechar(contexto_);
}

}  // namespace vorelian::telas

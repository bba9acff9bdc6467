// The program's one root window: it owns the session dictionary that every
// screen shares, shows one screen at a time and replaces it on request, keeps
// the window mode, and closes the program.
//
// Screens are tree-owned kit frames (kit::criar), so a screen may call
// navegar() from its own button handler: the old screen's windows go at once
// and its C++ object is freed after that handler has returned.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "plataforma/kit/janela.h"

namespace vorelian {

namespace telas {
class Tela;
}

// Named arguments of a screen. The editor alone takes one for itself: the
// experiment record to edit (none opens a new experiment).
struct ArgumentosTela {
  std::optional<nlohmann::ordered_json> experimento{};
};

class VorelianApp : public kit::Janela {
 public:
  // Builds the root window and runs the start-up. Needs a running
  // interpreter (tk::Interpretador).
  VorelianApp();
  ~VorelianApp() override;

  // The session dictionary. Never replaced; screens read its entries with
  // defaults of their own and change them in place.
  nlohmann::ordered_json sessao;

  // Destroys the current screen, then builds and packs the screen named
  // `nome_tela` ("perfil", "login", "experimentos", "editor",
  // "identificacao", "selecao", "instrucoes", "execucao", "encerramento",
  // "tecnico", "historico"). tela_atual() holds the new name while the new
  // screen is being built. Throws std::out_of_range for any other name (the
  // old screen is gone by then) and what the screen's constructor throws.
  void navegar(std::string_view nome_tela, const ArgumentosTela& argumentos = {});

  // Records the closing once per run, then destroys the root window, which
  // ends the event loop.
  void destroy();

  // "splash" until the first navigation, then the name last navigated to.
  const std::string& tela_atual() const { return tela_atual_; }
  // The current screen, or nullptr (none built yet, or the last navigation
  // failed after the old screen was destroyed).
  telas::Tela* frame_atual() const;
  // "tela_cheia" (borderless full screen, topmost) or "maximizado".
  const std::string& modo_atual() const { return modo_atual_; }
  // Screen size in pixels, read once at start.
  int sw() const { return sw_; }
  int sh() const { return sh_; }

 private:
  void ao_fechar();

  int sw_ = 0;
  int sh_ = 0;
  std::string modo_atual_ = "tela_cheia";
  std::string tela_atual_ = "splash";
  telas::Tela* frame_atual_ = nullptr;
  tk::Vida vida_frame_;
  double t_inicio_ = 0;
  bool sessao_encerrada_ = false;
};

}  // namespace vorelian

// The program's one root window: it owns the session dictionary that every
// screen shares, shows one screen at a time and replaces it on request, keeps
// the window mode, shows the splash, asks once for the results folder, and
// closes the program.
//
// The constructor runs the whole start-up in a fixed order; what it calls
// outside the window (example import, identity, usage events, presence,
// version check) goes through ServicosPartida so that tests can watch it.
//
// Screens are tree-owned kit frames (kit::criar), so a screen may call
// navegar() from its own button handler: the old screen's windows go at once
// and its C++ object is freed after that handler has returned.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "atualizacao/verificar.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/janela.h"

namespace vorelian {

namespace telas {
class Tela;
class TelaSplash;
}  // namespace telas
namespace tk {
class Foto;
}

// Named arguments of a screen. The editor alone takes one for itself: the
// experiment record to edit (none opens a new experiment).
struct ArgumentosTela {
  std::optional<nlohmann::ordered_json> experimento{};
};

// What start-up and the splash call outside the window. Every member must be
// set; servicos_padrao() gives the program's own.
struct ServicosPartida {
  // The splash banner and the program icon, decoded; each throws when its
  // picture cannot be read.
  std::function<imagem::ImagemRgb()> abrir_banner;
  std::function<imagem::ImagemRgb()> abrir_icone;
  // The example import; reports its own failure and never throws.
  std::function<void()> importar_exemplos;
  // The installation identity record.
  std::function<nlohmann::ordered_json()> carregar_instalacao;
  // Queues one usage event; never throws.
  std::function<void(std::string_view evento, nlohmann::ordered_json dados)> registrar;
  // Starts the usage-event sender; returns at once.
  std::function<void()> tentar_envio;
  // Starts the presence report of the group key; returns at once.
  std::function<void(std::string grupo)> relatar_presenca;
  // Starts the program-version check (its callback runs on another thread).
  std::function<void(atualizacao::RetornoVerificacao)> verificar_versao;
};
// The program's own services. Work that needs no toolkit (decoding the
// pictures, the machine fingerprint's child processes) starts here on worker
// threads, so call it before the toolkit starts to overlap the two.
ServicosPartida servicos_padrao();

class VorelianApp : public kit::Janela {
 public:
  // Builds the root window and runs the start-up. Needs a running
  // interpreter (tk::Interpretador). Throws what an unguarded step throws.
  explicit VorelianApp(ServicosPartida servicos = servicos_padrao());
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

  // The window-mode switches: store the mode in the settings, then give the
  // window its form. When storing fails the exception is passed on and the
  // window and modo_atual() stay as they were.
  void ativar_modo_fullscreen();
  void ativar_modo_maximizado();

  // Opens the splash above the root window and makes the root window opaque.
  // Start-up calls it once, without the failure panel.
  void mostrar_splash(bool mostrar_erro = false);
  // The splash window and the splash in it while it is open, else nullptr.
  kit::JanelaDialogo* splash_top() const;
  telas::TelaSplash* splash() const;
  // Closes the splash if it is open; in every case gives the focus back to
  // the root window 80 ms later. A second call is harmless.
  void fechar_splash();

  // The services start-up was given (the splash starts the version check).
  const ServicosPartida& servicos() const { return servicos_; }

 private:
  void aplicar_icone();
  void contar_partida();
  void relatar_presenca();
  void recuperar_foco();
  void ao_fechar();
  void dlg_confirmar_fechar();
  void verificar_pasta_csv();

  ServicosPartida servicos_;
  std::shared_ptr<tk::Foto> icone_;  // null without an icon file
  int sw_ = 0;
  int sh_ = 0;
  std::string modo_atual_ = "tela_cheia";
  std::string tela_atual_ = "splash";
  telas::Tela* frame_atual_ = nullptr;
  tk::Vida vida_frame_;
  kit::JanelaDialogo* splash_top_ = nullptr;  // both valid while vida_splash_ lives
  telas::TelaSplash* splash_ = nullptr;
  tk::Vida vida_splash_;
  double t_inicio_ = 0;  // wall-clock seconds; 0 until start-up takes it
  bool sessao_encerrada_ = false;
};

}  // namespace vorelian

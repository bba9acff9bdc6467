// The program's one root window: it owns the session state that every
// screen shares and the navigator that shows one screen at a time, keeps the
// window mode, shows the splash, asks once for the results folder, and closes
// the program. It is the screens' context (telas::Contexto).
//
// The constructor runs the start-up in a fixed order; what the first screen
// does not need (recording and counting the start, sending the queued usage
// events) follows once the window stands. What it calls outside the window
// (example import, identity, usage events, presence, version check) goes
// through ServicosPartida so that tests can watch it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/kit/janela.h"
#include "plataforma/tk/vida.h"
#include "shell/janela_splash.h"
#include "telas/quadro/contexto.h"
#include "telas/quadro/navegador.h"

namespace vorelian {

namespace tk {
class Foto;
}

using telas::ArgumentosTela;
using telas::ServicosPartida;

// The program's own services. Work that needs no toolkit (decoding the
// pictures, the machine fingerprint's child processes) starts here on worker
// threads, so call it as early as the start-up allows: once the interpreter
// (tk::Interpretador) runs, for the banner is made for the screen. The
// identity and the usage events never wait for the fingerprint on the
// calling thread.
ServicosPartida servicos_padrao();

class VorelianApp : public kit::Janela, public telas::Contexto {
 public:
  // Builds the root window and runs the start-up. Needs a running
  // interpreter (tk::Interpretador). Throws what an unguarded step throws.
  explicit VorelianApp(ServicosPartida servicos = servicos_padrao());
  ~VorelianApp() override;

  // The context of the screens (see telas::Contexto).
  kit::Janela& janela() override { return *this; }
  void navegar(std::string_view nome_tela, const ArgumentosTela& argumentos = {}) override;
  const std::string& tela_atual() const override { return navegador_.tela_atual(); }
  // Records the closing once per run, then destroys the root window, which
  // ends the event loop.
  void destroy() override;
  telas::EstadoSessao& sessao() override { return sessao_; }
  int sw() const override { return sw_; }
  int sh() const override { return sh_; }
  const std::string& modo_atual() const override { return modo_atual_; }
  void ativar_modo_fullscreen() override;
  void ativar_modo_maximizado() override;
  bool sempre_no_topo() const override { return kit::Janela::sempre_no_topo(); }
  void sempre_no_topo(bool ligado) override { kit::Janela::sempre_no_topo(ligado); }
  void fechar_splash() override { splash_.fechar(); }
  const ServicosPartida& servicos() const override { return servicos_; }

  // The current screen, or nullptr (none built yet, or the last navigation
  // failed after the old screen was destroyed).
  telas::Tela* frame_atual() const { return navegador_.frame_atual(); }
  // Opens the splash above the root window (start-up does, once, without the
  // failure panel).
  void mostrar_splash(bool mostrar_erro = false) { splash_.mostrar(mostrar_erro); }
  // The splash window and the splash in it while it is open, else nullptr.
  kit::JanelaDialogo* splash_top() const { return splash_.top(); }
  telas::TelaSplash* splash() const { return splash_.splash(); }

 private:
  void entrar_na_tela_montada();
  void maximizar_montada();
  void ao_mapear(std::function<void()> mostrar);
  void de_pe();
  void aplicar_icone();
  void instalar_icone(const imagem::ImagemRgb& decodificado);
  void contar_partida();
  void receber_instalacao();
  // The smallest size the user may give the window: what the current screen
  // asks for, widened for the content of its up-and-down lists (all its
  // controls within reach), at most the screen.
  void ajustar_tamanho_minimo();
  void pedir_tamanho_minimo();  // ajustar_tamanho_minimo once Tk is idle
  // A window that leaves the maximised state at the whole screen's size
  // (its frame and bottom bar then off the screen) takes the normal size.
  void conter_na_tela();

  ServicosPartida servicos_;
  telas::EstadoSessao sessao_;
  std::shared_ptr<tk::Foto> icone_;  // null without an icon file
  std::optional<imagem::ImagemRgb> icone_pendente_;  // decoded before the window stood
  int sw_ = 0;
  int sh_ = 0;
  std::string modo_atual_ = "tela_cheia";
  telas::Navegador navegador_{*this};
  JanelaSplash splash_{*this};
  double t_inicio_ = 0;  // wall-clock seconds; 0 until start-up takes it
  bool sessao_encerrada_ = false;
  bool mapeada_ = false;  // the first map has happened
  bool partida_contada_ = false;
  bool de_pe_ = false;  // the window stands with its first screen, painted
  bool foi_maximizada_ = false;  // seen maximised since it last took the normal size
  bool minimo_pendente_ = false;  // pedir_tamanho_minimo's idle call is due
  // Owns what start-up leaves behind that calls this object (the root window
  // itself may outlive it); last, so that it dies first.
  tk::Sentinela sentinela_;
};

}  // namespace vorelian

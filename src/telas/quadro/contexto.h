// What a screen may use of the program around it: navigation, the shared
// session state, the screen's size, the window-mode and topmost calls, and the
// start-up services. The root window implements it; a test may hand a screen
// a fake of its own instead.
//
// Screens, the splash and the root window's dialogs take a Contexto and
// include this header, never the root window's: the screens then build and
// link without the program's top layer.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/janela.h"
#include "telas/quadro/estado_sessao.h"

namespace vorelian::telas {

// Named arguments of a screen. The editor alone takes one for itself: the
// experiment record to edit (none opens a new experiment).
struct ArgumentosTela {
  std::optional<nlohmann::ordered_json> experimento{};
};

// What start-up and the splash call outside the window. Every member must be
// set; the root window's servicos_padrao() gives the program's own.
struct ServicosPartida {
  // Hands the decoded splash banner to `entregar`, or nothing when it cannot
  // be read: at once on the calling thread, or later from another thread.
  // It normally comes at the splash's width already (see tamanho_banner).
  std::function<void(std::function<void(std::optional<imagem::ImagemRgb>)> entregar)> abrir_banner;
  // Hands the decoded program icon to `entregar`: at once on the calling
  // thread, or later from another thread; never when there is no icon file
  // or it cannot be read.
  std::function<void(std::function<void(imagem::ImagemRgb)> entregar)> abrir_icone;
  // Starts the example import and returns at once; it reports its own
  // failure and never throws.
  std::function<void()> importar_exemplos;
  // Hands the installation identity record to `entregar` once it is known:
  // at once on the calling thread, or later from another thread.
  std::function<void(std::function<void(nlohmann::ordered_json)> entregar)> carregar_instalacao;
  // Queues one usage event, now or once the installation tag is known, in
  // the order of the calls; returns at once and never throws.
  std::function<void(std::string_view evento, nlohmann::ordered_json dados)> registrar;
  // Starts the senders of the usage events and of the history records kept
  // while the backend could not be reached; returns at once.
  std::function<void()> tentar_envio;
  // Starts the presence report of the group key; returns at once.
  std::function<void(std::string grupo)> relatar_presenca;
  // Starts the program-version check; its callback runs on another thread
  // with the newer version's row, or nothing (the check's Oferta).
  std::function<void(std::function<void(const std::optional<nlohmann::ordered_json>&)>)>
      verificar_versao;
  // Loads and starts the picture library on a worker, so that the first
  // picture shown later does not wait for it; returns at once.
  std::function<void()> preparar_imagens;
};

class Contexto {
 public:
  virtual ~Contexto() = default;

  // The root window: the parent of every screen and the owner of the root
  // window's dialogs and of timers that outlive a screen.
  virtual kit::Janela& janela() = 0;

  // Destroys the current screen, then builds the screen named `nome_tela`
  // and packs it. Throws std::out_of_range for a name outside the screen
  // table (the old screen is gone by then) and what the screen's constructor
  // throws. A screen may call it from its own handlers, never from its
  // constructor (a screen that moves on at once uses a 0 ms timer).
  virtual void navegar(std::string_view nome_tela, const ArgumentosTela& argumentos = {}) = 0;
  // "splash" until the first navigation, then the name last navigated to.
  virtual const std::string& tela_atual() const = 0;
  // Records the closing and destroys the root window: the program ends.
  virtual void destroy() = 0;

  // The session state; the same object for the life of the program.
  virtual EstadoSessao& sessao() = 0;

  // Size of the screen that holds the root window, in pixels, read once.
  virtual int sw() const = 0;
  virtual int sh() const = 0;

  // "tela_cheia" (borderless full screen, topmost) or "maximizado".
  virtual const std::string& modo_atual() const = 0;
  // Stores the mode in the settings, then gives the window its form; when
  // storing fails the exception is passed on and nothing changes.
  virtual void ativar_modo_maximizado() = 0;
  virtual void ativar_modo_fullscreen() = 0;
  // The root window's topmost flag; a dialog clears it while it is open so
  // that it stands above the root window.
  virtual bool sempre_no_topo() const = 0;
  virtual void sempre_no_topo(bool ligado) = 0;
  // Closes the splash if it is open and gives the focus back to the root
  // window shortly afterwards. A second call is harmless.
  virtual void fechar_splash() = 0;

  // The services start-up was given (the splash's banner and version check).
  virtual const ServicosPartida& servicos() const = 0;
};

}  // namespace vorelian::telas

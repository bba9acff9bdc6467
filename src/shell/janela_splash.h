// The splash window the program opens above its root window at start: the
// root window stays transparent under it until it is covered, and when the
// splash closes the root window takes the keyboard back, unless a window
// opened meanwhile holds it. The root window owns one.
#pragma once

#include <functional>
#include <vector>

#include "plataforma/kit/janela.h"
#include "plataforma/tk/vida.h"
#include "telas/quadro/contexto.h"

namespace vorelian {

namespace telas {
class TelaSplash;
}

class JanelaSplash {
 public:
  // `contexto`, whose window is the root window, must outlive this object.
  explicit JanelaSplash(telas::Contexto& contexto);
  JanelaSplash(const JanelaSplash&) = delete;
  JanelaSplash& operator=(const JanelaSplash&) = delete;

  // Opens the splash above the root window and makes the root window opaque.
  void mostrar(bool mostrar_erro = false);
  // The splash window and the splash in it while it is open, else nullptr.
  kit::JanelaDialogo* top() const;
  telas::TelaSplash* splash() const;
  // Closes the splash if it is open; in every case gives the focus back to
  // the root window 80 ms later. A second call is harmless.
  void fechar();
  // Runs `depois` once the splash has closed and the root window has the
  // keyboard back (at once when it already has): a window opened before
  // would end up beneath the root window.
  void quando_fechada(std::function<void()> depois);

 private:
  void recuperar_foco();

  telas::Contexto& contexto_;
  kit::JanelaDialogo* top_ = nullptr;  // both valid while vida_ lives
  telas::TelaSplash* splash_ = nullptr;
  tk::Vida vida_;
  tk::Sentinela sentinela_;  // owns the focus timer
  bool fechada_ = false;     // and the focus given back
  std::vector<std::function<void()>> depois_;
};

}  // namespace vorelian

// The base of every screen: a kit frame filling the root window, on
// "gray10", that keeps its context as `app`. A screen builds its content in
// its constructor and never navigates from there; a screen that moves on at
// once schedules navegar() on a 0 ms timer.
#pragma once

#include "plataforma/kit/quadro.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

class Tela : public kit::Quadro {
 public:
  explicit Tela(Contexto& app);

  Contexto& app;
};

// A screen that handles the window's close request itself (the session
// screen): the navigator hands the request over instead of asking.
class TelaEncerravel {
 public:
  virtual ~TelaEncerravel() = default;
  virtual void solicitar_encerramento(bool fechar_app) = 0;
};

}  // namespace vorelian::telas

// A Tk interpreter of the test's own process on an X server of its own,
// bare or under a window manager (the test's parameter), for the rules of
// focus, grab and stacking: real pointer and key input (XTest) reaches the
// widgets as a user's would, and the X server says who holds the focus.
// Each check waits on the event loop with a limit that fails the test.
//
// The servers live as long as the test process, one for each window
// manager: Tk keeps a connection to every display it opened until the
// process ends, and a server gone under it ends the process.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plataforma/tk/apoio/tk_teste.h"
#include "suporte/servidor_x.h"

namespace vorelian::teste {

class TesteTkNoX : public TesteComPastas, public ::testing::WithParamInterface<std::string> {
 protected:
  // A 1280x800 screen; the root window "." is not mapped yet.
  TesteTkNoX();
  // The interpreter goes before its X server.
  ~TesteTkNoX() override;

  // Where `w` stands on the screen.
  Retangulo onde(const tk::Widget& w);
  // A real click on the middle of `w`, handled (see `assentar`).
  void clicar(const tk::Widget& w);
  // Lets the program handle all the input given so far, as a user's pause
  // would: the X server has taken it, Tk handles every event it brought,
  // and what Tk asked of the server in answer (a focus change) is done.
  void assentar();
  // Whether the X keyboard focus is on the top-level `janela` (on the
  // window Tk wraps it in).
  bool tem_o_foco_x(const tk::Widget& janela);
  // After a pause (`assentar`), types `texto` with real keys and runs the
  // loop until the entry `w` holds `esperado`, for 5 s at most; whether it
  // did.
  bool digitar_em(const tk::Widget& w, const std::string& texto, const std::string& esperado);
  // Makes `janela` borderless, full-screen sized at 0,0 as the program's
  // root window is in its default mode, and waits until it is viewable.
  void tela_cheia_sem_moldura(const tk::Widget& janela);

  ServidorX& x;
  std::unique_ptr<tk::Interpretador> interpretador_;
};

// A step of a user's work inside a dialog that runs its own loop: `fazer`
// once `pronto` holds.
struct Passo {
  std::function<bool()> pronto;
  std::function<void()> fazer;
};

// Runs `passos` in order from the event loop (whichever loop runs: a
// chooser's or a message box's own too), each once its condition holds
// (checked every 50 ms); when one does not hold in 10 s the test fails and
// `desistir` runs instead of the rest.
void seguir(std::shared_ptr<std::vector<Passo>> passos, std::function<void()> desistir,
            size_t i = 0,
            std::chrono::steady_clock::time_point fim = std::chrono::steady_clock::now() +
                                                         std::chrono::seconds(10));

// "" (a bare X server) and "openbox", named "nu" and "openbox".
#define VORELIAN_NO_X_NU_E_OPENBOX(suite)                                               \
  INSTANTIATE_TEST_SUITE_P(X, suite, ::testing::Values(std::string(), "openbox"),        \
                           [](const auto& info) { return info.param.empty() ? std::string("nu") : info.param; })

}  // namespace vorelian::teste

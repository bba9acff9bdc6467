// Background checks of this package: each runs on a detached thread of its
// own and hands its result to a callback exactly once, on that thread, and an
// exception from the callback is written to standard error instead of ending
// the program.
#pragma once

#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace vorelian::atualizacao {

// Calls `callback` (when set) with `resultado`; what it throws is written to
// standard error, naming `nome`.
template <typename Resultado>
void avisar(const std::function<void(const Resultado&)>& callback, const Resultado& resultado,
            const char* nome) {
  try {
    if (callback) callback(resultado);
  } catch (const std::exception& erro) {
    std::cerr << "Vorelian: " << nome << " callback failed: " << erro.what() << '\n';
  } catch (...) {
    std::cerr << "Vorelian: " << nome << " callback failed\n";
  }
}

// Runs `trabalho` (which must not throw) on a detached thread and hands its
// result to `callback`. When no thread can be started, `callback` gets
// `sem_thread` on the caller's thread.
template <typename Resultado>
void rodar_destacado(std::function<void(const Resultado&)> callback, Resultado (*trabalho)(),
                     const Resultado& sem_thread, const char* nome) {
  auto compartilhado = std::make_shared<std::function<void(const Resultado&)>>(std::move(callback));
  try {
    std::thread([compartilhado, trabalho, nome] { avisar(*compartilhado, trabalho(), nome); })
        .detach();
  } catch (const std::system_error&) {
    avisar(*compartilhado, sem_thread, nome);
  }
}

}  // namespace vorelian::atualizacao

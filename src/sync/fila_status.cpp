// One ordered worker for the screen's index-status updates (see fila_status.h).
#include "sync/fila_status.h"

#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include "sync/indice.h"

namespace vorelian::sync {

namespace {

struct Pedido {
  std::string uuid, grupo, status;
  std::function<void()> depois;
};

// The queue, and whether a worker drains it. Never destroyed: the worker is
// detached and may still run while the program ends.
struct Fila {
  std::mutex trava;
  std::deque<Pedido> pedidos;
  bool trabalhando = false;
};

Fila& fila() {
  static Fila* f = new Fila;
  return *f;
}

void drenar() {
  Fila& f = fila();
  for (;;) {
    Pedido pedido;
    {
      std::lock_guard trava(f.trava);
      if (f.pedidos.empty()) {
        f.trabalhando = false;
        return;
      }
      pedido = std::move(f.pedidos.front());
      f.pedidos.pop_front();
    }
    atualizar_status_index(pedido.uuid, pedido.grupo, pedido.status);
    if (!pedido.depois) continue;
    try {
      pedido.depois();
    } catch (const std::exception& e) {
      std::cerr << "Vorelian: index status follow-up failed: " << e.what() << '\n';
    }
  }
}

}  // namespace

void enfileirar_status_index(std::string uuid, std::string grupo, std::string status,
                             std::function<void()> depois) {
  Fila& f = fila();
  std::lock_guard trava(f.trava);
  f.pedidos.push_back({std::move(uuid), std::move(grupo), std::move(status), std::move(depois)});
  if (f.trabalhando) return;
  try {
    std::thread(drenar).detach();
    f.trabalhando = true;
  } catch (const std::system_error&) {
    f.pedidos.clear();
  }
}

}  // namespace vorelian::sync

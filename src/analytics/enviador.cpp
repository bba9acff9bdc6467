// One POST of the queued usage events, with the body as one ASCII-only JSON
// array. The queue's lock is held only while reading and removing, never
// across the request (up to 10 s), so recording goes on meanwhile.
#include "analytics/enviador.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include "analytics/coletor.h"
#include "analytics/fila.h"
#include "comum/json.h"
#include "fundacao/config_backend.h"
#include "plataforma/http/backend.h"

namespace vorelian::analytics::enviador {

namespace {

std::mutex um_envio_por_vez;

constexpr std::chrono::seconds PRAZO{10};

}  // namespace

void enviar() {
  try {
    std::lock_guard bloqueio(um_envio_por_vez);
    const http::ConfigBackend backend = config_backend();
    if (backend.url.empty() || backend.chave.empty()) return;
    if (!coletor::analytics_ativo()) return;
    const fila::Leitura lidos = fila::ler_todos();
    if (lidos.registros.empty()) return;

    http::ChamadaBackend chamada;
    chamada.metodo = "POST";
    chamada.caminho = "eventos_uso";
    chamada.cabecalhos = {{"Content-Type", "application/json"}, {"Prefer", "return=minimal"}};
    chamada.corpo = comum::json_linha_ascii(nlohmann::ordered_json(lidos.registros));
    chamada.prazo = http::Prazo::total(PRAZO);
    const http::Resposta resposta = http::chamar_backend(backend, chamada);
    if (resposta.status == 200 || resposta.status == 201) fila::limpar(lidos);
  } catch (const std::exception&) {
    // Silent by design: the events stay queued for the next send.
  }
}

void tentar_envio() {
  try {
    std::thread(enviar).detach();
  } catch (const std::exception& erro) {
    // No thread to be had: this send is skipped, the queue waits for the next.
    std::cerr << "Vorelian: usage-event send not started: " << erro.what() << '\n';
  }
}

}  // namespace vorelian::analytics::enviador

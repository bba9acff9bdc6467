// The usage-event queue: the shared queue file under the data folder.
#include "analytics/fila.h"

#include "fundacao/base.h"

namespace vorelian::analytics::fila {

namespace fs = std::filesystem;

namespace {

comum::FilaArquivo& fila() {
  return comum::fila_em(ARQUIVO_FILA(), LIMITE);
}

}  // namespace

fs::path ARQUIVO_FILA() {
  return PASTA_DADOS() / "analytics_queue.jsonl";
}

void registrar(const nlohmann::ordered_json& evento) {
  fila().registrar(evento);
}

Leitura ler_todos() {
  return fila().ler_todos();
}

void limpar(const Leitura& lidos) {
  fila().limpar(lidos);
}

}  // namespace vorelian::analytics::fila

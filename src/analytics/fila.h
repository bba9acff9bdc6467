// The local queue of usage events: "analytics_queue.jsonl" in the data folder,
// at most LIMITE lines, one process-wide queue file (comum/fila_arquivo.h).
// Events wait here until the sender has posted them, across program runs.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>

#include "comum/fila_arquivo.h"

namespace vorelian::analytics::fila {

// The most lines the queue keeps; blank and damaged lines count too.
inline constexpr std::size_t LIMITE = 500;

// PASTA_DADOS / "analytics_queue.jsonl".
std::filesystem::path ARQUIVO_FILA();

// What one read found, and where it lay in the queue.
using Leitura = comum::FilaArquivo::Leitura;

// Appends `evento` as one line. At LIMITE lines or more the oldest are dropped
// first, so LIMITE - 1 old lines remain. A last line without its line break
// gets one. Lines are rewritten with "\n" whatever break they had. Dropped
// silently on any failure (folder missing, unwritable, text not UTF-8).
void registrar(const nlohmann::ordered_json& evento);

// The queued records, all or nothing (see Leitura).
Leitura ler_todos();

// Removes the lines of `lidos` that are still queued (appending at the limit
// may have dropped some already) and keeps every line added since. Deletes the
// file when nothing is left.
void limpar(const Leitura& lidos);

}  // namespace vorelian::analytics::fila

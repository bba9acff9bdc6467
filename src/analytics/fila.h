// The local queue of usage events: "analytics_queue.jsonl" in the data folder,
// one event per line (JSON on one line, ", " and ": " separators, non-ASCII
// kept), oldest first, at most LIMITE lines. Events wait here until the sender
// has posted them, across program runs.
//
// Every operation reads the whole file and, when it changes it, rewrites it in
// one atomic step; one process-wide lock serialises them, since the
// user-interface thread appends while the sender reads and removes. A send
// removes only the lines it read, so events appended while it was posting stay
// queued and nothing is posted twice. No operation throws: a failure drops the
// event or leaves the file as it was. Nothing here creates the data folder.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vorelian::analytics::fila {

// The most lines the queue keeps; blank and damaged lines count too.
inline constexpr std::size_t LIMITE = 500;

// PASTA_DADOS / "analytics_queue.jsonl".
std::filesystem::path ARQUIVO_FILA();

// What one read found, and where it lay in the queue.
struct Leitura {
  // Decoded lines in file order, blank lines skipped. Empty when the file is
  // missing or unreadable, or any non-blank line is not valid JSON.
  std::vector<nlohmann::ordered_json> registros;
  // The lines read, blank ones included: the first one's position counted
  // from the first line this process saw at the head of the queue, and how
  // many. `linhas` is 0 when `registros` is empty.
  std::uint64_t primeira = 0;
  std::size_t linhas = 0;
};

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

// A queue of JSON records kept in a file until they are sent: one record per
// line (JSON on one line, ", " and ": " separators, non-ASCII kept), oldest
// first, at most a fixed number of lines. Records wait there across program
// runs; the usage events and the history records that could not reach the
// backend use one each.
//
// Every operation reads the whole file and, when it changes it, rewrites it in
// one atomic step; the queue's own lock serialises them, since the
// user-interface thread appends while a sender reads and removes. A send
// removes only the lines it read, so records appended while it was posting
// stay queued and nothing is posted twice. A damaged line (not JSON) either
// empties a read (ler_todos) or is skipped (ler_validos); when a removal
// takes it, it is kept aside in "<file>.danificadas" and stderr says so. No
// operation throws: a failure drops the record or leaves the file as it
// was. The folder is never created.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

namespace vorelian::comum {

class FilaArquivo {
 public:
  // What one read found, and where it lay in the queue.
  struct Leitura {
    // Decoded lines in file order, blank lines skipped. Empty when the file
    // is missing or unreadable; see ler_todos and ler_validos for damaged
    // lines.
    std::vector<nlohmann::ordered_json> registros;
    // The lines read, blank ones included: the first one's position counted
    // from the first line this queue saw at its head, and how many. `linhas`
    // is 0 when `registros` is empty.
    std::uint64_t primeira = 0;
    std::size_t linhas = 0;
    // For each record, the lines read up to and including it.
    std::vector<std::size_t> linhas_ate{};

    // The same read cut after its first `n` records (1 <= n <= their count),
    // for removing only those.
    Leitura primeiros(std::size_t n) const;
  };

  // The queue in the file `caminho`, keeping `limite` >= 1 lines, blank and
  // damaged ones included. Use fila_em: one object per file and process.
  FilaArquivo(std::filesystem::path caminho, std::size_t limite);
  FilaArquivo(const FilaArquivo&) = delete;
  FilaArquivo& operator=(const FilaArquivo&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }

  // Appends `registro` as one line. At `limite` lines or more the oldest are
  // dropped first, so `limite` - 1 old lines remain. A last line without its
  // line break gets one. Lines are rewritten with "\n" whatever break they
  // had. Dropped silently on any failure (folder missing, unwritable, text
  // not UTF-8).
  void registrar(const nlohmann::ordered_json& registro);

  // The queued records, all or nothing: none when any line is damaged.
  Leitura ler_todos();

  // The queued records, damaged lines skipped, so that one cannot hold back
  // every record after it.
  Leitura ler_validos();

  // Removes the lines of `lidos` that are still queued (appending at the
  // limit may have dropped some already) and keeps every line added since.
  // Deletes the file when nothing is left. Damaged lines among those removed
  // are appended to danificadas() first (which keeps the newest `limite`
  // lines), and stderr says so; when that file cannot be written, stderr
  // says they are dropped.
  void limpar(const Leitura& lidos);

  // Removes the lines of `lidos` as limpar does, and keeps every record
  // among them aside in danificadas() too: records the backend refused as
  // such, which could never be sent.
  void afastar(const Leitura& lidos);

  // Where removed damaged lines are kept: the queue's file name followed by
  // ".danificadas".
  std::filesystem::path danificadas() const;

 private:
  enum class Danificada { esvazia, pulada };
  Leitura ler(Danificada regra);
  // limpar, or afastar when `guardar_todas`.
  void remover(const Leitura& lidos, bool guardar_todas);
  // Appends the damaged ones of `linhas` (all of them when `todas`), lines
  // leaving the queue, to danificadas(). Never throws.
  void separar(const std::vector<std::string>& linhas, bool todas);

  const std::filesystem::path caminho_;
  std::size_t limite_;
  std::mutex trava_;
  // Every line that has left the head of the queue in this process (dropped
  // at the limit or removed after a send); guarded by `trava_`; only grows.
  // A read notes it, and at removal the difference tells how many of the
  // lines read are already gone.
  std::uint64_t saidas_da_cabeca_ = 0;
};

// The process-wide queue of the file `caminho`, made on first use with
// `limite` (a later call's `limite` is ignored) and kept for the life of the
// process, so that every user of one file shares its lock.
FilaArquivo& fila_em(const std::filesystem::path& caminho, std::size_t limite);

}  // namespace vorelian::comum

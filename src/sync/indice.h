// The laboratory group's shared records on the hosted backend:
// - the index `experimentos_index`: one permanent row per published
//   experiment and group (version, visibility or life status, package digest,
//   where the package is stored);
// - the acknowledgements `experimentos_acks`: one row per experiment, group
//   and machine, naming the version that machine holds;
// - the package store, bucket `experimentos-lab`: the package of each
//   published experiment's current version (a new version replaces it at the
//   same path), kept until the experiment is deleted for good, so that a
//   machine joining the group later still receives it.
// Every operation makes one request and absorbs its failures into the result
// given here; nothing is raised, shown or logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/backend_lab.h"

namespace vorelian::sync {

inline constexpr const char* BUCKET_LAB = "experimentos-lab";
inline constexpr const char* TABELA_INDEX = "experimentos_index";
inline constexpr const char* TABELA_ACKS = "experimentos_acks";

// Index statuses.
inline constexpr const char* ATIVO_VISIVEL = "ativo_visivel";
inline constexpr const char* ATIVO_OCULTO = "ativo_oculto";
inline constexpr const char* LIXEIRA = "lixeira";
inline constexpr const char* DELETADO = "deletado";

// Whether an index row is published and outside the recycle bin.
bool linha_ativa(const Json& linha);

// Whether two version stamps name the same instant: "Z" and "+00:00", a zero
// fraction and other offsets do not count; a stamp without an offset equals
// only one without, by its written date and time. Identical texts are equal
// even when they are not dates; an empty or unreadable stamp equals nothing.
bool mesmo_instante(std::string_view a, std::string_view b);

// The current UTC time as "%Y-%m-%dT%H:%M:%S+00:00".
std::string agora_iso();

// The object address below the bucket of `storage_path`, percent-encoded.
std::string caminho_objeto(std::string_view storage_path);

// The text of a row's field; `padrao` when it is missing, null or not text.
std::string campo_texto(const Json& linha, const char* campo, std::string padrao = {});

// Upserts `machine_id`'s acknowledgement of version `modificado_em`.
void ack_registrar(const std::string& uuid, const std::string& grupo,
                   const std::string& modificado_em, const std::string& machine_id);

// Deletes the acknowledgements of every machine. False on failure.
bool ack_limpar(const std::string& uuid, const std::string& grupo);

// Every index row of the group and environment, "deletado" included, in the
// order of their ids, read in pages; a row that no answer can carry (over
// its cap by itself) stands as a null entry. nullopt when the index could
// not be read (no group, no backend, any other failure), which an empty
// index is not.
std::optional<std::vector<Json>> ler_index_completo(const std::string& grupo,
                                                    const std::string& ambiente);

// Writes `novo_status` and a fresh `status_em`. True when the backend took it,
// also when no row matched.
bool atualizar_status_index(const std::string& uuid, const std::string& grupo,
                            const std::string& novo_status);

// Sets the row's `storage_path` to null.
void idx_limpar_storage_path(const std::string& uuid, const std::string& grupo);

// The largest stored object accepted: the largest publishable package, once
// encrypted.
inline constexpr std::size_t LIMITE_OBJETO = 15 * 1024 * 1024 + 64;

// What a download of a stored package brought.
struct PacoteBaixado {
  std::optional<std::string> dados;  // the plain package; nullopt on any failure
  bool ilegivel = false;  // it arrived but does not open here (no key, another key, damage)
  bool selado = false;    // it arrived sealed under an institution key
  bool ausente = false;   // the store answered that it holds no such object
};

// The package stored at `storage_path`, decrypted (descriptografar). No data
// on any failure, an object over LIMITE_OBJETO included.
PacoteBaixado baixar_vorx(const std::string& storage_path);

// Deletes the stored object (the index row is not touched).
void deletar_storage(const std::string& storage_path);

}  // namespace vorelian::sync

// The revision an experiment's laboratory package carries inside what the
// institution key seals: the experiment's id, its revision ("N-digest": a
// number counting the edits published, and the digest of the record it was
// made of) and the revision it was made from. It lives in the package as the
// small entry "revisao.json", so nobody holding only the shared backend key
// can forge or move it: a row of the index says which revision it claims,
// but only the package decides.
//
// Versions are told apart by it, never by the digest of a package (every
// seal of one revision differs) nor by two machines' clocks: two seals of one
// revision are one version, and a conflict is two revisions of one parent.
// Packages from before this record (older installations, content packages)
// carry none; they are judged by their digest once, as before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sync/backend_lab.h"

namespace vorelian::sync {

inline constexpr std::string_view ENTRADA_REVISAO = "revisao.json";

// A revision's parts; read from "N-digest" with N a decimal number from 1 and
// the digest 64 lower-case hexadecimal digits.
struct Revisao {
  std::uint64_t numero = 0;
  std::string resumo;
  static std::optional<Revisao> ler(std::string_view texto);
};

// The record sealed in a package.
struct RegistroRevisao {
  std::string id;       // the experiment the package is of
  std::string revisao;  // "N-digest"; "" for a package from before records
  std::string origem;   // the revision it was made from; "" for the first one
};

// A package whose record is there but does not read: it holds no version.
class RevisaoDanificada : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The record as the package entry holds it.
std::string texto_registro(const RegistroRevisao& registro);

// The record of the plain package at `pacote`; for a package from before
// records, the id its document carries (perhaps "") and no revision. Throws
// RevisaoDanificada when the entry does not read as a record, and what
// reading the archive throws (not a package).
RegistroRevisao ler_registro(const std::filesystem::path& pacote);

// The same, of a plain package held in memory.
RegistroRevisao registro_do_pacote(std::string_view pacote);

// The revision a publication of `experimento` seals, given the one this
// machine holds (`mantida`, made from `origem_mantida`; "" when none): that
// very one while the record is unchanged since (`inalterado`), else the next
// one made from it.
RegistroRevisao revisao_a_selar(const Json& experimento, const std::string& mantida,
                                const std::string& origem_mantida, bool inalterado);

// What a package's record says of it beside the revision this machine
// holds of the experiment (`mantida`, "" when none or unknown).
enum class Juizo {
  mesma,    // the revision held: nothing to take
  nova,     // newer, or nothing held to compare with: taken
  alheia,   // sealed for another experiment: refused
  antiga,   // older than the one held (a rollback): refused
  irma,     // of the held one's number, other content: made beside it from one
            // parent (a row written over meanwhile), so neither is older. Taken,
            // with the one held kept as a copy
};
Juizo julgar(const RegistroRevisao& recebido, const std::string& id, const std::string& mantida);

}  // namespace vorelian::sync

// Zip archives over libzip: reading the entries of an archive on disk and
// building a new archive in memory.
//
// Entry names are handed out as UTF-8: a name whose UTF-8 flag (general
// purpose bit 11) is set is taken as UTF-8, any other as code page 437, as the
// format prescribes; bytes of a flagged name that are not UTF-8 (overlong
// forms, surrogates) become U+FFFD. Names are written in UTF-8 and carry the flag when they
// are not plain ASCII. Contents are read whole into memory under a size cap
// that the caller gives, so that a small archive cannot expand into an
// unbounded amount of memory (zip bombs). An archive whose members overlap
// (several names over one stored member) or whose local headers disagree with
// its directory is refused when opened. Several entries may share one name
// (packages hold such pairs): all are listed, and a lookup by name finds the
// last, as an extraction in archive order would leave it.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace vorelian::plataforma::zip {

// Every failure of this layer: not an archive, a damaged entry, an entry over
// its cap, a failed write. what() names the archive or the entry.
class ErroZip : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an entry stands for, as the archive records it: a Unix file type when
// the entry was stored from Unix, else the MS-DOS folder flag or a name
// ending in "/"; an entry that records neither is a file.
enum class TipoEntrada { arquivo, pasta, link, outro };

struct EntradaZip {
  std::string nome;      // UTF-8, as the archive stores it ("/" separated)
  uint64_t tamanho = 0;  // uncompressed size the archive declares
  bool executavel = false;  // stored from a Unix file with an execute bit set
  TipoEntrada tipo = TipoEntrada::arquivo;
};

// Read access to one archive file. The entries keep the archive's order.
class LeitorZip {
 public:
  // Opens the archive; throws ErroZip when the file is missing, unreadable,
  // not a zip archive or holds overlapping members.
  explicit LeitorZip(const std::filesystem::path& caminho);
  ~LeitorZip();
  LeitorZip(const LeitorZip&) = delete;
  LeitorZip& operator=(const LeitorZip&) = delete;

  const std::vector<EntradaZip>& entradas() const { return entradas_; }

  // Index of the last entry with exactly this name, or nullopt.
  std::optional<size_t> localizar(std::string_view nome) const;

  // The whole content of entry `indice`. Throws ErroZip when the entry cannot
  // be read (damaged data, encryption), when the bytes it yields differ from
  // the size or the CRC it declares, or when its declared or actual size
  // exceeds `limite` bytes.
  std::string ler(size_t indice, uint64_t limite) const;

  // The same, handed to `receber` piece by piece as it is inflated, so that
  // a large entry never sits whole in memory. What `receber` throws is passed
  // on; the size and CRC are known only at the end, so an entry refused for
  // them has already handed over what it yielded.
  void ler_em_partes(size_t indice, uint64_t limite,
                     const std::function<void(std::string_view parte)>& receber) const;

 private:
  std::filesystem::path caminho_;
  ::zip* arquivo_ = nullptr;
  std::vector<EntradaZip> entradas_;
  std::vector<std::optional<uint32_t>> crcs_;  // declared CRC of each entry, where recorded
};

// Builds an archive in memory: entries are deflated at zlib's default level,
// not encrypted, with no comment and one fixed time, so that the same entries
// always give the same bytes. libzip refuses two entries of one name.
class EscritorZip {
 public:
  EscritorZip();
  ~EscritorZip();
  EscritorZip(const EscritorZip&) = delete;
  EscritorZip& operator=(const EscritorZip&) = delete;

  // Appends an entry; throws ErroZip when the name is already taken.
  void adicionar(std::string_view nome, std::string conteudo);

  // Closes the archive and returns its bytes. Call once; the writer is done.
  std::string concluir();

 private:
  struct Fonte;
  std::unique_ptr<Fonte> fonte_;
  ::zip* arquivo_ = nullptr;
  std::deque<std::string> conteudos_;  // kept alive until the archive is closed
};

}  // namespace vorelian::plataforma::zip

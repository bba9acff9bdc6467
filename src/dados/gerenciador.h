// The experiment store: per environment ("aula", "pesquisa", or any other
// text, which names files of its own) one list file of the experiments in use
// and one recycle-bin file, both JSON arrays of records in the data folder.
// It also writes and installs experiment packages (.vorx), the zip archives
// that carry an experiment with its pictures between machines.
//
// Nothing is cached: every operation reads its file anew and every change
// rewrites the whole file, atomically. A file that cannot be read as one
// JSON array of objects is damaged: every operation on it fails with
// ErroLoja before anything is written, so a damaged file stays as it is, and
// so does a change the file could not hold (nested too deep to read back).
// Write failures reach the caller as std::system_error.
//
// The user-interface thread and background workers (synchronisation, content
// packages) use the store at once: every read-modify-write runs under one
// re-entrant lock shared by the whole process, whatever store object makes it.
// A caller's sequence of operations is not atomic as a whole unless it holds
// that lock (trava()) throughout.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dados/caminhos_figuras.h"
#include "dados/erro_loja.h"

namespace vorelian::dados {

using Registro = nlohmann::ordered_json;

// Caps on what one package may expand to: each entry in memory, and the
// pictures it writes together.
// "experimento.json": hundreds of times a real experiment. Each phase is
// stored with its picture fields added (the picture folder's path among
// them), and an empty phase is 3 bytes of a document that packs to almost
// nothing, so this also caps what one import may add to a list file: some
// tens of megabytes, where 16 MiB let a package of kilobytes write a
// gigabyte.
inline constexpr uint64_t LIMITE_DOCUMENTO = 1u << 20;
inline constexpr uint64_t LIMITE_FIGURA = 64u << 20;                // one picture
inline constexpr uint64_t LIMITE_TOTAL_PACOTE = uint64_t{1} << 30;  // all its pictures
inline constexpr size_t LIMITE_FIGURAS_PACOTE = 10'000;             // picture entries
// The pictures all the packages of one importar_lote write together.
inline constexpr uint64_t LIMITE_TOTAL_LOTE = uint64_t{2} << 30;

// Most arrays and objects "experimento.json" may nest: a record holds its
// phases, each phase its parameters, a parameter at most a list. A deeper
// document is refused, since the indented list file spends one indentation
// per level on every line and would grow far beyond the package.
inline constexpr int PROFUNDIDADE_MAXIMA_EXPERIMENTO = 8;

// A package whose document nests deeper than that.
class ErroDocumentoProfundo : public ErroLoja {
 public:
  using ErroLoja::ErroLoja;
};

// Folders of the installation that the store works in.
struct PastasLoja {
  std::filesystem::path dados;    // list and recycle-bin files; never created by the store
  std::filesystem::path figuras;  // pictures; created by importar when missing
};

// What a stimulus of a package points at when the package names it without
// carrying its picture.
enum class FiguraNaoTrazida {
  da_pasta,  // the picture folder's file of that name, when there is one
  // Nothing: the picture stays missing for that experiment, whatever pictures
  // of that name the folder holds (an experiment arriving from another
  // machine never shows one of this machine's pictures in place of its own).
  ausente,
};

// One package to install into one environment.
struct Importacao {
  std::filesystem::path pacote;
  std::string ambiente;
  // Empty: the entry gets a new random id. Otherwise its id, one that every
  // machine gives the same package, and the package adds nothing where the
  // environment's list or recycle bin holds that id already.
  std::string id{};
  // Empty: none. Otherwise stored as the entry's `pacote_conteudo`: the
  // installed key of the content package it came from.
  std::string pacote_conteudo{};
};

// What importar_lote added: (environment, id) of every new entry, and the
// pictures it created.
struct LoteImportado {
  std::vector<std::pair<std::string, std::string>> registros;
  std::vector<std::filesystem::path> figuras_criadas;
  std::size_t ja_presentes = 0;  // items whose id the environment held already
};

class Gerenciador {
 public:
  explicit Gerenciador(PastasLoja pastas);

  const PastasLoja& pastas() const { return pastas_; }

  // --- Lists ---------------------------------------------------------------

  // The records of the environment's list (or recycle bin), in file order,
  // each a separate copy with absolute picture paths; empty when the file is
  // missing (nothing is created).
  std::vector<Registro> listar(std::string_view ambiente) const;
  std::vector<Registro> listar_lixeira(std::string_view ambiente) const;

  // Appends a new record {id, nome, criado_em, fases: []} and returns it.
  Registro criar(std::string_view ambiente, const std::string& nome);

  // Stores a copy of `experimento` (which must carry `id`) with relative
  // picture paths and a fresh `modificado_em`, replacing the first entry of
  // the same id whole, or appending. The caller's record is not changed.
  void salvar(std::string_view ambiente, const Registro& experimento);

  // Sets `disponivel` of the first entry with this id; writes the file even
  // when no entry matched.
  void set_disponivel(std::string_view ambiente, std::string_view exp_id, bool valor);

  // --- Recycle bin, copies, names -------------------------------------------

  // Moves the first entry with this id (every entry with it leaves the list)
  // to the end of the recycle bin, stamped with `_excluido_em`. Both files are
  // read before either is written and the recycle bin is written first, so a
  // failure never loses the experiment. An unknown id writes nothing.
  void excluir(std::string_view ambiente, std::string_view exp_id);

  // The reverse move, to the end of the list; `_excluido_em` stays.
  void restaurar(std::string_view ambiente, std::string_view exp_id);

  // Drops every recycle-bin entry with this id; writes the file in any case.
  void excluir_permanente(std::string_view ambiente, std::string_view exp_id);

  // Stores a copy of `exp` under a new id, the name `nome` (by default `exp`'s
  // `nome` + " (cópia)") and today's date as `criado_em` in the target
  // environment, and returns it. Throws ErroLoja when `exp` has no `nome`.
  Registro duplicar(const Registro& exp, std::string_view ambiente_destino,
                    std::optional<std::string> nome = std::nullopt);

  // How many experiments, over the lists of every environment (recycle bins
  // aside), name the picture `figura` among the stimuli of one of their
  // phases. A list that cannot be read counts for nothing.
  size_t experimentos_com_figura(const std::filesystem::path& figura) const;

  // Whether the environment's list holds an entry whose `nome` is exactly this.
  bool nome_existe(std::string_view ambiente, std::string_view nome) const;

  // --- Packages --------------------------------------------------------------

  // The bytes of the package of `experimento` (a record with absolute picture
  // paths, as listar gives it), with the entries of `anexos` (name, content)
  // after its document. Throws when a picture file exists but cannot be read.
  static std::string montar_pacote(
      const Registro& experimento,
      const std::vector<std::pair<std::string, std::string>>& anexos = {});

  // The content of entry `nome` of the package at `caminho_vorx` (an entry
  // of the document's size at most); nullopt when it has none. Throws
  // ErroLoja or plataforma::zip::ErroZip for a damaged package.
  static std::optional<std::string> ler_anexo(const std::filesystem::path& caminho_vorx,
                                              std::string_view nome);

  // Writes that package to `caminho_saida` through a temporary file renamed at
  // the end; a failed export leaves any older file there untouched.
  static void exportar(const Registro& experimento, const std::filesystem::path& caminho_saida);

  // The package's document, read alone; copies and stores nothing. Throws
  // ErroLoja or plataforma::zip::ErroZip.
  static Registro ler_vorx(const std::filesystem::path& caminho_vorx);

  // Installs a package: its pictures go into the picture folder under their
  // base names (an existing file is never replaced: a name it holds with
  // other content gives the picture a name of its own), the phases point at
  // them, and the document is appended to the environment's list under a new
  // id, or, with a non-empty `exp_id`, replaces the entry of that id (else is
  // appended under it: an entry of the same name is never replaced, so two
  // experiments of one name both stay). Returns the stored record.
  // A package over the caps above or over the free space of the picture
  // folder is refused (ErroLoja) before anything is written; a damaged one
  // fails with ErroLoja or plataforma::zip::ErroZip. A failed import removes
  // the pictures it wrote. `nao_trazida` says where a stimulus whose picture
  // the package lacks points.
  Registro importar(const std::filesystem::path& caminho_vorx, std::string_view ambiente,
                    std::optional<std::string> exp_id = std::nullopt,
                    FiguraNaoTrazida nao_trazida = FiguraNaoTrazida::da_pasta);

  // Installs every package, in order, each as a new entry (under a new id, or
  // the item's own when the environment does not hold it yet; see
  // Importacao), whole or not at all: every target list is read first, and
  // on any failure the entries and pictures added so far are taken away again
  // before the failure is passed on. Packages whose new pictures together
  // exceed LIMITE_TOTAL_LOTE or the free space of the picture folder are
  // refused (ErroLoja) before anything is written.
  LoteImportado importar_lote(const std::vector<Importacao>& itens);

  // Takes away what a lote added: its entries (by id, wherever they now are
  // in their lists) and the pictures it created. Best effort; never throws.
  void desfazer_lote(const LoteImportado& lote);

  // The process-wide store lock. A caller holds it around a sequence that
  // must see no change in between (a check of a record and what follows from
  // it); it is re-entrant, so the store's own operations run under it.
  static std::recursive_mutex& trava();

 private:
  // Path of the environment's list file, or of its recycle-bin file.
  std::filesystem::path caminho(std::string_view ambiente, bool lixeira = false) const;

  // The file's records; empty when it does not exist. Throws ErroLoja when the
  // file is damaged.
  static std::vector<Registro> carregar(const std::filesystem::path& caminho);
  static void gravar(const std::filesystem::path& caminho, const std::vector<Registro>& dados);

  std::vector<Registro> listar_arquivo(const std::filesystem::path& caminho) const;

  // Refuses a batch whose packages' pictures, each counted once, are over
  // LIMITE_TOTAL_LOTE or the free space, each package over its own caps too.
  void verificar_lote(const std::vector<Importacao>& itens) const;

  // Writes the package's pictures that the picture folder lacks (one whose
  // name is taken by other content under a name of its own), adding each one
  // created to `criadas` when given, so the caller can take them back, and
  // returns its document with the phases pointing at them, without an id.
  // Refuses a package over the caps before writing anything.
  Registro preparar_importacao(const std::filesystem::path& caminho_vorx,
                               std::vector<std::filesystem::path>* criadas,
                               FiguraNaoTrazida nao_trazida) const;

  PastasLoja pastas_;
  CaminhosFiguras caminhos_;
};

}  // namespace vorelian::dados

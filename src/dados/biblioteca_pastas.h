// The folder rules of the picture and text libraries, free of the toolkit:
// a library is a root folder, its direct subfolders (one level only) and a
// flat recycle folder inside the root. This holds what both galleries do on
// disk: which files a folder shows and in what order, which subfolders the
// sidebar offers, which folder names are acceptable, how a taken name is
// numbered, moving a file without ever replacing another, and a gallery's
// moves of a file to another folder, into the recycle folder and back, and
// its deletion for good.
//
// Listings never throw: a folder that cannot be read is reported as such,
// and a name that is not valid UTF-8 is
// left out rather than shown as garbage or breaking a listing.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorelian::dados {

// Whether the lower-cased `nome` (full Unicode lower case) ends with one of
// `extensoes` (each lower case, with its dot).
bool tem_extensao(std::string_view nome, std::span<const std::string_view> extensoes);

// Names of the regular files directly in `pasta` (a link to a regular file
// counts) that have one of `extensoes`, sorted by code point. nullopt when
// the folder is missing or cannot be read, so that a gallery can say so.
std::optional<std::vector<std::string>> listar_arquivos(const std::filesystem::path& pasta,
                                         std::span<const std::string_view> extensoes);

// The sidebar's folders: "" (the root) first, then the direct subfolders of
// `raiz` (a link to a folder counts) other than `lixeira` (compared with its
// case), ordered by their full lower-case forms by code point; names equal
// once lower-cased keep the order the system listed them in. Only "" when the
// root cannot be read; an entry that cannot be examined is skipped.
std::vector<std::string> listar_subpastas(const std::filesystem::path& raiz,
                                          std::string_view lixeira);

// Whether `nome` may name one folder inside a library root: not empty, not
// "." or "..", and free of "/", "\\", ":" and NUL.
bool nome_de_pasta_valido(std::string_view nome);

// The n-th name tried for `base` + `extensao`: n = 0 gives the name itself,
// n >= 1 gives base + "_" + n + extensao.
std::string nome_numerado(std::string_view base, std::string_view extensao, int n);

// Calls `tentar` with nome_numerado(base, extensao, 0), then 1, 2, ... until
// it returns true (false means the name is taken) and returns the name that
// was used. Throws std::system_error (file_exists) after 10,000 taken names.
// What `tentar` throws passes through.
std::string usar_nome_livre(std::string_view base, std::string_view extensao,
                            const std::function<bool(const std::string& nome)>& tentar);

// Moves the file `origem` to `destino` unless something (a file, a folder, a
// link, even a broken one) already has that name: returns false then,
// changing nothing. Within one file system it is one rename that cannot
// replace (comum::renomear_sem_substituir, also where the file system lacks
// that rename); across file systems the file is copied to a temporary beside
// `destino`, flushed, renamed into place, and only then is `origem` removed
// (a failure before that leaves `origem` as it was and no copy). Throws
// std::system_error (what() names the path) on any other failure.
bool mover_sem_substituir(const std::filesystem::path& origem,
                          const std::filesystem::path& destino);

// Copies the regular file `origem` to `destino`, byte for byte with its
// permissions and times, unless something already has that name (false,
// nothing written). The copy is written to a temporary beside `destino`,
// flushed and renamed into place without replacing, so it appears whole or
// not at all. Throws
// std::system_error on any other failure, a FIFO or device as `origem`
// included (never waited on).
bool copiar_sem_substituir(const std::filesystem::path& origem,
                           const std::filesystem::path& destino);

// The copying half of mover_sem_substituir, used when a rename cannot cross
// file systems (reachable on its own for tests on a single file system).
bool mover_copiando(const std::filesystem::path& origem, const std::filesystem::path& destino);

// Moves `origem` into the folder `pasta` under its own name, numbered
// (nome_numerado) from _1 when taken. Returns the new path.
std::filesystem::path mover_numerando(const std::filesystem::path& origem,
                                      const std::filesystem::path& pasta);

// Moves `origem` into the folder `pasta` (into or out of a recycle folder)
// under its own name or, when that is taken, base + "_" + `agora` (whole
// seconds since the epoch) + extension; should that name be taken too, a
// further _1, _2... is added. Returns the new path.
std::filesystem::path mover_com_hora(const std::filesystem::path& origem,
                                     const std::filesystem::path& pasta, std::time_t agora);

// --- A gallery's file actions on a library `raiz` whose recycle folder is
// `raiz` / `lixeira`.

// The folders a file shown in `atual` may move to: listar_subpastas without
// `atual` ("" the root first; never the recycle folder).
std::vector<std::string> destinos_de_movimento(const std::filesystem::path& raiz,
                                               std::string_view lixeira, std::string_view atual);

// The actions below each throw std::system_error (what() names the path)
// when they cannot be done, leaving the file where it was.

// Moves `arquivo` into the folder `subpasta` of `raiz` ("" for the root; made
// again when it was removed meanwhile), numbered from _1 when its name is
// taken there. Returns the new path.
std::filesystem::path mover_para_subpasta(const std::filesystem::path& raiz,
                                          std::string_view subpasta,
                                          const std::filesystem::path& arquivo);

// Moves `arquivo` into the recycle folder (made when missing), with the time
// `agora` in its name when the name is taken there (mover_com_hora).
std::filesystem::path mover_para_lixeira(const std::filesystem::path& raiz,
                                         std::string_view lixeira,
                                         const std::filesystem::path& arquivo, std::time_t agora);

// Moves a file of the recycle folder back to the root, whatever folder it
// came from, with the time in its name when the name is taken there.
std::filesystem::path restaurar_da_lixeira(const std::filesystem::path& raiz,
                                           const std::filesystem::path& arquivo, std::time_t agora);

// Deletes the file `arquivo` for good; one that is already gone is no error.
void apagar_definitivamente(const std::filesystem::path& arquivo);

}  // namespace vorelian::dados

// What a REST request asks for, read from its raw query string and its
// `Prefer` header in the backend's syntax: `select`, `order`, `limit`, column
// filters ("col=eq.valor"), and for writes `columns` and `on_conflict`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorelian::servidor {

// Percent-decoding; with `mais_e_espaco`, "+" is a space (query strings).
std::string decodificar(std::string_view texto, bool mais_e_espaco);

enum class Operador { eq, neq, gte };

struct Filtro {
  std::string coluna;
  Operador operador;
  std::string valor;  // decoded
};

struct Ordem {
  std::string coluna;
  bool decrescente = false;
  // Where NULLs go; unset: last going up, first going down.
  std::optional<bool> nulos_primeiro;
};

struct Consulta {
  std::optional<std::vector<std::string>> colunas;  // `select`; nullopt is "*"
  std::vector<Ordem> ordem;
  std::optional<std::int64_t> limite;  // always >= 0
  std::optional<std::int64_t> deslocamento;  // `offset`: rows skipped first; always >= 0
  std::vector<Filtro> filtros;
  std::optional<std::vector<std::string>> on_conflict;
  std::optional<std::vector<std::string>> columns;
};

// Throws ErroApi 400 for a parameter it cannot read. A column name may be
// written between double quotes, which only delimit it (the quotes are
// removed); names are checked against the table later, by whoever runs the
// query.
Consulta ler_consulta(std::string_view bruta);

struct Preferencias {
  bool mesclar_duplicados = false;  // resolution=merge-duplicates
  bool representacao = false;       // return=representation
};

// Items separated by ",", with or without blanks; unknown items are ignored.
Preferencias ler_preferencias(std::string_view prefer);

}  // namespace vorelian::servidor

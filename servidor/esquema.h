// The tables the program uses on the hosted backend: their columns, how each
// column's values travel as JSON, each table's unique key, and what the
// anonymous key (which ships inside every installation) may do with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorelian::servidor {

enum class Tipo {
  texto,     // JSON text; numbers and booleans given for it are kept as their text
  inteiro,   // JSON integer
  booleano,  // JSON boolean
  instante,  // ISO 8601 date-time text, kept as written, compared as an instant
  data,      // ISO 8601 date text, kept as written, compared as an instant
  json,      // any JSON value, kept as it is
};

struct Coluna {
  std::string nome;
  Tipo tipo;
};

enum class Acesso {
  leitura,          // read only
  so_insercao,      // insert, never read back
  leitura_escrita,  // read, insert, update, delete
};

struct Tabela {
  std::string nome;
  std::vector<Coluna> colunas;  // in the order rows are answered
  // Unique key. A single `id` column is filled by the server when missing.
  std::vector<std::string> chave;
  Acesso anonimo;

  const Coluna* coluna(std::string_view nome) const;
  bool serial() const { return chave.size() == 1 && chave[0] == "id"; }
};

const std::vector<Tabela>& tabelas();
// nullptr when there is no such table.
const Tabela* tabela(std::string_view nome);

// Columns that file a row under an institution (or, before it has one, under
// a machine's fingerprint): renaming an institution rewrites them.
struct ColunaDeGrupo {
  std::string tabela;
  std::string coluna;
};
const std::vector<ColunaDeGrupo>& colunas_de_grupo();

}  // namespace vorelian::servidor

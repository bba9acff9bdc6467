// The database and its statements; see banco.h. SQLite's constraint errors become
// the backend's error codes (23505, 23502), so clients see what they would see there.
#include "servidor/banco.h"

#include <algorithm>

#include "servidor/erro.h"
#include "servidor/esquema.h"
#include "servidor/instante.h"

namespace vorelian::servidor {

namespace {

// Must be called right after the failing SQLite call: the extended code and message describe the
// connection's latest error, and another call could replace them. The extended code is what tells
// a duplicate key from a missing value, since the primary code is the same for both.
[[noreturn]] void falhar(sqlite3* banco, int codigo) {
  int estendido = sqlite3_extended_errcode(banco);
  std::string mensagem = sqlite3_errmsg(banco);
  if (estendido == SQLITE_CONSTRAINT_PRIMARYKEY || estendido == SQLITE_CONSTRAINT_UNIQUE) {
    throw ErroApi(409, "23505", "duplicate key value violates unique constraint: " + mensagem);
  }
  if (estendido == SQLITE_CONSTRAINT_NOTNULL) {
    throw ErroApi(400, "23502", "null value violates not-null constraint: " + mensagem);
  }
  throw ErroApi(500, "XX000", "database error " + std::to_string(codigo) + ": " + mensagem);
}

// SQL function instante(text): microseconds since the epoch, NULL when the
// text is not an ISO 8601 stamp.
void funcao_instante(sqlite3_context* contexto, int, sqlite3_value** argumentos) {
  const auto* texto = sqlite3_value_text(argumentos[0]);
  // A SQL NULL argument arrives as a null pointer, so it also gives NULL.
  if (texto == nullptr) return sqlite3_result_null(contexto);
  auto micros = ler_instante(reinterpret_cast<const char*>(texto));
  if (!micros) return sqlite3_result_null(contexto);
  sqlite3_result_int64(contexto, *micros);
}

// A serial table with columns id and nome gives ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "nome"
// TEXT); one keyed by a and b ends in PRIMARY KEY ("a", "b") instead.
std::string criar_tabela(const Tabela& t) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + identificador(t.nome) + " (";
  for (const auto& c : t.colunas) {
    sql += identificador(c.nome);
    bool inteiro = c.tipo == Tipo::inteiro || c.tipo == Tipo::booleano;
    sql += inteiro ? " INTEGER" : " TEXT";
    if (t.serial() && c.nome == "id") {
      sql += " PRIMARY KEY AUTOINCREMENT";
    } else {
      // SQLite lets NULL into primary key columns of ordinary tables unless they say NOT NULL, and
      // NULLs never conflict with each other.
      for (const auto& k : t.chave) {
        if (k == c.nome) sql += " NOT NULL";
      }
    }
    sql += ", ";
  }
  if (t.serial()) {
    // No key clause follows here, so the last column's ", " has to go.
    sql.resize(sql.size() - 2);
  } else {
    sql += "PRIMARY KEY (";
    for (size_t i = 0; i < t.chave.size(); ++i) {
      sql += (i ? ", " : "") + identificador(t.chave[i]);
    }
    sql += ")";
  }
  return sql + ")";
}

// A database made before a column was added to its table gets it (empty in
// every row), so an older data file keeps serving.
void completar_colunas(Banco& banco, sqlite3* sqlite, const Tabela& t) {
  std::vector<std::string> presentes;
  {
    // The block finalizes this statement before the ALTER TABLEs run on the same connection.
    // Column 1 of table_info is the column's name.
    Instrucao info(sqlite, "PRAGMA table_info(" + identificador(t.nome) + ")");
    while (info.passo()) presentes.push_back(info.texto(1));
  }
  for (const auto& c : t.colunas) {
    if (std::find(presentes.begin(), presentes.end(), c.nome) != presentes.end()) continue;
    const bool inteiro = c.tipo == Tipo::inteiro || c.tipo == Tipo::booleano;
    // Added with neither key nor NOT NULL: SQLite cannot add a key column, nor a NOT NULL one
    // without a default.
    banco.executar("ALTER TABLE " + identificador(t.nome) + " ADD COLUMN " +
                   identificador(c.nome) + (inteiro ? " INTEGER" : " TEXT"));
  }
}

}  // namespace

// For example, a"b becomes "a""b".
std::string identificador(std::string_view nome) {
  std::string saida = "\"";
  for (char c : nome) {
    saida += c;
    if (c == '"') saida += '"';
  }
  return saida + "\"";
}

Instrucao::Instrucao(sqlite3* banco, std::string_view sql) : banco_(banco) {
  int r = sqlite3_prepare_v2(banco, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  // A throw here skips the destructor, but a failed prepare leaves stmt_ null, so nothing leaks.
  if (r != SQLITE_OK) falhar(banco, r);
}

Instrucao::~Instrucao() {
  sqlite3_finalize(stmt_);
}

void Instrucao::ligar_nulo(int i) {
  sqlite3_bind_null(stmt_, i);
}
void Instrucao::ligar(int i, std::int64_t valor) {
  sqlite3_bind_int64(stmt_, i, valor);
}
void Instrucao::ligar(int i, std::string_view texto) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
  sqlite3_bind_text64(stmt_, i, texto.data(), texto.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void Instrucao::ligar_blob(int i, std::string_view bytes) {
  sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

bool Instrucao::passo() {
  int r = sqlite3_step(stmt_);
  if (r == SQLITE_ROW) return true;
  if (r == SQLITE_DONE) return false;
  falhar(banco_, r);
}

void Instrucao::reiniciar() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old values; cleared, a parameter not bound again is NULL.
  sqlite3_clear_bindings(stmt_);
}

bool Instrucao::nulo(int i) const {
  return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}
std::int64_t Instrucao::inteiro(int i) const {
  return sqlite3_column_int64(stmt_, i);
}
std::string Instrucao::texto(int i) const {
  // The blob is fetched before its size, as SQLite advises, and the explicit size keeps embedded
  // zero bytes. NULL and empty both give "", so only nulo() tells them apart.
  const void* dados = sqlite3_column_blob(stmt_, i);
  int tamanho = sqlite3_column_bytes(stmt_, i);
  return dados ? std::string(static_cast<const char*>(dados), static_cast<size_t>(tamanho)) : "";
}

Banco::Banco(const std::string& arquivo) {
  // NOMUTEX leaves the connection without a lock of its own, so callers must serialize its use
  // through travar().
  int r =
      sqlite3_open_v2(arquivo.c_str(), &banco_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (r != SQLITE_OK) {
    std::string mensagem = banco_ ? sqlite3_errmsg(banco_) : "out of memory";
    // A failed open can still leave a handle, and the destructor will not run after the throw.
    sqlite3_close(banco_);
    throw std::runtime_error("cannot open database " + arquivo + ": " + mensagem);
  }
  sqlite3_create_function(banco_, "instante", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          funcao_instante, nullptr, nullptr);
  executar("PRAGMA journal_mode=WAL");
  executar("PRAGMA busy_timeout=5000");
  for (const auto& t : tabelas()) {
    executar(criar_tabela(t));
    // IF NOT EXISTS leaves an existing table as it was, so its newer columns are added here.
    completar_colunas(*this, banco_, t);
  }
  executar(
      "CREATE TABLE IF NOT EXISTS objetos (bucket TEXT NOT NULL, caminho TEXT NOT NULL, "
      "conteudo BLOB NOT NULL, tipo TEXT NOT NULL, criado_em TEXT NOT NULL, "
      "PRIMARY KEY (bucket, caminho))");
}

Banco::~Banco() {
  sqlite3_close(banco_);
}

void Banco::executar(const std::string& sql) {
  Instrucao instrucao(banco_, sql);
  while (instrucao.passo()) {
  }
}

Transacao::Transacao(Banco& banco) : banco_(banco) {
  // IMMEDIATE takes the write lock now, so waiting on another writer happens here and not midway
  // through the transaction.
  banco_.executar("BEGIN IMMEDIATE");
}

Transacao::~Transacao() {
  // Not executar(), which throws on failure: an exception leaving a destructor ends the process.
  if (aberta_) sqlite3_exec(banco_.conexao(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transacao::confirmar() {
  banco_.executar("COMMIT");
  // Reached only if COMMIT succeeded; when it throws, aberta_ stays true and the destructor rolls
  // back.
  aberta_ = false;
}

}  // namespace vorelian::servidor

// The server's SQLite database: one connection, used by one request at a time
// (callers hold the lock for the whole request), with a table per backend
// table of the schema and one for stored objects.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace vorelian::servidor {

// One prepared statement. Errors become ErroApi: a unique key conflict 409,
// a missing key value 400, anything else 500.
class Instrucao {
 public:
  Instrucao(sqlite3* banco, std::string_view sql);
  ~Instrucao();
  Instrucao(const Instrucao&) = delete;
  Instrucao& operator=(const Instrucao&) = delete;

  // Parameters count from 1.
  void ligar_nulo(int i);
  void ligar(int i, std::int64_t valor);
  void ligar(int i, std::string_view texto);
  void ligar_blob(int i, std::string_view bytes);

  // Runs to the next row: true when a row is there to read.
  bool passo();
  // Ready to run again with new parameters.
  void reiniciar();

  // Columns count from 0.
  bool nulo(int i) const;
  std::int64_t inteiro(int i) const;
  std::string texto(int i) const;

 private:
  sqlite3* banco_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Banco {
 public:
  // `arquivo`: a path, or ":memory:". Creates what is missing.
  explicit Banco(const std::string& arquivo);
  ~Banco();
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  std::unique_lock<std::mutex> travar() { return std::unique_lock(trava_); }
  sqlite3* conexao() { return banco_; }
  void executar(const std::string& sql);

 private:
  sqlite3* banco_ = nullptr;
  std::mutex trava_;
};

// BEGIN on construction; ROLLBACK on destruction unless confirmar() ran.
class Transacao {
 public:
  explicit Transacao(Banco& banco);
  ~Transacao();
  void confirmar();

 private:
  Banco& banco_;
  bool aberta_ = true;
};

// "name" with any quote doubled; every identifier in SQL goes through it.
std::string identificador(std::string_view nome);

}  // namespace vorelian::servidor

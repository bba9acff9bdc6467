// The local stand-in of the hosted backend: REST tables and procedures under
// /rest/v1/, objects under /storage/v1/object/, listening on 127.0.0.1 only.
// Every REST and private object request must carry a known key both as
// `apikey` and as `Authorization: Bearer`. For tests it can inject faults per
// route and keep a bounded log of the latest requests it received.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vorelian::servidor {

class Banco;
class ServidorHttp;

struct OpcoesServidor {
  std::string banco = ":memory:";  // SQLite file, or ":memory:"
  std::string chave_anonima;       // the key installations use; never empty
  std::string chave_servico;       // administration and seeding; never empty, differs
  // How long the request line, headers and body of one request may take to
  // arrive, however slowly the client sends them.
  std::chrono::milliseconds prazo_leitura{5000};
  // The latest requests kept for tests to read; 0 (the program's server)
  // keeps none. A kept body holds at most CORPO_REGISTRADO_MAXIMO bytes.
  size_t requisicoes_registradas = 0;
};

inline constexpr size_t CORPO_REGISTRADO_MAXIMO = 64 * 1024;

// What a route does instead of (or before) its normal answer.
struct Falha {
  std::chrono::milliseconds atraso{0};  // wait before anything is sent
  std::string redirecionar_para{};      // non-empty: 302 to this address
  int status = 0;                       // non-zero: this status, JSON error body
  bool corpo_nao_json = false;          // the normal status with an HTML body
  bool corpo_truncado = false;          // the normal answer cut at half its Content-Length
  // Non-zero: the normal body sent in ten pieces with this pause between them.
  std::chrono::milliseconds pausa_entre_partes{0};
  int vezes = -1;  // requests it applies to; -1 is every one
};

struct RegistroRequisicao {
  std::string metodo;
  std::string caminho;   // decoded path
  std::string consulta;  // raw query, without "?"
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::string corpo;           // the body's first CORPO_REGISTRADO_MAXIMO bytes
  size_t tamanho_corpo = 0;    // the whole body's size
};

class Servidor {
 public:
  // Opens the database; throws std::runtime_error for an unusable option.
  explicit Servidor(const OpcoesServidor& opcoes);
  ~Servidor();  // parar()
  Servidor(const Servidor&) = delete;
  Servidor& operator=(const Servidor&) = delete;

  // Binds 127.0.0.1 at `porta` (0: any free port) and answers on a thread of
  // its own. Returns the port; throws std::runtime_error when binding fails.
  int iniciar(int porta = 0);
  // Stops listening, ends pending delays at once and waits for the workers.
  void parar();
  int porta() const { return porta_; }

  // Replaces the fault of the route `metodo` (empty: any) + exact `caminho`.
  void injetar_falha(const std::string& metodo, const std::string& caminho, Falha falha);
  void limpar_falhas();

  // The kept requests, oldest first.
  std::vector<RegistroRequisicao> requisicoes() const;
  void limpar_requisicoes();

 private:
  void atender(const httplib::Request& req, httplib::Response& res);
  void registrar(const httplib::Request& req);
  void responder(const httplib::Request& req, httplib::Response& res);
  bool tomar_falha(const std::string& metodo, const std::string& caminho, Falha& falha);
  // Sleeps, returning early when the server stops.
  void esperar(std::chrono::milliseconds atraso);

  OpcoesServidor opcoes_;
  std::unique_ptr<Banco> banco_;
  std::unique_ptr<ServidorHttp> http_;
  std::thread escuta_;
  int porta_ = 0;

  mutable std::mutex estado_;  // guards everything below
  std::condition_variable parando_cv_;
  bool parando_ = false;
  std::vector<std::pair<std::pair<std::string, std::string>, Falha>> falhas_;
  std::deque<RegistroRequisicao> registro_;  // oldest first
};

}  // namespace vorelian::servidor

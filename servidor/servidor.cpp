// One handler receives every request: it logs it (when asked to), applies an injected fault
// when one is set for the route, then routes it under the database lock, so
// requests run one at a time against the database while the connections are
// served by the HTTP library's worker pool.
#include "servidor/servidor.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

#include "servidor/banco.h"
#include "servidor/comparacao.h"
#include "servidor/conexao.h"
#include "servidor/consulta.h"
#include "servidor/esquema.h"
#include "servidor/objetos.h"
#include "servidor/procedimentos.h"
#include "servidor/rest.h"

namespace vorelian::servidor {

namespace {

constexpr std::string_view RAIZ_REST = "/rest/v1/";
constexpr std::string_view RAIZ_OBJETOS = "/storage/v1/object/";
// Compared with what is left after RAIZ_OBJETOS, so the full public path starts with
// /storage/v1/object/public/.
constexpr std::string_view PUBLICO = "public/";

// The bodies the routes take: an encrypted experiment package is at most
// 15 MiB and its frame; a table's rows, a procedure's arguments or a batch
// of 500 usage events are JSON of a few hundred kilobytes; a program release
// is as large as the program accepts to download.
constexpr size_t LIMITE_CORPO_OBJETO = 16 << 20;
constexpr size_t LIMITE_CORPO_JSON = 2 << 20;
constexpr size_t LIMITE_CORPO_VERSAO = size_t{512} << 20;

// Only the service key writes releases, so only it gets their cap.
size_t limite_corpo(const httplib::Request& req, bool servico) {
  // Only an object upload gets more than the JSON cap. A service upload under `releases/` gets 512
  // MiB, while the same path with another key, or any other bucket, gets 16 MiB.
  const bool envio_objeto = req.path.starts_with(RAIZ_OBJETOS) &&
                            (req.method == "POST" || req.method == "PUT");
  if (!envio_objeto) return LIMITE_CORPO_JSON;
  const bool versao = std::string_view(req.path).substr(RAIZ_OBJETOS.size()).starts_with("releases/");
  return versao && servico ? LIMITE_CORPO_VERSAO : LIMITE_CORPO_OBJETO;
}

[[noreturn]] void nao_encontrado(const std::string& caminho) {
  throw ErroApi(404, "PGRST125", "no route for " + caminho);
}

// Being noreturn, it can end a route branch in responder with no return after it; the exception is
// caught there and becomes the JSON answer.
[[noreturn]] void metodo_recusado(const std::string& metodo) {
  throw ErroApi(405, "PGRST117", "method " + metodo + " not allowed here");
}

// "bucket/a/b" -> {"bucket", "a/b"}; the object path may hold further "/".
std::pair<std::string, std::string> separar_bucket(std::string_view resto) {
  // Both "bucket" and "bucket/" give an empty object path, which responder takes as a request on
  // the bucket itself.
  size_t barra = resto.find('/');
  if (barra == std::string_view::npos) return {std::string(resto), ""};
  return {std::string(resto.substr(0, barra)), std::string(resto.substr(barra + 1))};
}

void aplicar(const Saida& saida, httplib::Response& res) {
  res.status = saida.status;
  if (!saida.corpo.empty()) res.set_content(saida.corpo, saida.tipo);
}

}  // namespace

Servidor::Servidor(const OpcoesServidor& opcoes) : opcoes_(opcoes) {
  // A request without the header reads as an empty string, which would match an empty key.
  if (opcoes_.chave_anonima.empty() || opcoes_.chave_servico.empty()) {
    throw std::runtime_error("both keys must be given");
  }
  // responder compares with the service key first, so with equal keys every anonymous caller would
  // get the service role.
  if (opcoes_.chave_anonima == opcoes_.chave_servico) {
    throw std::runtime_error("the anonymous and the service key must differ");
  }
  banco_ = std::make_unique<Banco>(opcoes_.banco);
  http_ = std::make_unique<ServidorHttp>(opcoes_.prazo_leitura);
  // The cap is chosen from the method, the path and the `apikey` header, none of which needs the
  // body. The last argument is the largest cap limite_corpo can return and must stay so.
  http_->limitar_corpo(
      [this](const httplib::Request& req) {
        return limite_corpo(
            req, iguais_em_tempo_constante(req.get_header_value("apikey"), opcoes_.chave_servico));
      },
      LIMITE_CORPO_VERSAO);
  http_->set_keep_alive_timeout(1);
  // One handler takes every path, so unknown routes reach responder and get its JSON 404.
  auto tudo = [this](const httplib::Request& req, httplib::Response& res) { atender(req, res); };
  http_->Get(".*", tudo);
  http_->Post(".*", tudo);
  http_->Put(".*", tudo);
  http_->Patch(".*", tudo);
  http_->Delete(".*", tudo);
  // Answers the HTTP library makes itself (unknown method, oversized body)
  // get a JSON body too.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Answers that already have a body, such as the ones responder makes, are left as they are.
    if (res.body.empty()) {
      aplicar(saida_erro(ErroApi(res.status, "HTTP", "HTTP error " + std::to_string(res.status))),
              res);
    }
  });
}

// Destroying a std::thread that is still joinable ends the process, so the listener is joined
// first.
Servidor::~Servidor() {
  parar();
}

int Servidor::iniciar(int porta) {
  if (escuta_.joinable()) throw std::runtime_error("the server is already running");
  // Port 0 lets the system pick a free port, which is then returned to the caller. A failed bind
  // gives -1 and is reported below.
  porta_ = porta == 0 ? http_->bind_to_any_port("127.0.0.1")
                      : (http_->bind_to_port("127.0.0.1", porta) ? porta : -1);
  if (porta_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(porta));
  // Shared with the thread by value, so the flag still exists if the listener ends long after this
  // function has returned.
  auto terminou = std::make_shared<std::atomic<bool>>(false);
  escuta_ = std::thread([this, terminou] {
    http_->listen_after_bind();
    *terminou = true;
  });
  // stop() is only heard once the loop runs.
  while (!http_->is_running() && !*terminou)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (*terminou) {
    // Joined before throwing, so `escuta_` is no longer joinable and a later call is not refused
    // as already running.
    escuta_.join();
    throw std::runtime_error("the server stopped as it started");
  }
  return porta_;
}

void Servidor::parar() {
  {
    // The flag changes under the mutex that esperar waits with; otherwise a waiter could test it,
    // miss the notification and sleep its full delay.
    std::lock_guard trava(estado_);
    parando_ = true;
  }
  // Wakes handlers held in an injected delay before the join below, which would otherwise wait for
  // them.
  parando_cv_.notify_all();
  if (escuta_.joinable()) {
    http_->stop();
    escuta_.join();
  }
}

void Servidor::injetar_falha(const std::string& metodo, const std::string& caminho, Falha falha) {
  std::lock_guard trava(estado_);
  // A route keeps at most one fault per method and path: injecting again replaces it, including
  // its remaining count.
  for (auto& [rota, atual] : falhas_) {
    if (rota.first == metodo && rota.second == caminho) {
      atual = falha;
      return;
    }
  }
  falhas_.push_back({{metodo, caminho}, falha});
}

void Servidor::limpar_falhas() {
  std::lock_guard trava(estado_);
  falhas_.clear();
}

std::vector<RegistroRequisicao> Servidor::requisicoes() const {
  std::lock_guard trava(estado_);
  return {registro_.begin(), registro_.end()};
}

void Servidor::limpar_requisicoes() {
  std::lock_guard trava(estado_);
  registro_.clear();
}

bool Servidor::tomar_falha(const std::string& metodo, const std::string& caminho, Falha& falha) {
  std::lock_guard trava(estado_);
  for (auto& [rota, atual] : falhas_) {
    // An empty method in the stored route matches any method. Where several entries match, the
    // earliest one not yet used up wins.
    if ((rota.first.empty() || rota.first == metodo) && rota.second == caminho &&
        atual.vezes != 0) {
      // A positive `vezes` counts down, so 2 affects two requests and lets the third through. A
      // negative one never runs out, and an entry at 0 stays in the list but is skipped.
      if (atual.vezes > 0) --atual.vezes;
      falha = atual;
      return true;
    }
  }
  return false;
}

void Servidor::esperar(std::chrono::milliseconds atraso) {
  std::unique_lock trava(estado_);
  // The wait releases `estado_`, so other requests can still be logged and take their faults
  // during the delay. It ends early once parar sets `parando_`.
  parando_cv_.wait_for(trava, atraso, [this] { return parando_; });
}

void Servidor::registrar(const httplib::Request& req) {
  if (opcoes_.requisicoes_registradas == 0) return;
  // Only the start of the body is kept, but its full size is recorded beside it.
  RegistroRequisicao registro{req.method, req.path, "", {},
                              req.body.substr(0, CORPO_REGISTRADO_MAXIMO), req.body.size()};
  if (size_t q = req.target.find('?'); q != std::string::npos)
    registro.consulta = req.target.substr(q + 1);
  for (const auto& [nome, valor] : req.headers) registro.cabecalhos.emplace_back(nome, valor);
  // Taken only once the record is built, so copying the body and headers does not hold up other
  // requests.
  std::lock_guard trava(estado_);
  registro_.push_back(std::move(registro));
  while (registro_.size() > opcoes_.requisicoes_registradas) registro_.pop_front();
}

void Servidor::atender(const httplib::Request& req, httplib::Response& res) {
  registrar(req);

  Falha falha;
  // Taken after registrar, so requests that meet a fault show up in the log as well.
  const bool com_falha = tomar_falha(req.method, req.path, falha);
  if (com_falha && falha.atraso.count() > 0) esperar(falha.atraso);
  // A redirect takes precedence over an error status. Both return before responder, so the request
  // never reaches the database.
  if (com_falha && !falha.redirecionar_para.empty()) {
    res.status = 302;
    res.set_header("Location", falha.redirecionar_para);
    res.set_content(R"({"message":"moved"})", "application/json");
    return;
  }
  if (com_falha && falha.status != 0) {
    aplicar(saida_erro(ErroApi(falha.status, "FALHA", "injected fault")), res);
    return;
  }

  responder(req, res);

  // The request has really been carried out by now; only its answer is replaced. A write stays in
  // the database although the client receives something it cannot parse.
  if (com_falha && falha.corpo_nao_json)
    res.set_content("<html><body>erro</body></html>", "text/html");
  if (com_falha && (falha.corpo_truncado || falha.pausa_entre_partes.count() > 0)) {
    // The library calls the provider after this function has returned, so the body moves to shared
    // storage. An empty one becomes "[]" so that there is something to cut or split.
    auto corpo = std::make_shared<std::string>(res.body.empty() ? "[]" : res.body);
    std::string tipo = res.get_header_value("Content-Type");
    res.body.clear();
    res.set_content_provider(
        corpo->size(), tipo, [this, corpo, falha](size_t inicio, size_t, httplib::DataSink& sink) {
          if (falha.corpo_truncado) {
            // The full length was announced but half is sent: for "[]", one byte of two.
            sink.write(corpo->data(), corpo->size() / 2);
            return false;  // closes the connection short of the length
          }
          if (inicio > 0) esperar(falha.pausa_entre_partes);
          // Rounding up gives at most ten parts: 95 bytes go out as nine of 10 and one of 5.
          // Rounding down would make the part zero for a body under ten bytes, and sending would
          // never advance.
          size_t parte = std::min((corpo->size() + 9) / 10, corpo->size() - inicio);
          sink.write(corpo->data() + inicio, parte);
          return true;
        });
  }
}

void Servidor::responder(const httplib::Request& req, httplib::Response& res) {
  const std::string& caminho = req.path;
  std::string consulta_bruta;
  if (size_t q = req.target.find('?'); q != std::string::npos)
    consulta_bruta = req.target.substr(q + 1);

  auto papel_da_chave = [this](std::string_view chave) -> std::optional<Papel> {
    if (iguais_em_tempo_constante(chave, opcoes_.chave_servico)) return Papel::servico;
    if (iguais_em_tempo_constante(chave, opcoes_.chave_anonima)) return Papel::anonimo;
    return std::nullopt;
  };
  // The bearer token decides the role; `apikey` must be a known key too.
  auto autenticar = [&]() -> Papel {
    std::string autorizacao = req.get_header_value("Authorization");
    std::optional<Papel> api = papel_da_chave(req.get_header_value("apikey"));
    std::optional<Papel> portador;
    if (autorizacao.starts_with("Bearer "))
      portador = papel_da_chave(std::string_view(autorizacao).substr(7));
    // Both headers must carry a known key, but they may differ: the anonymous key in `apikey` with
    // the service key as bearer gives the service role.
    if (!api || !portador) throw ErroApi(401, "PGRST301", "Invalid API key");
    return *portador;
  };

  try {
    // Defence in depth: every body's length was checked before it was read.
    if (req.body.size() > limite_corpo(req, papel_da_chave(req.get_header_value("apikey")) ==
                                                Papel::servico))
      throw ErroApi(413, "HTTP", "request body too large");
    if (caminho.starts_with(RAIZ_REST)) {
      Papel papel = autenticar();
      std::string resto = caminho.substr(RAIZ_REST.size());
      // Held until the branch returns, since the procedures and table functions expect the caller
      // to own the lock. Authentication comes first, so a refused key never waits for it.
      auto trava = banco_->travar();
      if (resto.starts_with("rpc/")) {
        if (req.method != "POST") metodo_recusado(req.method);
        return aplicar(chamar_procedimento(*banco_, resto.substr(4), req.body), res);
      }
      const Tabela* t = tabela(resto);
      if (t == nullptr) throw ErroApi(404, "PGRST205", "no table named " + resto);
      Consulta consulta = ler_consulta(consulta_bruta);
      Preferencias preferencias = ler_preferencias(req.get_header_value("Prefer"));
      if (req.method == "GET") return aplicar(ler_linhas(*banco_, *t, consulta, papel), res);
      if (req.method == "POST") {
        return aplicar(inserir_linhas(*banco_, *t, consulta, preferencias, req.body, papel), res);
      }
      if (req.method == "PATCH") {
        return aplicar(alterar_linhas(*banco_, *t, consulta, preferencias, req.body, papel), res);
      }
      if (req.method == "DELETE") {
        return aplicar(apagar_linhas(*banco_, *t, consulta, preferencias, papel), res);
      }
      metodo_recusado(req.method);
    }
    if (caminho.starts_with(RAIZ_OBJETOS)) {
      std::string_view resto = std::string_view(caminho).substr(RAIZ_OBJETOS.size());
      // Tested before autenticar because these reads need no key; the missing role restricts
      // obter_objeto to public buckets.
      if (resto.starts_with(PUBLICO)) {
        if (req.method != "GET") metodo_recusado(req.method);
        auto [bucket, objeto] = separar_bucket(resto.substr(PUBLICO.size()));
        auto trava = banco_->travar();
        return aplicar(obter_objeto(*banco_, bucket, objeto, std::nullopt), res);
      }
      Papel papel = autenticar();
      auto [bucket, objeto] = separar_bucket(resto);
      auto trava = banco_->travar();
      // Without an object path only DELETE makes sense, and the body then names what to remove.
      // DELETE on a single object path is refused further down.
      if (objeto.empty()) {
        if (req.method != "DELETE") metodo_recusado(req.method);
        return aplicar(apagar_objetos(*banco_, bucket, req.body, papel), res);
      }
      if (req.method == "GET") return aplicar(obter_objeto(*banco_, bucket, objeto, papel), res);
      if (req.method == "POST" || req.method == "PUT") {
        bool substituir = req.get_header_value("x-upsert") == "true";
        std::string conteudo = req.body;
        std::string tipo = req.get_header_value("Content-Type");
        // Browser clients send the object as the file part of a form.
        for (const auto& [nome, parte] : req.files) {
          // A part counts as the file if it has no field name or carries a file name; other fields
          // are skipped. If several qualify, the last one is stored.
          if (nome.empty() || !parte.filename.empty()) {
            conteudo = parte.content;
            tipo = parte.content_type;
          }
        }
        return aplicar(enviar_objeto(*banco_, bucket, objeto, conteudo, tipo, substituir, papel),
                       res);
      }
      metodo_recusado(req.method);
    }
    nao_encontrado(caminho);
  } catch (const ErroApi& erro) {
    aplicar(saida_erro(erro), res);
  } catch (const std::exception& erro) {
    // Any other failure becomes a JSON 500 here, so it goes through the same steps in atender as
    // every other answer.
    aplicar(saida_erro(ErroApi(500, "XX000", erro.what())), res);
  }
}

}  // namespace vorelian::servidor

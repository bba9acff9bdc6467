// The HTTP module (libvorelian-http.so): libcurl easy handles, one per
// request. Every handle gets the same safe settings (no signals, certificate
// checks, http/https only, no verbose output); the request decides method,
// headers, body and time-out. The library is prepared by the first request
// (its start is thread-safe in the libcurl we build against).
#include "plataforma/http/cliente.h"
#include "plataforma/http/modulo_http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>

namespace vorelian::http {

namespace {

namespace fs = std::filesystem;

struct LiberaCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Lista = std::unique_ptr<curl_slist, LiberaLista>;

void acrescentar(Lista& lista, const std::string& linha) {
  curl_slist* nova = curl_slist_append(lista.get(), linha.c_str());
  if (nova == nullptr) throw std::bad_alloc();
  lista.release();
  lista.reset(nova);
}

// Where the body of the answer goes while a transfer runs.
struct Transferencia {
  CURL* curl = nullptr;
  Resposta* resposta = nullptr;
  // Download only: the file is opened at the first piece of a 2xx body.
  const fs::path* destino = nullptr;
  const Progresso* progresso = nullptr;
  int arquivo = -1;
  std::uint64_t recebidos = 0;
  std::uint64_t limite = 0;  // the request's guarda.limite_corpo; 0: none
  std::exception_ptr erro;  // what stopped the transfer from inside a callback
};

long status_atual(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

int abrir_destino(const fs::path& destino) {
  int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), destino.string());
  return fd;
}

void escrever_tudo(int fd, const char* dados, size_t tamanho, const fs::path& destino) {
  while (tamanho > 0) {
    ssize_t n = ::write(fd, dados, tamanho);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), destino.string());
    dados += n;
    tamanho -= static_cast<size_t>(n);
  }
}

size_t ao_receber_corpo(char* dados, size_t, size_t tamanho, void* contexto) {
  auto* t = static_cast<Transferencia*>(contexto);
  try {
    const long status = status_atual(t->curl);
    if (t->limite > 0 && t->recebidos + t->resposta->corpo.size() + tamanho > t->limite)
      throw ErroCorpoGrande("body larger than " + std::to_string(t->limite) + " bytes");
    if (t->destino == nullptr || status < 200 || status > 299) {
      t->resposta->corpo.append(dados, tamanho);
      return tamanho;
    }
    if (t->arquivo < 0) t->arquivo = abrir_destino(*t->destino);
    escrever_tudo(t->arquivo, dados, tamanho, *t->destino);
    t->recebidos += tamanho;
    if (*t->progresso) {
      curl_off_t total = -1;
      curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
      (*t->progresso)(t->recebidos, total > 0 ? static_cast<std::uint64_t>(total) : 0);
    }
    return tamanho;
  } catch (...) {
    t->erro = std::current_exception();
    return 0;  // makes curl abort with a write error
  }
}

// Each response of a redirect chain starts again with its status line, so the
// headers kept are those of the final response.
size_t ao_receber_cabecalho(char* dados, size_t, size_t tamanho, void* contexto) {
  auto* t = static_cast<Transferencia*>(contexto);
  std::string_view linha(dados, tamanho);
  while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.remove_suffix(1);
  if (linha.starts_with("HTTP/")) {
    t->resposta->cabecalhos.clear();
    t->resposta->motivo.clear();
    // "HTTP/1.1 404 Not Found": the reason is what follows the second blank.
    size_t primeiro = linha.find(' ');
    size_t segundo = primeiro == std::string_view::npos ? primeiro : linha.find(' ', primeiro + 1);
    if (segundo != std::string_view::npos)
      t->resposta->motivo = std::string(linha.substr(segundo + 1));
    return tamanho;
  }
  size_t dois_pontos = linha.find(':');
  if (dois_pontos == std::string_view::npos) return tamanho;
  std::string_view valor = linha.substr(dois_pontos + 1);
  while (!valor.empty() && (valor.front() == ' ' || valor.front() == '\t')) valor.remove_prefix(1);
  t->resposta->cabecalhos.emplace_back(std::string(linha.substr(0, dois_pontos)),
                                       std::string(valor));
  return tamanho;
}

// Called by curl while a transfer runs, at least once a second.
int ao_andar(void* contexto, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelado = static_cast<const std::atomic<bool>*>(contexto);
  return cancelado->load() ? 1 : 0;
}

void iniciar() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw ErroHttp("curl_global_init failed");
  });
}

// Runs one exchange; the callbacks of `t` receive the answer.
void executar(const Requisicao& req, Transferencia& t) {
  iniciar();
  std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
  if (!curl) throw ErroHttp("could not create an HTTP handle");
  CURL* c = curl.get();
  t.curl = c;
  char mensagem[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, mensagem);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, req.seguir_redirecionamentos ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);

  const auto limite_ms = static_cast<long>(req.prazo.limite.count());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limite_ms);
  if (req.prazo.por_leitura_apenas) {
    // Below the guard's speed for the whole limit counts as stalled.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, req.guarda.bytes_por_segundo));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (limite_ms + 999) / 1000));
  } else {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limite_ms);
  }

  Lista lista;
  for (const auto& [nome, valor] : req.cabecalhos) {
    // "Name;" sends a header with an empty value; "Name:" would remove it.
    acrescentar(lista, valor.empty() ? nome + ";" : nome + ": " + valor);
  }
  acrescentar(lista, "Expect:");
  // Without a Content-Type of the caller's, curl would add a form type to bodies.
  if (!valor_cabecalho(req.cabecalhos, "Content-Type")) acrescentar(lista, "Content-Type:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());

  const bool envia_corpo =
      !req.corpo.empty() || req.metodo == "POST" || req.metodo == "PUT" || req.metodo == "PATCH";
  if (req.metodo == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (envia_corpo) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.corpo.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.corpo.size()));
    if (req.metodo != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.metodo.c_str());
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.metodo.c_str());
  }

  t.limite = req.guarda.limite_corpo;
  // Refuses an announced length over the cap before any of the body comes.
  if (t.limite > 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limite));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ao_receber_corpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, ao_receber_cabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);

  if (req.cancelado != nullptr) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ao_andar);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, req.cancelado);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }

  CURLcode resultado = curl_easy_perform(c);
  if (t.erro) std::rethrow_exception(t.erro);
  if (resultado == CURLE_ABORTED_BY_CALLBACK) throw ErroHttp("cancelled");
  if (resultado == CURLE_FILESIZE_EXCEEDED)
    throw ErroCorpoGrande("body larger than " + std::to_string(t.limite) + " bytes");
  if (resultado != CURLE_OK) {
    throw ErroHttp(mensagem[0] != '\0' ? mensagem : curl_easy_strerror(resultado));
  }
  t.resposta->status = status_atual(c);
}

Resposta enviar_por_curl(const Requisicao& requisicao) {
  Resposta resposta;
  Transferencia t;
  t.resposta = &resposta;
  executar(requisicao, t);
  return resposta;
}

Resposta baixar_por_curl(const Requisicao& requisicao, const fs::path& destino,
                          const Progresso& progresso) {
  Resposta resposta;
  Transferencia t;
  t.resposta = &resposta;
  t.destino = &destino;
  t.progresso = &progresso;
  try {
    executar(requisicao, t);
    // A successful empty body never reached the write callback.
    if (resposta.sucesso() && t.arquivo < 0) t.arquivo = abrir_destino(destino);
    if (t.arquivo >= 0 && ::fsync(t.arquivo) != 0 && errno != EINVAL) {
      throw std::system_error(errno, std::generic_category(), destino.string());
    }
  } catch (...) {
    if (t.arquivo >= 0) {
      ::close(t.arquivo);
      std::error_code ignorado;
      fs::remove(destino, ignorado);
    }
    throw;
  }
  if (t.arquivo >= 0 && ::close(t.arquivo) != 0) {
    std::error_code ignorado;
    fs::remove(destino, ignorado);
    throw std::system_error(errno, std::generic_category(), destino.string());
  }
  return resposta;
}

}  // namespace

}  // namespace vorelian::http

extern "C" {
extern const vorelian::http::TabelaHttp vorelian_modulo_http;
const vorelian::http::TabelaHttp vorelian_modulo_http{
    .enviar = vorelian::http::enviar_por_curl,
    .baixar = vorelian::http::baixar_por_curl,
};
}

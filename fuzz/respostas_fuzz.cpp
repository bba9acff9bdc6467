// Any bytes as the body of the backend's answer, through the clients that
// read one: the version check, the content-package catalogue, the history
// list, the laboratory's index and its acknowledgements, and a package
// download. Each gives its value, nothing, or its own failure; never a crash.
// A loopback server of the fuzzer's own answers every request with the
// input, whole, as a 200 JSON reply.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "atualizacao/verificar.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "dados/historico.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "pasta_temporaria.h"
#include "sync/indice.h"

using namespace vorelian;

namespace {

std::mutex trava;
std::string resposta;  // under trava

// Reads a request up to the end of its headers and drops any body, so the
// client is never cut off while it sends.
void ler_pedido(int sock) {
  std::string pedido;
  char bloco[4096];
  size_t fim;
  while ((fim = pedido.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(sock, bloco, sizeof bloco, 0);
    if (n <= 0) return;
    pedido.append(bloco, static_cast<size_t>(n));
  }
  size_t corpo = 0;
  const size_t tamanho = pedido.find("Content-Length: ");
  if (tamanho != std::string::npos && tamanho < fim)
    corpo = std::stoul(pedido.substr(tamanho + 16));
  for (size_t lido = pedido.size() - fim - 4; lido < corpo;) {
    const ssize_t n = ::recv(sock, bloco, sizeof bloco, 0);
    if (n <= 0) return;
    lido += static_cast<size_t>(n);
  }
}

void atender(int escuta) {
  for (;;) {
    const int sock = ::accept(escuta, nullptr, nullptr);
    if (sock < 0) continue;
    ler_pedido(sock);
    std::string corpo;
    {
      std::lock_guard bloqueio(trava);
      corpo = resposta;
    }
    const std::string saida = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Connection: close\r\nContent-Length: " +
                              std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
    for (size_t feito = 0; feito < saida.size();) {
      const ssize_t n = ::send(sock, saida.data() + feito, saida.size() - feito, MSG_NOSIGNAL);
      if (n <= 0) break;
      feito += static_cast<size_t>(n);
    }
    ::close(sock);
  }
}

}  // namespace

// The answering server, and an installation whose settings point at it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  if (::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
      ::listen(escuta, 64) != 0 ||
      ::getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
    std::abort();
  std::thread(atender, escuta).detach();

  const std::filesystem::path raiz = fuzz::pasta_temporaria();
  std::filesystem::create_directories(raiz / "instalacao" / "dados");
  std::filesystem::create_directories(raiz / "usuario");
  setenv("APPDATA", (raiz / "usuario").c_str(), 1);
  definir_pasta_base(raiz / "instalacao");
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(endereco.sin_port));
  comum::escrever_atomico(caminho_configuracao_instalacao(),
                          comum::json_indentado({{"supabase_url", url}, {"supabase_key", "k"}}));
  recarregar_configuracao_instalacao();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  {
    std::lock_guard bloqueio(trava);
    resposta.assign(reinterpret_cast<const char*>(bytes), tamanho);
  }
  try {
    atualizacao::ler_linha_versao(config_backend());
  } catch (const std::exception&) {
  }
  try {
    dados::listar(config_backend(), {});
  } catch (const std::exception&) {
  }
  sync::ler_index_completo("grupo", "aula");
  const std::optional<std::string> pacote = sync::baixar_vorx("grupo/aula/u.vorx").dados;
  // No key here: what opens is the download as it came.
  if (pacote && *pacote != std::string_view(reinterpret_cast<const char*>(bytes), tamanho))
    std::abort();
  return 0;
}

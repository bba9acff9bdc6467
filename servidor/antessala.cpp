// The connections' waiting room (see antessala.h).
#include "servidor/antessala.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace vorelian::servidor {

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int FATIA_MS = 50;  // how often deadlines are looked at
constexpr int EVENTOS_POR_VOLTA = 256;

bool iguais_sem_caixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view sem_brancos(std::string_view texto) {
  while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t')) texto.remove_prefix(1);
  while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\t')) texto.remove_suffix(1);
  return texto;
}

void fechar_socket(int sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

Pedido avaliar_pedido(std::string_view recebidos, size_t cabeca_maxima, size_t corpo_recolhido) {
  const size_t fim = recebidos.find("\r\n\r\n");
  const std::string_view cabeca =
      recebidos.substr(0, fim == std::string_view::npos ? cabeca_maxima : fim + 2);
  for (size_t i = 0; i < cabeca.size(); ++i)
    if (cabeca[i] == '\n' && (i == 0 || cabeca[i - 1] != '\r')) return Pedido::malformado;
  if (fim == std::string_view::npos)
    return recebidos.size() >= cabeca_maxima ? Pedido::cabeca_excedida : Pedido::incompleto;
  if (fim + 4 > cabeca_maxima) return Pedido::cabeca_excedida;

  std::optional<size_t> comprimento;
  bool lido_depois = false;  // a body the server reads after answering the headers
  size_t inicio = cabeca.find("\r\n") + 2;  // past the request line
  while (inicio < cabeca.size()) {
    const size_t quebra = cabeca.find("\r\n", inicio);
    const std::string_view linha = cabeca.substr(inicio, quebra - inicio);
    inicio = quebra + 2;
    if (linha.front() == ' ' || linha.front() == '\t') return Pedido::malformado;
    const size_t dois_pontos = linha.find(':');
    if (dois_pontos == std::string_view::npos) continue;
    const std::string_view nome = linha.substr(0, dois_pontos);
    if (!nome.empty() && (nome.back() == ' ' || nome.back() == '\t')) return Pedido::malformado;
    const std::string_view valor = sem_brancos(linha.substr(dois_pontos + 1));
    if (iguais_sem_caixa(nome, "Transfer-Encoding") || iguais_sem_caixa(nome, "Expect")) {
      lido_depois = true;
    } else if (iguais_sem_caixa(nome, "Content-Length") && !comprimento) {
      size_t n = 0;
      const auto [fim_numero, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), n);
      // One that does not read is refused by whoever serves the request.
      comprimento = erro == std::errc() && fim_numero == valor.data() + valor.size() ? n : 0;
    }
  }
  if (lido_depois || (comprimento && *comprimento > corpo_recolhido)) return Pedido::corpo_por_ler;
  if (!comprimento) return Pedido::completo;
  return recebidos.size() >= fim + 4 + *comprimento ? Pedido::completo : Pedido::incompleto;
}

Antessala::Antessala(Prazos prazos, size_t cabeca_maxima, Entrega entregar)
    : prazos_(prazos), cabeca_maxima_(cabeca_maxima), entregar_(std::move(entregar)) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  despertar_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event evento{};
  evento.events = EPOLLIN;
  evento.data.fd = despertar_;
  if (epoll_ < 0 || despertar_ < 0 ||
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, despertar_, &evento) != 0) {
    const int erro = errno;
    if (epoll_ >= 0) ::close(epoll_);
    if (despertar_ >= 0) ::close(despertar_);
    throw std::system_error(erro, std::generic_category(), "waiting room");
  }
  thread_ = std::thread([this] { laco(); });
}

Antessala::~Antessala() {
  parar();
  ::close(epoll_);
  ::close(despertar_);
}

void Antessala::receber(Conexao conexao) {
  {
    std::lock_guard trava(trava_);
    if (!parada_) {
      chegadas_.push_back(std::move(conexao));
      conexao.sock = -1;
    }
  }
  if (conexao.sock >= 0) {
    fechar_socket(conexao.sock);
    return;
  }
  const uint64_t um = 1;
  [[maybe_unused]] const ssize_t escritos = ::write(despertar_, &um, sizeof um);
}

void Antessala::parar() {
  {
    std::lock_guard trava(trava_);
    if (parada_) return;
    parada_ = true;
  }
  const uint64_t um = 1;
  [[maybe_unused]] const ssize_t escritos = ::write(despertar_, &um, sizeof um);
  if (thread_.joinable()) thread_.join();
}

void Antessala::laco() {
  epoll_event eventos[EVENTOS_POR_VOLTA];
  for (;;) {
    const int n = ::epoll_wait(epoll_, eventos, EVENTOS_POR_VOLTA, FATIA_MS);
    for (int i = 0; i < n; ++i) {
      const int sock = eventos[i].data.fd;
      if (sock == despertar_) {
        uint64_t lidos;
        [[maybe_unused]] const ssize_t r = ::read(despertar_, &lidos, sizeof lidos);
      } else {
        ler(sock);
      }
    }
    std::vector<Conexao> chegadas;
    bool parada;
    {
      std::lock_guard trava(trava_);
      chegadas.swap(chegadas_);
      parada = parada_;
    }
    if (parada) {
      for (Conexao& c : chegadas) fechar_socket(c.sock);
      while (!vigiadas_.empty()) fechar(vigiadas_.begin()->first);
      return;
    }
    for (Conexao& c : chegadas) admitir(std::move(c));
    vencer_prazos();
  }
}

void Antessala::admitir(Conexao conexao) {
  const int sock = conexao.sock;
  epoll_event evento{};
  evento.events = EPOLLIN | EPOLLRDHUP;
  evento.data.fd = sock;
  if (vigiadas_.size() >= CONEXOES_MAXIMAS ||
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &evento) != 0) {
    fechar_socket(sock);
    return;
  }
  // Bytes already here are a request begun: its own deadline runs.
  const auto prazo = Relogio::now() + (conexao.recebidos.empty() ? prazos_.ocioso : prazos_.pedido);
  vigiadas_.insert_or_assign(sock, Vigiada{std::move(conexao), prazo});
  if (!vigiadas_.at(sock).conexao.recebidos.empty()) avaliar(sock);
}

void Antessala::ler(int sock) {
  const auto achada = vigiadas_.find(sock);
  if (achada == vigiadas_.end()) return;
  std::string& recebidos = achada->second.conexao.recebidos;
  const bool primeiro = recebidos.empty();
  const size_t teto = cabeca_maxima_ + CORPO_RECOLHIDO;
  char bloco[16 * 1024];
  bool terminou = false;  // the client closed its side, or the socket failed
  while (recebidos.size() < teto) {
    const ssize_t n =
        ::recv(sock, bloco, std::min(sizeof bloco, teto - recebidos.size()), MSG_DONTWAIT);
    if (n > 0) {
      recebidos.append(bloco, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    terminou = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  if (primeiro && !recebidos.empty()) achada->second.prazo = Relogio::now() + prazos_.pedido;
  // A request sent whole before the client closed its side is still served.
  if (!avaliar(sock) && terminou) fechar(sock);
}

bool Antessala::avaliar(int sock) {
  auto achada = vigiadas_.find(sock);
  const Pedido pedido =
      avaliar_pedido(achada->second.conexao.recebidos, cabeca_maxima_, CORPO_RECOLHIDO);
  if (pedido == Pedido::incompleto) return false;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
  Conexao conexao = std::move(achada->second.conexao);
  vigiadas_.erase(achada);
  entregar_(std::move(conexao), pedido);
  return true;
}

void Antessala::fechar(int sock) {
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
  vigiadas_.erase(sock);
  fechar_socket(sock);
}

void Antessala::vencer_prazos() {
  // Once a slice, however many connections wake the room meanwhile.
  const auto agora = Relogio::now();
  if (agora - ultima_varredura_ < std::chrono::milliseconds(FATIA_MS)) return;
  ultima_varredura_ = agora;
  std::vector<int> vencidas;
  for (const auto& [sock, vigiada] : vigiadas_)
    if (vigiada.prazo <= agora) vencidas.push_back(sock);
  for (const int sock : vencidas) fechar(sock);
}

}  // namespace vorelian::servidor

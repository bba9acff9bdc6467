// The connections' waiting room (see antessala.h).
#include "servidor/antessala.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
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

// It is also the timeout of epoll_wait, so the loop turns about every 50 ms even when nothing
// arrives.
constexpr int FATIA_MS = 50;  // how often deadlines are looked at
constexpr int EVENTOS_POR_VOLTA = 256;

bool iguais_sem_caixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for a negative char, hence the casts to unsigned char.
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

// As many connections as the limit of open files leaves room for.
size_t conexoes_cabem() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
    return Antessala::CONEXOES_MAXIMAS;
  // With R reserved, a limit above 2R leaves limit - R and a smaller one leaves half, so the two
  // meet without a jump: 2R gives R, 2R + 1 gives R + 1.
  const size_t livres = limite.rlim_cur > 2 * Antessala::DESCRITORES_RESERVADOS
                            ? limite.rlim_cur - Antessala::DESCRITORES_RESERVADOS
                            : limite.rlim_cur / 2;
  return std::min(Antessala::CONEXOES_MAXIMAS, livres);
}

// One direction at a time: while an answer is pending the client is not read, so requests sent
// ahead wait in the socket.
uint32_t eventos_de(const Conexao& conexao) {
  return conexao.por_enviar.empty() ? EPOLLIN | EPOLLRDHUP : EPOLLOUT;
}

}  // namespace

// Judges the whole buffer afresh at each call and keeps no state, so the same bytes give the same
// verdict however they were split on arrival.
Pedido avaliar_pedido(std::string_view recebidos, size_t cabeca_maxima, size_t corpo_recolhido) {
  const size_t fim = recebidos.find("\r\n\r\n");
  // Keeping the last header's own CRLF (fim + 2) means the line loop below finds an end for each
  // line. Before the headers end, the part within the limit is checked for bare line feeds.
  const std::string_view cabeca =
      recebidos.substr(0, fim == std::string_view::npos ? cabeca_maxima : fim + 2);
  for (size_t i = 0; i < cabeca.size(); ++i)
    if (cabeca[i] == '\n' && (i == 0 || cabeca[i - 1] != '\r')) return Pedido::malformado;
  if (fim == std::string_view::npos)
    return recebidos.size() >= cabeca_maxima ? Pedido::cabeca_excedida : Pedido::incompleto;
  if (fim + 4 > cabeca_maxima) return Pedido::cabeca_excedida;

  std::optional<size_t> comprimento;
  bool lido_depois = false;  // a body the server reads after answering the headers
  // For "GET / HTTP/1.1\r\n\r\n", fim is 14, cabeca has 16 bytes and inicio becomes 16, so the
  // loop is skipped and the request is complete.
  size_t inicio = cabeca.find("\r\n") + 2;  // past the request line
  while (inicio < cabeca.size()) {
    const size_t quebra = cabeca.find("\r\n", inicio);
    const std::string_view linha = cabeca.substr(inicio, quebra - inicio);
    inicio = quebra + 2;
    // front() has a character to read: an empty line would have been the "\r\n\r\n" that ended the
    // headers.
    if (linha.front() == ' ' || linha.front() == '\t') return Pedido::malformado;
    const size_t dois_pontos = linha.find(':');
    if (dois_pontos == std::string_view::npos) continue;
    const std::string_view nome = linha.substr(0, dois_pontos);
    if (!nome.empty() && (nome.back() == ' ' || nome.back() == '\t')) return Pedido::malformado;
    const std::string_view valor = sem_brancos(linha.substr(dois_pontos + 1));
    if (iguais_sem_caixa(nome, "Transfer-Encoding") || iguais_sem_caixa(nome, "Expect")) {
      lido_depois = true;
    } else if (iguais_sem_caixa(nome, "Content-Length") && !comprimento) {
      // The first Content-Length counts; later ones are ignored here.
      size_t n = 0;
      const auto [fim_numero, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), n);
      // One that does not read is refused by whoever serves the request.
      comprimento = erro == std::errc() && fim_numero == valor.data() + valor.size() ? n : 0;
    }
  }
  if (lido_depois || (comprimento && *comprimento > corpo_recolhido)) return Pedido::corpo_por_ler;
  if (!comprimento) return Pedido::completo;
  // With fim at 40 and a length of 10, 54 bytes are needed. Bytes beyond that stay in the buffer
  // and are handed on with it.
  return recebidos.size() >= fim + 4 + *comprimento ? Pedido::completo : Pedido::incompleto;
}

Antessala::Antessala(Prazos prazos, size_t cabeca_maxima, Entrega entregar)
    : prazos_(prazos),
      cabeca_maxima_(cabeca_maxima),
      entregar_(std::move(entregar)),
      conexoes_maximas_(conexoes_cabem()) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  despertar_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event evento{};
  evento.events = EPOLLIN;
  evento.data.fd = despertar_;
  if (epoll_ < 0 || despertar_ < 0 ||
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, despertar_, &evento) != 0) {
    // Saved first, because the close calls may overwrite errno.
    const int erro = errno;
    if (epoll_ >= 0) ::close(epoll_);
    if (despertar_ >= 0) ::close(despertar_);
    throw std::system_error(erro, std::generic_category(), "waiting room");
  }
  // Started last: the loop uses both descriptors at once, and a throw above must not leave a
  // running thread behind.
  thread_ = std::thread([this] { laco(); });
}

Antessala::~Antessala() {
  // The thread is joined before its descriptors close, so the loop cannot wait on a closed or
  // reused number.
  parar();
  ::close(epoll_);
  ::close(despertar_);
}

// Takes over the socket from whichever thread calls: it is queued for the room's thread, or closed
// at once if the room has stopped.
void Antessala::receber(Conexao conexao) {
  {
    std::lock_guard trava(trava_);
    if (!parada_) {
      chegadas_.push_back(std::move(conexao));
      // Moving may leave the number in place; -1 marks the socket as handed over, or the check
      // below would close it.
      conexao.sock = -1;
    }
  }
  if (conexao.sock >= 0) {
    fechar_socket(conexao.sock);
    return;
  }
  // Wakes epoll_wait. Several writes add up in the counter and are cleared by one read; a lost one
  // costs at most a slice of waiting.
  const uint64_t um = 1;
  [[maybe_unused]] const ssize_t escritos = ::write(despertar_, &um, sizeof um);
}

// Must not be called from within entregar_, which runs on the room's thread: that thread cannot
// join itself.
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

// The watched connections, their order and por_enviar_ are used on this thread without a lock;
// trava_ guards chegadas_ and parada_. Arrivals are admitted after the whole batch of events, so a
// socket number closed and reused meanwhile is not confused with the old connection.
void Antessala::laco() {
  epoll_event eventos[EVENTOS_POR_VOLTA];
  for (;;) {
    const int n = ::epoll_wait(epoll_, eventos, EVENTOS_POR_VOLTA, FATIA_MS);
    for (int i = 0; i < n; ++i) {
      const int sock = eventos[i].data.fd;
      if (sock == despertar_) {
        uint64_t lidos;
        [[maybe_unused]] const ssize_t r = ::read(despertar_, &lidos, sizeof lidos);
      } else if (const auto achada = vigiadas_.find(sock); achada != vigiadas_.end()) {
        const Conexao& conexao = achada->second.conexao;
        // A pending answer comes first: what seguinte asks for applies once it has been sent.
        if (!conexao.por_enviar.empty()) {
          escrever(sock);
        } else if (conexao.seguinte == Seguinte::descartar) {
          descartar(sock);
        } else {
          ler(sock);
        }
      }
    }
    std::vector<Conexao> chegadas;
    bool parada;
    {
      std::lock_guard trava(trava_);
      // Swapped out under a brief lock; admitir may reach entregar_, which could then call receber
      // without locking itself out.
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
  // A full room makes way: its oldest connection is idle, slow or not
  // reading, while the new one may be a client with its request in.
  if (vigiadas_.size() >= conexoes_maximas_) fechar(ordem_.front());
  epoll_event evento{};
  evento.events = eventos_de(conexao);
  evento.data.fd = sock;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &evento) != 0) {
    fechar_socket(sock);
    return;
  }
  const auto agora = Relogio::now();
  ordem_.push_back(sock);
  // The iterator into ordem_ lets a connection leave the list without a search. The deadline given
  // here is a placeholder, replaced below unless the connection closes first.
  Vigiada vigiada{std::move(conexao), agora, std::prev(ordem_.end()), 0, agora};
  if (!vigiada.conexao.por_enviar.empty()) {
    vigiada.prazo = agora + prazos_.escrita;
    por_enviar_ += vigiada.conexao.por_enviar.size();
    vigiadas_.insert_or_assign(sock, std::move(vigiada));
    // Room is made before sending, sparing the newcomer. escrever may then close or hand over the
    // connection, so nothing here touches it afterwards.
    conter_por_enviar(sock);
    escrever(sock);
    return;
  }
  vigiadas_.insert_or_assign(sock, std::move(vigiada));
  seguir(sock);
}

// Decides what follows once nothing is left to send. The connection may be gone on return, so
// callers must not use references to it.
void Antessala::seguir(int sock) {
  Vigiada& vigiada = vigiadas_.at(sock);
  Conexao& conexao = vigiada.conexao;
  const auto agora = Relogio::now();
  if (conexao.seguinte == Seguinte::fechar) {
    fechar(sock);
    return;
  }
  epoll_event evento{};
  evento.events = eventos_de(conexao);
  evento.data.fd = sock;
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, sock, &evento);
  // Half-closing shows the client the end of the answer while its remaining input is drained;
  // closing with unread input could reset the connection and lose that answer.
  if (conexao.seguinte == Seguinte::descartar) {
    ::shutdown(sock, SHUT_WR);
    vigiada.prazo = agora + prazos_.descarte;
    descartar(sock);
    return;
  }
  // Bytes already here are a request begun: its own deadline runs.
  vigiada.prazo = agora + (conexao.recebidos.empty() ? prazos_.ocioso : prazos_.pedido);
  // These bytes have already left the socket, so epoll would not report them again; without this
  // call a whole request could sit until its deadline.
  if (!conexao.recebidos.empty()) avaliar(sock);
}

// Sends what the socket takes now and leaves the rest for EPOLLOUT. Each bit of progress renews
// the deadline, so it limits a stall, not the whole answer.
void Antessala::escrever(int sock) {
  Vigiada& vigiada = vigiadas_.at(sock);
  std::string& texto = vigiada.conexao.por_enviar;
  while (vigiada.enviados < texto.size()) {
    const ssize_t n = ::send(sock, texto.data() + vigiada.enviados, texto.size() - vigiada.enviados,
                             MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      vigiada.enviados += static_cast<size_t>(n);
      por_enviar_ -= static_cast<size_t>(n);
      vigiada.prazo = Relogio::now() + prazos_.escrita;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    fechar(sock);
    return;
  }
  std::string().swap(texto);  // its memory goes now, not with the connection
  vigiada.enviados = 0;
  seguir(sock);
}

// Unlike escrever, it never renews the deadline, so a client that keeps sending is still cut off.
void Antessala::descartar(int sock) {
  char lixo[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(sock, lixo, sizeof lixo, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    fechar(sock);
    return;
  }
}

void Antessala::conter_por_enviar(int poupada) {
  const auto agora = Relogio::now();
  while (por_enviar_ > POR_ENVIAR_MAXIMO) {
    // The slowest reader: fewest bytes read a second since its answer began.
    int mais_lenta = -1;
    double menor_taxa = 0;
    for (const auto& [sock, vigiada] : vigiadas_) {
      if (sock == poupada || vigiada.conexao.por_enviar.empty()) continue;
      // The extra millisecond avoids dividing by zero: 1000 bytes in 2 s count as about 500 a
      // second.
      const double segundos =
          std::chrono::duration<double>(agora - vigiada.desde).count() + 1e-3;
      const double taxa = static_cast<double>(vigiada.enviados) / segundos;
      if (mais_lenta < 0 || taxa < menor_taxa) {
        mais_lenta = sock;
        menor_taxa = taxa;
      }
    }
    // Nobody but the spared connection is left, so its answer is kept even if it exceeds the limit
    // alone.
    if (mais_lenta < 0) return;
    fechar(mais_lenta);
  }
}

void Antessala::ler(int sock) {
  const auto achada = vigiadas_.find(sock);
  if (achada == vigiadas_.end()) return;
  std::string& recebidos = achada->second.conexao.recebidos;
  const bool primeiro = recebidos.empty();
  // At this size a verdict is certain: either the headers are over their limit, or they fit and
  // any body worth waiting for has arrived whole.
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
  // Set at the first bytes and not renewed by later ones, so sending slowly does not stretch the
  // time for a request.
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
  // The connection leaves epoll, the list and the map before delivery, since its new owner may
  // close the socket or return it through receber. Refused requests are delivered too, with their
  // verdict.
  Conexao conexao = std::move(achada->second.conexao);
  ordem_.erase(achada->second.na_ordem);
  vigiadas_.erase(achada);
  entregar_(std::move(conexao), pedido);
  return true;
}

// The number is taken by value because callers pass a map key or list element that is erased here.
void Antessala::fechar(int sock) {
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
  if (const auto achada = vigiadas_.find(sock); achada != vigiadas_.end()) {
    const Vigiada& vigiada = achada->second;
    // por_enviar_ counts unsent bytes: with 600 of 1000 sent, 400 remain to subtract.
    if (!vigiada.conexao.por_enviar.empty())
      por_enviar_ -= vigiada.conexao.por_enviar.size() - vigiada.enviados;
    ordem_.erase(vigiada.na_ordem);
    vigiadas_.erase(achada);
  }
  fechar_socket(sock);
}

void Antessala::vencer_prazos() {
  // Once a slice, however many connections wake the room meanwhile.
  const auto agora = Relogio::now();
  if (agora - ultima_varredura_ < std::chrono::milliseconds(FATIA_MS)) return;
  ultima_varredura_ = agora;
  // Collected first, because fechar erases from the map being walked.
  std::vector<int> vencidas;
  for (const auto& [sock, vigiada] : vigiadas_)
    if (vigiada.prazo <= agora) vencidas.push_back(sock);
  for (const int sock : vencidas) fechar(sock);
}

}  // namespace vorelian::servidor

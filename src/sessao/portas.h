// The session engine's ports: everything it needs from the outside world.
//
// The engine is deterministic given its clock, scheduler and random source,
// so tests drive it in virtual time and the program drives it with a
// deadline-based scheduler on the monotonic clock. Durations never come from
// the wall clock: a daylight-saving change must not move a phase's end.
// Pictures and everything shown go through the picture source and the view,
// which the Tk screen implements; the engine itself has no toolkit includes.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace vorelian::sessao {

// A point on the monotonic clock.
using Instante = std::chrono::steady_clock::time_point;
using Duracao = std::chrono::steady_clock::duration;
using std::chrono::milliseconds;

class Relogio {
 public:
  virtual ~Relogio() = default;
  virtual Instante agora() const = 0;
};

// One-shot timers at absolute deadlines. A repeating chain computes each next
// deadline from the previous one (deadline + period), never from "now", so
// lateness of a callback never accumulates.
//
// Contract: callbacks run one at a time on the engine's thread, never inside
// `agendar`; in deadline order, equal deadlines in the order they were
// scheduled; a deadline already past runs as soon as possible.
class Agendador {
 public:
  using Id = std::uint64_t;  // 0 never names a timer
  virtual ~Agendador() = default;
  virtual Id agendar(Instante prazo, std::function<void()> acao) = 0;
  // Cancelling 0, an unknown id, or one that already ran or was cancelled
  // does nothing.
  virtual void cancelar(Id id) = 0;
};

class FonteAleatoria {
 public:
  virtual ~FonteAleatoria() = default;
  // A uniform draw from [0, n); n >= 1.
  virtual std::uint64_t abaixo(std::uint64_t n) = 0;
};

// Production random source; a fixed seed reproduces a session exactly.
class AleatorioMt final : public FonteAleatoria {
 public:
  AleatorioMt() : gerador_(std::random_device{}()) {}
  explicit AleatorioMt(std::uint64_t semente) : gerador_(semente) {}
  std::uint64_t abaixo(std::uint64_t n) override;

 private:
  std::mt19937_64 gerador_;
};

class RelogioMonotonico final : public Relogio {
 public:
  Instante agora() const override { return std::chrono::steady_clock::now(); }
};

// The stimulus pictures of a phase. The source keeps the prepared images by
// figure name; the view shows them by that name.
class FonteFiguras {
 public:
  virtual ~FonteFiguras() = default;
  // Forgets every prepared picture (a phase starts afresh).
  virtual void descartar_todas() = 0;
  // Opens `caminho`, scales it to the session's picture size and keeps it
  // under `nome`, replacing an earlier one of that name. False when the
  // picture cannot be opened, decoded or scaled (an earlier one stays).
  virtual bool preparar(const std::string& nome, const std::string& caminho) = 0;
  // True when `caminho` names an existing regular file.
  virtual bool existe(const std::string& caminho) = 0;
  // Width / height of the picture; nullopt when it cannot be opened or
  // measured (height 0 included).
  virtual std::optional<double> proporcao(const std::string& caminho) = 0;
};

// What a cell of the grid, or of a miniature grid of the operator monitor,
// stands for at the moment. The screen chooses the colours.
enum class SentidoCelula {
  neutra,   // a picture at rest (in a miniature: not the target)
  retorno,  // the feedback of a point (grid only)
  alvo,     // the target picture (miniatures only)
  vazia,    // no picture (miniatures only)
  oculta,   // the grid is hidden (miniature of the positions only)
};

// One cell of a miniature grid of the operator monitor.
struct CelulaMini {
  std::string texto;
  SentidoCelula sentido = SentidoCelula::neutra;
  bool operator==(const CelulaMini&) const = default;
};

// Everything the operator monitor shows for the running phase, refreshed
// every 200 ms in a pre-test. A hidden section keeps no meaningful values.
struct ModeloMonitor {
  std::string fase;         // "2 de 5"
  std::string esquema;      // code and parameter summary
  std::string n_visivel;    // "5s"
  std::string x_intervalo;  // "2s"
  std::string criterio;     // "25 ref / 5 min", "—" (sessao::texto_criterio)
  bool secao_alvo = true;
  std::string alvo_nome;
  std::string alvo_tipo;
  bool secao_lag = false;
  std::string lag_apresentado;  // "3 / 4"
  bool secao_reforcos = true;
  std::string reforcos;    // "2 / 10"
  std::string tempo_fase;  // "1:05"
  std::string cl_alvo;
  std::string cl_outros;
  std::string cl_vazia;
  std::array<CelulaMini, 9> posicoes;  // texts are the cell numbers 1..9
  std::array<CelulaMini, 9> cliques;
};

// The between-phase screen to show.
struct EntreFases {
  std::int64_t numero_fase = 0;  // 1-based number of the phase that ended
  std::string texto;             // stripped, never empty
  bool com_resposta = false;     // an answer box under the text
};

// What the session screen shows. Colours of texts are the toolkit's colour
// names; cells say what they mean (SentidoCelula).
class Vista {
 public:
  virtual ~Vista() = default;
  // Shows the pictures: a cell whose entry names a figure shows it (state
  // "normal", at rest); an empty entry is an empty cell (no image,
  // "disabled"). Entries are row-major, cell = row * 3 + column.
  virtual void mostrar_grade(const std::array<std::string, 9>& posicoes) = 0;
  // Blank screen: every cell without image, "disabled", as an empty cell.
  virtual void ocultar_grade() = 0;
  // A cell showing a picture turns to `sentido` (neutra or retorno).
  virtual void colorir_celula(int idx, SentidoCelula sentido) = 0;
  // The points line: the translated "execucao.pontos", ": " and `pontos`, in
  // `cor`. The screen also copies `pontos` into the session record here.
  virtual void mostrar_pontos(std::int64_t pontos, std::string_view cor) = 0;
  virtual void colorir_pontos(std::string_view cor) = 0;
  // The points line's bold font becomes the base size plus `acrescimo`.
  virtual void tamanho_pontos(int acrescimo) = 0;
  // Pre-test only (the engine never calls these outside one).
  virtual void marcar_fase(std::size_t indice) = 0;
  virtual void mostrar_alvo_mini(const std::string& caminho) = 0;
  virtual void mostrar_progresso(std::string_view texto) = 0;
  virtual void mostrar_status(std::string_view texto, std::string_view cor) = 0;
  virtual void atualizar_monitor(const ModeloMonitor& modelo) = 0;
  virtual void mostrar_estado_grade(bool visivel) = 0;
  // The between-phase overlay; its continue button calls
  // MotorSessao::continuar_entre_fases.
  virtual void mostrar_entre_fases(const EntreFases& entre) = 0;
};

// Told when the run reaches its normal end: after the last phase, with no
// phases, or when the last phases had no pictures. The engine has already
// marked the session ended; the listener records, saves and moves on.
class FimDaSessao {
 public:
  virtual ~FimDaSessao() = default;
  virtual void ao_encerrar() = 0;
};

}  // namespace vorelian::sessao

// The session screen "execucao": the view of the session engine.
//
// The engine (src/sessao) runs the phases, the schedules and the recorder;
// this screen builds the title, the points line, the 3x3 grid of picture
// cells and the Escape hint, feeds presses to the engine (time-stamped on the
// monotonic clock as the handler is entered), draws what the engine tells it,
// shows the between-phase screen and asks the ending questions. Its timers
// run on one deadline timer owned by the screen, and its pictures are decoded
// by workers before the phases need them: the run starts 300 ms after the
// first phase's pictures are ready, which is at once unless they are huge.
// A phase holding a number too large to run stops the run before anything is
// built or recorded: a message names it and the screen goes back.
//
// In a pre-test two operator panels stand at the screen's edges; they are
// built by criar_paineis_pre_teste() and receive the engine's pre-test calls
// through PainelPreTeste.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "sessao/encerramento.h"
#include "sessao/figuras.h"
#include "sessao/fora_do_alcance.h"
#include "sessao/medidas.h"
#include "sessao/motor.h"
#include "telas/execucao/tela_execucao_agendador.h"
#include "telas/execucao/tela_execucao_dialogos.h"
#include "telas/execucao/tela_execucao_entre_fases.h"
#include "telas/execucao/tela_execucao_figuras.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

// The operator panels of a pre-test (the phase list and the live monitor).
// Every call has a do-nothing default, which is what a session without
// panels gets.
class PainelPreTeste {
 public:
  virtual ~PainelPreTeste() = default;
  virtual void marcar_fase(std::size_t /*indice*/) {}
  virtual void mostrar_alvo_mini(const std::string& /*caminho*/) {}
  virtual void mostrar_progresso(std::string_view /*texto*/) {}
  virtual void mostrar_status(std::string_view /*texto*/, std::string_view /*cor*/) {}
  virtual void atualizar_monitor(const sessao::ModeloMonitor& /*modelo*/) {}
  virtual void mostrar_estado_grade(bool /*visivel*/) {}
};

// What the panels are built from.
struct ContextoPaineis {
  const sessao::Json& fases;           // the experiment's phases
  const sessao::MedidasTela& medidas;  // painel_w is each panel's width
  int sh = 0, sw = 0;                  // the screen
};

// Builds the two panels over `tela` (placed, not packed, at its left and
// right edges, each medidas.painel_w wide and as high as the screen) and
// returns what the screen forwards the engine's pre-test calls to.
std::unique_ptr<PainelPreTeste> criar_paineis_pre_teste(kit::Quadro& tela,
                                                        const ContextoPaineis& contexto);

class TelaExecucao final : public Tela,
                           public TelaEncerravel,
                           private sessao::Vista,
                           private sessao::TelaFim {
 public:
  explicit TelaExecucao(Contexto& app);
  ~TelaExecucao() override;

  // The root window's close button (TelaEncerravel).
  void solicitar_encerramento(bool fechar_app) override;

  // For tests and the benchmark.
  const sessao::MotorSessao& motor() const { return *motor_; }
  AgendadorTk& agendador() { return agendador_; }
  const sessao::MedidasTela& medidas() const { return medidas_; }
  kit::Botao& celula(int idx) const { return *celulas_[idx]; }
  kit::Rotulo& rotulo_pontos() const { return *lbl_pontos_; }
  const PainelPreTeste& paineis() const { return *painel_; }
  // The between-phase screen while it is shown; nullptr otherwise.
  const TelaEntreFases* entre_fases() const;
  // The last dialog this screen opened, while it is open; nullptr otherwise.
  DialogoSessao* dialogo_aberto() const;

 private:
  // A phase holds a value the engine cannot run: says so and goes back.
  void recusar(const sessao::ValorForaDoAlcance& fora);
  // Phases lack pictures: asks whether to run anyway or go back.
  void perguntar_figuras_ausentes(std::vector<sessao::FiguraAusente> faltas);
  // Builds the run and starts it once the first phase's pictures are ready.
  void iniciar();
  void construir_ui(const std::string& titulo);
  void ligar_eventos();
  // Builds the records' data and the ending's services.
  sessao::ServicosEncerramento servicos_encerramento();

  // sessao::Vista
  void mostrar_grade(const std::array<std::string, 9>& posicoes) override;
  void ocultar_grade() override;
  void colorir_celula(int idx, sessao::SentidoCelula sentido) override;
  void mostrar_pontos(std::int64_t pontos, std::string_view cor) override;
  void colorir_pontos(std::string_view cor) override;
  void tamanho_pontos(int acrescimo) override;
  void marcar_fase(std::size_t indice) override;
  void mostrar_alvo_mini(const std::string& caminho) override;
  void mostrar_progresso(std::string_view texto) override;
  void mostrar_status(std::string_view texto, std::string_view cor) override;
  void atualizar_monitor(const sessao::ModeloMonitor& modelo) override;
  void mostrar_estado_grade(bool visivel) override;
  void mostrar_entre_fases(const sessao::EntreFases& entre) override;

  // sessao::TelaFim
  void perguntar_fechar(std::function<void(bool)> resposta) override;
  void abrir_dialogo_esc(std::function<void(bool)> resposta) override;
  void perguntar_salvar(std::function<void(bool)> resposta) override;
  void oferecer_nova_tentativa(const std::string& mensagem,
                               std::function<void(sessao::EscolhaFalha)> resposta) override;
  void escolher_pasta(std::function<void(std::optional<std::filesystem::path>)> resposta) override;
  void guardar_csv_caminho(const sessao::ArquivoSalvo& salvo) override;
  void avisar_salvo(const sessao::ArquivoSalvo& salvo, std::function<void()> sair) override;
  void ir_para_encerramento() override;
  void voltar_a_origem() override;
  void fechar_programa() override;

  // `sobrevive`: the dialog stays open when this screen goes.
  void lembrar_dialogo(DialogoSessao& dialogo, bool sobrevive);

  // Session-record inputs, read once.
  bool pre_teste_ = false;
  sessao::Json pre_teste_origem_;
  std::string ambiente_;
  sessao::IdentificacaoSessao identificacao_;
  sessao::MedidasTela medidas_;

  // Ports of the engine. The engine is declared after them so that it goes
  // first (its destructor cancels its timers).
  sessao::RelogioMonotonico relogio_;
  AgendadorTk agendador_;
  sessao::AleatorioMt aleatorio_;
  FigurasPreparadas figuras_;
  std::unique_ptr<PainelPreTeste> painel_;
  std::unique_ptr<sessao::Encerramento> encerramento_;
  std::unique_ptr<sessao::MotorSessao> motor_;

  // Widgets: tree-owned, valid while this screen's window lives.
  kit::Rotulo* lbl_pontos_ = nullptr;
  kit::Quadro* frame_grade_ = nullptr;
  std::array<kit::Botao*, 9> celulas_{};
  TelaEntreFases entre_fases_;
  tk::Vida vida_entre_fases_;
  DialogoSessao* dialogo_ = nullptr;
  tk::Vida vida_dialogo_;
  bool dialogo_sobrevive_ = false;
};

}  // namespace vorelian::telas

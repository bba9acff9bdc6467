// How a session ends: after its last phase, from the window's close button or
// from the Escape dialog, in a participant session or a pre-test. Each way
// records the usage event and (outside a pre-test) the history record exactly
// once, then saves the results (a pre-test only when the operator agrees) and
// moves on to the closing screen, the screen the run came from, or the
// program's closing.
//
// The flows are a state machine driven by answers: every question goes to the
// screen (TelaFim), which answers later through the given continuation. The
// session screen implements TelaFim with its dialogs; tests script the
// answers. A continuation that arrives after this object is gone does
// nothing, since the dialogs belong to the root window and outlive the screen.
//
// Results are never given up silently: a failed save offers to try again or
// to pick another folder, and the rows stay in the engine until they are saved
// or the user gives up; a failed save is never announced as saved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comum/vida.h"
#include "sessao/motor.h"
#include "sessao/resultados.h"

namespace vorelian::sessao {

enum class EscolhaFalha { tentar_novamente, outra_pasta, desistir };

// The session screen's side of the endings. Each question calls its
// continuation once, later, from the event loop; none may call it from inside
// the question itself.
class TelaFim {
 public:
  virtual ~TelaFim() = default;
  // The window-close yes/no question ("execucao.encerrar_confirm_titulo" and
  // "..._msg"); the root window's topmost flag is lowered around it only in the
  // maximised window mode.
  virtual void perguntar_fechar(std::function<void(bool sim)> resposta) = 0;
  // The Escape dialog: "Encerrar" answers true, "Continuar experimento" and
  // the dialog's close button false. The session keeps running meanwhile.
  virtual void abrir_dialogo_esc(std::function<void(bool encerrar)> resposta) = 0;
  // The pre-test's save question; its close button answers false.
  virtual void perguntar_salvar(std::function<void(bool salvar)> resposta) = 0;
  // A save failed: shows `mensagem` ("Não foi possível salvar o arquivo
  // CSV:", a line break and the cause) with the three choices.
  virtual void oferecer_nova_tentativa(const std::string& mensagem,
                                       std::function<void(EscolhaFalha)> resposta) = 0;
  // The folder chooser; nullopt when cancelled.
  virtual void escolher_pasta(
      std::function<void(std::optional<std::filesystem::path>)> resposta) = 0;
  // The results were saved: store the path as the session record's
  // `csv_caminho`, and the refused configured folder, if any, beside it.
  virtual void guardar_csv_caminho(const ArquivoSalvo& salvo) = 0;
  // The saved-data notice ("Dados salvos com sucesso", folder and file of the
  // path, and the refused configured folder, if any); its "Sair" and close
  // button call `sair`.
  virtual void avisar_salvo(const ArquivoSalvo& salvo, std::function<void()> sair) = 0;
  // Navigation: the closing screen "encerramento"; the screen the run was
  // started from (see destino_volta); closing the program.
  virtual void ir_para_encerramento() = 0;
  virtual void voltar_a_origem() = 0;
  virtual void fechar_programa() = 0;
};

// Where `voltar_a_origem` goes: the screen named by the run's origin, the
// editor reopening the tried experiment when that is "editor". An origin
// that is not a text names "experimentos".
struct DestinoVolta {
  std::string tela{};
  bool com_experimento = false;  // pass the session record's `experimento`
};
DestinoVolta destino_volta(const Json& pre_teste_origem);

// Everything the records and the results need besides the engine.
struct DadosEncerramento {
  // Its `inicio` is also the history's start and its `host` the history's
  // host name.
  IdentificacaoSessao identificacao{};
  std::string ambiente{};           // "aula" or "pesquisa"
  std::string pasta_configurada{};  // the settings' results folder; "" for none
};

// One finished session, as the history keeps it; the session screen converts
// it for the history client. Empty texts and zero numbers are the client's
// to replace by its defaults.
struct RegistroHistorico {
  std::string instituicao{};
  std::string machine_id{};
  std::string hostname{};
  std::int64_t numero_maquina = 1;
  std::string experimento_nome{};
  std::string ambiente{};  // "aula" or "pesquisa"
  std::string sujeito{};   // the pseudonym
  RelogioParede::time_point iniciado_em{};
  RelogioParede::time_point finalizado_em{};
  std::int64_t total_respostas = 0;
  std::int64_t total_erros = 0;
  std::int64_t total_reforcos = 0;
  std::int64_t fase_final = 1;  // 1-based
  std::int64_t total_fases = 1;
  bool concluido = false;
};

// The outside world of the endings. The session screen wires the two
// records to the usage-event collector and the history client (layers above
// this one); the other defaults are the program's.
struct ServicosEncerramento {
  // Records the usage event `sessao_encerrada` with these data.
  std::function<void(const Json& dados)> registrar_evento = [](const Json&) {};
  // Hands the history record to the history client.
  std::function<void(const RegistroHistorico&)> registrar_historico =
      [](const RegistroHistorico&) {};
  // This machine's permanent identifier; the session screen wires in the
  // laboratory identifier.
  std::function<std::string()> obter_machine_id = [] { return std::string(); };
  std::function<RelogioParede::time_point()> agora = [] { return RelogioParede::now(); };
  // Saves the results, into the given folder when one was chosen; returns
  // where the file went, throws with a message on failure. Default:
  // salvar_csv.
  std::function<ArquivoSalvo(const std::optional<std::filesystem::path>&)> salvar;
  // What the user reads when a save failed with `falha`; the session screen
  // says it in the user's language. Default: "Não foi possível salvar o
  // arquivo CSV:", a line break and the failure's own message.
  std::function<std::string(const std::exception& falha)> mensagem_falha_salvar =
      [](const std::exception& falha) {
        return std::string("Não foi possível salvar o arquivo CSV:\n") + falha.what();
      };
};

class Encerramento final : public FimDaSessao {
 public:
  Encerramento(DadosEncerramento dados, TelaFim& tela, ServicosEncerramento servicos = {});
  Encerramento(const Encerramento&) = delete;
  Encerramento& operator=(const Encerramento&) = delete;

  // Binds the engine; call once, before the run starts. The engine is built
  // with this object as its FimDaSessao, hence the two steps.
  void vincular(MotorSessao& motor);

  // The engine reached its normal end (it has already marked it ended).
  void ao_encerrar() override;
  // The window's close button (`fechar_app` true): asks, then ends the session
  // and closes the program (a pre-test returns to its origin instead). Once
  // the session has ended the program closes at once, without a question.
  void solicitar_encerramento(bool fechar_app = false);
  // The Escape key: opens the Escape dialog unless the session has ended.
  void esc_encerrar();

  // The usage event's data and the history record of the ending happening now.
  Json dados_evento() const;
  RegistroHistorico registro_historico() const;

 private:
  // The session's end: fixed by the first ending step, so that a save retried
  // later still stamps the time the session ended.
  RelogioParede::time_point fim() const { return fim_.value_or(servicos_.agora()); }
  void fixar_fim();

  void registrar();
  void finalizar_normal();
  void esc_salvar_e_avisar();
  // Saves with retries, then calls `seguir` with where the file went, or
  // nullopt when the user gave up.
  void salvar_e(std::function<void(std::optional<ArquivoSalvo>)> seguir,
                std::optional<std::filesystem::path> pasta = std::nullopt);
  void apos_falha(std::string mensagem, std::optional<std::filesystem::path> pasta,
                  std::function<void(std::optional<ArquivoSalvo>)> seguir);

  DadosEncerramento dados_;
  TelaFim& tela_;
  ServicosEncerramento servicos_;
  MotorSessao* motor_ = nullptr;
  bool fechar_apos_salvar_ = false;
  std::optional<RelogioParede::time_point> fim_;  // empty until the session ends
  // Answers that come after this object is gone (dialogs of the root window)
  // do nothing.
  comum::Sentinela sentinela_;
};

}  // namespace vorelian::sessao

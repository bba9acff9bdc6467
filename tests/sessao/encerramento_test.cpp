// The ending flows with scripted answers: what is recorded, saved and shown,
// and where each way of ending leads.
#include "sessao/encerramento.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "comum/tempo.h"
#include "falsos.h"
#include "suporte/pastas_teste.h"

namespace vorelian::sessao {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using teste::fase;

// Records every step and keeps each pending question's continuation until
// the test answers it.
class TelaRoteirizada final : public TelaFim {
 public:
  // One entry per call the screen gets, in order; questions end in "?" so that a test can compare
  // the whole path an ending took.
  std::vector<std::string> passos;
  // Empty until the question is asked, and empty again once responder has taken the answer out. A
  // filled slot therefore means a question is still open.
  std::function<void(bool)> fechar, esc, salvar;
  std::function<void(EscolhaFalha)> falha;
  std::function<void(std::optional<fs::path>)> pasta;
  std::function<void()> sair;
  std::string mensagem;
  // Stays empty unless a saved file is handed over, which is how the tests tell a save that was
  // given up from one that succeeded.
  std::optional<fs::path> csv_caminho;

  void perguntar_fechar(std::function<void(bool)> r) override { pedir("fechar?", fechar, r); }
  void abrir_dialogo_esc(std::function<void(bool)> r) override { pedir("esc?", esc, r); }
  void perguntar_salvar(std::function<void(bool)> r) override { pedir("salvar?", salvar, r); }
  void oferecer_nova_tentativa(const std::string& m, std::function<void(EscolhaFalha)> r) override {
    mensagem = m;
    pedir("falha?", falha, r);
  }
  void escolher_pasta(std::function<void(std::optional<fs::path>)> r) override {
    pedir("pasta?", pasta, r);
  }
  void guardar_csv_caminho(const ArquivoSalvo& salvo) override {
    csv_caminho = salvo.caminho;
    passos.push_back("csv " + salvo.caminho.string());
  }
  // The step is recorded at once, but the flow only moves on when the test calls sair, like a user
  // dismissing the notice.
  void avisar_salvo(const ArquivoSalvo& salvo, std::function<void()> s) override {
    passos.push_back("aviso " + salvo.caminho.string());
    sair = std::move(s);
  }
  void ir_para_encerramento() override { passos.push_back("encerramento"); }
  void voltar_a_origem() override { passos.push_back("origem"); }
  void fechar_programa() override { passos.push_back("fechar_programa"); }

 private:
  // F is deduced from both the slot and the answer, so the two must have exactly the same
  // std::function type. Asking again while the slot is filled replaces the older continuation.
  template <class F>
  void pedir(const char* passo, F& guardada, F resposta) {
    passos.push_back(passo);
    guardada = std::move(resposta);
  }
};

// Answers a pending question once.
template <class F, class... A>
void responder(F& pendente, A... valor) {
  // A failed ASSERT here leaves only this helper; the calling test carries on and reports its own
  // mismatches as well.
  ASSERT_TRUE(pendente);
  // The slot is emptied before the call because the continuation may ask the same question again:
  // a retry that fails stores a new "falha?" in this very slot, and clearing it afterwards would
  // lose that one. The explicit nullptr is needed since a moved-from std::function has no
  // specified state.
  F f = std::move(pendente);
  pendente = nullptr;
  f(valor...);
}

const RelogioParede::time_point INICIO = sys_days(year(2024) / March / 15) + hours(14);

// A session in virtual time whose wall clock starts at INICIO when the
// screen is built, 300 ms before the first phase.
struct Sessao {
  teste::TempoVirtual tempo;
  // The fixed seed keeps the runs repeatable.
  AleatorioMt aleatorio{7};
  teste::FigurasFalsas figuras;
  teste::VistaGravadora vista;
  TelaRoteirizada tela;
  std::vector<Json> eventos;
  std::vector<RegistroHistorico> historicos;
  // How many of the coming saves throw; it counts down by one per failure.
  int falhas_a_dar = 0;
  // Failed attempts are counted too, so the size also numbers the file names: one failure followed
  // by a success gives s2.csv.
  std::vector<std::optional<fs::path>> salvamentos;  // the folder of each save
  // Declared before motor because motor holds a reference to it. Members are destroyed in reverse
  // order, so the engine goes first.
  std::unique_ptr<Encerramento> fim;
  std::unique_ptr<MotorSessao> motor;

  explicit Sessao(Json fases, bool pre_teste = false,
                  std::optional<ServicosEncerramento> servicos = std::nullopt) {
    // Captured by value below, so the wall clock is INICIO plus the virtual time elapsed since
    // this point.
    const Instante zero = tempo.agora();
    ServicosEncerramento s;
    // These lambdas keep a pointer to this object, so a Sessao has to stay at the address where it
    // was built.
    s.registrar_evento = [this](const Json& d) { eventos.push_back(d); };
    s.registrar_historico = [this](const RegistroHistorico& r) { historicos.push_back(r); };
    s.agora = [this, zero] {
      return INICIO + duration_cast<RelogioParede::duration>(tempo.agora() - zero);
    };
    s.salvar = [this](const std::optional<fs::path>& pasta) {
      salvamentos.push_back(pasta);
      // The decrement runs only when the count is positive and yields the old value, so the
      // condition holds exactly when a failure is due. With 1, the first save throws and leaves 0,
      // and the second goes through.
      if (falhas_a_dar > 0 && falhas_a_dar--) throw std::runtime_error("disco cheio");
      return ArquivoSalvo{pasta.value_or("/r") /
                          ("s" + std::to_string(salvamentos.size()) + ".csv")};
    };
    // A caller that passes its own services keeps their save function, while the recorders and the
    // clock are still replaced by the ones above. In that case salvamentos stays empty.
    if (servicos) {
      servicos->registrar_evento = s.registrar_evento;
      servicos->registrar_historico = s.registrar_historico;
      servicos->agora = s.agora;
    }
    DadosEncerramento dados{
        .identificacao = {.experimento = {{"nome", "Treino"}},
                          .participante = "Ana",
                          .instalacao = {{"instituicao", "Escola"}, {"numero_maquina", 0}},
                          .host = "lab01",
                          .inicio = INICIO},
        .ambiente = "pesquisa"};
    fim = std::make_unique<Encerramento>(std::move(dados), tela, servicos.value_or(std::move(s)));
    motor = std::make_unique<MotorSessao>(
        ConfigSessao{std::move(fases), pre_teste, 1920, pre_teste ? 260 : 0},
        PortasSessao{tempo, tempo, aleatorio, figuras, vista, *fim});
    // The two objects need each other: the engine takes the ending at construction, and the ending
    // learns of the engine here. This has to come before time advances, since a session without
    // phases already ends within the 300 ms below.
    fim->vincular(*motor);
    motor->iniciar();
    // Leaves the session at the start of its first phase, so times given in a test count from
    // there, while durations count from 300 ms earlier.
    tempo.avancar(300);
  }
  void avancar(std::int64_t ms) { tempo.avancar(ms); }
  // Presses the cell showing `nome`; a picture not shown fails the test.
  void clicar(const std::string& nome) {
    // Searches the nine cells and clicks the first match, so the tests do not depend on where the
    // shuffled pictures land.
    for (int i = 0; i < 9; ++i)
      if (motor->posicoes()[i] == nome) return motor->clicar(i);
    ADD_FAILURE() << "no cell shows \"" << nome << "\"";
  }
};

// Phases that end after one point; the target is a.png.
Json fases_de_um_ponto(std::initializer_list<const char*> esquemas) {
  Json r = Json::array();
  // A single reinforcement meets the criterion, so under CRF one click on a.png finishes the
  // phase.
  for (const char* e : esquemas) r.push_back(fase(e, {}, {{"criterio_reforcos", "1"}}));
  return r;
}

TEST(Encerramento, NormalEndRecordsSavesAndShowsTheClosingScreen) {
  Sessao s(fases_de_um_ponto({"CRF", "CRF"}));
  s.avancar(100);
  // A wrong picture: it adds a response but no point, which is why the totals below are 3
  // responses and 2 reinforcements.
  s.clicar("b.png");
  s.clicar("a.png");
  s.avancar(1000);
  s.clicar("a.png");
  s.avancar(1000);
  EXPECT_EQ(s.tela.passos, (std::vector<std::string>{"csv /r/s1.csv", "encerramento"}));
  ASSERT_EQ(s.eventos.size(), 1u);
  // Comparing the dumped text also fixes the order of the keys. The two CRF phases give one entry
  // in esquemas, and the duration is in whole seconds: the last point comes 1.4 s after the start.
  EXPECT_EQ(s.eventos[0].dump(),
            R"({"perfil":"pesquisa","pre_teste":false,"num_fases":2,"esquemas":["CRF"],)"
            R"("duracao_segundos":1,"pontuacao_final":2})");
  ASSERT_EQ(s.historicos.size(), 1u);
  const RegistroHistorico& h = s.historicos[0];
  EXPECT_TRUE(h.concluido);
  EXPECT_EQ(h.fase_final, 2);
  EXPECT_EQ(h.total_fases, 2);
  EXPECT_EQ(h.total_respostas, 3);
  EXPECT_EQ(h.total_reforcos, 2);
  EXPECT_EQ(h.instituicao, "Escola");
  EXPECT_EQ(h.numero_maquina, 1);  // 0 counts as none
  EXPECT_EQ(h.experimento_nome, "Treino");
  EXPECT_EQ(h.hostname, "lab01");
  EXPECT_EQ(h.machine_id, "");
  EXPECT_EQ(h.sujeito, "Ana");
  EXPECT_EQ(h.iniciado_em, INICIO);

  // Ended: the keys do nothing more, the close button closes at once.
  s.fim->esc_encerrar();
  // With false there is nothing left to end, so no question is asked and the two steps stay as
  // they were.
  s.fim->solicitar_encerramento(false);
  EXPECT_EQ(s.tela.passos.size(), 2u);
  s.fim->solicitar_encerramento(true);
  EXPECT_EQ(s.tela.passos.back(), "fechar_programa");
}

TEST(Encerramento, EventValuesOfAnEndingAndOfAnExperimentWithoutPhases) {
  // No phase to run, so the session has ended by the time the constructor returns.
  Sessao vazia(Json::array());
  EXPECT_EQ(vazia.eventos.at(0)["esquemas"], Json::array());
  EXPECT_EQ(vazia.eventos.at(0)["num_fases"], 0);
  // The final phase is still reported as 1 although the total is 0, and the session does not count
  // as completed.
  EXPECT_EQ(vazia.historicos.at(0).fase_final, 1);
  EXPECT_EQ(vazia.historicos.at(0).total_fases, 0);
  EXPECT_FALSE(vazia.historicos.at(0).concluido);
  EXPECT_EQ(vazia.tela.passos, (std::vector<std::string>{"csv /r/s1.csv", "encerramento"}));

  Json fases = Json::array({fase("FR"), fase("FR"), fase("VI"), fase("CRF")});
  // A phase without this key contributes an empty string. The four phases FR, FR, VI and none
  // reduce to FR, VI and "", in order of first appearance.
  fases[3].erase("esquema");
  Sessao s(fases);
  s.avancar(59'600);  // 59.9 s since the screen was built
  s.fim->esc_encerrar();
  responder(s.tela.esc, true);
  EXPECT_EQ(s.eventos.at(0)["esquemas"], (Json{"FR", "VI", ""}));
  // Truncated, not rounded: 300 + 59600 ms is 59.9 s and gives 59.
  EXPECT_EQ(s.eventos.at(0)["duracao_segundos"], 59);
}

TEST(Encerramento, EscapeDialogContinuesOrEndsWithTheNotice) {
  Json fases = fases_de_um_ponto({"CRF", "CRF", "CRF"});
  Sessao s(fases);
  s.clicar("a.png");
  s.avancar(1000);  // phase 2 runs
  s.fim->esc_encerrar();
  responder(s.tela.esc, false);  // "Continuar experimento"
  // The engine's line count serves as a sign of life: it grows while the session runs and stands
  // still once it has ended.
  const std::size_t linhas = s.motor->linhas_p1().size();
  s.avancar(3000);
  EXPECT_GT(s.motor->linhas_p1().size(), linhas);  // the session went on
  EXPECT_TRUE(s.eventos.empty());

  s.fim->esc_encerrar();
  responder(s.tela.esc, true);  // "Encerrar"
  EXPECT_EQ(s.historicos.at(0).fase_final, 2);
  EXPECT_EQ(s.historicos.at(0).total_fases, 3);
  EXPECT_FALSE(s.historicos.at(0).concluido);
  const std::size_t finais = s.motor->linhas_p1().size();
  s.avancar(5000);
  EXPECT_EQ(s.motor->linhas_p1().size(), finais);  // stopped
  // The return to the origin is not in the list yet, because it waits for the notice to be
  // dismissed.
  EXPECT_EQ(s.tela.passos,
            (std::vector<std::string>{"esc?", "esc?", "csv /r/s1.csv", "aviso /r/s1.csv"}));
  s.fim->esc_encerrar();  // ended: nothing
  responder(s.tela.sair);
  EXPECT_EQ(s.tela.passos.back(), "origem");
  EXPECT_EQ(s.eventos.size(), 1u);
}

TEST(Encerramento, WindowCloseAsksThenSavesAndClosesTheProgram) {
  Sessao s(fases_de_um_ponto({"CRF"}));
  s.fim->solicitar_encerramento(true);
  // Declining leaves the session running, and the next close request has to ask again.
  responder(s.tela.fechar, false);
  EXPECT_FALSE(s.motor->encerrado());
  s.fim->solicitar_encerramento(true);
  responder(s.tela.fechar, true);
  // Closing the window saves without a notice and without the closing screen.
  EXPECT_EQ(s.tela.passos,
            (std::vector<std::string>{"fechar?", "fechar?", "csv /r/s1.csv", "fechar_programa"}));
  EXPECT_EQ(s.historicos.size(), 1u);
}

TEST(Encerramento, CloseConfirmedAfterTheSessionEndedDuringTheQuestionCloses) {
  // True also closes the program, false only ends the session. After a late yes, the first still
  // closes, while the second leaves the closing screen where it is.
  for (bool fechar_app : {true, false}) {
    Sessao s(fases_de_um_ponto({"CRF"}));
    s.fim->solicitar_encerramento(fechar_app);
    s.clicar("a.png");
    s.avancar(1000);  // the criterion ends the session while the question is open
    ASSERT_EQ(s.tela.passos.back(), "encerramento");
    responder(s.tela.fechar, true);
    EXPECT_EQ(s.tela.passos.back(), fechar_app ? "fechar_programa" : "encerramento");
    EXPECT_EQ(s.eventos.size(), 1u);
    // The late answer neither records nor saves a second time.
    EXPECT_EQ(s.salvamentos.size(), 1u);
  }
}

TEST(Encerramento, PreTestAsksBeforeSavingAndReturnsToItsOrigin) {
  // Each row gives the way of ending, the answer to the save question and the full path expected.
  // Only the escape with a save shows the notice, and closing the window leads back to the origin
  // instead of closing the program.
  struct Caso {
    const char* via;
    bool salvar;
    std::vector<std::string> passos;
  } casos[] = {
      {"normal", true, {"salvar?", "csv /r/s1.csv", "origem"}},
      {"normal", false, {"salvar?", "origem"}},
      {"fechar", true, {"fechar?", "salvar?", "csv /r/s1.csv", "origem"}},
      {"esc", false, {"esc?", "salvar?", "origem"}},
      {"esc", true, {"esc?", "salvar?", "csv /r/s1.csv", "aviso /r/s1.csv", "origem"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.via) + (c.salvar ? " sim" : " não"));
    Sessao s(fases_de_um_ponto({"CRF"}), true);
    if (c.via == std::string("normal")) {
      s.clicar("a.png");
      s.avancar(1000);
    } else if (c.via == std::string("fechar")) {
      s.fim->solicitar_encerramento(true);
      responder(s.tela.fechar, true);
    } else {
      s.fim->esc_encerrar();
      responder(s.tela.esc, true);
    }
    responder(s.tela.salvar, c.salvar);
    // The slot is filled only by the notice, so this runs just for the escape that saves.
    if (s.tela.sair) responder(s.tela.sair);
    EXPECT_EQ(s.tela.passos, c.passos);
    EXPECT_EQ(s.eventos.at(0)["pre_teste"], true);
    // A pre-test records its event but leaves no history entry.
    EXPECT_TRUE(s.historicos.empty());
  }
}

TEST(Encerramento, CloseDuringThePreTestSaveQuestionClosesWithoutSaving) {
  Sessao s(fases_de_um_ponto({"CRF"}), true);
  s.fim->solicitar_encerramento(true);
  responder(s.tela.fechar, true);
  // The save question is still unanswered here. A second close request asks nothing more and
  // closes directly.
  s.fim->solicitar_encerramento(true);
  EXPECT_EQ(s.tela.passos, (std::vector<std::string>{"fechar?", "salvar?", "fechar_programa"}));
  EXPECT_TRUE(s.salvamentos.empty());
}

TEST(Encerramento, FailedSaveOffersRetryOrAnotherFolderAndNeverClaimsSuccess) {
  {  // Retry after a failure: saved, then the closing screen.
    Sessao s(fases_de_um_ponto({"CRF"}));
    s.falhas_a_dar = 1;
    s.clicar("a.png");
    s.avancar(1000);
    ASSERT_EQ(s.tela.passos, (std::vector<std::string>{"falha?"}));
    // The text after the line break is the message of the exception thrown by the save.
    EXPECT_EQ(s.tela.mensagem, "Não foi possível salvar o arquivo CSV:\ndisco cheio");
    responder(s.tela.falha, EscolhaFalha::tentar_novamente);
    EXPECT_EQ(s.tela.passos, (std::vector<std::string>{"falha?", "csv /r/s2.csv", "encerramento"}));
  }
  {  // Another folder, first cancelled, then chosen.
    Sessao s(fases_de_um_ponto({"CRF"}));
    s.falhas_a_dar = 1;
    s.fim->esc_encerrar();
    responder(s.tela.esc, true);
    responder(s.tela.falha, EscolhaFalha::outra_pasta);
    // Cancelling the folder choice returns to the failure question without trying a save, which is
    // why the file below is s2.csv and not s3.csv.
    responder(s.tela.pasta, std::optional<fs::path>());
    responder(s.tela.falha, EscolhaFalha::outra_pasta);
    responder(s.tela.pasta, std::optional<fs::path>("/usb"));
    EXPECT_EQ(s.tela.passos,
              (std::vector<std::string>{"esc?", "falha?", "pasta?", "falha?", "pasta?",
                                        "csv /usb/s2.csv", "aviso /usb/s2.csv"}));
  }
  for (bool esc : {false, true}) {  // Giving up: no path, no notice.
    Sessao s(fases_de_um_ponto({"CRF"}));
    // More failures than the two attempts made, so no save can succeed.
    s.falhas_a_dar = 5;
    if (esc) {
      s.fim->esc_encerrar();
      responder(s.tela.esc, true);
    } else {
      s.clicar("a.png");
      s.avancar(1000);
    }
    responder(s.tela.falha, EscolhaFalha::tentar_novamente);
    responder(s.tela.falha, EscolhaFalha::desistir);
    EXPECT_FALSE(s.tela.csv_caminho);
    // Giving up skips the notice: the escape goes straight to the origin, while a normal end still
    // reaches the closing screen.
    EXPECT_EQ(s.tela.passos.back(), esc ? "origem" : "encerramento");
    EXPECT_EQ(std::count(s.tela.passos.begin(), s.tela.passos.end(), "falha?"), 2);
  }
}

TEST(Encerramento, AnswersArrivingAfterTheScreenIsGoneDoNothing) {
  auto s = std::make_unique<Sessao>(fases_de_um_ponto({"CRF"}));
  s->fim->esc_encerrar();
  s->clicar("a.png");
  s->avancar(1000);  // the session ends normally under the open dialog
  // Taken out by hand instead of through responder, because the same answer is given twice: once
  // while the ending is alive and once after it is destroyed.
  auto esc = std::move(s->tela.esc);
  const auto passos = s->tela.passos;
  esc(true);  // still alive: the ended session is left alone
  EXPECT_EQ(s->tela.passos, passos);
  // The engine goes first, since it refers to the ending. The continuation called afterwards has
  // to notice that its owner is gone rather than reach into it.
  s->motor.reset();
  s->fim.reset();  // navigation destroyed the screen
  esc(true);
  EXPECT_EQ(s->tela.passos, passos);
}

class EncerramentoComArquivo : public ::vorelian::teste::TesteComPastas {};

TEST_F(EncerramentoComArquivo, TheProgramsSaveWritesIntoTheSettingsFolder) {
  // Default services keep their own save function, so this session writes a real file. With no
  // phases it has already been written when the constructor returns.
  Sessao s(Json::array(), false, ServicosEncerramento{});
  ASSERT_TRUE(s.tela.csv_caminho);
  EXPECT_EQ(s.tela.csv_caminho->parent_path(), pastas.home() / "Resultados_Vorelian");
  EXPECT_TRUE(fs::is_regular_file(*s.tela.csv_caminho));
  EXPECT_EQ(s.tela.passos.back(), "encerramento");
}

// The results folder is not writable at the end; the user retries seconds
// later: the file still carries the time the session ended.
TEST_F(EncerramentoComArquivo, ARetriedSaveStampsTheSessionsEndNotTheRetry) {
  const fs::path pasta = pastas.home() / "Resultados_Vorelian";
  // The temporary stream closes at the end of the statement. A plain file now holds the folder's
  // name, so the first save fails until it is removed.
  std::ofstream(pasta) << "a file where the folder should be";
  Sessao s(Json::array(), false, ServicosEncerramento{});
  ASSERT_EQ(s.tela.passos, (std::vector<std::string>{"falha?"}));
  // With no phase the session ends when its first phase would have started.
  const RelogioParede::time_point fim = INICIO + milliseconds(300);
  // The seven seconds put the retry on a different second from the end, so a stamp taken at the
  // wrong moment would show.
  s.avancar(7000);
  fs::remove(pasta);
  responder(s.tela.falha, EscolhaFalha::tentar_novamente);
  ASSERT_TRUE(s.tela.csv_caminho);
  std::ifstream arquivo(*s.tela.csv_caminho);
  const std::string csv((std::istreambuf_iterator<char>(arquivo)), {});
  const std::size_t linha = csv.find("Hora_fim");
  ASSERT_NE(linha, std::string::npos) << csv;
  // Finding the time at exactly the length of "Hora_fim," (9) proves that it starts right after
  // the comma, not merely that it occurs somewhere in the line.
  EXPECT_EQ(csv.substr(linha, csv.find('\n', linha) - linha).find(
                comum::formatar_local(fim, "%H:%M:%S")),
            std::string("Hora_fim,").size())
      << csv;
  // The file name carries the same moment, so it must not be derived from the clock at the retry
  // either.
  EXPECT_NE(s.tela.csv_caminho->filename().string().find(comum::formatar_local(fim, "%H%M%S")),
            std::string::npos)
      << *s.tela.csv_caminho;
  EXPECT_EQ(s.fim->registro_historico().finalizado_em, fim);
}

TEST(DestinoVolta, OriginScreens) {
  EXPECT_EQ(destino_volta("editor").tela, "editor");
  EXPECT_TRUE(destino_volta("editor").com_experimento);
  EXPECT_EQ(destino_volta("experimentos").tela, "experimentos");
  EXPECT_FALSE(destino_volta("selecao").com_experimento);
  // A null origin falls back to the experiment list.
  EXPECT_EQ(destino_volta(nullptr).tela, "experimentos");
}

}  // namespace
}  // namespace vorelian::sessao

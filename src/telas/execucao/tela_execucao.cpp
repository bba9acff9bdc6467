// The session screen: its widgets, its events and the engine's view; see tela_execucao.h.
#include "telas/execucao/tela_execucao.h"

#include <chrono>

#include "analytics/coletor.h"
#include "comum/python.h"
#include "fundacao/instalacao.h"
#include "dados/historico.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/sistema/maquina.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/dialogos.h"
#include "sessao/experimento.h"
#include "sessao/figuras.h"
#include "sessao/fora_do_alcance.h"
#include "sync/maquina.h"
#include "telas/execucao/historico_sessao.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/motivos.h"
#include "telas/quadro/rotulo_campo.h"

namespace vorelian::telas {
namespace {

using sessao::Json;
namespace fs = std::filesystem;

// COR_CELULA and COR_HOVER dress a cell that holds a picture. COR_VAZIA marks a disabled cell,
// whether it has no picture in this arrangement or the whole grid is hidden, so the two cases look
// alike.
constexpr const char* COR_CELULA = "gray20";
constexpr const char* COR_HOVER = "gray30";
constexpr const char* COR_VAZIA = "gray15";
constexpr const char* COR_RETORNO = "green";

// "nome_exibido" wins only when it is a non-empty string; a missing, null, non-string or empty one
// falls back to "nome", with "Experimento" as the default passed along.
std::string titulo_do_experimento(const Json& exp) {
  const Json* exibido = sessao::campo(exp, "nome_exibido");
  if (exibido && exibido->is_string() && !exibido->get<std::string>().empty())
    return exibido->get<std::string>();
  return sessao::texto_campo(exp, "nome", "Experimento");
}

// Collects the paths phase by phase without removing repeats across phases: a picture used in two
// phases is listed twice. Anything but an array gives an empty list.
std::vector<std::string> todos_os_estimulos(const Json& fases) {
  std::vector<std::string> caminhos;
  if (!fases.is_array()) return caminhos;
  for (const Json& fase : fases)
    for (std::string& c : sessao::caminhos_estimulos(fase)) caminhos.push_back(std::move(c));
  return caminhos;
}

// Whatever the language lookup throws becomes "?", so it cannot abort iniciar(), which calls this
// while filling in an analytics event.
std::string idioma_ou_interrogacao() {
  try {
    return idioma_atual();
  } catch (...) {
    return "?";
  }
}

}  // namespace

// Ends in one of three ways: a refusal, a question about missing pictures, or iniciar(). After the
// first two, motor_, encerramento_ and painel_ are still null and no event is bound; they come
// into being only if iniciar() runs later from the operator's answer.
TelaExecucao::TelaExecucao(Contexto& app) : Tela(app), agendador_(vida()) {
  EstadoSessao& s = app.sessao();
  pre_teste_ = s.pre_teste;
  pre_teste_origem_ = s.pre_teste_origem.value_or("experimentos");
  const Json* fases = sessao::campo(s.experimento, "fases");
  ambiente_ = s.ambiente.value_or("");
  // Stands in for an absent "fases". Being a named const object, it gives both arms of the
  // conditionals below the same kind of operand, so the checks read the session's phases without
  // copying them.
  const Json sem_fases = Json::array();
  // Checked before the pictures, so an operator is not asked about missing files for a run that
  // would be refused anyway.
  if (const auto fora = sessao::valor_fora_do_alcance(fases ? *fases : sem_fases)) {
    recusar(*fora);
    return;
  }
  if (auto faltas = sessao::figuras_ausentes(fases ? *fases : sem_fases, figuras_);
      !faltas.empty()) {
    perguntar_figuras_ausentes(std::move(faltas));
    return;
  }
  iniciar();
}

// Reached straight from the constructor or from the operator's "yes" to missing pictures. The
// order matters: the measures fix the size the pictures are prepared at, the ending must exist
// before the engine that refers to it, the panels need the engine's phases, and events are bound
// only when their handlers have something to call.
void TelaExecucao::iniciar() {
  EstadoSessao& s = app.sessao();
  const Json exp = s.experimento;
  const Json fases = sessao::campo(exp, "fases") ? *sessao::campo(exp, "fases") : Json::array();
  // A pseudonym never written reads as the word for "none", as the results
  // file has always shown it for a staff pre-test.
  const std::string nome_part = s.nome_ficticio.value_or(comum::py_str(nullptr));
  const int sh = app.sh(), sw = app.sw();
  // The picture proportions are an input to the measures, and the measures in turn give the size
  // that antecipar() is asked for, so neither step can move below the other.
  medidas_ = sessao::calcular_medidas(sh, sw, app.modo_atual(), pre_teste_,
                                      sessao::proporcao_figuras(fases, figuras_));
  figuras_.antecipar(todos_os_estimulos(fases),
                     {static_cast<int>(medidas_.figura_w), static_cast<int>(medidas_.figura_h)});

  // The start time is read here, after any question about missing pictures has been answered but
  // before the wait for the first phase's pictures, so it can be slightly earlier than the
  // engine's own start. The identification is kept as a member because every save reads it again.
  identificacao_ = {.experimento = exp,
                    .participante = nome_part,
                    .instalacao = instalacao_em_vigor(),
                    .host = sistema::nome_host(),
                    .inicio = sessao::RelogioParede::now()};
  // An unset environment is sent as JSON null here, whereas ambiente_ holds an empty string for
  // the same case. Phases that are not an array count as 0.
  analytics::coletor::registrar("sessao_iniciada",
                                Json{{"perfil", s.ambiente ? Json(*s.ambiente) : Json()},
                                     {"pre_teste", pre_teste_},
                                     {"num_fases", fases.is_array() ? fases.size() : 0},
                                     {"num_figuras", sessao::figuras_distintas(fases)},
                                     {"esquemas", sessao::esquemas_distintos(fases)},
                                     {"idioma", idioma_ou_interrogacao()}});
  // These live in the application's session state, not in this screen, so values from a previous
  // run would still be there. mostrar_pontos() and guardar_csv_caminho() fill them again.
  s.pontos = 0;
  s.csv_caminho.reset();
  s.pasta_recusada.reset();

  // Created before the engine because the engine's ports take a reference to it. Its save service
  // uses *motor_, which is still null at this point; that works because the pointer is followed
  // only when a save happens.
  encerramento_ = std::make_unique<sessao::Encerramento>(
      sessao::DadosEncerramento{.identificacao = identificacao_, .ambiente = ambiente_},
      static_cast<sessao::TelaFim&>(*this), servicos_encerramento());
  motor_ = std::make_unique<sessao::MotorSessao>(
      sessao::ConfigSessao{.fases = fases,
                           .pre_teste = pre_teste_,
                           .largura_tela = sw,
                           .largura_painel = medidas_.painel_w},
      sessao::PortasSessao{relogio_, agendador_, aleatorio_, figuras_,
                           static_cast<sessao::Vista&>(*this), *encerramento_});
  // Closes the circle between the two objects: the engine got the ending through its ports, and
  // the ending gets the engine here, once it exists.
  encerramento_->vincular(*motor_);

  construir_ui(titulo_do_experimento(exp));
  // Outside a pre-test the base class itself is used, whose calls do nothing, so the forwarding
  // methods never have to test painel_ for null.
  painel_ = pre_teste_
                ? criar_paineis_pre_teste(*this, ContextoPaineis{motor_->fases(), medidas_, sh, sw})
                : std::make_unique<PainelPreTeste>();
  // Left until now because the handlers dereference motor_ and encerramento_ without checking
  // them.
  ligar_eventos();
  // The run starts once the first phase's pictures are ready, so that its
  // start does not wait on decoding; usually they are long before.
  const std::vector<std::string> primeiras = fases.is_array() && !fases.empty()
                                                 ? sessao::caminhos_estimulos(fases[0])
                                                 : std::vector<std::string>{};
  figuras_.quando_prontas(primeiras, vida(), [this] { motor_->iniciar(); });
}

// A save question or notice still open can no longer act once the screen is
// gone (its answer is dropped), so it goes too instead of holding the input
// grab over the next screen. The Escape dialog stays: either answer only
// closes it.
TelaExecucao::~TelaExecucao() {
  if (DialogoSessao* d = dialogo_aberto(); d && !dialogo_sobrevive_) d->fechar(true);
}

// The save service captures `this`, so the returned object must not outlive the screen; it is
// handed to encerramento_, which the screen owns.
sessao::ServicosEncerramento TelaExecucao::servicos_encerramento() {
  sessao::ServicosEncerramento servicos;
  servicos.registrar_evento = [](const Json& dados) {
    analytics::coletor::registrar("sessao_encerrada", dados);
  };
  // The backend settings and the data folder are looked up on each call, not fixed when the
  // session starts.
  servicos.registrar_historico = [](const sessao::RegistroHistorico& registro) {
    dados::registrar(config_backend(), registro_para_envio(registro), PASTA_DADOS());
  };
  servicos.obter_machine_id = sync::obter_machine_id;
  // The results folder is read from the settings at every save.
  servicos.salvar = [this](const std::optional<fs::path>& pasta) {
    const Json cfg = ler_config();
    const Json* configurada = sessao::campo(cfg, "pasta_csv");
    // A missing or non-string "pasta_csv" is passed on as empty text, next to the optional folder
    // given for this particular save.
    const std::string texto =
        configurada && configurada->is_string() ? configurada->get<std::string>() : "";
    return sessao::salvar_csv(identificacao_, *motor_, texto, pasta);
  };
  // Always opens with the general failure line; the second line names the file as well as the
  // reason when the error carries a path, and only the reason when it does not.
  servicos.mensagem_falha_salvar = [](const std::exception& falha) {
    const std::filesystem::path caminho = caminho_do_erro(falha);
    const std::string motivo = motivo_do_erro(falha);
    return t("execucao.erro_salvar_csv") + "\n" +
           (caminho.empty() ? motivo
                            : t("execucao.erro_salvar_csv_em",
                                {{"caminho", caminho.string()}, {"motivo", motivo}}));
  };
  return servicos;
}

// Packing order decides who gets room first: title, points band and the bottom hint claim their
// strips, and the grid takes what remains.
void TelaExecucao::construir_ui(const std::string& titulo) {
  using kit::Peso;
  const auto& m = medidas_;
  kit::criar<kit::Rotulo>(*this,
                          kit::OpcoesRotulo{.texto = titulo,
                                            .fonte = kit::fonte(m.font_titulo, Peso::negrito),
                                            .cor_texto = kit::CORES.texto})
      .pack({.pady = {20, 5}});

  auto& faixa =
      kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .altura = 80});
  faixa.pack({.preencher = "x", .pady = {5, 5}});
  // Keeps the band at its 80 pixels whatever the label asks for, so the font changes made by
  // tamanho_pontos() do not push the grid up and down.
  faixa.pack_propagate(false);
  lbl_pontos_ = &kit::criar<kit::Rotulo>(
      faixa, kit::OpcoesRotulo{.texto = t("execucao.pontos") + ": 0",
                               .fonte = kit::fonte(m.font_pontos, Peso::negrito),
                               .cor_texto = "yellow"});
  // Filling its band, the line keeps one size while its font pulses: only the
  // text is drawn again, not the whole screen-wide line and the band under
  // it. The text stays centred where a line sized to it would stand.
  lbl_pontos_->pack({.preencher = "both", .expandir = true});

  frame_grade_ = &kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = t("execucao.esc_hint"),
                                                   .fonte = kit::fonte(m.font_esc),
                                                   .cor_texto = "gray"})
      .pack({.lado = "bottom", .pady = {5, 10}});
  // Packed after the hint although created before it, so on a short screen the hint keeps its
  // strip; expanding centres the grid in the space left.
  frame_grade_->pack({.expandir = true});

  const int pad = static_cast<int>(m.cell_pad);
  for (int i = 0; i < 9; ++i) {
    auto& celula = kit::criar<kit::Botao>(
        *frame_grade_, kit::OpcoesBotao{.texto = "",
                                        .cor = COR_CELULA,
                                        .cor_hover = COR_HOVER,
                                        .largura = static_cast<int>(m.botao_w()),
                                        .altura = static_cast<int>(m.botao_h()),
                                        .teclado = false});
    // Row by row from the top left: cell 5 goes to row 1, column 2. The same index is reported to
    // the engine by clicar() and used to read `posicoes` in mostrar_grade(), so the three must
    // stay in step.
    celula.grid({.linha = i / 3, .coluna = i % 3, .padx = pad, .pady = pad});
    // The press itself is the response, on every cell: an empty cell is
    // disabled but its presses still reach the engine.
    celula.bind("<Button-1>", [this, i](const tk::Evento&) { motor_->clicar(i); });
    celulas_[i] = &celula;
  }
}

// The press handler is added to whatever the root already does on a press, while the Escape
// handler replaces the existing one. A Tk toplevel also receives the events of the widgets inside
// it, so a press on a cell can arrive here too, after the cell's own binding; the engine gets the
// horizontal position in screen coordinates.
void TelaExecucao::ligar_eventos() {
  // Both are owned by this screen, so they leave the root window with it.
  tk::bind(
      tk::raiz(), "<Button-1>", [this](const tk::Evento& e) { motor_->clicar_fora(e.x_raiz); },
      vida(), tk::ModoLigacao::acrescentar);
  tk::bind(
      tk::raiz(), "<Escape>", [this](const tk::Evento&) { encerramento_->esc_encerrar(); }, vida(),
      tk::ModoLigacao::substituir);
}

void TelaExecucao::solicitar_encerramento(bool fechar_app) {
  // Also the state while the missing-pictures question is waiting for its answer. Closing the
  // program then needs no save, and a request that does not close it has nothing to do.
  if (!encerramento_) {  // refused: there is no session to end
    if (fechar_app) fechar_programa();
    return;
  }
  encerramento_->solicitar_encerramento(fechar_app);
}

// Nothing is built until the operator answers: going on starts the run as
// it stands, going back (the default, so a stray Enter starts nothing)
// leads to where the run was started from.
void TelaExecucao::perguntar_figuras_ausentes(std::vector<sessao::FiguraAusente> faltas) {
  // One line per phase. An empty list of names means the phase has no pictures at all and gets its
  // own wording; otherwise the names are joined, so "a.png" and "b.png" missing from phase 2 read
  // as "a.png, b.png" under number 2.
  std::string lista;
  for (const sessao::FiguraAusente& falta : faltas) {
    std::string nomes;
    for (const std::string& nome : falta.ausentes) nomes += (nomes.empty() ? "" : ", ") + nome;
    lista += (lista.empty() ? "" : "\n") +
             (nomes.empty()
                  ? t("execucao.fase_sem_figuras", {{"n", falta.fase}})
                  : t("execucao.fase_figuras_ausentes", {{"n", falta.fase}, {"nomes", nomes}}));
  }
  const std::string mensagem = t("execucao.figuras_ausentes", {{"lista", lista}});
  // The wrapper drops the answer if the screen has gone by the time it comes, which is what makes
  // capturing `this` acceptable here.
  auto responder = tk::enquanto_viva<bool>(vida(), [this](bool continuar) {
    if (continuar) {
      iniciar();
    } else {
      voltar_a_origem();
    }
  });
  // Deferred to the event loop so that the modal question, and the navigation or start that
  // follows it, do not run inside the constructor. The lambda holds only copies, since the screen
  // can be destroyed while the box is open.
  after(0, [mensagem, responder] {
    const tk::Resposta resposta = tk::dialogos().mensagem({.titulo = "Vorelian",
                                                           .mensagem = mensagem,
                                                           .icone = tk::Icone::aviso,
                                                           .botoes = tk::Botoes::sim_nao,
                                                           .pai = {},
                                                           .padrao = tk::Resposta::nao});
    responder(resposta == tk::Resposta::sim);
  });
}

// Nothing is built and nothing recorded: the message names the value, and
// its answer leads back to where the run was started from.
void TelaExecucao::recusar(const sessao::ValorForaDoAlcance& fora) {
  // An invalid criterion has its own wording; every other reason uses the out-of-range text. Both
  // receive the same set of values, including the maximum.
  const std::string mensagem = t(fora.motivo == sessao::Motivo::criterio_invalido
                                     ? "execucao.criterio_invalido"
                                     : "execucao.valor_fora_do_alcance",
                                 {{"n", fora.fase},
                                  {"esquema", fora.esquema},
                                  {"campo", rotulo_campo(fora.campo)},
                                  {"valor", fora.valor},
                                  {"maximo", sessao::MAXIMO_PARAMETRO}});
  auto voltar = tk::enquanto_viva(vida(), [this] { voltar_a_origem(); });
  // Deferred like the missing-pictures question: voltar_a_origem() navigates away, which must not
  // happen while this screen is still being constructed.
  after(0, [mensagem, voltar] {
    tk::dialogos().mensagem({.titulo = "Vorelian",
                             .mensagem = mensagem,
                             .icone = tk::Icone::erro,
                             .botoes = tk::Botoes::ok,
                             .pai = {}});
    voltar();
  });
}

// entre_fases_ keeps its old contents after its window closes, so the token, not the member, tells
// whether there is something to return.
const TelaEntreFases* TelaExecucao::entre_fases() const {
  return vida_entre_fases_.viva() ? &entre_fases_ : nullptr;
}

// dialogo_ is never set back to null; once the dialog closes it dangles, and only the token may
// decide whether to follow it.
DialogoSessao* TelaExecucao::dialogo_aberto() const {
  return vida_dialogo_.viva() ? dialogo_ : nullptr;
}

// ---- Drawing ----------------------------------------------------------------

void TelaExecucao::mostrar_grade(const std::array<std::string, 9>& posicoes) {
  for (int i = 0; i < 9; ++i) {
    // An empty position and a path for which no image is available both end up null and are drawn
    // the same way. The image is then cleared explicitly, or the cell would go on showing the
    // previous arrangement's picture.
    std::shared_ptr<kit::Imagem> img = posicoes[i].empty() ? nullptr : figuras_.imagem(posicoes[i]);
    if (img)
      celulas_[i]->configurar({.imagem = img,
                               .cor = COR_CELULA,
                               .cor_hover = COR_HOVER,
                               .estado = kit::Estado::normal});
    else
      celulas_[i]->configurar(
          {.imagem = nullptr, .cor = COR_VAZIA, .estado = kit::Estado::desabilitado});
  }
}

// The cells stay in the grid and only change their look, so the layout does not move and their
// press bindings keep reporting to the engine while nothing is shown.
void TelaExecucao::ocultar_grade() {
  for (kit::Botao* c : celulas_)
    c->configurar({.imagem = nullptr, .cor = COR_VAZIA, .estado = kit::Estado::desabilitado});
}

// The pressed cell is under the pointer: the feedback colour must not hide
// behind the hover colour, so only a cell at rest keeps its hover.
void TelaExecucao::colorir_celula(int idx, sessao::SentidoCelula sentido) {
  if (sentido == sessao::SentidoCelula::retorno) {
    celulas_[idx]->configurar({.cor = COR_RETORNO, .cor_hover = COR_RETORNO});
  } else {
    celulas_[idx]->configurar({.cor = COR_CELULA, .cor_hover = COR_HOVER});
  }
}

// Besides drawing, this stores the total in the session state, where it outlasts the screen.
// colorir_pontos() and tamanho_pontos() touch only the label's look.
void TelaExecucao::mostrar_pontos(std::int64_t pontos, std::string_view cor) {
  app.sessao().pontos = pontos;
  lbl_pontos_->configurar({.texto = t("execucao.pontos") + ": " + std::to_string(pontos),
                           .cor_texto = std::string(cor)});
}

void TelaExecucao::colorir_pontos(std::string_view cor) {
  lbl_pontos_->configurar({.cor_texto = std::string(cor)});
}

// The increment is added to the measured base size each time, not to the current one: with a base
// of 40, calls with 6 and then 0 give 46 and then 40.
void TelaExecucao::tamanho_pontos(int acrescimo) {
  lbl_pontos_->configurar({.fonte = kit::fonte(static_cast<int>(medidas_.font_pontos) + acrescimo,
                                               kit::Peso::negrito)});
}

// This and the five forwarders after it use painel_ unchecked: iniciar() sets it before the engine
// is started, and it is declared before motor_, so at destruction the engine goes first.
void TelaExecucao::marcar_fase(std::size_t indice) {
  painel_->marcar_fase(indice);
}
void TelaExecucao::mostrar_alvo_mini(const std::string& caminho) {
  painel_->mostrar_alvo_mini(caminho);
}
void TelaExecucao::mostrar_progresso(std::string_view texto) {
  painel_->mostrar_progresso(texto);
}
void TelaExecucao::mostrar_status(std::string_view texto, std::string_view cor) {
  painel_->mostrar_status(texto, cor);
}
void TelaExecucao::atualizar_monitor(const sessao::ModeloMonitor& modelo) {
  painel_->atualizar_monitor(modelo);
}
void TelaExecucao::mostrar_estado_grade(bool visivel) {
  painel_->mostrar_estado_grade(visivel);
}

// The screen's answer goes back to the engine through the callback, which is what continues the
// run.
void TelaExecucao::mostrar_entre_fases(const sessao::EntreFases& entre) {
  entre_fases_ = mostrar_tela_entre_fases(
      *this, entre, app.sh(), app.sw(),
      [this](std::string resposta) { motor_->continuar_entre_fases(resposta); });
  // Taken anew for each between-phase screen, so entre_fases() follows the latest one.
  vida_entre_fases_ = entre_fases_.quadro->vida();
}

// ---- Endings ----------------------------------------------------------------

void TelaExecucao::lembrar_dialogo(DialogoSessao& dialogo, bool sobrevive) {
  // Only one dialog is remembered: a newer one replaces it, and the destructor closes at most that
  // one. Message boxes opened through tk::dialogos() are not recorded here.
  dialogo_ = &dialogo;
  vida_dialogo_ = dialogo.vida();
  dialogo_sobrevive_ = sobrevive;
}

void TelaExecucao::perguntar_fechar(std::function<void(bool)> resposta) {
  auto responder = tk::enquanto_viva<bool>(vida(), std::move(resposta));
  // The deferred lambda holds the application, not the screen, because the screen may be gone
  // before the box is answered and the window's topmost state must still be restored.
  Contexto* raiz = &app;
  after(0, [raiz, responder] {
    // True for every mode other than "tela_cheia". The topmost flag is lifted so the box is not
    // covered by the window, and put back before the answer is delivered, because a "yes" may lead
    // to closing the program.
    const bool maximizado = raiz->modo_atual() != "tela_cheia";
    if (maximizado) raiz->sempre_no_topo(false);
    const tk::Resposta r = tk::dialogos().mensagem({.titulo = t("execucao.encerrar_confirm_titulo"),
                                                    .mensagem = t("execucao.encerrar_confirm_msg"),
                                                    .icone = tk::Icone::pergunta,
                                                    .botoes = tk::Botoes::sim_nao,
                                                    .pai = {}});
    if (maximizado) raiz->sempre_no_topo(true);
    responder(r == tk::Resposta::sim);
  });
}

// Marked as surviving, unlike the save question and the saved notice, so the destructor leaves it
// open.
void TelaExecucao::abrir_dialogo_esc(std::function<void(bool)> resposta) {
  lembrar_dialogo(
      telas::abrir_dialogo_esc(app.janela(), tk::enquanto_viva<bool>(vida(), std::move(resposta))),
      true);
}

void TelaExecucao::perguntar_salvar(std::function<void(bool)> resposta) {
  lembrar_dialogo(
      abrir_pergunta_salvar(app.janela(), tk::enquanto_viva<bool>(vida(), std::move(resposta))),
      false);
}

// Asks up to two questions: retry, and if that is declined, whether to save to another folder.
// Each path delivers exactly one answer: retry, other folder, or give up.
void TelaExecucao::oferecer_nova_tentativa(const std::string& mensagem,
                                           std::function<void(sessao::EscolhaFalha)> resposta) {
  auto responder = tk::enquanto_viva<sessao::EscolhaFalha>(vida(), std::move(resposta));
  after(0, [mensagem, responder] {
    using sessao::EscolhaFalha;
    const tk::Resposta r = tk::dialogos().mensagem({.titulo = "Vorelian",
                                                    .mensagem = mensagem,
                                                    .icone = tk::Icone::erro,
                                                    .botoes = tk::Botoes::repetir_cancelar,
                                                    .pai = {}});
    if (r == tk::Resposta::repetir) return responder(EscolhaFalha::tentar_novamente);
    const tk::Resposta outra =
        tk::dialogos().mensagem({.titulo = "Vorelian",
                                 .mensagem = t("execucao.salvar_outra_pasta"),
                                 .icone = tk::Icone::pergunta,
                                 .botoes = tk::Botoes::sim_nao,
                                 .pai = {}});
    responder(outra == tk::Resposta::sim ? EscolhaFalha::outra_pasta : EscolhaFalha::desistir);
  });
}

void TelaExecucao::escolher_pasta(std::function<void(std::optional<fs::path>)> resposta) {
  auto responder = tk::enquanto_viva<std::optional<fs::path>>(vida(), std::move(resposta));
  after(0, [responder] {
    const std::string pasta = tk::dialogos().escolher_pasta(
        {.titulo = t("execucao.escolher_pasta"), .pasta_inicial = {}, .pai = {}});
    // The picker returns an empty string when no folder was chosen; it is passed on as "no folder"
    // instead of as an empty path.
    responder(pasta.empty() ? std::nullopt : std::optional<fs::path>(pasta));
  });
}

void TelaExecucao::guardar_csv_caminho(const sessao::ArquivoSalvo& salvo) {
  app.sessao().csv_caminho = salvo.caminho.string();
  // An empty value leaves the field alone. Since iniciar() cleared it, it stays unset unless a
  // save in this run reported a refused folder.
  if (!salvo.pasta_recusada.empty()) app.sessao().pasta_recusada = salvo.pasta_recusada.string();
}

void TelaExecucao::avisar_salvo(const sessao::ArquivoSalvo& salvo, std::function<void()> sair) {
  lembrar_dialogo(
      abrir_aviso_salvo(app.janela(), salvo, tk::enquanto_viva(vida(), std::move(sair))), false);
}

void TelaExecucao::ir_para_encerramento() {
  app.navegar("encerramento");
}

// Some destinations need the experiment handed back to them to reopen on it; the others are opened
// by name alone. A run with no recorded origin goes by "experimentos", the default set in the
// constructor.
void TelaExecucao::voltar_a_origem() {
  const sessao::DestinoVolta destino = sessao::destino_volta(pre_teste_origem_);
  if (!destino.com_experimento) return app.navegar(destino.tela);
  app.navegar(destino.tela, {.experimento = app.sessao().experimento});
}

// Destroys the application's window, and this screen with it, so callers must not touch members
// afterwards.
void TelaExecucao::fechar_programa() {
  app.destroy();
}

}  // namespace vorelian::telas

// The laboratory side of the experiments screen (see laboratorio_experimentos.h).
#include "telas/experimentos/laboratorio_experimentos.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

#include "dados/perfis.h"
#include "fundacao/instalacao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "sync/estados_conhecidos.h"
#include "sync/fila_status.h"
#include "sync/indice.h"
#include "sync/publicador.h"
#include "sync/renomeacao.h"
#include "sync/sincronizador.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/dialogo_modal.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;

namespace {

// Keeps the cards in step with the laboratory along two paths. A single chain of timers asks for
// background passes and polls for their results, while a detached thread sends pending
// publications and reads the statuses. They end in mostrar_resultado and aplicar_estado, which
// update the same flags and have atualizar_aviso rebuild the warning line. A finished publication
// or visibility change starts both paths again. Background work touches the screen only through
// tk::post with a life token, so an outcome for a closed screen or dialog is dropped.
constexpr int POLL_MS = 1500;
// Five minutes, counted from the moment a result is picked up and not from the start of its pass.
constexpr int PROXIMO_PASSE_MS = 300000;
constexpr int PRIMEIRA_VERIFICACAO_MS = 3000;
// The synchronise button stays disabled this long, however soon the pass ends.
constexpr int BOTAO_SYNC_MS = 4000;

// Any other environment, the empty text included, gets no synchronisation pass.
bool ambiente_valido(const std::string& ambiente) {
  return ambiente == "aula" || ambiente == "pesquisa";
}

// What a pass that reached the laboratory could not bring; "" when nothing.
std::string texto_nao_recebidos(const sync::ResultadoSync& r) {
  // Parts are joined by three spaces. With two unreadable entries and one failure the text has two
  // parts; counts of zero add nothing.
  std::string texto;
  const auto juntar = [&texto](const std::string& parte) {
    texto += (texto.empty() ? "" : "   ") + parte;
  };
  if (r.ilegiveis > 0) juntar(t("experimentos.lab_ilegiveis", {{"n", r.ilegiveis}}));
  if (r.sem_pacote > 0) juntar(t("experimentos.lab_sem_pacote", {{"n", r.sem_pacote}}));
  if (r.falhas > 0) juntar(t("experimentos.lab_falhas", {{"n", r.falhas}}));
  if (r.danificados > 0) juntar(t("experimentos.lab_danificados", {{"n", r.danificados}}));
  if (r.alheios > 0) juntar(t("experimentos.lab_alheios", {{"n", r.alheios}}));
  if (r.antigos > 0) juntar(t("experimentos.lab_antigos", {{"n", r.antigos}}));
  if (!r.versoes_ilegiveis.empty())
    juntar(t("experimentos.lab_versoes_ilegiveis", {{"arquivo", r.versoes_ilegiveis}}));
  if (r.chave_recusada) juntar(t("experimentos.lab_chave_recusada"));
  return texto;
}

bool perfil_staff(const std::string& perfil) {
  return dados::regras_do_perfil(perfil).laboratorio;
}

// Starts `trabalho` on a detached thread; when none can be started the work
// is left undone, as a failed background read would leave it.
void destacar(std::function<void()> trabalho) {
  try {
    // The thread may outlive the screen, so `trabalho` must own copies of what it uses. The try
    // covers only the start of the thread: the work itself runs outside it.
    std::thread(std::move(trabalho)).detach();
  } catch (const std::system_error& e) {
    std::cerr << "Vorelian: no thread for laboratory work: " << e.what() << '\n';
  }
}

// A modal dialog of the screen, hidden at first and shown `atraso_ms` later
// (topmost, raised, focused); it takes the grab once it is on screen.
DialogoModal abrir_modal(Contexto& app, const std::string& titulo, int largura, int altura,
                         int atraso_ms) {
  DialogoModal modal = criar_dialogo_modal(app, titulo, largura, altura, app.sw(), app.sh());
  kit::JanelaDialogo* d = &modal.janela;
  d->ocultar();
  d->after(atraso_ms, [d] {
    d->mostrar();
    d->sempre_no_topo(true);
    d->levantar();
    d->forcar_foco();
  });
  d->protocolo("WM_DELETE_WINDOW", modal.fechar);
  return modal;
}

// What a failed publication tells the user, in the user's language where
// the detail would be a client's own text.
std::string texto_falha(const sync::ResultadoPublicacao& r) {
  switch (r.falha) {
    case sync::FalhaPublicacao::sem_chave:
      return t("experimentos.lab_sem_chave");
    case sync::FalhaPublicacao::rede:
      return t("experimentos.lab_inalcancavel_publicar");
    case sync::FalhaPublicacao::conflito:
      return t("experimentos.lab_conflito_publicar");
    case sync::FalhaPublicacao::arquivo_local:
      // For this failure the message fills the place of the file's name in the translated text; it
      // is not shown as a sentence of its own.
      return t("experimentos.lab_versoes_ilegiveis", {{"arquivo", r.mensagem}});
    default:
      return "Erro: " + r.mensagem;
  }
}

}  // namespace

// Keyed by experiment id, the way the cards look their entry up. If an id came twice, the later
// entry would win.
std::map<std::string, Json> mapa_status(const sync::ListaStatus& lista) {
  std::map<std::string, Json> mapa;
  for (const auto& [id, s] : lista) mapa[id] = sync::status_em_json(s);
  return mapa;
}

namespace {
// The screen whose callback the synchronisation holds (UI thread only), so
// that a screen freed after the next one was built leaves the next one's.
const LaboratorioExperimentos* dono_callback = nullptr;
}  // namespace

LaboratorioExperimentos::LaboratorioExperimentos(TelaExperimentos& tela) : tela_(tela) {
  const tk::Vida vida = tela_.vida();
  // Whatever thread reports the pass, the callback only copies the result and posts it; `this` is
  // not used until the UI thread runs the posted step with the screen still alive.
  sync::registrar_callback([vida, this](const sync::ResultadoSync& r) {
    tk::post(vida, [this, r] { mostrar_resultado(r); });
  });
  dono_callback = this;
  // Until the laboratory answers, the cards show what it last said, or
  // nothing of it when it never said anything here.
  const std::string g = grupo();
  if (!g.empty() && perfil_staff(tela_.app.sessao().perfil.value_or("")) &&
      sync::backend_lab_configurado()) {
    const std::optional<sync::ListaStatus> ultimos =
        sync::ler_estados_conhecidos(g, tela_.ambiente());
    // No stored list and an empty stored list are different: the first gives an empty map marked
    // unknown, so the cards do not claim that an experiment is unpublished, while the second is a
    // known answer.
    tela_.carregar_badges(ultimos ? mapa_status(*ultimos) : std::map<std::string, Json>{},
                          ultimos.has_value());
  }
  // Comes after the stored states are loaded, so that what the laboratory answers now replaces
  // them and not the reverse.
  iniciar_sync_e_badges();
}

LaboratorioExperimentos::~LaboratorioExperimentos() {
  if (dono_callback == this) {
    sync::remover_callback();
    dono_callback = nullptr;
  }
  // The outcome of a publication holds `this` but is guarded by the dialog's token alone, so an
  // open dialog has to go before this object does.
  for (Aberto* a : {&aberto_publicacao_, &aberto_visibilidade_})
    if (a->vida.viva()) a->fechar();
}

std::string LaboratorioExperimentos::grupo() const {
  return grupo_da_instalacao();
}

void LaboratorioExperimentos::agendar(int ms, void (LaboratorioExperimentos::*passo)()) {
  // Keeps one timer at a time. A manual synchronisation during the five-minute wait replaces that
  // wait with a poll in 1.5 seconds, and no second chain starts beside it.
  tk::cancelar(cadeia_);
  cadeia_ = tela_.after(ms, [this, passo] {
    // Cleared before the step runs, because the step may schedule the next one. Clearing it
    // afterwards would lose the new timer's handle, and the next agendar could not cancel it.
    cadeia_ = {};
    (this->*passo)();
  });
}

void LaboratorioExperimentos::iniciar_sync_e_badges() {
  // Read before asking for a pass, which clears the result.
  const std::optional<sync::ResultadoSync> ultimo = sync::obter_resultado();
  const std::string g = grupo();
  const bool pediu = !g.empty() && ambiente_valido(tela_.ambiente());
  if (pediu) sync::sincronizar_em_background(g, tela_.ambiente());
  // The result is copied into the timer, since `ultimo` ends with this call. If the callback shows
  // the same pass first, its number keeps it from being shown twice.
  if (ultimo && ultimo->relevante())
    tela_.after(200, [this, r = *ultimo] { mostrar_resultado(r); });
  if (pediu) agendar(PRIMEIRA_VERIFICACAO_MS, &LaboratorioExperimentos::verificar_resultado_sync);
  atualizar_aviso();  // a rename followed at the login, a damaged identity file
  // Other profiles still get their passes and the warning line, but no status read.
  if (!perfil_staff(tela_.app.sessao().perfil.value_or("")) || g.empty()) return;
  buscar(g);
}

void LaboratorioExperimentos::buscar(const std::string& grupo) {
  // Numbers the reads in starting order. If read 2 ends before read 1, the applied number becomes
  // 2, and read 1 is dropped when it arrives because 1 < 2.
  const unsigned leitura = ++leituras_;
  // The group and the environment are copied here, on the UI thread; the worker does not read them
  // from the screen.
  destacar([vida = tela_.vida(), this, grupo, ambiente = tela_.ambiente(), leitura] {
    try {
      // More than a read: publications still waiting are sent first, so a refresh is also their
      // next attempt.
      sync::EstadoLaboratorio estado = sync::publicar_pendentes(grupo, ambiente);
      tk::post(vida, [this, estado = std::move(estado), leitura] {
        // A read started earlier may end later: it would bring older states.
        if (leitura < leitura_aplicada_) return;
        leitura_aplicada_ = leitura;
        aplicar_estado(estado);
      });
    } catch (const std::exception& e) {
      // The cards keep the states they show.
      std::cerr << "Vorelian: laboratory status read failed: " << e.what() << '\n';
    }
  });
}

void LaboratorioExperimentos::aplicar_estado(const sync::EstadoLaboratorio& estado) {
  // The flags are stored before anything else because atualizar_aviso builds its text from them,
  // even when the badges are left alone.
  alcancado_ = estado.alcancado;
  conhecido_ = estado.conhecido;
  sem_chave_ = estado.sem_chave;
  // Without a backend there is no laboratory to reach, and nothing to say of it.
  if (estado.alcancado || sync::backend_lab_configurado())
    tela_.aplicar_badges(mapa_status(estado.status), estado.conhecido);
  atualizar_aviso();
}

void LaboratorioExperimentos::atualizar_aviso() {
  // The rename notice is kept in a member because the line is rebuilt from nothing at each call,
  // and a later call may find no new notice to take.
  if (std::optional<std::string> nome = sync::tomar_aviso_renomeacao())
    aviso_renomeacao_ = t("experimentos.lab_renomeada", {{"nome", *nome}});
  std::string texto = aviso_renomeacao_;
  const auto juntar = [&texto](const std::string& parte) {
    texto += (texto.empty() ? "" : "   ") + parte;
  };
  if (const std::optional<std::filesystem::path> copia = instalacao_danificada())
    juntar(t("experimentos.lab_instalacao_danificada", {{"arquivo", copia->string()}}));
  // Being out of reach comes before a missing key, so at most one of the two is said. The wording
  // also depends on whether any earlier states are known and still on the cards.
  if (!alcancado_ && sync::backend_lab_configurado())
    juntar(t(conhecido_ ? "experimentos.lab_inalcancavel"
                        : "experimentos.lab_inalcancavel_desconhecido"));
  else if (sem_chave_)
    juntar(t("experimentos.lab_sem_chave"));
  if (!aviso_passe_.empty()) juntar(aviso_passe_);
  // Passed on even when empty, so that a warning that no longer holds does not stay on the screen.
  tela_.avisar_laboratorio(texto);
}

void LaboratorioExperimentos::mostrar_resultado(const sync::ResultadoSync& r) {
  // One pass can arrive both by the callback and by the poll, and its number lets only the first
  // through. A result numbered 0 is not filtered.
  if (r.numero != 0 && r.numero == ultimo_passe_) return;  // already shown
  ultimo_passe_ = r.numero;
  tela_.exibir_recebidos(r);
  // Worked out before the flag is overwritten; one line later the change from out of reach to
  // reached could no longer be seen.
  const bool voltou = r.alcancado && !alcancado_;
  alcancado_ = r.alcancado;
  // A pass that did not reach the laboratory says nothing of what is there, so the text of the
  // last one that did is kept.
  if (r.alcancado) aviso_passe_ = texto_nao_recebidos(r);
  atualizar_aviso();
  // The states read before the pass wrote its acknowledgements would say this
  // machine lacks what it just received: they are read again.
  const std::string g = grupo();
  // A laboratory that is back in reach is read again too, as the cards may still show stored
  // states. This asks for no new pass, so it cannot set off a loop.
  if ((voltou || r.reconhecidos > 0) && !g.empty() &&
      perfil_staff(tela_.app.sessao().perfil.value_or("")))
    buscar(g);
}

void LaboratorioExperimentos::verificar_resultado_sync() {
  const std::optional<sync::ResultadoSync> r = sync::obter_resultado();
  if (!r) {
    // The pass is still running: the chain looks again in 1.5 seconds, for as long as it takes.
    agendar(POLL_MS, &LaboratorioExperimentos::verificar_resultado_sync);
    return;
  }
  mostrar_resultado(*r);
  agendar(PROXIMO_PASSE_MS, &LaboratorioExperimentos::disparar_sync_periodico);
}

void LaboratorioExperimentos::disparar_sync_periodico() {
  const std::string g = grupo();
  // Returning without a new timer ends the chain; iniciar_sync_e_badges can start it again.
  if (g.empty() || !ambiente_valido(tela_.ambiente())) return;
  // Asking clears the previous result, so the poll that follows finds nothing until this pass has
  // ended.
  sync::sincronizar_em_background(g, tela_.ambiente());
  agendar(POLL_MS, &LaboratorioExperimentos::verificar_resultado_sync);
}

void LaboratorioExperimentos::sync_manual() {
  tela_.btn_sync().configurar(
      {.texto = "⏳ " + t("experimentos.sincronizando"), .estado = kit::Estado::desabilitado});
  disparar_sync_periodico();
  // The wait is fixed and does not follow the pass. iniciar_sync_e_badges then shows a result that
  // is ready, asks for another pass and, for staff, reads the statuses again.
  tela_.after(BOTAO_SYNC_MS, [this] {
    tela_.btn_sync().configurar(
        {.texto = "🔄 " + t("experimentos.sincronizar"), .estado = kit::Estado::normal});
    iniciar_sync_e_badges();
  });
}

// --- Publish dialog ---------------------------------------------------------

void LaboratorioExperimentos::publicar(const Json& experimento) {
  const std::string g = grupo();
  if (g.empty()) return;
  const int sw = tela_.app.sw(), sh = tela_.app.sh();
  const int largura = std::max(380, sw / 4), altura = std::max(160, sh / 7);
  DialogoModal modal =
      abrir_modal(tela_.app, t("experimentos.publicar_lab_titulo"), largura, altura, 200);
  kit::JanelaDialogo* d = &modal.janela;
  // The text wraps at the window's width less the margin of 16 on each side: a dialog 480 wide
  // wraps at 448.
  auto& rotulo = kit::criar<kit::Rotulo>(
      *d, kit::OpcoesRotulo{.texto = "Publicando...",
                            .fonte = kit::fonte(std::max(13, sh / 62)),
                            .justificar = "center",
                            .quebra = largura - 32,
                            .cor_texto = kit::CORES.texto});
  rotulo.pack({.preencher = "both", .expandir = true, .padx = 16});
  // A fresh record, so the closing button's pointer stays null until the outcome creates that
  // button.
  publicacao_ = {.janela = d, .rotulo = &rotulo};
  aberto_publicacao_ = {d->vida(), modal.fechar};

  // Runs on the UI thread once the outcome is posted. A plain success closes the dialog by itself;
  // a failure, or a success over a damaged record, leaves it open with a text and a button to
  // close it.
  auto concluido = [this, d, fechar = modal.fechar](const sync::ResultadoPublicacao& r) {
    if (r.sucesso && !r.registro_danificado) {
      fechar();
      iniciar_sync_e_badges();
      return;
    }
    // Published over a damaged record: said, so that nobody takes it for
    // another machine's doing.
    if (r.sucesso) {
      iniciar_sync_e_badges();
      publicacao_.rotulo->configurar({.texto = t("experimentos.lab_danificado_publicado")});
    } else {
      publicacao_.rotulo->configurar({.texto = texto_falha(r), .cor_texto = kit::CORES.texto_erro});
    }
    publicacao_.fechar =
        &kit::criar<kit::Botao>(*d, kit::OpcoesBotao{.texto = "Fechar",
                                                     .fonte = kit::fonte(13),
                                                     .cor = kit::CORES.neutro,
                                                     .cor_hover = kit::CORES.neutro_hover,
                                                     .raio = 7,
                                                     .largura = 90,
                                                     .altura = 30,
                                                     .comando = fechar});
    // Packed ahead of the label although it is made later: the label expands over the free space,
    // and Tk's packer gives out room in packing order, so the button could be left with none.
    publicacao_.fechar->pack({.lado = "bottom", .pady = {0, 12}, .antes = publicacao_.rotulo});
    d->botao_padrao(*publicacao_.fechar);
    d->botao_cancelar(*publicacao_.fechar);
  };
  // The outcome belongs to the dialog: closed (by the user or with the
  // screen), it drops the outcome, the status refresh included.
  destacar([vida = d->vida(), concluido, experimento, ambiente = tela_.ambiente(), g] {
    sync::ResultadoPublicacao r = sync::publicar(experimento, ambiente, g);
    tk::post(vida, [concluido, r = std::move(r)] { concluido(r); });
  });
}

LaboratorioExperimentos::DialogoPublicacao LaboratorioExperimentos::dialogo_publicacao() const {
  return aberto_publicacao_.vida.viva() ? publicacao_ : DialogoPublicacao{};
}

// --- Visibility dialog ------------------------------------------------------

void LaboratorioExperimentos::popup_estado_publicado(const Json& experimento) {
  const std::string id = sync::campo_texto(experimento, "id");
  const auto entrada = tela_.status_pub().find(id);
  // An experiment without a status entry was not published, so there is no visibility to change
  // and no dialog opens.
  if (entrada == tela_.status_pub().end() || entrada->second.empty()) return;
  const std::string g = grupo();
  if (g.empty()) return;
  // An entry that has no "srv_status" counts as visible.
  const bool visivel =
      sync::campo_texto(entrada->second, "srv_status", sync::ATIVO_VISIVEL) == sync::ATIVO_VISIVEL;
  const std::string publico = tela_.ambiente() == "aula" ? "Alunos" : "Participantes";

  const int sw = tela_.app.sw(), sh = tela_.app.sh();
  const int largura = std::max(320, sw / 5), altura = std::max(160, sh / 7);
  DialogoModal modal = abrir_modal(tela_.app, "Visibilidade no laboratório", largura, altura, 150);
  kit::JanelaDialogo* d = &modal.janela;
  const int fonte = std::max(12, sh / 68);
  const int largura_botao = std::max(180, largura - 60);
  auto& nome = kit::criar<kit::Rotulo>(
      *d, kit::OpcoesRotulo{.texto = "\"" + sync::campo_texto(experimento, "nome") + "\"",
                            .fonte = kit::fonte(fonte, kit::Peso::negrito),
                            .cor_texto = kit::CORES.texto});
  nome.pack({.padx = 16, .pady = {18, 12}});
  auto& botoes = kit::criar<kit::Quadro>(*d, kit::OpcoesQuadro{.cor = "transparent"});
  botoes.pack({.pady = {0, 16}});
  // The dialog offers only the opposite of the present state: a visible experiment gets
  // ATIVO_OCULTO and the button that hides it, a hidden one ATIVO_VISIVEL and the button that
  // shows it.
  const std::string novo = visivel ? sync::ATIVO_OCULTO : sync::ATIVO_VISIVEL;
  auto& acao = kit::criar<kit::Botao>(
      botoes,
      kit::OpcoesBotao{
          .texto = visivel ? "◉ Ocultar dos " + publico : "✓ Tornar visível para " + publico,
          .fonte = kit::fonte(fonte),
          .cor = visivel ? kit::CORES.oculto : kit::CORES.sucesso,
          .cor_hover = visivel ? kit::CORES.oculto_hover : kit::CORES.sucesso_hover,
          .raio = 8,
          .largura = largura_botao,
          .altura = std::max(32, sh / 26),
          .comando = [this, fechar = modal.fechar, experimento, g, novo] {
            fechar();
            mudar_status(experimento, g, novo);
          }});
  acao.pack({.pady = {0, 8}});
  auto& cancelar =
      kit::criar<kit::Botao>(botoes, kit::OpcoesBotao{.texto = "Cancelar",
                                                      .fonte = kit::fonte(std::max(11, sh / 72)),
                                                      .cor = kit::CORES.neutro,
                                                      .cor_hover = kit::CORES.neutro_hover,
                                                      .raio = 8,
                                                      .largura = largura_botao,
                                                      .altura = std::max(28, sh / 30),
                                                      .comando = modal.fechar});
  cancelar.pack();
  // The change is the default button and leaving things as they are is the cancel button.
  d->botao_padrao(acao);
  d->botao_cancelar(cancelar);
  visibilidade_ = {.janela = d, .nome = &nome, .acao = &acao, .cancelar = &cancelar};
  aberto_visibilidade_ = {d->vida(), modal.fechar};
}

void LaboratorioExperimentos::mudar_status(const Json& experimento, const std::string& grupo,
                                           const std::string& novo_status) {
  const std::string id = sync::campo_texto(experimento, "id");
  // Once the index holds the choice, the cards read the statuses again.
  sync::enfileirar_status_index(id, grupo, novo_status, [vida = tela_.vida(), this] {
    tk::post(vida, [this] { iniciar_sync_e_badges(); });
  });
  // The local record follows at once, without waiting for the index: choosing ATIVO_VISIVEL marks
  // the experiment available here, and hiding it marks it unavailable.
  tela_.definir_disponivel(id, novo_status == sync::ATIVO_VISIVEL);
}

LaboratorioExperimentos::DialogoVisibilidade LaboratorioExperimentos::dialogo_visibilidade() const {
  // Once the dialog is closed its widget pointers dangle, so an empty record is returned in their
  // place.
  return aberto_visibilidade_.vida.viva() ? visibilidade_ : DialogoVisibilidade{};
}

}  // namespace vorelian::telas

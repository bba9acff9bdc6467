// The kit's windows; see janela.h.
#include "plataforma/kit/janela.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/janela.h"

namespace vorelian::kit {
namespace {

std::function<void(JanelaDialogo&)>& gancho_dialogo() {
  static auto* g = new std::function<void(JanelaDialogo&)>;
  return *g;
}

tk::Widget novo_toplevel(const JanelaBase& dona, const std::string& fundo) {
  return tk::criar("toplevel", dona.tk(), "-background", fundo, "-highlightthickness", 0);
}

std::string ou_tema(const std::string& cor) {
  return cor.empty() ? tema().dialogo.fundo : cor;
}

struct DialogoAberto {
  JanelaDialogo* janela;
  tk::Vida vida;
  bool modal = false;  // it took the input grab once
};

// Every dialog made and not yet destroyed, oldest first: the order they are
// stacked in above their owners.
std::vector<DialogoAberto>& dialogos_abertos() {
  static auto* d = new std::vector<DialogoAberto>;
  return *d;
}

// Raises every dialog on screen, oldest first, then the one holding the
// input grab, so the dialog the user must answer ends on top.
void levantar_dialogos() {
  auto& abertos = dialogos_abertos();
  std::erase_if(abertos, [](const DialogoAberto& d) { return !d.vida.viva(); });
  const std::string grab = tk::grab_current();
  JanelaDialogo* com_grab = nullptr;
  for (const DialogoAberto& d : std::vector(abertos)) {
    if (!d.vida.viva() || !tk::winfo_viewable(d.janela->tk())) continue;
    if (d.janela->caminho() == grab) {
      com_grab = d.janela;
      continue;
    }
    tk::lift(d.janela->tk());
  }
  if (com_grab) tk::lift(com_grab->tk());
}

// A dialog has closed. When no window holds the input grab any more, the
// newest modal dialog still open takes it back, on top, with the keyboard
// focus where it last was in it; in every case the dialogs are stacked
// again, so the one holding the grab is the visible one on top.
void devolver_a_anterior() {
  auto& abertos = dialogos_abertos();
  std::erase_if(abertos, [](const DialogoAberto& d) { return !d.vida.viva(); });
  if (tk::grab_current().empty()) {
    for (auto it = abertos.rbegin(); it != abertos.rend(); ++it) {
      if (!it->modal) continue;
      JanelaDialogo& anterior = *it->janela;
      anterior.capturar();
      anterior.forcar_foco();
      return;
    }
  }
  levantar_dialogos();
}

// Where the window manager has `dlg` (its frame, when it has one), as Tk
// gives and takes positions.
tk::GeometriaTk geometria_de(const JanelaDialogo& dlg) {
  tk::GeometriaTk g;
  std::sscanf(dlg.geometria().c_str(), "%dx%d+%d+%d", &g.largura, &g.altura, &g.x, &g.y);
  return g;
}

// Gives `dlg` at least the size its content asks for, up to the screen's,
// keeping its centre and keeping it on the screen; the size it gave.
std::pair<int, int> ajustar_ao_conteudo(JanelaDialogo& dlg) {
  const tk::GeometriaTk g = geometria_de(dlg);
  const int pedida_l = std::min(std::max(g.largura, dlg.largura_requerida()), dlg.largura_tela());
  const int pedida_a = std::min(std::max(g.altura, dlg.altura_requerida()), dlg.altura_tela());
  if (pedida_l != g.largura || pedida_a != g.altura) {
    tk::wm_geometry(dlg.tk(), std::to_string(pedida_l) + "x" + std::to_string(pedida_a) +
                                  tk::posicao_centrada(dlg.tk(), g, pedida_l, pedida_a));
  }
  return {pedida_l, pedida_a};
}

}  // namespace

JanelaBase::JanelaBase(Widget* pai, tk::Widget janela, std::string fundo)
    : Widget(pai), fundo_(std::move(fundo)) {
  adotar_externo(std::move(janela));
  tk()("configure", "-background", fundo_);
}

void JanelaBase::titulo(const std::string& texto) {
  if (!existe()) return;
  // A window manager lists a window without a title as unnamed: a dialog
  // without one of its own goes by the program's.
  if (texto.empty() && caminho() != ".") {
    tk::wm_title(tk(), tk::chamar("wm", "title", ".").texto());
    return;
  }
  tk::wm_title(tk(), texto);
}

void JanelaBase::geometria(int largura, int altura, std::optional<int> x, std::optional<int> y) {
  if (!existe()) return;
  std::string g = std::to_string(escalar(largura)) + "x" + std::to_string(escalar(altura));
  if (x && y) {
    g += (*x < 0 ? "-" : "+") + std::to_string(std::abs(*x));
    g += (*y < 0 ? "-" : "+") + std::to_string(std::abs(*y));
  }
  tk::wm_geometry(tk(), g);
}

std::string JanelaBase::geometria() const {
  return existe() ? tk::wm_geometry(tk()) : std::string();
}

void JanelaBase::redimensionavel(bool largura, bool altura) {
  if (existe()) tk::wm_resizable(tk(), largura, altura);
}

bool JanelaBase::redimensionavel() const {
  return existe() && tk::wm_resizable(tk());
}

void JanelaBase::tamanho_minimo(int largura, int altura) {
  if (existe()) tk::wm_minsize(tk(), escalar(largura), escalar(altura));
}

void JanelaBase::sempre_no_topo(bool ligado) {
  if (existe()) tk::wm_topmost(tk(), ligado);
}

bool JanelaBase::sempre_no_topo() const {
  return existe() && tk::wm_topmost(tk());
}

void JanelaBase::alfa(double valor) {
  if (existe()) tk::wm_alpha(tk(), valor);
}

void JanelaBase::sem_moldura(bool ligado) {
  if (existe()) tk::wm_overrideredirect(tk(), ligado);
}

bool JanelaBase::sem_moldura() const {
  return existe() && tk::wm_overrideredirect(tk());
}

void JanelaBase::maximizar() {
  if (existe()) tk::wm_zoomed(tk(), true);
}

void JanelaBase::transitoria_de(const JanelaBase& dona) {
  if (existe() && dona.existe()) tk::wm_transient(tk(), dona.tk());
}

void JanelaBase::protocolo(const std::string& nome, std::function<void()> fn) {
  if (existe()) tk::wm_protocol(tk(), nome, std::move(fn));
}

void JanelaBase::ocultar() {
  if (existe()) tk::wm_withdraw(tk());
}
void JanelaBase::mostrar() {
  if (existe()) tk::wm_deiconify(tk());
}
void JanelaBase::levantar() {
  if (!existe()) return;
  tk::lift(tk());
  levantar_dialogos();
}
void JanelaBase::forcar_foco() {
  // Into the widget that last had it there, as Tk gives it back to a window.
  if (existe()) tk::focus_force(tk::Widget(tk::chamar("focus", "-lastfor", tk()).texto()));
}
void JanelaBase::capturar() {
  if (!existe()) return;
  for (DialogoAberto& d : dialogos_abertos())
    if (d.janela == this && d.vida.viva()) d.modal = true;
  tk::grab_set(tk());
  levantar_dialogos();
}
void JanelaBase::soltar() {
  if (existe()) tk::grab_release(tk());
}

void JanelaBase::cor_fundo(const std::string& cor) {
  fundo_ = cor;
  if (existe()) tk()("configure", "-background", fundo_);
  avisar_filhos();
}

int JanelaBase::largura_tela() const {
  return existe() ? tk::winfo_screenwidth(tk()) : 0;
}
int JanelaBase::altura_tela() const {
  return existe() ? tk::winfo_screenheight(tk()) : 0;
}

Janela::Janela() : JanelaBase(nullptr, tk::raiz(), tema().janela.fundo) {
  // Tk's own dialogs (choosers, message boxes) in the theme's colours.
  tk::cores_dialogos({.fundo = CORES.painel,
                      .campo = CORES.area,
                      .texto = CORES.texto,
                      .texto_apagado = CORES.texto_apagado,
                      .selecao = CORES.acao,
                      .texto_selecao = CORES.texto_forte,
                      .borda = CORES.regra,
                      .claro = CORES.barra,
                      .ativo = CORES.opcao,
                      .pressionado = CORES.opcao_hover});
}

namespace {

constexpr int kIntervaloSoltaMs = 10;
constexpr int kTentativasSolta = 300;  // a window manager that never lets go: 3 s

}  // namespace

struct TrocaMoldura {
  bool sem;
  std::function<void()> mostrar;
  std::vector<DialogoAberto> dialogos;  // the ones that were on screen, oldest first
  std::string grab;                     // the window that held the grab; empty: none
};

namespace {

// The windows are hidden: their new form, and the root window and the
// dialogs shown again, the dialog that held the grab on top with the focus.
void remontar(Janela& raiz, const TrocaMoldura& troca) {
  raiz.sem_moldura(troca.sem);
  for (const DialogoAberto& d : dialogos_abertos())
    if (d.vida.viva()) d.janela->sem_moldura(troca.sem);
  troca.mostrar();
  JanelaDialogo* com_grab = nullptr;
  for (const DialogoAberto& d : troca.dialogos) {
    if (!d.vida.viva()) continue;
    d.janela->mostrar();
    if (d.janela->caminho() == troca.grab) com_grab = d.janela;
  }
  if (com_grab) {
    com_grab->capturar();
    com_grab->forcar_foco();
  } else {
    raiz.levantar();
    raiz.forcar_foco();
  }
}

}  // namespace

void Janela::mudar_moldura(bool sem, std::function<void()> mostrar) {
  tk::cancelar(espera_moldura_);
  auto troca = std::make_shared<TrocaMoldura>(
      TrocaMoldura{
          .sem = sem, .mostrar = std::move(mostrar), .dialogos = {}, .grab = tk::grab_current()});
  for (const DialogoAberto& d : dialogos_abertos())
    if (d.vida.viva() && tk::winfo_viewable(d.janela->tk())) troca->dialogos.push_back(d);
  ocultar();
  for (const DialogoAberto& d : troca->dialogos) d.janela->ocultar();
  esperar_moldura(std::move(troca), kTentativasSolta);
}

void Janela::esperar_moldura(std::shared_ptr<TrocaMoldura> troca, int restantes) {
  const bool soltas = tk::wm_solta(tk()) &&
                      std::all_of(troca->dialogos.begin(), troca->dialogos.end(),
                                  [](const DialogoAberto& d) {
                                    return !d.vida.viva() || tk::wm_solta(d.janela->tk());
                                  });
  if (!soltas && restantes > 0) {
    espera_moldura_ = after(kIntervaloSoltaMs, [this, troca, restantes] {
      esperar_moldura(troca, restantes - 1);
    });
    return;
  }
  espera_moldura_ = {};
  remontar(*this, *troca);
}

JanelaDialogo::JanelaDialogo(JanelaBase& dona, const OpcoesDialogo& o)
    : JanelaBase(&dona, novo_toplevel(dona, ou_tema(o.fundo)), ou_tema(o.fundo)) {
  if (dona.sem_moldura()) sem_moldura(true);  // before it is first mapped
  titulo("");
  desenhar_moldura();
  dialogos_abertos().push_back({this, vida()});
  // A toplevel also sees the <Map>, <Configure> and <Destroy> of each of its
  // children.
  bind("<Map>", [this](const tk::Evento& e) {
    if (e.widget != caminho()) return;
    tk::lift(tk());
    ajustar_depois();
    if (!mapeada_) tk::after_idle(vida(), [this] { focar_ao_abrir(); });
    mapeada_ = true;
  });
  for (const char* tecla : {"<Return>", "<KP_Enter>"}) {
    tk::bind(tk(), tecla, [this, tecla](const tk::Evento& e) {
      return teclar(padrao_, e.widget, tecla);
    });
  }
  tk::bind(tk(), "<Escape>", [this](const tk::Evento& e) {
    return teclar(cancelar_, e.widget, "<Escape>");
  });
  bind("<Configure>", [this](const tk::Evento& e) {
    // Tk drops a move asked for while it is still placing the window.
    if (e.widget == caminho() && !tk::pendente(centro_))
      centro_ = tk::after_idle(vida(), [this] { manter_centro(); });
  });
  if (gancho_dialogo()) gancho_dialogo()(*this);
}

JanelaDialogo::~JanelaDialogo() {
  // Once Tk has let go of this dialog's grab; owned by the root window, which
  // outlives it. Not from a <Destroy> binding: the window's commands are gone
  // before Tk reports its destruction. Nothing is left to hand back once the
  // interpreter itself has gone.
  try {
    tk::after_idle(tk::raiz().vida(), devolver_a_anterior);
  } catch (...) {
  }
}

void JanelaDialogo::botao_padrao(Botao& botao) {
  padrao_ = {&botao, botao.vida()};
  // Named after the dialog opened (it had nothing to focus then).
  if (mapeada_ && tk::chamar("focus").texto() == caminho())
    tk::after_idle(vida(), [this] { focar_ao_abrir(); });
}

void JanelaDialogo::botao_cancelar(Botao& botao) {
  cancelar_ = {&botao, botao.vida()};
}

void JanelaDialogo::foco_ao_abrir(Widget& widget) {
  inicial_ = &widget;
  vida_inicial_ = widget.vida();
}

tk::Fluxo JanelaDialogo::teclar(const Papel& papel, const std::string& alvo,
                                const char* sequencia) {
  if (!papel.vivo()) return tk::Fluxo::seguir;
  // Tk's own classes bind some keys to a bare comment, only so that they
  // type nothing: those take no key.
  const auto toma = [sequencia](const tk::Obj& tag) {
    const std::string script = tk::chamar("bind", tag, sequencia).texto();
    const auto inicio = script.find_first_not_of(" \t\n");
    return inicio != std::string::npos &&
           !(script[inicio] == '#' && script.find('\n', inicio) == std::string::npos);
  };
  if (alvo != caminho() && (toma(alvo) || toma(tk::chamar("winfo", "class", alvo))))
    return tk::Fluxo::seguir;
  // The button's command may destroy the dialog, and this object with it.
  papel.botao->invocar();
  return tk::Fluxo::interromper;
}

void JanelaDialogo::focar_ao_abrir() {
  const auto dentro = [this](const std::string& w) { return w.starts_with(caminho() + "."); };
  if (dentro(tk::chamar("focus").texto())) return;
  // Its content is mapped once its geometry is worked out.
  tk::update_idletasks();
  if (!existe()) return;
  if (inicial_ != nullptr && vida_inicial_.viva()) {
    inicial_->focar();
    forcar_foco();
    return;
  }
  // A widget the dialog gave the focus to before the program had it.
  if (const std::string ultimo = tk::chamar("focus", "-lastfor", tk()).texto(); dentro(ultimo)) {
    tk::focus_force(tk::Widget(ultimo));
    return;
  }
  // Tk's own Tab order, from the dialog itself round to it again.
  std::string w = caminho();
  for (int passos = 0; passos < 200; ++passos) {
    w = tk::chamar("tk_focusNext", w).texto();
    if (w.empty() || w == caminho() || !w.starts_with(caminho() + ".")) break;
    if (tk::chamar("winfo", "class", w).texto() == "Entry") {
      tk::focus_force(tk::Widget(w));
      return;
    }
  }
  if (padrao_.vivo() && padrao_.botao->estado() == Estado::normal &&
      tk::winfo_viewable(padrao_.botao->desenho())) {
    tk::focus_force(padrao_.botao->desenho());
    return;
  }
  tk::focus_force(tk());
}

void JanelaDialogo::desenhar_moldura() {
  // Placed lines over the edges: they take no room from the content.
  const TemaDialogo& t = tema().dialogo;
  const int l = escalar(t.largura_moldura);
  const std::initializer_list<std::initializer_list<tk::Obj>> bordas = {
      {"-relwidth", 1, "-height", l},
      {"-relwidth", 1, "-height", l, "-rely", 1, "-y", -l},
      {"-relheight", 1, "-width", l},
      {"-relheight", 1, "-width", l, "-relx", 1, "-x", -l}};
  for (const auto& lugar : bordas) {
    const tk::Widget borda = tk::criar("frame", tk(), "-background", t.cor_moldura,
                                       "-borderwidth", 0, "-highlightthickness", 0);
    std::vector<tk::Obj> args{"place", borda};
    args.insert(args.end(), lugar.begin(), lugar.end());
    tk::chamar_vetor(args);
    moldura_.push_back(borda);
  }
}

void JanelaDialogo::ajustar_depois() {
  // Tk keeps the old position when asked to move a window it is mapping.
  if (tk::pendente(ajuste_)) return;
  ajuste_ = tk::after_idle(vida(), [this] {
    for (const tk::Widget& borda : moldura_) tk::chamar("raise", borda);  // over the content
    const tk::GeometriaTk dada = geometria_de(*this);
    // No window manager places a borderless dialog, and the others' places
    // are theirs: one given no place of its own goes over its owner.
    const bool sem_lugar = tk::chamar("wm", "positionfrom", tk()).texto().empty();
    const auto [largura, altura] = ajustar_ao_conteudo(*this);
    if (sem_lugar) tk::wm_geometry(tk(), tk::posicao_sobre(pai()->tk(), largura, altura));
    // The centre kept from now on is the one just given, not the place the
    // window mapped at.
    visto_ = {};
    if (redimensionavel()) return;
    // Content may ask for more room later (a longer text, a row shown on an
    // error): from now on Tk sizes the window to it, never below the size
    // given (nor above the screen's).
    tk::wm_minsize(tk(), std::min(dada.largura, largura_tela()), std::min(dada.altura, altura_tela()));
    tk::wm_geometry(tk(), "");
  });
}

void JanelaDialogo::manter_centro() {
  const tk::GeometriaTk antes = visto_, agora = geometria_de(*this);
  visto_ = agora;
  if (antes.largura == 0 || redimensionavel() || !tk::winfo_viewable(tk())) return;
  if (agora.largura == antes.largura && agora.altura == antes.altura) return;
  tk::wm_geometry(tk(), tk::posicao_centrada(tk(), antes, agora.largura, agora.altura));
}

JanelaDialogo* dialogo_de(Widget& w) {
  for (Widget* p = &w; p != nullptr; p = p->pai())
    if (auto* dlg = dynamic_cast<JanelaDialogo*>(p)) return dlg;
  return nullptr;
}

void definir_gancho_dialogo(std::function<void(JanelaDialogo&)> gancho) {
  gancho_dialogo() = std::move(gancho);
}

JanelaPopup::JanelaPopup(JanelaBase& dona, const OpcoesDialogo& o)
    : JanelaBase(&dona, novo_toplevel(dona, ou_tema(o.fundo)), ou_tema(o.fundo)) {
  sem_moldura(true);
  sempre_no_topo(true);
  bind("<Escape>", [this](const tk::Evento&) { destroy(); });
  // Focus moving inside the popup also gives <FocusOut> first: decide once
  // the focus has settled.
  bind("<FocusOut>", [this](const tk::Evento&) {
    after(0, [this] {
      if (!contem(tk::chamar("focus").texto())) destroy();
    });
  });
}

bool JanelaPopup::contem(const std::string& janela) const {
  const std::string& eu = caminho();
  return janela == eu || janela.starts_with(eu + ".");
}

}  // namespace vorelian::kit

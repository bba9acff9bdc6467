// The kit's windows; see janela.h.
#include "plataforma/kit/janela.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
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

// Every dialog made and not yet destroyed, oldest first: the order they are
// stacked in above their owners.
std::vector<std::pair<JanelaDialogo*, tk::Vida>>& dialogos_abertos() {
  static auto* d = new std::vector<std::pair<JanelaDialogo*, tk::Vida>>;
  return *d;
}

// Raises every dialog on screen, oldest first, then the one holding the
// input grab, so the dialog the user must answer ends on top.
void levantar_dialogos() {
  auto& abertos = dialogos_abertos();
  std::erase_if(abertos, [](const auto& d) { return !d.second.viva(); });
  const std::string grab = tk::grab_current();
  JanelaDialogo* com_grab = nullptr;
  for (const auto& [dialogo, vida] : std::vector(abertos)) {
    if (!vida.viva() || !tk::winfo_viewable(dialogo->tk())) continue;
    if (dialogo->caminho() == grab) {
      com_grab = dialogo;
      continue;
    }
    tk::lift(dialogo->tk());
  }
  if (com_grab) tk::lift(com_grab->tk());
}

// Gives `dlg` at least the size its content asks for, keeping its centre and
// keeping it on the screen.
void ajustar_ao_conteudo(JanelaDialogo& dlg) {
  const int largura = dlg.largura_atual(), altura = dlg.altura_atual();
  const int pedida_l = std::max(largura, dlg.largura_requerida());
  const int pedida_a = std::max(altura, dlg.altura_requerida());
  if (pedida_l == largura && pedida_a == altura) return;
  const int x = std::clamp(dlg.x_raiz() - (pedida_l - largura) / 2, 0,
                           std::max(0, dlg.largura_tela() - pedida_l));
  const int y = std::clamp(dlg.y_raiz() - (pedida_a - altura) / 2, 0,
                           std::max(0, dlg.altura_tela() - pedida_a));
  tk::wm_geometry(dlg.tk(), std::to_string(pedida_l) + "x" + std::to_string(pedida_a) + "+" +
                                std::to_string(x) + "+" + std::to_string(y));
}

}  // namespace

JanelaBase::JanelaBase(Widget* pai, tk::Widget janela, std::string fundo)
    : Widget(pai), fundo_(std::move(fundo)) {
  adotar_externo(std::move(janela));
  tk()("configure", "-background", fundo_);
}

void JanelaBase::titulo(const std::string& texto) {
  if (existe()) tk::wm_title(tk(), texto);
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
  if (existe()) tk::focus_force(tk());
}
void JanelaBase::capturar() {
  if (!existe()) return;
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

Janela::Janela() : JanelaBase(nullptr, tk::raiz(), tema().janela.fundo) {}

JanelaDialogo::JanelaDialogo(JanelaBase& dona, const OpcoesDialogo& o)
    : JanelaBase(&dona, novo_toplevel(dona, ou_tema(o.fundo)), ou_tema(o.fundo)) {
  if (dona.sem_moldura()) sem_moldura(true);  // before it is first mapped
  dialogos_abertos().emplace_back(this, vida());
  // A toplevel also sees the <Map> of each of its children.
  bind("<Map>", [this](const tk::Evento& e) {
    if (e.widget != caminho()) return;
    tk::lift(tk());
    // Tk keeps the old position when asked to move a window it is mapping.
    tk::after_idle(vida(), [this] { ajustar_ao_conteudo(*this); });
  });
  if (gancho_dialogo()) gancho_dialogo()(*this);
}

void definir_gancho_dialogo(std::function<void(JanelaDialogo&)> gancho) {
  gancho_dialogo() = std::move(gancho);
}

JanelaPopup::JanelaPopup(JanelaBase& dona, const OpcoesDialogo& o)
    : JanelaBase(&dona, novo_toplevel(dona, ou_tema(o.fundo)), ou_tema(o.fundo)) {
  sem_moldura(true);
  sempre_no_topo(true);
  // Focus moving inside the popup also gives <FocusOut> first: decide once
  // the focus has settled.
  bind("<FocusOut>", [this](const tk::Evento&) {
    after(0, [this] {
      const std::string foco = tk::chamar("focus").texto();
      if (contem(foco)) return;
      // With no window manager Tk lends the focus to the window the pointer
      // enters, and takes it back when the pointer leaves: on the pointer's
      // way from the owner into this popup the focus goes nowhere until the
      // popup's <Enter> is read, which a busy machine delivers late. That is
      // no loss.
      if (foco.empty() && contem(janela_sob_ponteiro())) {
        forcar_foco();
        return;
      }
      destroy();
    });
  });
}

bool JanelaPopup::contem(const std::string& janela) const {
  const std::string& eu = caminho();
  return janela == eu || janela.starts_with(eu + ".");
}

std::string JanelaPopup::janela_sob_ponteiro() const {
  const std::vector<tk::Obj> xy = tk::chamar("winfo", "pointerxy", tk()).itens();
  if (xy.size() != 2) return {};
  return tk::chamar("winfo", "containing", "-displayof", tk(), xy[0], xy[1]).texto();
}

}  // namespace vorelian::kit

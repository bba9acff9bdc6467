// The kit's windows; see janela.h.
#include "plataforma/kit/janela.h"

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
  if (existe()) tk::lift(tk());
}
void JanelaBase::forcar_foco() {
  if (existe()) tk::focus_force(tk());
}
void JanelaBase::capturar() {
  if (existe()) tk::grab_set(tk());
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
      const std::string& eu = caminho();
      const bool dentro = foco == eu || foco.starts_with(eu + ".");
      if (!dentro) destroy();
    });
  });
}

}  // namespace vorelian::kit

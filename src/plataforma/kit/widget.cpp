// The kit widget base; see widget.h.
#include "plataforma/kit/widget.h"

#include <algorithm>
#include <unordered_map>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/vida.h"

namespace vorelian::kit {
namespace {

// Widgets made with kit::criar, until their window is destroyed.
std::unordered_map<const Widget*, std::shared_ptr<Widget>>& arvore() {
  // The map is never deleted, so process exit does not run the destructors of widgets still held
  // in it.
  static auto* mapa = new std::unordered_map<const Widget*, std::shared_ptr<Widget>>;
  return *mapa;
}

tk::Obj margem(const Margem& m) {
  // Tk reads a two-element pad as left then right for -padx, and as top then bottom for -pady.
  return tk::Obj::lista({m.antes, m.depois});
}

// These events describe the widget's window as a whole, so alvos_ligacao binds them on the outer
// window alone; bound on several inner windows, a handler could run once for each.
bool so_da_janela_externa(std::string_view sequencia) {
  return sequencia == "<Configure>" || sequencia == "<Destroy>" || sequencia == "<Map>" ||
         sequencia == "<Unmap>";
}

}  // namespace

void adotar_na_arvore(std::shared_ptr<Widget> objeto) {
  if (!objeto->existe()) return;  // nothing to own it; dies with the caller's reference
  // The key is taken before the move: the order in which arguments are evaluated is not fixed, so
  // `objeto.get()` inside the emplace call could already read null.
  const Widget* chave = objeto.get();
  arvore().emplace(chave, std::move(objeto));
}

Rgb rgb_de(const std::string& cor) {
  const auto v = tk::chamar("winfo", "rgb", ".", cor).itens();
  // Tk reports each channel in 16 bits, and the shift keeps the high byte: the red of "#2B5EA7"
  // comes back as 11051 (0x2B2B) and becomes 43 (0x2B).
  auto canal = [&](size_t i) { return static_cast<uint8_t>(v.at(i).inteiro() >> 8); };
  return Rgb{canal(0), canal(1), canal(2)};
}

Widget::Widget(Widget* pai) : pai_(pai) {
  // Parent and child hold plain pointers to each other and neither owns the other, so whichever
  // goes first must clear the link on both sides.
  if (pai_) pai_->filhos_.push_back(this);
}

Widget::~Widget() {
  if (pai_) std::erase(pai_->filhos_, this);
  for (Widget* f : filhos_) f->pai_ = nullptr;
  // The main window "." is left alone, because destroying it would take down every other window of
  // the application.
  if (!externo_.vazio() && externo_.caminho() != "." && externo_.exists()) {
    try {
      externo_.destroy();
    } catch (...) {
      // A destructor must not throw; the window goes with its parent anyway.
    }
  }
}

void Widget::criar_externo(int largura, int altura) {
  // The frame is created inside the parent's destino_filhos(), or in the root when there is no
  // parent; its background is resolved at this moment through fundo().
  const tk::Widget& pai = pai_ ? pai_->destino_filhos() : tk::raiz();
  adotar_externo(tk::criar("frame", pai, "-width", escalar(largura), "-height", escalar(altura),
                           "-borderwidth", 0, "-highlightthickness", 0, "-background", fundo()));
}

void Widget::adotar_externo(tk::Widget janela) {
  externo_ = std::move(janela);
  const std::string caminho = externo_.caminho();
  // Bindings of a dead owner are removed only once Tk is idle; the token
  // keeps this one from reaching a freed object before that.
  tk::bind(
      externo_, "<Destroy>",
      [this, caminho, eu = sentinela_.vida()](const tk::Evento& e) {
        // A binding on a toplevel also receives the events of the windows inside it, so the path
        // is compared to react to this window's end and not to a descendant's.
        if (eu.viva() && e.widget == caminho) ao_destruir_janela();
      },
      sentinela_);
}

void Widget::ao_destruir_janela() {
  if (pai_) std::erase(pai_->filhos_, this);
  // With the links cleared here, the destructor, which may run later, touches neither a parent nor
  // children that have been freed in between.
  pai_ = nullptr;
  for (Widget* f : filhos_) f->pai_ = nullptr;
  filhos_.clear();
  auto it = arvore().find(this);
  if (it != arvore().end()) {
    // The reference is moved out before the entry is erased; erasing a full entry could drop the
    // last one and free this object while its own method is still running.
    tk::excluir_depois(std::move(it->second));
    arvore().erase(it);
  }
}

std::string Widget::fundo() const {
  return pai_ ? pai_->cor_para_filhos() : tema().janela.fundo;
}

std::string Widget::resolver(const std::string& cor) const {
  // "transparent" is looked up at each call and not stored, so a redraw after the parent's colour
  // changes gets the new one.
  return cor == TRANSPARENTE ? fundo() : cor;
}

void Widget::avisar_filhos() {
  // A child's redraw may not add or remove siblings, but copy to be safe.
  const std::vector<Widget*> filhos = filhos_;
  for (Widget* f : filhos) f->ao_mudar_fundo();
}

void Widget::pack(const OpcoesPack& o) {
  if (!existe()) return;
  std::vector<tk::Obj> args{"pack",         "configure", caminho(),      "-side",    o.lado,
                            "-fill",        o.preencher, "-expand",      o.expandir, "-padx",
                            margem(o.padx), "-pady",     margem(o.pady), "-ipadx",   o.ipadx,
                            "-ipady",       o.ipady};
  if (!o.ancora.empty()) args.insert(args.end(), {"-anchor", o.ancora});
  // Tk raises an error for a sibling that is gone, so the option is then dropped and the widget is
  // packed without that constraint.
  if (o.antes && o.antes->existe()) args.insert(args.end(), {"-before", o.antes->caminho()});
  if (o.depois && o.depois->existe()) args.insert(args.end(), {"-after", o.depois->caminho()});
  tk::chamar_vetor(args);
}

void Widget::place(const OpcoesPlace& o) {
  if (!existe()) return;
  std::vector<tk::Obj> args{"place", "configure", caminho()};
  // Only the values given are sent, and Tk keeps the others from an earlier place: a call with
  // just `x` moves the widget sideways and leaves its height and `y` alone.
  if (o.x) args.insert(args.end(), {"-x", *o.x});
  if (o.y) args.insert(args.end(), {"-y", *o.y});
  if (o.relx) args.insert(args.end(), {"-relx", *o.relx});
  if (o.rely) args.insert(args.end(), {"-rely", *o.rely});
  if (o.largura) args.insert(args.end(), {"-width", escalar(*o.largura)});
  if (o.altura) args.insert(args.end(), {"-height", escalar(*o.altura)});
  if (o.rellargura) args.insert(args.end(), {"-relwidth", *o.rellargura});
  if (o.relaltura) args.insert(args.end(), {"-relheight", *o.relaltura});
  if (!o.ancora.empty()) args.insert(args.end(), {"-anchor", o.ancora});
  tk::chamar_vetor(args);
}

void Widget::grid(const OpcoesGrid& o) {
  if (!existe()) return;
  tk::chamar("grid", "configure", caminho(), "-row", o.linha, "-column", o.coluna, "-rowspan",
             o.linhas, "-columnspan", o.colunas, "-sticky", o.grudar, "-padx", margem(o.padx),
             "-pady", margem(o.pady));
}

void Widget::pack_forget() {
  if (existe()) tk::chamar("pack", "forget", caminho());
}
void Widget::place_forget() {
  if (existe()) tk::chamar("place", "forget", caminho());
}
void Widget::grid_forget() {
  if (existe()) tk::chamar("grid", "forget", caminho());
}
void Widget::pack_propagate(bool propagar) {
  // Propagation belongs to the window that contains the packed children, hence destino_filhos()
  // here and in the grid settings below, where pack() and grid() use the widget's own path.
  if (existe()) tk::chamar("pack", "propagate", destino_filhos().caminho(), propagar);
}
void Widget::grid_propagate(bool propagar) {
  if (existe()) tk::chamar("grid", "propagate", destino_filhos().caminho(), propagar);
}
void Widget::grid_columnconfigure(int coluna, int peso) {
  if (existe())
    tk::chamar("grid", "columnconfigure", destino_filhos().caminho(), coluna, "-weight", peso);
}
void Widget::grid_rowconfigure(int linha, int peso) {
  if (existe())
    tk::chamar("grid", "rowconfigure", destino_filhos().caminho(), linha, "-weight", peso);
}

bool Widget::gerenciado() const {
  // Tk answers with an empty string when no geometry manager holds the window, as after
  // pack_forget().
  return existe() && !tk::chamar("winfo", "manager", caminho()).texto().empty();
}

void Widget::lift() {
  if (existe()) tk::chamar("raise", caminho());
}
void Widget::lower() {
  if (existe()) tk::chamar("lower", caminho());
}
void Widget::destroy() {
  // Tk sends <Destroy> during this call, so ao_destruir_janela unlinks the widget from its parent
  // and children before it returns.
  externo_.destroy();
}

int Widget::largura_atual() const {
  // Tk reports 1 until the window has been laid out, so a small value may mean "not yet known"; 0
  // means the window is gone.
  return existe() ? static_cast<int>(tk::chamar("winfo", "width", caminho()).inteiro()) : 0;
}
int Widget::altura_atual() const {
  return existe() ? static_cast<int>(tk::chamar("winfo", "height", caminho()).inteiro()) : 0;
}
int Widget::x_raiz() const {
  return existe() ? static_cast<int>(tk::chamar("winfo", "rootx", caminho()).inteiro()) : 0;
}
int Widget::y_raiz() const {
  return existe() ? static_cast<int>(tk::chamar("winfo", "rooty", caminho()).inteiro()) : 0;
}
int Widget::largura_requerida() const {
  // This is the size the window asks for, which can be known before layout and can differ from
  // what largura_atual() reports afterwards.
  return existe() ? static_cast<int>(tk::chamar("winfo", "reqwidth", caminho()).inteiro()) : 0;
}
int Widget::altura_requerida() const {
  return existe() ? static_cast<int>(tk::chamar("winfo", "reqheight", caminho()).inteiro()) : 0;
}

std::vector<tk::Widget> Widget::alvos_ligacao(std::string_view sequencia) const {
  if (so_da_janela_externa(sequencia)) return {externo_};
  return janelas_eventos();
}

void Widget::unbind(const IdLigacao& id) {
  // One binding made through the kit may cover several windows; each part pairs a window with its
  // own identifier, and all are removed under the same sequence.
  for (const auto& [alvo, ident] : id.partes) tk::unbind(alvo, id.sequencia, ident);
}

void Widget::focar() {
  // The first of janelas_eventos() takes the keyboard focus, so that list must not be empty while
  // the widget exists.
  if (existe()) tk::chamar("focus", janelas_eventos().front().caminho());
}

void Widget::configurar_cursor(const std::string& cursor) {
  if (!existe()) return;
  for (const tk::Widget& w : janelas_eventos()) w("configure", "-cursor", cursor);
}

}  // namespace vorelian::kit

// Entries; see entrada.h.
#include "plataforma/kit/entrada.h"

#include "plataforma/kit/apagar.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
#include "plataforma/kit/texto.h"
#include "plataforma/tk/fonte.h"

namespace vorelian::kit {
// Keeps a Tk entry in step with the colours, font, mask and state stored here, over a rounded
// shape drawn on the canvas. The placeholder is real text inside the Tk entry, told apart from
// typed text only by placeholder_ativo_, so reads and edits check that flag first. The methods
// that edit the text switch the entry to normal, change it, then call aplicar_estilo_entrada,
// which puts the stored state back. Focus events swap the placeholder in and out, and a redraw
// draws the shape and applies the style again.
Entrada::Entrada(Widget& pai, const OpcoesEntrada& o)
    : WidgetDesenhado(&pai, o.largura.value_or(tema().entrada.largura),
                      o.altura.value_or(tema().entrada.altura)),
      cor_(o.cor.value_or(tema().entrada.cor)),
      cor_borda_(o.cor_borda.value_or(tema().entrada.cor_borda)),
      cor_texto_(o.cor_texto.value_or(tema().entrada.cor_texto)),
      cor_placeholder_(o.cor_placeholder.value_or(tema().entrada.cor_placeholder)),
      placeholder_(o.placeholder.value_or("")),
      mostrar_(o.mostrar.value_or("")),
      justificar_(o.justificar.value_or("left")),
      fonte_(o.fonte.value_or(Fonte{.tamanho = tema().tamanho_fonte})),
      largura_borda_(o.largura_borda.value_or(tema().entrada.largura_borda)),
      raio_(o.raio.value_or(tema().entrada.raio)),
      largura_(o.largura.value_or(tema().entrada.largura)),
      altura_(o.altura.value_or(tema().entrada.altura)),
      estado_(o.estado.value_or(Estado::normal)) {
  tk::manter_aberta("TkTextFont");  // the entry's font until aplicar_estilo_entrada
  entrada_ =
      tk::criar("entry", tk(), "-relief", "flat", "-borderwidth", 0, "-highlightthickness", 0);
  // The kit's own handling sits on a tag of its own, so that bindings made
  // on the entry, even replacing ones, leave it in place.
  const tk::Widget tag("kit" + entrada_.caminho());
  // Tags run in this order: bindings made on the entry first, then the kit's, then Tk's class
  // bindings for entries.
  tk::chamar("bindtags", entrada_,
             tk::Obj::lista({entrada_.caminho(), tag.caminho(), "Entry",
                             tk::chamar("winfo", "toplevel", entrada_), "all"}));
  apagar_caracteres_inteiros(tag, entrada_, Editor::entrada, dono_interno());
  tk::bind(
      tag, "<FocusIn>", [this](const tk::Evento&) { esconder_placeholder(); }, dono_interno());
  tk::bind(
      tag, "<FocusOut>", [this](const tk::Evento&) { mostrar_placeholder_se_vazia(); },
      dono_interno());
  aplicar_estilo_entrada();
  mostrar_placeholder_se_vazia();
}

void Entrada::configurar(const OpcoesEntrada& o) {
  if (o.cor) cor_ = *o.cor;
  if (o.cor_borda) cor_borda_ = *o.cor_borda;
  if (o.largura_borda) largura_borda_ = *o.largura_borda;
  if (o.cor_texto) cor_texto_ = *o.cor_texto;
  if (o.cor_placeholder) cor_placeholder_ = *o.cor_placeholder;
  if (o.mostrar) mostrar_ = *o.mostrar;
  if (o.justificar) justificar_ = *o.justificar;
  if (o.fonte) fonte_ = *o.fonte;
  if (o.raio) raio_ = *o.raio;
  if (o.largura) largura_ = *o.largura;
  if (o.altura) altura_ = *o.altura;
  if (o.estado) estado_ = *o.estado;
  if (o.placeholder) {
    // Read before hiding, which clears the flag. The old placeholder must leave the entry before
    // placeholder_ is replaced, or it would stay behind as if typed.
    const bool mostrava = placeholder_ativo_;
    esconder_placeholder();
    placeholder_ = *o.placeholder;
    if (mostrava || !tem_foco()) mostrar_placeholder_se_vazia();
  }
  // Asks with both stored sizes, so giving only a width keeps the current height.
  if (o.largura || o.altura) pedir_tamanho(largura_, altura_);
  aplicar_estilo_entrada();
  agendar_redesenho();
}

void Entrada::aplicar_estilo_entrada() {
  if (!entrada_.exists()) return;
  const std::string fill = resolver(cor_);
  const bool normal = estado_ == Estado::normal;
  // The placeholder colour wins even when disabled. The same colour goes to -foreground and
  // -disabledforeground, so the choice made here holds in either Tk state.
  const std::string cor_letra = placeholder_ativo_ ? cor_placeholder_
                                : normal           ? cor_texto_
                                                   : tema().entrada.cor_texto_desabilitado;
  // The mask is dropped while the placeholder shows, or it would read as a row of masking
  // characters. Setting -state here is what ends the temporary normal state of the editing
  // methods.
  entrada_("configure", "-background", fill, "-disabledbackground", fill, "-readonlybackground",
           fill, "-foreground", cor_letra, "-disabledforeground", cor_letra, "-insertbackground",
           cor_texto_, "-selectbackground", tema().botao.cor, "-selectforeground", cor_texto_,
           "-font", fonte_tk(fonte_), "-justify", justificar_, "-show",
           placeholder_ativo_ ? std::string() : mostrar_, "-state", normal ? "normal" : "disabled");
  // Insets the square-cornered entry so it covers neither the border nor the rounded corners. With
  // factor 1, radius 6 and border 2, folga is max(3, 2) + 4 = 7: the entry starts at x 7, y 2 and
  // is 14 pixels narrower and 4 shorter than the canvas, since place adds -width to -relwidth.
  const int borda = escalar(largura_borda_);
  const int folga = std::max(escalar(raio_) / 2, borda) + escalar(4);
  tk::chamar("place", entrada_, "-x", folga, "-y", borda, "-relwidth", 1, "-width", -2 * folga,
             "-relheight", 1, "-height", -2 * borda);
}

// Tk answers with an empty path when no window of the program has the focus, so that counts as
// unfocused too.
bool Entrada::tem_foco() const {
  return entrada_.exists() && tk::chamar("focus").texto() == entrada_.caminho();
}

void Entrada::mostrar_placeholder_se_vazia() {
  if (placeholder_ativo_ || placeholder_.empty() || !entrada_.exists() || tem_foco()) return;
  if (!entrada_("get").texto().empty()) return;
  // Set before the style is applied, which picks the colour and the mask from this flag.
  placeholder_ativo_ = true;
  // Tk ignores insert and delete on a disabled entry, so a placeholder could not appear in one
  // without this.
  entrada_("configure", "-state", "normal");
  entrada_("insert", 0, placeholder_);
  aplicar_estilo_entrada();
}

void Entrada::esconder_placeholder() {
  if (!placeholder_ativo_ || !entrada_.exists()) return;
  placeholder_ativo_ = false;
  entrada_("configure", "-state", "normal");
  entrada_("delete", 0, "end");
  aplicar_estilo_entrada();
}

std::string Entrada::obter() const {
  if (placeholder_ativo_ || !entrada_.exists()) return {};
  return entrada_("get").texto();
}

// The placeholder goes first, so that `indice` counts within the real text. Works on a disabled
// entry as well; inserting an empty text into an empty, unfocused entry brings the placeholder
// back.
void Entrada::inserir(const tk::Obj& indice, const std::string& texto) {
  if (!entrada_.exists()) return;
  esconder_placeholder();
  entrada_("configure", "-state", "normal");
  entrada_("insert", indice, texto);
  aplicar_estilo_entrada();
  mostrar_placeholder_se_vazia();
}

void Entrada::apagar(const tk::Obj& inicio, const tk::Obj& fim) {
  // While the placeholder shows there is no real text to delete, and deleting would eat the
  // placeholder itself.
  if (placeholder_ativo_ || !entrada_.exists()) return;
  entrada_("configure", "-state", "normal");
  entrada_("delete", inicio, fim);
  aplicar_estilo_entrada();
  mostrar_placeholder_se_vazia();
}

void Entrada::focar() {
  if (entrada_.exists()) tk::chamar("focus", entrada_);
}

void Entrada::redesenhar() {
  pintar_fundos(fundo(), fundo());
  const int borda = escalar(largura_borda_);
  desenhar_forma("forma", 0, 0, largura_px(), altura_px(), escalar(raio_), borda,
                 borda > 0 ? cor_borda_ : "", resolver(cor_));
  // A change of the parent's colour arrives only as a redraw, so the entry's own background is
  // resolved again here to match the shape behind it.
  aplicar_estilo_entrada();
}

}  // namespace vorelian::kit

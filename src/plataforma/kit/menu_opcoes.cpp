// Option menus; see menu_opcoes.h.
#include "plataforma/kit/menu_opcoes.h"

#include "plataforma/kit/escala.h"
#include "plataforma/kit/texto.h"

namespace vorelian::kit {

// With a variable, the text shown is what the variable holds now, whether or not it is among the
// values; without one it is the first value, or nothing for an empty list. Neither case writes the
// variable or runs the command.
MenuOpcoes::MenuOpcoes(Widget& pai, const OpcoesMenuOpcoes& o)
    : WidgetConteudo(pai, o.largura.value_or(tema().menu_opcoes.largura),
                     o.altura.value_or(tema().menu_opcoes.altura), "w"),
      fonte_lista_(o.fonte_lista.value_or(Fonte{.tamanho = tema().tamanho_fonte})),
      cor_(o.cor.value_or(tema().menu_opcoes.cor)),
      cor_seta_(o.cor_seta.value_or(tema().menu_opcoes.cor_seta)),
      cor_hover_(o.cor_hover.value_or(tema().menu_opcoes.cor_hover)),
      cor_texto_(o.cor_texto.value_or(tema().menu_opcoes.cor_texto)),
      cor_texto_desabilitado_(
          o.cor_texto_desabilitado.value_or(tema().menu_opcoes.cor_texto_desabilitado)),
      cor_lista_(o.cor_lista.value_or(tema().menu_opcoes.cor_lista)),
      cor_lista_texto_(o.cor_lista_texto.value_or(tema().menu_opcoes.cor_lista_texto)),
      cor_lista_hover_(o.cor_lista_hover.value_or(tema().menu_opcoes.cor_lista_hover)),
      raio_(o.raio.value_or(tema().menu_opcoes.raio)),
      largura_(o.largura.value_or(tema().menu_opcoes.largura)),
      altura_(o.altura.value_or(tema().menu_opcoes.altura)),
      estado_(o.estado.value_or(Estado::normal)) {
  valores_ = o.valores.value_or(std::vector<std::string>{});
  comando_ = o.comando.value_or(nullptr);
  if (o.fonte) definir_fonte(*o.fonte);
  const std::string variavel = o.variavel.value_or("");
  if (!variavel.empty()) {
    observar(variavel);
    mostrar(variavel_->ler());
  } else {
    mostrar(valores_.empty() ? std::string() : valores_.front());
  }
  const tk::Widget& c = desenho();
  seguir_ponteiro();
  tk::bind(
      c, "<ButtonRelease-1>", [this](const tk::Evento&) { abrir(); }, dono_interno());
}

void MenuOpcoes::observar(const std::string& variavel) {
  // The old observer goes first, so an empty name simply detaches the menu and leaves its text as
  // it was.
  variavel_.reset();
  if (variavel.empty()) return;
  variavel_ = std::make_unique<tk::ObservadorVariavel>(variavel, [this, eu = vida()] {
    // While `definir` writes, the text is already up to date, so the echo of its own write is
    // dropped. Writes from elsewhere change the text but do not run the command.
    if (!eu.viva() || escrevendo_) return;
    mostrar(variavel_->ler());
  });
}

void MenuOpcoes::configurar(const OpcoesMenuOpcoes& o) {
  if (o.valores) valores_ = *o.valores;
  if (o.comando) comando_ = *o.comando;
  if (o.fonte_lista) fonte_lista_ = *o.fonte_lista;
  if (o.cor) cor_ = *o.cor;
  if (o.cor_seta) cor_seta_ = *o.cor_seta;
  if (o.cor_hover) cor_hover_ = *o.cor_hover;
  if (o.cor_texto) cor_texto_ = *o.cor_texto;
  if (o.cor_texto_desabilitado) cor_texto_desabilitado_ = *o.cor_texto_desabilitado;
  if (o.cor_lista) cor_lista_ = *o.cor_lista;
  if (o.cor_lista_texto) cor_lista_texto_ = *o.cor_lista_texto;
  if (o.cor_lista_hover) cor_lista_hover_ = *o.cor_lista_hover;
  if (o.raio) raio_ = *o.raio;
  if (o.largura) largura_ = *o.largura;
  if (o.altura) altura_ = *o.altura;
  if (o.estado) estado_ = *o.estado;
  if (o.fonte) definir_fonte(*o.fonte);
  // A given but empty name detaches the variable, while an absent one keeps it.
  if (o.variavel) {
    observar(*o.variavel);
    if (variavel_) mostrar(variavel_->ler());
  }
  // Shows the current text again so that the size request follows a new font, width, height or
  // radius. A new list of values therefore leaves the text alone, even when the list no longer
  // holds it.
  mostrar(texto());
}

void MenuOpcoes::mostrar(const std::string& valor) {
  definir_texto(valor);
  // Room for the arrow strip beside the text.
  pedir_tamanho_para(largura_, altura_, escalar(altura_) / 2 + escalar(raio_), 0);
  agendar_redesenho();
}

// Sets the value from code, without running the command; with no variable only the text changes.
void MenuOpcoes::definir(const std::string& valor) {
  mostrar(valor);
  if (variavel_) {
    // The flag silences this widget's observer alone; other widgets on the same variable still see
    // the write.
    escrevendo_ = true;
    variavel_->escrever(valor);
    escrevendo_ = false;
  }
}

// The value is shown and written before the command runs, so the command finds both up to date.
// Choosing the value already shown runs it again.
void MenuOpcoes::escolher(const std::string& valor) {
  definir(valor);
  if (comando_) {
    // A copy, as the command may reconfigure or destroy this menu while it runs.
    const auto comando = comando_;
    comando(valor);
  }
}

void MenuOpcoes::abrir() {
  if (estado_ != Estado::normal || !existe()) return;
  // The list is built anew at each opening, so it takes the values, colours and font of that
  // moment. The previous one is kept until then, not destroyed as it closes.
  lista_.destroy();
  lista_ = tk::criar("menu", tk(), "-tearoff", 0, "-background", cor_lista_, "-foreground",
                     cor_lista_texto_, "-activebackground", cor_lista_hover_, "-activeforeground",
                     cor_lista_texto_, "-borderwidth", 0, "-activeborderwidth", 0, "-relief",
                     "flat", "-font", fonte_tk(fonte_lista_));
  for (const std::string& v : valores_) {
    // Each entry holds its own copy of the value, so replacing `valores_` while the list is open
    // cannot change what an entry chooses. `vida` ties the entry's command to this widget's life.
    lista_("add", "command", "-label", v, "-command",
           tk::comando(vida(), [this, v] { escolher(v); }));
  }
  // `tk_popup` takes screen coordinates: a widget at y 300 and 28 px high opens its list at 328,
  // just under its lower edge.
  tk::chamar("tk_popup", lista_, x_raiz(), y_raiz() + altura_atual());
}

void MenuOpcoes::redesenhar() {
  pintar_fundos(fundo(), fundo());
  const double w = largura_px(), h = altura_px(), r = escalar(raio_);
  const bool normal = estado_ == Estado::normal;
  const std::string& principal = normal && ponteiro_dentro() ? cor_hover_ : cor_;
  const double seta = h;  // square strip for the arrow
  desenhar_forma("forma", 0, 0, w, h, r, 0, "", cor_seta_);
  // Painted over the full shape, leaving the arrow strip visible at the right. It reaches `r` into
  // the strip so that its rounded corners fall there: with `w` 140, `h` 28 and `r` 6 the strip
  // starts at 112 and this shape ends at 118.
  desenhar_forma("frente", 0, 0, w - seta + r, h, r, 0, "", principal);
  // Half the arrow's width, at least 3 px. In the same 140 by 28 widget it is 4, giving a triangle
  // (122, 12), (130, 12), (126, 16) that points down.
  const double cx = w - seta / 2, cy = h / 2, s = std::max(3.0, h / 7);
  desenhar_itens("seta",
                 {{"polygon",
                   {cx - s, cy - s / 2, cx + s, cy - s / 2, cx, cy + s / 2},
                   {{"-fill", normal ? cor_texto_ : cor_texto_desabilitado_}, {"-outline", ""}}}});
  // The text starts clear of the rounded corner, at least 6 px in, and its area ends where the
  // arrow strip begins.
  desenhar_conteudo(std::max(r, 6.0), 0, w - seta, h,
                    normal ? cor_texto_ : cor_texto_desabilitado_);
}

}  // namespace vorelian::kit

// Buttons; see botao.h.
#include "plataforma/kit/botao.h"

#include <algorithm>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"

namespace vorelian::kit {

// The body runs once the members hold their values: the content and the texts that set the width
// must be in place before the closing `pedir_tamanho`, which measures them, and
// `aplicar_parada_tab` reads the state and the keyboard option.
Botao::Botao(Widget& pai, const OpcoesBotao& o)
    : WidgetConteudo(pai, o.largura.value_or(tema().botao.largura),
                     o.altura.value_or(tema().botao.altura), "center"),
      cor_(o.cor.value_or(tema().botao.cor)),
      cor_hover_(o.cor_hover.value_or(tema().botao.cor_hover)),
      cor_texto_(o.cor_texto.value_or(tema().botao.cor_texto)),
      cor_texto_desabilitado_(
          o.cor_texto_desabilitado.value_or(tema().botao.cor_texto_desabilitado)),
      cor_borda_(o.cor_borda.value_or(tema().botao.cor_borda)),
      largura_borda_(o.largura_borda.value_or(tema().botao.largura_borda)),
      raio_(o.raio.value_or(tema().botao.raio)),
      largura_(o.largura.value_or(tema().botao.largura)),
      altura_(o.altura.value_or(tema().botao.altura)),
      estado_(o.estado.value_or(Estado::normal)),
      comando_(o.comando.value_or(nullptr)),
      teclado_(o.teclado.value_or(true)),
      reticencias_(o.reticencias) {
  aplicar(o);
  if (o.textos_largura) textos_largura_ = *o.textos_largura;
  if (o.cursor) configurar_cursor(*o.cursor);
  const tk::Widget& c = desenho();
  seguir_ponteiro();
  tk::bind(
      c, "<Button-1>", [this](const tk::Evento&) { pressionado_ = true; }, dono_interno());
  tk::bind(
      c, "<ButtonRelease-1>",
      [this](const tk::Evento& e) {
        // Tk sends the release to the widget that was pressed even when the pointer has left it.
        // Testing the position lets the user cancel a click by dragging off the button.
        const bool clique =
            pressionado_ && e.x >= 0 && e.y >= 0 && e.x < largura_px() && e.y < altura_px();
        // Cleared before the command runs, since the command may destroy this button.
        pressionado_ = false;
        if (clique) invocar();
      },
      dono_interno());
  // `redesenhar` draws the focus ring from the current focus, so gaining or losing it needs a new
  // drawing.
  for (const char* evento : {"<FocusIn>", "<FocusOut>"})
    tk::bind(c, evento, [this](const tk::Evento&) { agendar_redesenho(); }, dono_interno());
  for (const char* tecla : {"<Return>", "<KP_Enter>", "<space>"})
    tk::bind(c, tecla, [this](const tk::Evento&) { invocar(); }, dono_interno());
  aplicar_parada_tab();
  pedir_tamanho();
}

// Tab stops here only while the button can be invoked. The result depends on both `teclado_` and
// `estado_`, so this must run again after either changes.
void Botao::aplicar_parada_tab() {
  desenho()("configure", "-takefocus", teclado_ && estado_ == Estado::normal ? 1 : 0);
}

bool Botao::tem_foco() const {
  return tk::chamar("focus").texto() == desenho().caminho();
}

// Fields are updated first; the Tab stop, size and drawing follow once, from the final values.
void Botao::configurar(const OpcoesBotao& o) {
  aplicar(o);
  if (o.cor) cor_ = *o.cor;
  if (o.cor_hover) cor_hover_ = *o.cor_hover;
  if (o.cor_texto) cor_texto_ = *o.cor_texto;
  if (o.cor_texto_desabilitado) cor_texto_desabilitado_ = *o.cor_texto_desabilitado;
  if (o.cor_borda) cor_borda_ = *o.cor_borda;
  if (o.largura_borda) largura_borda_ = *o.largura_borda;
  if (o.raio) raio_ = *o.raio;
  if (o.largura) largura_ = *o.largura;
  if (o.altura) altura_ = *o.altura;
  if (o.estado) estado_ = *o.estado;
  if (o.comando) comando_ = *o.comando;
  if (o.cursor) configurar_cursor(*o.cursor);
  // Freezes the width requested so far, so it has to be read before `pedir_tamanho` below asks for
  // another. Zero means the width is free again.
  if (o.manter_largura) largura_mantida_px_ = *o.manter_largura ? largura_requerida() : 0;
  if (o.teclado) teclado_ = *o.teclado;
  if (o.textos_largura) textos_largura_ = *o.textos_largura;
  aplicar_parada_tab();
  pedir_tamanho();
  agendar_redesenho();
}

// Mouse and keys both end here, so this one test covers a disabled button, one without a command
// and one already destroyed.
void Botao::invocar() {
  if (estado_ != Estado::normal || !comando_ || !existe()) return;
  // The command may reconfigure or destroy this button: run a copy.
  const std::function<void()> comando = comando_;
  comando();
}

// Chooses among three ways of sizing: with ellipsis, with a free width and with a kept width. The
// side padding is the larger of the radius and 6 kit pixels, plus the border: at scale 1, radius 8
// and border 2 give 10 on each side.
void Botao::pedir_tamanho() {
  const int borda = escalar(largura_borda_);
  const int folga_x = std::max(escalar(raio_), escalar(6)) + borda;
  if (reticencias_) {
    // Only the height follows the text; the width is what the layout gives.
    pedir_tamanho_px(escalar(largura_),
                     std::max(escalar(altura_), medir_conteudo().altura + 2 * (borda + escalar(2))));
    return;
  }
  if (largura_mantida_px_ == 0) {
    // Drops the limit that a kept width may have set, so that the text is measured uncut.
    definir_corte(0);
    int minimo = escalar(largura_);
    // Reserves room for the widest of the listed texts, so that switching between them does not
    // change the width. With a base of 120 and padding of 10, a text of 130 raises the minimum to
    // 150.
    for (const std::string& texto : textos_largura_)
      minimo = std::max(minimo, largura_texto(texto) + 2 * folga_x);
    pedir_tamanho_para_px(minimo, escalar(altura_), folga_x, borda + escalar(2));
    return;
  }
  // A kept width of 150 with padding of 10 leaves 130 for the content. The limit is set before
  // measuring because the height may depend on it, and it never falls to 0, the value the free
  // width uses.
  definir_corte(std::max(1, largura_mantida_px_ - 2 * folga_x));
  const Medida m = medir_conteudo();
  pedir_tamanho_px(largura_mantida_px_, std::max(escalar(altura_), m.altura + 2 * (borda + escalar(2))));
}

void Botao::redesenhar() {
  pintar_fundos(fundo(), fundo());
  const std::string preenchimento = resolver(cor_mostrada());
  const int borda = escalar(largura_borda_);
  if (tem_foco()) {
    // The ring takes the border's place inside the same rectangle and is never thinner than it, so
    // focus does not change the button's size.
    const int anel = std::max(borda, escalar(tema().botao.largura_foco));
    desenhar_forma("forma", 0, 0, largura_px(), altura_px(), escalar(raio_), anel,
                   tema().botao.cor_foco, preenchimento);
  } else {
    desenhar_forma("forma", 0, 0, largura_px(), altura_px(), escalar(raio_), borda,
                   borda > 0 ? cor_borda_ : "", preenchimento);
  }
  // Content may come closer to the sides than the padding used for sizing: half the radius, but
  // always at least one pixel clear of the border.
  const double folga = std::max(escalar(raio_) / 2, borda + 1);
  if (reticencias_) {
    // The real width is known only once the layout has given it, so the cut is renewed at each
    // drawing. The padding formula repeats the one in `pedir_tamanho`; change both together.
    const int folga_x = std::max(escalar(raio_), escalar(6)) + borda;
    definir_corte(std::max(1, largura_px() - 2 * folga_x));
  }
  desenhar_conteudo(folga, borda, largura_px() - folga, altura_px() - borda,
                    estado_ == Estado::normal ? cor_texto_ : cor_texto_desabilitado_);
}

}  // namespace vorelian::kit

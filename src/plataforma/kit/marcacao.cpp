// Check boxes and radio buttons; see marcacao.h.
#include "plataforma/kit/marcacao.h"

#include <cmath>

#include "plataforma/kit/escala.h"
#include "plataforma/tk/interpretador.h"

namespace vorelian::kit {
namespace {

// A fresh global variable name for a widget that was given none.
std::string variavel_propria(const std::string& caminho, const std::string& inicial) {
  // Builds the name from the widget path, which no two living widgets share, so the variables stay
  // apart: path ".a.b" gives "kit_var.a.b". The "::" puts the variable in the global namespace
  // whatever scope the call is made from.
  const std::string nome = "kit_var" + caminho;
  tk::chamar("set", "::" + nome, inicial);
  return nome;
}

}  // namespace

// Options left out fall back to the theme here, once; `configurar` later changes only the fields
// it is given. `observar` has to run before the first redraw, because `marcada` reads through
// `variavel_` without a null check.
Marcacao::Marcacao(Widget& pai, const OpcoesMarcacao& o, Forma forma, std::string valor_padrao)
    : WidgetConteudo(pai, o.largura.value_or(0), o.altura.value_or(tema().marcacao.altura), "w"),
      forma_(forma),
      valor_(o.valor.value_or(std::move(valor_padrao))),
      valor_desligado_(o.valor_desligado.value_or("0")),
      comando_(o.comando.value_or(nullptr)),
      cor_(o.cor.value_or(tema().marcacao.cor)),
      cor_hover_(o.cor_hover.value_or(tema().marcacao.cor_hover)),
      cor_borda_(o.cor_borda.value_or(tema().marcacao.cor_borda)),
      cor_marca_(o.cor_marca.value_or(tema().marcacao.cor_marca)),
      cor_texto_(o.cor_texto.value_or(tema().marcacao.cor_texto)),
      tamanho_caixa_(o.tamanho_caixa.value_or(tema().marcacao.tamanho_caixa)),
      largura_(o.largura.value_or(0)),
      altura_(o.altura.value_or(tema().marcacao.altura)),
      estado_(o.estado.value_or(Estado::normal)) {
  if (o.texto) definir_texto(*o.texto);
  if (o.fonte) definir_fonte(*o.fonte);
  const std::string nome = o.variavel.value_or("");
  // A variable of the widget's own starts at the "off" value; one that was named keeps whatever it
  // holds, and that decides the first look.
  observar(nome.empty() ? variavel_propria(caminho(), valor_desligado_) : nome);
  const tk::Widget& c = desenho();
  seguir_ponteiro();
  tk::bind(
      c, "<ButtonRelease-1>", [this](const tk::Evento&) { invocar(); }, dono_interno());
  // Empty options change no field: the call is made for the size request and the first redraw,
  // which need the text and font set above.
  configurar({});
}

void Marcacao::observar(const std::string& nome) {
  // The callback copies no value, since `marcada` reads the variable afresh at each redraw. The
  // captured `vida` makes a write that arrives after the widget has gone do nothing.
  variavel_ = std::make_unique<tk::ObservadorVariavel>(nome, [this, eu = vida()] {
    if (eu.viva()) agendar_redesenho();
  });
}

void Marcacao::configurar(const OpcoesMarcacao& o) {
  if (o.texto) definir_texto(*o.texto);
  if (o.fonte) definir_fonte(*o.fonte);
  // An empty name is ignored, so the widget keeps the variable it already follows.
  if (o.variavel && !o.variavel->empty()) observar(*o.variavel);
  if (o.valor) valor_ = *o.valor;
  if (o.valor_desligado) valor_desligado_ = *o.valor_desligado;
  // An empty function removes the command, as `invocar` tests it before calling.
  if (o.comando) comando_ = *o.comando;
  if (o.cor) cor_ = *o.cor;
  if (o.cor_hover) cor_hover_ = *o.cor_hover;
  if (o.cor_borda) cor_borda_ = *o.cor_borda;
  if (o.cor_marca) cor_marca_ = *o.cor_marca;
  if (o.cor_texto) cor_texto_ = *o.cor_texto;
  if (o.tamanho_caixa) tamanho_caixa_ = *o.tamanho_caixa;
  if (o.largura) largura_ = *o.largura;
  if (o.altura) altura_ = *o.altura;
  if (o.estado) estado_ = *o.estado;
  const int caixa = escalar(tamanho_caixa_) + escalar(tema().marcacao.espaco_texto);
  const Medida m = medir_conteudo();
  // A width of 0 leaves the size to the content: a 24 px box, a 6 px gap and 80 px of text ask for
  // 110 px. A larger given width wins.
  pedir_tamanho_px(std::max(escalar(largura_), caixa + m.largura),
                   std::max({escalar(altura_), escalar(tamanho_caixa_), m.altura}));
  agendar_redesenho();
}

bool Marcacao::marcada() const {
  // Compares strings, so "01" does not match "1". A check box whose variable holds neither of its
  // values shows unticked, and the next click writes the "on" value.
  return variavel_->ler() == valor_;
}

void Marcacao::invocar() {
  if (estado_ != Estado::normal || !existe()) return;
  ao_clicar();
  if (comando_) {
    // Runs a copy because the command may replace `comando_` or destroy this widget; no member is
    // touched after the call.
    const auto comando = comando_;
    comando();
  }
}

void Marcacao::redesenhar() {
  pintar_fundos(fundo(), fundo());
  const double h = altura_px(), lado = escalar(tamanho_caixa_);
  // Rounded down to a whole pixel: a height of 25 and a side of 20 give 2, not 2.5.
  const double y0 = std::floor((h - lado) / 2);
  const bool ligada = marcada(), normal = estado_ == Estado::normal;
  const std::string fill = ligada ? (ponteiro_dentro() && normal ? cor_hover_ : cor_) : "";
  const double raio = forma_ == Forma::circulo ? lado / 2 : escalar(tema().marcacao.raio_caixa);
  const double borda = ligada ? 0 : escalar(tema().marcacao.largura_borda);
  desenhar_forma("forma", 0, y0, lado, y0 + lado, raio, borda,
                 ponteiro_dentro() && normal ? cor_hover_ : cor_borda_,
                 ligada ? fill : resolver(TRANSPARENTE));
  // The tick is placed in fractions of the side: with a side of 20 and `y0` 2 it runs (5, 12.4),
  // (8.6, 16), (15.2, 8). Its line stays 2 px wide until the side passes 18.
  if (ligada && forma_ == Forma::caixa) {
    desenhar_itens("marca", {{"line",
                              {lado * 0.25, y0 + lado * 0.52, lado * 0.43, y0 + lado * 0.7,
                               lado * 0.76, y0 + lado * 0.3},
                              {{"-fill", cor_marca_},
                               {"-width", std::to_string(std::max(2.0, lado / 9))},
                               {"-capstyle", "round"},
                               {"-joinstyle", "round"}}}});
  } else if (ligada) {
    desenhar_forma("marca", lado * 0.3, y0 + lado * 0.3, lado * 0.7, y0 + lado * 0.7, lado, 0, "",
                   cor_marca_);
  }
  const double x = lado + escalar(tema().marcacao.espaco_texto);
  // The right edge is never left of `x`, even when the widget is narrower than its indicator and
  // gap.
  desenhar_conteudo(x, 0, std::max(x, largura_px() + 0.0), h,
                    normal ? cor_texto_ : tema().marcacao.cor_texto_desabilitado);
}

CaixaSelecao::CaixaSelecao(Widget& pai, const OpcoesMarcacao& o)
    : Marcacao(pai, o, Forma::caixa, "1") {}

BotaoRadio::BotaoRadio(Widget& pai, const OpcoesMarcacao& o)
    : Marcacao(pai, o, Forma::circulo, "") {}

}  // namespace vorelian::kit

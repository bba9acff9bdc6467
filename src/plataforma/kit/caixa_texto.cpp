// Text boxes; see caixa_texto.h.
#include "plataforma/kit/caixa_texto.h"

#include <algorithm>
#include <cmath>

#include "plataforma/kit/apagar.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/texto.h"
#include "plataforma/tk/fonte.h"

namespace vorelian::kit {

// The scrollbar has to exist before aplicar_estilo() runs, since barra_px() looks at barra_ to
// decide how much width the text gives up.
CaixaTexto::CaixaTexto(Widget& pai, const OpcoesCaixaTexto& o)
    : WidgetDesenhado(&pai, o.largura.value_or(tema().caixa_texto.largura),
                      o.altura.value_or(tema().caixa_texto.altura)),
      cor_(o.cor.value_or(tema().caixa_texto.cor)),
      cor_borda_(o.cor_borda.value_or(tema().caixa_texto.cor_borda)),
      cor_texto_(o.cor_texto.value_or(tema().caixa_texto.cor_texto)),
      quebra_(o.quebra.value_or("char")),
      fonte_(o.fonte.value_or(Fonte{.tamanho = tema().tamanho_fonte})),
      largura_borda_(o.largura_borda.value_or(tema().caixa_texto.largura_borda)),
      raio_(o.raio.value_or(tema().caixa_texto.raio)),
      estado_(o.estado.value_or(Estado::normal)) {
  tk::manter_aberta("TkFixedFont");  // the text widget's font until aplicar_estilo
  // One character by one line is just the starting request: aplicar_estilo() places the widget
  // relative to the frame, which then decides its real size.
  texto_ = tk::criar("text", tk(), "-relief", "flat", "-borderwidth", 0, "-highlightthickness", 0,
                     "-width", 1, "-height", 1, "-undo", 0);
  apagar_caracteres_inteiros(texto_, texto_, Editor::texto, dono_interno());
  if (o.rolagem) {
    barra_ = std::make_unique<BarraRolagem>(*this, OpcoesBarraRolagem{.cor = TRANSPARENTE});
    // The two are wired both ways: the text reports its visible range to the bar here, and the
    // bar's command below moves the text.
    texto_("configure", "-yscrollcommand", barra_->comando_definir());
    barra_->definir_comando([t = texto_](const std::vector<tk::Obj>& a) {
      // The bar's words follow "yview", so "moveto 0.5" scrolls the text to its middle.
      std::vector<tk::Obj> args{t, "yview"};
      args.insert(args.end(), a.begin(), a.end());
      tk::chamar_vetor(args);
    });
  }
  aplicar_estilo();
}

void CaixaTexto::configurar(const OpcoesCaixaTexto& o) {
  if (o.cor) cor_ = *o.cor;
  if (o.cor_borda) cor_borda_ = *o.cor_borda;
  if (o.largura_borda) largura_borda_ = *o.largura_borda;
  if (o.cor_texto) cor_texto_ = *o.cor_texto;
  if (o.fonte) fonte_ = *o.fonte;
  if (o.raio) raio_ = *o.raio;
  if (o.quebra) quebra_ = *o.quebra;
  if (o.estado) estado_ = *o.estado;
  if (o.largura) tk()("configure", "-width", escalar(*o.largura));
  if (o.altura) tk()("configure", "-height", escalar(*o.altura));
  // Border width and radius feed folga_px(), so a change in either must place the text and the bar
  // again.
  aplicar_estilo();
  agendar_redesenho();
}

void CaixaTexto::aplicar_estilo() {
  if (!texto_.exists()) return;
  const std::string fill = resolver(cor_);
  texto_("configure", "-background", fill, "-foreground", cor_texto_, "-insertbackground",
         cor_texto_, "-selectbackground", tema().botao.cor, "-font", fonte_tk(fonte_), "-wrap",
         quebra_, "-state", estado_ == Estado::normal ? "normal" : "disabled");
  const int folga = folga_px();
  const int barra = barra_px();
  // Tk's place adds -width to -relwidth, so a negative value is an inset. In a 300-pixel frame
  // with folga 7 and barra 12 the text gets 300 - 14 - 12 = 274 pixels.
  tk::chamar("place", texto_, "-x", folga, "-y", folga, "-relwidth", 1, "-width",
             -2 * folga - barra, "-relheight", 1, "-height", -2 * folga);
  if (barra_) {
    // Anchored by its top right corner, the bar fills the strip the text left: with those numbers,
    // from 281 to 293.
    tk::chamar("place", barra_->tk(), "-relx", 1, "-x", -folga, "-y", folga, "-anchor", "ne",
               "-width", barra, "-relheight", 1, "-height", -2 * folga);
  }
}

int CaixaTexto::folga_px() const {
  // Half the radius keeps the text off the rounded corners, unless the border is thicker. At scale
  // 1, radius 6 and border 1 give max(3, 1) + 3 = 6.
  return std::max(escalar(raio_) / 2, escalar(largura_borda_)) + escalar(3);
}

int CaixaTexto::barra_px() const {
  return barra_ ? escalar(tema().barra_rolagem.largura) : 0;
}

int CaixaTexto::altura_para(std::string_view texto) const {
  // The Tk text keeps its own inner margins of -padx and -pady.
  const auto margem = [this](const char* opcao) {
    return 2 * static_cast<int>(texto_("cget", opcao).inteiro());
  };
  // This reads the width asked of the frame, not the one it has now, so it also works before the
  // first layout.
  const int largura = static_cast<int>(tk()("cget", "-width").inteiro()) - 2 * folga_px() -
                      barra_px() - margem("-padx");
  // At least 1, because a wrap length of 0 stands for no wrapping.
  const BlocoTexto bloco(texto, {fonte_, cor_texto_, "left", std::max(1, largura)});
  const int linha = tk::metricas_fonte(texto_fonte_tk(fonte_)).altura_linha;
  const int px = bloco.altura() + linha + margem("-pady") + 2 * folga_px();
  // Rounded up so that no pixel is lost on scaling back: 101 pixels at factor 1.5 give 68, where
  // 67 would come to 100.5.
  return static_cast<int>(std::ceil(px / fator_escala()));
}

std::string CaixaTexto::obter(const tk::Obj& inicio, const tk::Obj& fim) const {
  return texto_.exists() ? texto_("get", inicio, fim).texto() : std::string();
}

void CaixaTexto::inserir(const tk::Obj& indice, const std::string& texto) {
  if (texto_.exists()) texto_("insert", indice, texto);
}

void CaixaTexto::apagar(const tk::Obj& inicio, const tk::Obj& fim) {
  if (texto_.exists()) texto_("delete", inicio, fim);
}

void CaixaTexto::focar() {
  if (texto_.exists()) tk::chamar("focus", texto_);
}

void CaixaTexto::redesenhar() {
  pintar_fundos(fundo(), fundo());
  const int borda = escalar(largura_borda_);
  // Without a border the colour passed is empty, and desenhar_forma() states the fill alone.
  desenhar_forma("forma", 0, 0, largura_px(), altura_px(), escalar(raio_), borda,
                 borda > 0 ? cor_borda_ : "", resolver(cor_));
  // The fill under a transparent box follows the parent.
  if (texto_.exists()) texto_("configure", "-background", resolver(cor_));
}

}  // namespace vorelian::kit

// The experiments screen's feedback: the toast and the notice dialog its
// actions show, and the message box they share (caixas_experimentos.h). The
// actions themselves are one a file (acao_*.cpp).
//
// Runs on the user-interface thread.
#include "plataforma/kit/marcacao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/caixas_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/dialogo_oculto.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

constexpr int DURACAO_TOAST_MS = 3000;
// The system's message boxes carry the mark; the import's question does not.
constexpr const char* TITULO_CAIXAS = "Vorelian™";

}  // namespace

void caixa(tk::Icone icone, const std::string& mensagem) {
  tk::dialogos().mensagem({.titulo = TITULO_CAIXAS,
                           .mensagem = mensagem,
                           .icone = icone,
                           .botoes = tk::Botoes::ok,
                           .pai = {}});
}

// Puts a message at the top of the scrolling list for 3000 ms. The returned reference is valid
// only until the timer destroys the label. Toasts shown close together stack with the newest
// first.
kit::Rotulo& TelaExperimentos::mostrar_toast(const std::string& mensagem) {
  auto& toast = kit::criar<kit::Rotulo>(*scroll_, kit::OpcoesRotulo{.texto = mensagem,
                                                                    .fonte = kit::fonte(12),
                                                                    .cor = kit::CORES.tinta_sucesso,
                                                                    .cor_texto = "#81C784",
                                                                    .raio = 6});
  toast.pack({.preencher = "x", .padx = 8, .pady = {0, 4}});
  // Packing appends, so the new toast is last in this list and the first entry is what now stands
  // at the top. The toast is moved before it; when the toast is alone there is nothing to move.
  const tk::Obj primeiros = tk::chamar("pack", "slaves", scroll_->destino_filhos());
  if (const std::vector<tk::Obj> itens = primeiros.itens(); itens.size() > 1)
    tk::chamar("pack", "configure", toast.tk(), "-before", itens.front());
  // Scrolls back to the start, since a toast at the top would be out of view in a list scrolled
  // down.
  scroll_->canvas()("yview", "moveto", 0);
  kit::Rotulo* r = &toast;
  toast.after(DURACAO_TOAST_MS, [r] { r->destroy(); });
  return toast;
}

// Returns while the notice is still open, with references that hold until it is closed.
TelaExperimentos::DialogoAviso TelaExperimentos::dlg_aviso(const std::string& mensagem) {
  const MedidasAviso m = medidas_aviso(app.sw(), sh_);
  // Two topmost windows would compete for the front, so the root gives up the flag while the
  // notice is open; `fechar` gives it back.
  app.sempre_no_topo(false);
  auto& dlg = criar_dialogo_oculto(app, "", m.largura, m.altura, m.x, m.y);
  dlg.sempre_no_topo(true);
  // The window is created hidden and must be shown before the grab below, because Tk cannot grab a
  // window that is not viewable.
  dlg.mostrar();
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  auto& rotulo = kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = mensagem,
                                                                .fonte = kit::fonte(m.fonte),
                                                                .justificar = "center",
                                                                .quebra = m.quebra});
  rotulo.pack({.expandir = true, .padx = 24, .pady = {20, 12}});
  Contexto* raiz = &app;
  // Each way of closing must go through this function. Destroying the dialog directly would leave
  // the root window without its topmost flag.
  const auto fechar = [raiz, d] {
    raiz->sempre_no_topo(true);
    d->destroy();
  };
  auto& ok =
      kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = "OK",
                                                   .fonte = kit::fonte(m.fonte, kit::Peso::negrito),
                                                   .cor = kit::CORES.primario,
                                                   .cor_hover = kit::CORES.primario_hover,
                                                   .raio = m.raio,
                                                   .largura = m.largura_ok,
                                                   .altura = m.altura_botao,
                                                   .comando = fechar});
  ok.pack({.pady = {0, 20}});
  // OK is both the default and the cancel button, so accepting and dismissing the notice run the
  // same `fechar`, as does the close box.
  dlg.botao_padrao(ok);
  dlg.botao_cancelar(ok);
  dlg.protocolo("WM_DELETE_WINDOW", fechar);
  return {dlg, rotulo, ok};
}

}  // namespace vorelian::telas

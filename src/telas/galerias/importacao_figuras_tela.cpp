// The picture import on screen (see importacao_figuras_tela.h).
#include "telas/galerias/importacao_figuras_tela.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "plataforma/kit/barra_progresso.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/post.h"
#include "plataforma/tk/timers.h"
#include "telas/galerias/galeria_comum.h"
#include "telas/quadro/dialogo_oculto.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {

namespace fs = std::filesystem;

MedidasDialogoImportacao medidas_dialogo_importacao(int sw, int sh) {
  // Each size is a share of the screen with a floor. On 1920 x 1080 the window is 480 x 270 at
  // (720, 405) with buttons of 216 x 45; on 1280 x 720 the floors win and it is 420 x 240 with
  // buttons of 180 x 36.
  const int w = std::max(420, sw / 4);
  const int h = std::max(240, sh / 4);
  const int btn_h = std::max(36, sh / 24);
  return {.largura = w,
          .altura = h,
          .x = (sw - w) / 2,
          .y = (sh - h) / 2,
          .btn_w = std::max(180, sh / 5),
          .btn_h = btn_h,
          .raio = btn_h / 4,
          .fonte_titulo = std::max(14, sh / 58),
          .fonte_nota = std::max(11, sh / 78),
          .fonte_escolha = std::max(13, sh / 65),
          .fonte_cancelar = std::max(12, sh / 72)};
}

namespace {

// The chooser's answer, taken with the panel's window lowered.
std::vector<fs::path> escolher_arquivos(kit::Widget& painel) {
  // Declared outside the block so that the answer outlives JanelaSolta, which ends before the
  // paths are built.
  std::vector<std::string> escolhidos;
  {
    JanelaSolta solta(painel);
    escolhidos = tk::dialogos().abrir_arquivos(
        {.titulo = t("editor.importar_fig_titulo"),
         .tipos = {{"Imagens", {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.webp"}},
                   {"Todos", {"*.*"}}},
         .pai = janela_tk(painel)});
  }
  return {escolhidos.begin(), escolhidos.end()};
}

std::vector<fs::path> escolher_pasta(kit::Widget& painel) {
  std::string pasta;
  {
    JanelaSolta solta(painel);
    pasta = tk::dialogos().escolher_pasta(
        {.titulo = "Selecionar pasta com imagens", .pai = janela_tk(painel)});
  }
  // An empty path means the chooser was cancelled. The empty list returned for it looks the same
  // to the caller as a folder without pictures, and neither starts an import.
  if (pasta.empty()) return {};
  // Listed after the block, so when the folder cannot be read the exception leaves with
  // JanelaSolta already ended.
  return figuras_da_pasta(pasta);
}

}  // namespace

void abrir_importacao_figuras(kit::Widget& painel, const std::string& nota,
                              std::function<void(std::vector<fs::path>)> importar) {
  kit::JanelaBase* dona = janela_de(painel);
  // The dialog needs an owner window; without one nothing opens and importar is never called.
  if (!dona) return;
  const MedidasDialogoImportacao m =
      medidas_dialogo_importacao(dona->largura_tela(), dona->altura_tela());
  auto& dlg =
      criar_dialogo_oculto(*dona, t("editor.importar_fig_titulo"), m.largura, m.altura, m.x, m.y);
  mostrar_dialogo_depois(dlg, 250);
  // The button commands run long after this function has returned, so they capture this pointer by
  // value rather than anything local by reference.
  kit::JanelaDialogo* d = &dlg;

  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = t("editor.importar_fig_titulo"),
                                                 .fonte = kit::fonte(m.fonte_titulo, kit::Peso::negrito),
                                                 .cor_texto = kit::CORES.texto})
      .pack({.padx = 32, .pady = {20, 6}});
  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = nota,
                                                 .fonte = kit::fonte(m.fonte_nota),
                                                 .quebra = m.largura - 32,
                                                 .cor_texto = kit::CORES.texto_secundario})
      .pack({.padx = 16, .pady = {0, 18}});

  // Each choice closes the dialog before its chooser opens; the panel may
  // die while the chooser runs the event loop.
  const tk::Vida viva = painel.vida();
  kit::Widget* p = &painel;
  // Makes a button's command from a chooser function: the file button and the folder button run
  // the same steps and differ only in the function passed as escolher. importar is copied into
  // each command.
  auto escolha = [d, viva, p, importar](std::vector<fs::path> (*escolher)(kit::Widget&)) {
    return [d, viva, p, importar, escolher] {
      d->destroy();
      // p is a bare pointer, and viva tells whether it may still be used: asked here before *p
      // goes to the chooser, and again after the chooser returns, before importar runs.
      if (!viva.viva()) return;
      std::vector<fs::path> arquivos = escolher(*p);
      if (viva.viva() && !arquivos.empty()) importar(std::move(arquivos));
    };
  };
  // abaixo is the gap left under the button: 8 between the choices, 20 below Cancel. The button is
  // returned so that the caller can register it as the dialog's default or cancel button.
  auto botao = [&](const std::string& texto, int fonte, const char* cor, const char* hover,
                   std::function<void()> comando, int abaixo) -> kit::Botao& {
    auto& b = kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = texto,
                                                           .fonte = kit::fonte(fonte),
                                                           .cor = cor,
                                                           .cor_hover = hover,
                                                           .raio = m.raio,
                                                           .largura = m.btn_w,
                                                           .altura = m.btn_h,
                                                           .comando = std::move(comando)});
    b.pack({.padx = 32, .pady = {0, abaixo}});
    return b;
  };
  dlg.botao_padrao(botao("📄  Selecionar arquivo(s)", m.fonte_escolha, kit::CORES.acao,
                         kit::CORES.acao_hover, escolha(escolher_arquivos), 8));
  botao("📁  Selecionar pasta", m.fonte_escolha, kit::CORES.acao, kit::CORES.acao_hover,
        escolha(escolher_pasta), 8);
  dlg.botao_cancelar(botao(
      t("comum.cancelar"), m.fonte_cancelar, kit::CORES.neutro, kit::CORES.neutro_hover,
      [d] { d->destroy(); }, 20));
}

namespace {

// One import batch. The files go to the pool one at a time, the next only
// after the UI thread has heard of the one before, so names are settled in
// list order and only one worker at a time touches `resultado`.
struct Lote {
  std::vector<fs::path> arquivos;
  fs::path destino;
  // Both the count of files finished and the index of the next one to convert. Only the UI thread
  // changes it.
  size_t feitos = 0;
  // Filled by the worker through importar_uma and read by the UI thread only once feitos has
  // reached the total, when no task is left to write to it.
  ResultadoImportacao resultado;
  // Asked only at the end: a panel that dies does not stop the batch, it only keeps terminou from
  // being called.
  tk::Vida painel;
  std::function<void(const ResultadoImportacao&)> terminou;
  kit::JanelaDialogo* janela = nullptr;
  // The window's token: it stays open until the batch ends, even when the
  // panel that started it dies first.
  tk::Vida janela_viva;
  // The label and the bar belong to janela, so they may be touched only while that window lives.
  kit::Rotulo* texto = nullptr;
  kit::BarraProgresso* barra = nullptr;
};

// Runs on the UI thread, once at the start and once after each file: it shows the progress, then
// either ends the batch or submits a single file. With 3 files it is called four times, showing 0,
// 1, 2 and 3, and the fourth call closes the window. Each later call comes from a posted callback,
// so a long list does not deepen the stack.
void avancar(const std::shared_ptr<Lote>& lote) {
  const size_t total = lote->arquivos.size();
  lote->texto->configurar({.texto = t("editor.importando", {{"atual", std::to_string(lote->feitos)},
                                                            {"total", std::to_string(total)}})});
  lote->barra->definir(static_cast<double>(lote->feitos) / static_cast<double>(total));
  if (lote->feitos == total) {
    // Closed once Tk is idle: never in the turn that made the window nor
    // inside Tk's own handling of it. The result is told after it has gone,
    // so no message about it stands under the progress window's grab.
    tk::after_idle(lote->janela_viva, [lote] {
      lote->janela->destroy();
      if (lote->painel.viva()) lote->terminou(lote->resultado);
    });
    return;
  }
  // The captured shared_ptr keeps the batch alive while the worker runs, since importar_figuras
  // has returned by then.
  THUMB_EXECUTOR().submeter([lote] {
    // Reading feitos from the worker is sound because it is not raised until the post below has
    // been handled. importar_uma turns a std::exception into a counted failure, so a bad file
    // still reaches that post and the batch goes on.
    importar_uma(lote->resultado, lote->arquivos[lote->feitos], lote->destino);
    tk::post(lote->janela_viva, [lote] {
      ++lote->feitos;
      avancar(lote);
    });
  });
}

}  // namespace

void importar_figuras(kit::Widget& painel, std::vector<fs::path> arquivos, fs::path destino,
                      std::function<void(const ResultadoImportacao&)> terminou) {
  // Done before the window exists, so a failure here throws without leaving a progress window and
  // its grab behind.
  fs::create_directories(destino);
  kit::JanelaBase* dona = janela_de(painel);
  // Without an owner window nothing is converted and terminou is not called, although destino has
  // already been created.
  if (!dona) return;
  auto lote = std::make_shared<Lote>();
  lote->arquivos = std::move(arquivos);
  lote->destino = std::move(destino);
  lote->painel = painel.vida();
  lote->terminou = std::move(terminou);

  auto& dlg = kit::criar<kit::JanelaDialogo>(*dona);
  dlg.titulo(t("editor.importar_fig_titulo"));
  dlg.redimensionavel(false, false);
  dlg.geometria(360, 110);
  dlg.sempre_no_topo(true);
  dlg.protocolo("WM_DELETE_WINDOW", [] {});  // the batch cannot be stopped halfway
  lote->janela = &dlg;
  lote->janela_viva = dlg.vida();
  // Made without a text: the first call of avancar fills it in.
  lote->texto = &kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.fonte = kit::fonte(13)});
  lote->texto->pack({.padx = 16, .pady = {18, 8}});
  lote->barra = &kit::criar<kit::BarraProgresso>(dlg, kit::OpcoesBarraProgresso{.largura = 300});
  lote->barra->pack({.padx = 16, .pady = {0, 16}});
  dlg.capturar();
  // Must come after the window, label and bar are stored in lote, since avancar uses them at once.
  // It submits the first file and returns; the rest of the batch runs from posted callbacks after
  // this function has ended.
  avancar(lote);
}

bool avisar_falhas_importacao(kit::Widget& painel, const ResultadoImportacao& resultado) {
  if (resultado.falhas == 0) return false;
  // Reached only with at least one failure, so an empty escritas means that every file failed:
  // that case gets the error icon and just the reason, while a partial import gets a warning with
  // both counts.
  const bool nenhuma = resultado.escritas.empty();
  const std::string mensagem =
      nenhuma ? t("editor.importar_nada", {{"erro", resultado.primeiro_erro}})
              : t("editor.importar_falhas",
                  {{"importadas", std::to_string(resultado.escritas.size())},
                   {"falhas", std::to_string(resultado.falhas)},
                   {"erro", resultado.primeiro_erro}});
  const tk::Widget pai = janela_tk(painel);
  // Stays in force until the function returns, so it covers the message below.
  JanelaSolta solta(painel);
  tk::dialogos().mensagem({.titulo = t("editor.importar_resultado_titulo"),
                           .mensagem = mensagem,
                           .icone = nenhuma ? tk::Icone::erro : tk::Icone::aviso,
                           .pai = pai});
  return true;
}

}  // namespace vorelian::telas

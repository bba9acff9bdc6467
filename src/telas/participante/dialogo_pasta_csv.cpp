// The first-run question for the results folder; see dialogo_pasta_csv.h. A store that
// fails keeps the dialog open, so the user can pick another folder.
#include "telas/participante/dialogo_pasta_csv.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comum/danificado.h"
#include "comum/python.h"
#include "fundacao/configuracao.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "sessao/resultados.h"
#include "telas/quadro/dialogo_oculto.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;
using kit::Peso;

// Asks once for the results folder and stores the answer in the settings. The entry point returns
// without building anything when a folder is already set; otherwise it builds the dialog hidden,
// schedules its appearance and returns while the event loop does the rest. The handlers share one
// state object holding the folder currently shown: choosing replaces it, confirming creates the
// folder, writes the setting and closes the dialog. Both report failures in a box over the dialog
// and leave it open.
bool pasta_definida(const nlohmann::ordered_json& cfg) {
  // The key is tested first because operator[] on a const json requires it to exist.
  return cfg.contains("pasta_csv") && comum::py_verdadeiro(cfg["pasta_csv"]);
}

void mostrar_erro(const kit::JanelaDialogo& dlg, std::string mensagem) {
  tk::dialogos().mensagem({.titulo = "Vorelian",
                           .mensagem = std::move(mensagem),
                           .icone = tk::Icone::erro,
                           .botoes = tk::Botoes::ok,
                           .pai = dlg.tk()});
}

// What the handlers of one open dialog share.
struct EstadoDialogo {
  kit::JanelaDialogo* dlg;  // valid while `vida` lives
  tk::Vida vida;
  std::string pasta_var;
  kit::Rotulo* lbl_pasta;
};

// Lets the user pick another folder. The state changes only when the pick is non-empty and
// writable; a cancelled or refused choice leaves the earlier folder shown and ready to confirm.
void escolher(EstadoDialogo& e) {
  // The dialog gives up its topmost place while the chooser is open, and takes it back, with the
  // focus, before the answer is looked at, so a cancelled choice restores it too.
  e.dlg->sempre_no_topo(false);
  const std::string escolha =
      tk::dialogos().escolher_pasta({.titulo = "Selecionar pasta para arquivos CSV",
                                     .pasta_inicial = e.pasta_var,
                                     .pai = e.dlg->tk()});
  // The event loop runs while the chooser is open, so the dialog can be gone by now; this test has
  // to precede every further use of `e.dlg` and `e.lbl_pasta`.
  if (!e.vida.viva()) return;  // the program closed meanwhile
  e.dlg->sempre_no_topo(true);
  e.dlg->levantar();
  e.dlg->forcar_foco();
  if (escolha.empty()) return;
  if (!sessao::pasta_gravavel(escolha)) {
    mostrar_erro(*e.dlg, "Não é possível salvar arquivos nesta pasta:\n" + escolha +
                             "\n\nEscolha outra pasta.");
    return;
  }
  // The state and the label change together: `confirmar` stores `pasta_var`, and the user must
  // have seen that same folder.
  e.pasta_var = escolha;
  e.lbl_pasta->configurar({.texto = escolha});
}

// Stores the folder shown. When that fails the dialog stays open (with its
// grab) and says so, so the user can pick another folder.
void confirmar(EstadoDialogo& e) {
  try {
    // Creating the folder comes before writing the setting, so a folder that cannot be created is
    // never stored. A folder that already exists is not an error here.
    fs::create_directories(e.pasta_var);
    alterar_config("pasta_csv", e.pasta_var);
  } catch (const std::exception& erro) {
    mostrar_erro(*e.dlg, "Não foi possível guardar a pasta para arquivos CSV:\n" +
                             std::string(erro.what()) + "\n\nEscolha outra pasta.");
    return;
  }
  // Reached only when both steps succeeded. It stays last because the handlers that own `e` live
  // inside the dialog being destroyed.
  e.dlg->destroy();
}

}  // namespace

// Derives every size from the screen, with floors for small ones, and centres the dialog. At 1920
// x 1080: fonts 18, 16 and 15, buttons 180 x 45 with radius 11, a dialog of 640 x 360 at (640,
// 360) and a wrap length of 580.
MedidasDialogoPasta medidas_dialogo_pasta(int sw, int sh) {
  MedidasDialogoPasta m{};
  m.font_label = std::max(14, sh / 60);
  m.font_botao = std::max(13, sh / 65);
  m.font_small = std::max(12, sh / 68);
  m.btn_h = std::max(40, sh / 24);
  m.btn_w = std::max(180, sh / 6);
  m.raio_botao = m.btn_h / 4;
  m.dlg_w = std::max(480, sw / 3);
  m.dlg_h = std::max(300, sh / 3);
  m.x = (sw - m.dlg_w) / 2;
  m.y = (sh - m.dlg_h) / 2;
  // The 60 pixels are the margin of 30 that `verificar_pasta_csv` packs on each side of the texts;
  // the two must change together.
  m.quebra = m.dlg_w - 60;
  return m;
}

DialogoPasta verificar_pasta_csv(Contexto& app) {
  if (pasta_definida(ler_config())) return {};
  const MedidasDialogoPasta m = medidas_dialogo_pasta(app.sw(), app.sh());
  // The question came back because the settings were damaged: it says so,
  // and where they were kept.
  const std::optional<fs::path> danificado = comum::copia_danificada(caminho_config());

  auto& dlg =
      criar_dialogo_oculto(app, "Vorelian™ — Configuração Inicial", m.dlg_w, m.dlg_h, m.x, m.y);

  // Shared by the handlers below, which all live inside the dialog.
  auto estado = std::make_shared<EstadoDialogo>(
      EstadoDialogo{&dlg, dlg.vida(), sessao::pasta_padrao_resultados().string(), nullptr});
  // Only schedules the appearance; the widgets below are created while the dialog is still hidden,
  // so the user does not see it being filled.
  mostrar_dialogo_depois(dlg, 250);

  const kit::Margem lados = 30;
  kit::criar<kit::Rotulo>(dlg,
                          kit::OpcoesRotulo{.texto = "Pasta para arquivos CSV",
                                            .fonte = kit::fonte(m.font_label + 2, Peso::negrito),
                                            .cor_texto = kit::CORES.texto})
      .pack({.padx = lados, .pady = {24, 6}});
  kit::criar<kit::Rotulo>(
      dlg, kit::OpcoesRotulo{.texto = "Escolha onde os arquivos de dados dos experimentos serão "
                                      "gravados.\nPode ser alterado a qualquer momento em ⚙ "
                                      "Configurações.",
                             .fonte = kit::fonte(m.font_small),
                             .justificar = "left",
                             .quebra = m.quebra,
                             .cor_texto = kit::CORES.texto_secundario})
      .pack({.padx = lados, .pady = {0, 16}});
  // This row exists only when a damaged copy was found; on a plain first run the folder label
  // follows the explanation directly.
  if (danificado)
    kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = t("configuracoes.config_danificado",
                                                               {{"arquivo", danificado->string()}}),
                                                   .fonte = kit::fonte(m.font_small),
                                                   .justificar = "left",
                                                   .quebra = m.quebra,
                                                   .cor_texto = kit::CORES.texto_erro})
        .pack({.padx = lados, .pady = {0, 12}});
  // `lbl_pasta` is null in the state until this point, so the label has to be created before the
  // buttons whose handlers use it.
  estado->lbl_pasta = &kit::criar<kit::Rotulo>(
      dlg, kit::OpcoesRotulo{.texto = estado->pasta_var,
                             .fonte = kit::fonte(m.font_small, Peso::negrito),
                             .quebra = m.quebra,
                             .cor_texto = kit::CORES.destaque});
  estado->lbl_pasta->pack({.padx = lados, .pady = {0, 16}});
  // The helper captures by reference, which is fine because it is called only within this
  // function. The commands passed to it outlive the function and therefore capture `estado` by
  // value.
  auto botao = [&](const char* texto, Peso peso, const char* cor, const char* hover,
                   std::function<void()> comando) -> kit::Botao& {
    return kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = texto,
                                                        .fonte = kit::fonte(m.font_botao, peso),
                                                        .cor = cor,
                                                        .cor_hover = hover,
                                                        .raio = m.raio_botao,
                                                        .largura = m.btn_w,
                                                        .altura = m.btn_h,
                                                        .comando = std::move(comando)});
  };
  // Each handler holds its own copy of the shared pointer, so the state lives until the last of
  // them is destroyed with its widget.
  kit::Botao& alterar = botao("📁  Alterar pasta...", Peso::normal, kit::CORES.neutro,
                              kit::CORES.neutro_hover, [estado] { escolher(*estado); });
  alterar.pack({.padx = lados, .pady = {0, 8}});
  kit::Botao& confirmar_ = botao("✔  Confirmar", Peso::negrito, kit::CORES.primario,
                                 kit::CORES.primario_hover, [estado] { confirmar(*estado); });
  confirmar_.pack({.padx = lados, .pady = {0, 24}});
  // Closing confirms the folder shown, and so does Escape.
  dlg.botao_padrao(confirmar_);
  dlg.botao_cancelar(confirmar_);
  // The close request goes through `confirmar` instead of destroying the window, so a store that
  // fails keeps the dialog open here as well.
  dlg.protocolo("WM_DELETE_WINDOW", [estado] { confirmar(*estado); });
  return {&dlg, estado->lbl_pasta, &alterar, &confirmar_};
}

}  // namespace vorelian::telas

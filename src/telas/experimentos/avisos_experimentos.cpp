// The experiments screen's actions that open dialogs: emptying the recycle
// bin, duplication, package export and import, the gallery window, the
// options menu, the toast and the notice dialog (tela_experimentos.h). Their
// rules and sizes come from acoes_experimentos.h; the store does the work.
//
// Everything runs on the user-interface thread. A dialog's buttons capture
// the screen's liveness token, not the screen, since a dialog of the root
// window may outlive it.
#include <exception>
#include <filesystem>
#include <functional>
#include <utility>

#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "plataforma/kit/marcacao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/interpretador.h"
#include "sync/indice.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/dialogo_oculto.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

constexpr int ESPERA_MENU_MS = 50;
constexpr int DURACAO_TOAST_MS = 3000;
// The system's message boxes carry the mark; the import's question does not.
constexpr const char* TITULO_CAIXAS = "Vorelian™";

dados::Gerenciador loja() {
  return dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()});
}

void caixa(tk::Icone icone, const std::string& mensagem) {
  tk::dialogos().mensagem({.titulo = TITULO_CAIXAS,
                           .mensagem = mensagem,
                           .icone = icone,
                           .botoes = tk::Botoes::ok,
                           .pai = {}});
}

const std::vector<tk::TipoArquivo> TIPOS_PACOTE = {{"Vorelian", {"*.vorx"}}, {"Todos", {"*.*"}}};

}  // namespace

// --- Recycle bin ---

std::optional<TelaExperimentos::DialogoLimparLixeira> TelaExperimentos::confirmar_limpar_lixeira() {
  std::size_t n = 0;
  try {
    n = loja().listar_lixeira(ambiente_).size();
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, e.what());
    return std::nullopt;
  }
  if (n == 0) return std::nullopt;
  const MedidasLimparLixeira m = medidas_limpar_lixeira(app.sw(), sh_);
  auto& dlg = criar_dialogo_oculto(app, "Limpar lixeira", m.largura, m.altura, m.x, m.y);
  auto& mensagem =
      kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = mensagem_limpar_lixeira(n),
                                                     .fonte = kit::fonte(m.fonte),
                                                     .justificar = "center",
                                                     .cor_texto = kit::CORES.texto});
  mensagem.pack({.expandir = true, .padx = 20});
  auto& linha = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = {0, 16}});
  kit::JanelaDialogo* d = &dlg;
  auto& excluir =
      kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = "Excluir tudo",
                                                     .fonte = kit::fonte(m.fonte),
                                                     .cor = kit::CORES.perigo,
                                                     .cor_hover = kit::CORES.perigo_hover,
                                                     .raio = 8,
                                                     .largura = m.largura_excluir,
                                                     .altura = m.altura_botao,
                                                     .comando = [this, viva = vida(), d] {
                                                       d->destroy();
                                                       if (viva.viva()) limpar_lixeira();
                                                     }});
  excluir.pack({.lado = "left", .padx = {0, 8}});
  auto& cancelar =
      kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                     .fonte = kit::fonte(m.fonte),
                                                     .cor = kit::CORES.neutro,
                                                     .cor_hover = kit::CORES.neutro_hover,
                                                     .raio = 8,
                                                     .largura = m.largura_cancelar,
                                                     .altura = m.altura_botao,
                                                     .comando = [d] { d->destroy(); }});
  cancelar.pack({.lado = "left"});
  dlg.after(150, [d] {
    d->mostrar();
    d->sempre_no_topo(true);
    d->levantar();
    d->capturar();
  });
  return DialogoLimparLixeira{dlg, mensagem, excluir, cancelar};
}

void TelaExperimentos::limpar_lixeira() {
  // The bin is read again: the count the confirmation showed may be out of
  // date. A failure stops there; what was deleted before it stays deleted
  // and the laboratory has heard of it.
  alterar_loja([&](dados::Gerenciador& l) {
    for (const Json& exp : l.listar_lixeira(ambiente_)) {
      const std::string id = id_de(exp);
      l.excluir_permanente(ambiente_, id);
      sync_status_servidor(id, sync::DELETADO);
    }
  });
}

// --- Duplication ---

void TelaExperimentos::duplicar(const Json& exp) {
  const TextosDuplicacao textos = textos_duplicacao(ambiente_);
  auto& dlg = kit::criar<kit::JanelaDialogo>(app.janela());
  dlg.transitoria_de(app.janela());
  dlg.titulo("Duplicar experimento");
  dlg.geometria(340, 180);
  dlg.redimensionavel(false, false);
  dlg.sempre_no_topo(true);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  dlg.levantar();

  // A long name wraps inside the dialog's width instead of stretching it.
  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = titulo_duplicacao(exp),
                                                 .fonte = kit::fonte(13, kit::Peso::negrito),
                                                 .justificar = "center",
                                                 .quebra = 300,
                                                 .cor_texto = kit::CORES.texto_forte})
      .pack({.padx = 20, .pady = {18, 10}});
  auto& este = kit::criar<kit::BotaoRadio>(
      dlg,
      kit::OpcoesMarcacao{.texto = textos.radio_este, .fonte = kit::fonte(12), .valor = ambiente_});
  este.pack({.padx = 30, .pady = 2, .ancora = "w"});
  kit::criar<kit::BotaoRadio>(dlg, kit::OpcoesMarcacao{.texto = textos.radio_outro,
                                                       .fonte = kit::fonte(12),
                                                       .variavel = este.variavel(),
                                                       .valor = textos.outro})
      .pack({.padx = 30, .pady = 2, .ancora = "w"});
  este.selecionar();

  // The choice outlives the dialog; "" until "Duplicar" is pressed.
  auto escolha = std::make_shared<std::string>();
  const std::string variavel = este.variavel();
  auto& linha = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = {12, 0}});
  kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                 .cor = kit::CORES.neutro,
                                                 .cor_hover = kit::CORES.neutro_hover,
                                                 .largura = 100,
                                                 .comando = [d] { d->destroy(); }})
      .pack({.lado = "left", .padx = 6});
  kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = "Duplicar",
                                                 .cor = kit::CORES.duplicar,
                                                 .cor_hover = kit::CORES.duplicar_hover,
                                                 .largura = 100,
                                                 .comando =
                                                     [d, escolha, variavel] {
                                                       *escolha =
                                                           tk::chamar("set", variavel).texto();
                                                       d->destroy();
                                                     }})
      .pack({.lado = "left", .padx = 6});

  const tk::Vida viva = vida();
  tk::chamar("tkwait", "window", dlg.caminho());
  if (escolha->empty() || !viva.viva()) return;

  try {
    loja().duplicar(exp, *escolha);
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, e.what());
    return;
  }
  if (*escolha == ambiente_) {
    renderizar_lista();
  } else {
    mostrar_toast(textos.toast);
  }
}

// --- Packages ---

void TelaExperimentos::exportar(const Json& exp) {
  app.sempre_no_topo(false);
  const std::string caminho =
      tk::dialogos().salvar_arquivo({.titulo = t("experimentos.exportar"),
                                     .tipos = TIPOS_PACOTE,
                                     .pasta_inicial = {},
                                     .nome_inicial = nome_sugerido_exportacao(exp),
                                     .extensao_padrao = ".vorx",
                                     .pai = {}});
  app.sempre_no_topo(true);
  if (caminho.empty()) return;
  try {
    dados::Gerenciador::exportar(exp, caminho);
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, e.what());
    return;
  }
  caixa(tk::Icone::info, t("experimentos.exportar_ok"));
}

std::optional<TelaExperimentos::DialogoAviso> TelaExperimentos::exportar_todos() {
  std::vector<Json> experimentos;
  try {
    experimentos = loja().listar(ambiente_);
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, t("experimentos.erro_lista") + "\n" + e.what());
    return std::nullopt;
  }
  if (experimentos.empty()) return dlg_aviso(t("experimentos.exportar_todos_vazio"));
  const std::string pasta = tk::dialogos().escolher_pasta(
      {.titulo = t("experimentos.exportar_todos"), .pasta_inicial = {}, .pai = {}});
  if (pasta.empty()) return std::nullopt;

  NomesExportacao nomes;
  int exportados = 0;
  for (const Json& exp : experimentos) {
    try {
      dados::Gerenciador::exportar(exp, std::filesystem::path(pasta) / nomes.proximo(exp));
      ++exportados;
    } catch (const std::exception&) {
      // Only the count tells of a package that could not be written.
    }
  }
  return dlg_aviso(t("experimentos.exportar_todos_ok", {{"n", exportados}, {"pasta", pasta}}));
}

void TelaExperimentos::importar() {
  app.sempre_no_topo(false);
  const std::string caminho = tk::dialogos().abrir_arquivo({.titulo = t("experimentos.importar"),
                                                            .tipos = TIPOS_PACOTE,
                                                            .pasta_inicial = {},
                                                            .nome_inicial = {},
                                                            .extensao_padrao = {},
                                                            .pai = {}});
  app.sempre_no_topo(true);
  if (caminho.empty()) return;

  const tk::Vida viva = vida();
  try {
    dados::Gerenciador l = loja();
    // The store's own reader, under its caps; the package is read again when
    // it is installed.
    const Json documento = dados::Gerenciador::ler_vorx(caminho);
    if (!documento.is_object()) throw dados::ErroLoja("experimento.json is not an object");
    const Json nome = documento.value("nome", Json(""));
    const std::string texto_nome = nome.is_string() ? nome.get<std::string>() : "";
    if (!texto_nome.empty() && l.nome_existe(ambiente_, texto_nome)) {
      const tk::Resposta resposta = tk::dialogos().mensagem(
          {.titulo = "Vorelian",
           .mensagem = t("experimentos.importar_duplicata", {{"nome", texto_nome}}),
           .icone = tk::Icone::pergunta,
           .botoes = tk::Botoes::sim_nao,
           .pai = {},
           .padrao = tk::Resposta::nao});
      if (resposta != tk::Resposta::sim) return;
    }
    l.importar(caminho, ambiente_);
    caixa(tk::Icone::info, t("experimentos.importar_ok"));
    if (viva.viva()) renderizar_lista();
  } catch (const dados::ErroDocumentoProfundo&) {
    caixa(tk::Icone::erro, t("experimentos.importar_profundo",
                             {{"n", dados::PROFUNDIDADE_MAXIMA_EXPERIMENTO}}));
  } catch (const std::exception&) {
    caixa(tk::Icone::erro, t("experimentos.importar_erro"));
  }
}

// --- Gallery window ---

TelaExperimentos::JanelaGaleria TelaExperimentos::abrir_galeria() {
  const int sh = app.sh();
  const MedidasJanelaGaleria m = medidas_janela_galeria(app.sw(), sh);
  auto& dlg = kit::criar<kit::JanelaDialogo>(app.janela());
  dlg.transitoria_de(app.janela());
  dlg.titulo(t("editor.galeria_titulo"));
  dlg.geometria(m.largura, m.altura);
  dlg.redimensionavel(true, true);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  dlg.sempre_no_topo(true);
  GaleriaEstimulos* galeria = nullptr;
  try {
    galeria = &kit::criar<GaleriaEstimulos>(dlg, OpcoesGaleriaEstimulos{.estimulos_salvos = {},
                                                                        .font_label = m.font_label,
                                                                        .font_ajuda = m.font_ajuda,
                                                                        .btn_h = m.btn_h,
                                                                        .sh = sh,
                                                                        .sw = m.largura});
  } catch (const std::exception&) {
    // The picture folder could not be made: no empty window stays behind.
    dlg.destroy();
    throw;
  }
  galeria->pack({.preencher = "both", .expandir = true, .padx = 10, .pady = 10});
  auto& fechar = kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = t("comum.fechar"),
                                                              .cor = kit::CORES.neutro,
                                                              .cor_hover = kit::CORES.neutro_hover,
                                                              .raio = m.raio,
                                                              .largura = 120,
                                                              .altura = m.btn_h,
                                                              .comando = [d] { d->destroy(); }});
  fechar.pack({.pady = {0, 10}});
  return {dlg, *galeria, fechar};
}

// --- Options menu ---

TelaExperimentos::MenuOpcoes TelaExperimentos::abrir_opcoes() {
  tk::update_idletasks();
  const int bx = btn_opcoes_->x_raiz(), by = btn_opcoes_->y_raiz();
  const int bw = btn_opcoes_->largura_atual();

  auto& popup = kit::criar<kit::JanelaPopup>(app.janela());
  const std::vector<AcaoOpcoes> entradas = entradas_opcoes(perfil_);
  const GeometriaMenu g = geometria_menu(sh_, entradas.size(), bx, by, bw);
  popup.geometria(g.largura, g.altura, g.x, g.y);
  auto& outer =
      kit::criar<kit::Quadro>(popup, kit::OpcoesQuadro{.cor = kit::tema().menu_opcoes.cor_lista,
                                                       .cor_borda = kit::CORES.borda,
                                                       .raio = 8,
                                                       .largura_borda = 1});
  outer.pack({.preencher = "both", .expandir = true});

  Contexto* raiz = &app;
  const auto acao_de = [this, raiz](AcaoOpcoes acao) -> std::function<void()> {
    switch (acao) {
      case AcaoOpcoes::importar:
        return [this] { importar(); };
      case AcaoOpcoes::importar_imagens:
        return [this] { partes_->importar_imagens(); };
      case AcaoOpcoes::galeria:
        return [this] { abrir_galeria(); };
      case AcaoOpcoes::exportar_todos:
        return [this] { exportar_todos(); };
      case AcaoOpcoes::historico:
        return [raiz] { raiz->navegar("historico"); };
      case AcaoOpcoes::manual:
        return [this] { abrir_manual(); };
    }
    return {};
  };
  kit::JanelaPopup* p = &popup;
  MenuOpcoes menu{popup, {}};
  for (AcaoOpcoes acao : entradas) {
    // The action runs from the root window's timer once the menu is gone;
    // the screen may be gone by then too.
    auto escolher = [p, raiz, viva = vida(), fn = acao_de(acao)] {
      p->destroy();
      raiz->janela().after(ESPERA_MENU_MS, [viva, fn] {
        if (viva.viva()) fn();
      });
    };
    auto& b = kit::criar<kit::Botao>(
        outer, kit::OpcoesBotao{.texto = rotulo_opcao(acao),
                                .fonte = kit::fonte(g.fonte),
                                .ancora = "w",
                                .cor = kit::TRANSPARENTE,
                                .cor_hover = kit::tema().menu_opcoes.cor_lista_hover,
                                .raio = 6,
                                .altura = g.altura_item,
                                .comando = std::move(escolher)});
    b.pack({.preencher = "x", .padx = g.pad, .pady = {g.pad, 0}});
    menu.entradas.push_back(&b);
  }
  // The popup closes when the focus leaves it (kit::JanelaPopup). A click in
  // the main window gives it the focus, as a window manager would; a
  // borderless full-screen window gets no such help.
  tk::bind(
      app.janela().tk(), "<ButtonPress>",
      [raiz](const tk::Evento&) { raiz->janela().forcar_foco(); }, popup.vida());
  popup.forcar_foco();
  return menu;
}

// --- Feedback ---

kit::Rotulo& TelaExperimentos::mostrar_toast(const std::string& mensagem) {
  auto& toast = kit::criar<kit::Rotulo>(*scroll_, kit::OpcoesRotulo{.texto = mensagem,
                                                                    .fonte = kit::fonte(12),
                                                                    .cor = "#1B3A1B",
                                                                    .cor_texto = "#81C784",
                                                                    .raio = 6});
  toast.pack({.preencher = "x", .padx = 8, .pady = {0, 4}});
  const tk::Obj primeiros = tk::chamar("pack", "slaves", scroll_->destino_filhos());
  if (const std::vector<tk::Obj> itens = primeiros.itens(); itens.size() > 1)
    tk::chamar("pack", "configure", toast.tk(), "-before", itens.front());
  scroll_->canvas()("yview", "moveto", 0);
  kit::Rotulo* r = &toast;
  toast.after(DURACAO_TOAST_MS, [r] { r->destroy(); });
  return toast;
}

TelaExperimentos::DialogoAviso TelaExperimentos::dlg_aviso(const std::string& mensagem) {
  const MedidasAviso m = medidas_aviso(app.sw(), sh_);
  app.sempre_no_topo(false);
  auto& dlg = criar_dialogo_oculto(app, "", m.largura, m.altura, m.x, m.y);
  dlg.sempre_no_topo(true);
  dlg.mostrar();
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  auto& rotulo = kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = mensagem,
                                                                .fonte = kit::fonte(m.fonte),
                                                                .justificar = "center",
                                                                .quebra = m.quebra});
  rotulo.pack({.expandir = true, .padx = 24, .pady = {20, 12}});
  Contexto* raiz = &app;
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
  dlg.protocolo("WM_DELETE_WINDOW", fechar);
  return {dlg, rotulo, ok};
}

}  // namespace vorelian::telas

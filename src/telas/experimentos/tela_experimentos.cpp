// The experiments browser: its bar, its banners and its list of cards; see
// tela_experimentos.h.
#include "telas/experimentos/tela_experimentos.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <set>
#include <tuple>
#include <utility>

#include "analytics/coletor.h"
#include "comum/python.h"
#include "dados/gerenciador.h"
#include "dados/perfis.h"
#include "fundacao/base.h"
#include "fundacao/instalacao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/post.h"
#include "sync/fila_status.h"
#include "sync/indice.h"
#include "telas/experimentos/caixas_experimentos.h"
#include "telas/manual/janela_manual.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/listagem_experimentos.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

// The id is always handled as text, because the same string keys status_pub_, the local versions
// and resumo_expandido_. A numeric id such as 7 goes through py_str, while a string is taken as it
// is, so it gains no quotes.
std::string TelaExperimentos::id_de(const Json& exp) {
  const Json id = exp.value("id", Json(""));
  return id.is_string() ? id.get<std::string>() : comum::py_str(id);
}

// Each size is a share of the screen height in whole-number division, with a floor that keeps text
// and buttons usable on small screens. At sh = 1080 the title is 1080 / 40 = 27 and a button is
// 1080 / 24 = 45 high; at sh = 600 those shares would be 15 and 25, so the floors 18 and 36 apply.
TelaExperimentos::Medidas TelaExperimentos::medidas(int sh) {
  return {.titulo = std::max(18, sh / 40),
          .item = std::max(14, sh / 58),
          .botao = std::max(13, sh / 62),
          .btn_h = std::max(36, sh / 24),
          .marca = std::max(20, sh / 28),
          .banner = std::max(12, sh / 65),
          .barra = std::max(20, sh / 45),
          .largura_voltar = std::max(90, sh / 10),
          .largura_sync = std::max(110, sh / 9),
          .largura_senha = std::max(125, sh / 8),
          .largura_novo = std::max(175, sh / 5)};
}

// Builds the widgets from top to bottom and fills the list last. renderizar_lista writes to the
// title, the bin buttons and the scroll area through plain pointers, so all of them must exist
// before it is first called. Without an environment in the session the screen works on "aula".
TelaExperimentos::TelaExperimentos(Contexto& app, std::unique_ptr<PartesExperimentos> partes)
    : Tela(app),
      partes_(partes ? std::move(partes) : criar_partes_experimentos()),
      ambiente_(app.sessao().ambiente.value_or("aula")),
      perfil_(app.sessao().perfil.value_or("")),
      sh_(app.sh()),
      m_(medidas(app.sh())) {
  // m_ is already set here by the initialiser list, and every later size comes from it or from
  // sh_; a later change of screen height does not resize this screen.
  criar_titulo_marca(*this, m_.marca, kit::Margem{sh_ / 25, 0});

  auto& cabecalho = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "transparent"});
  cabecalho.pack({.preencher = "x", .padx = 40, .pady = {sh_ / 30, 0}});
  lbl_titulo_ = &kit::criar<kit::Rotulo>(
      cabecalho, kit::OpcoesRotulo{.fonte = kit::fonte(m_.titulo, kit::Peso::negrito),
                                   .cor_texto = kit::CORES.texto});
  lbl_titulo_->pack({.lado = "left"});

  // The bar is packed before the list so that a long list never pushes it
  // out of the window; it still sits below the list.
  criar_barra();
  scroll_ = &kit::criar<ScrollRapido>(*this, kit::OpcoesQuadroRolavel{.cor = "gray15", .raio = 10});
  scroll_->configurar({.largura_barra = m_.barra});
  scroll_->pack({.preencher = "both", .expandir = true, .padx = 40, .pady = {12, 0}});

  // Banners are created after the list because mostrar_banner packs them relative to scroll_. They
  // stay unpacked, and so hidden, until there is something to report.
  criar_banners();
  // The parts are started once the widgets exist but before the first rendering, so states handed
  // over through carregar_badges in this call appear on the first cards without a second build.
  partes_->iniciar(*this);
  renderizar_lista();
  // The exchange takes the remembered position and empties it in the session, so it serves one
  // browser only; a browser opened later without a new lembrar_rolagem starts at the top.
  if (const std::optional<int> rolagem = std::exchange(app.sessao().rolagem_experimentos, {}))
    rolar_para(*rolagem);

  // These callbacks capture this, which holds because the timers end with the screen. The delays
  // are staggered so that the list is built first and the checks start one after another.
  if (!analytics::coletor::consent_mostrado()) after(600, [this] { partes_->mostrar_consent(); });
  after(2000, [this] { partes_->verificar_versao(); });
  after(3000, [this] { partes_->verificar_resultado_sync(); });
  after(3500, [this] { partes_->verificar_pacotes(); });
}

// Packing order decides the places. On the left come back, bin and synchronise; on the right the
// first one packed is the outermost, so from left to right they read options, new, settings,
// password.
void TelaExperimentos::criar_barra() {
  frame_btns_ = &kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "transparent"});
  frame_btns_->pack({.lado = "bottom", .preencher = "x", .padx = 20, .pady = {12, 20}});
  // Makes a button inside the bar but does not pack it: the caller chooses side and gap, or leaves
  // the button hidden. The defaults give the neutral look, so only buttons that stand out pass
  // colours.
  const auto botao = [this](std::string texto, int largura, std::function<void()> comando,
                            const char* cor = kit::CORES.neutro,
                            const char* hover = kit::CORES.neutro_hover,
                            kit::Peso peso = kit::Peso::normal) -> kit::Botao& {
    return kit::criar<kit::Botao>(*frame_btns_,
                                  kit::OpcoesBotao{.texto = std::move(texto),
                                                   .fonte = kit::fonte(m_.botao, peso),
                                                   .cor = cor,
                                                   .cor_hover = hover,
                                                   .raio = m_.btn_h / 4,
                                                   .largura = largura,
                                                   .altura = m_.btn_h,
                                                   .comando = std::move(comando)});
  };
  // Commands that leave the screen use this copy of the context pointer, since navigating destroys
  // the screen and with it the app member they would otherwise read through this.
  Contexto* raiz = &app;
  btn_voltar_ = &botao(t("comum.voltar"), m_.largura_voltar, [raiz] { raiz->navegar("perfil"); });
  btn_voltar_->pack({.lado = "left"});
  btn_lixeira_ = &botao(t("experimentos.lixeira_btn"), m_.largura_voltar,
                        [this] { toggle_lixeira(); });
  btn_lixeira_->pack({.lado = "left", .padx = {12, 0}});
  // Left unpacked on purpose: renderizar_lista shows it only while the bin has something in it. As
  // it is packed after all the others, it appears to the right of the synchronise button.
  btn_limpar_lixeira_ = &botao(
      "🗑 Limpar lixeira", std::max(110, sh_ / 9), [this] { confirmar_limpar_lixeira(); },
      kit::CORES.perigo, kit::CORES.perigo_hover);
  btn_sync_ = &botao("🔄 " + t("experimentos.sincronizar"), m_.largura_sync,
                     [this] { partes_->sincronizar(); });
  btn_sync_->pack({.lado = "left", .padx = {12, 0}});

  btn_senha_ = &botao(t("experimentos.alterar_senha"), m_.largura_senha,
                      [this] { partes_->alterar_senha(); });
  btn_senha_->pack({.lado = "right"});
  // When the profile's rules do not grant the settings, the button is not created at all and
  // btn_cfg_ stays null, so code that uses it must test the pointer first.
  if (dados::regras_do_perfil(perfil_).configuracoes) {
    btn_cfg_ = &botao(t("experimentos.configuracoes"), m_.largura_senha,
                      [this] { configuracoes(); });
    btn_cfg_->pack({.lado = "right", .padx = {0, 8}});
  }
  btn_novo_ = &botao(
      t("experimentos.novo"), m_.largura_novo,
      [this, raiz] {
        // The position must be read before navigating, while the scroll area still exists.
        lembrar_rolagem();
        raiz->navegar("editor", {});
      },
      kit::CORES.primario, kit::CORES.primario_hover, kit::Peso::negrito);
  btn_novo_->pack({.lado = "right", .padx = {0, 12}});
  btn_opcoes_ = &botao(t("experimentos.opcoes_btn"), m_.largura_sync, [this] { abrir_opcoes(); });
  btn_opcoes_->pack({.lado = "right", .padx = {0, 12}});
}

// Returns the banner unpacked and hands its label back through `rotulo`, so that the caller keeps
// both pointers and can change the text later without rebuilding the banner.
kit::Quadro& TelaExperimentos::criar_banner(const char* cor, const char* cor_texto,
                                            kit::Rotulo*& rotulo) {
  auto& banner = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = cor, .raio = 0, .altura = 46});
  // Without this the frame would shrink or grow to fit its label; the fixed height of 46 keeps the
  // banner the same size whatever the text.
  banner.pack_propagate(false);
  // Two lines fit: a long warning wraps before the close button.
  rotulo = &kit::criar<kit::Rotulo>(banner, kit::OpcoesRotulo{.texto = "",
                                                              .fonte = kit::fonte(m_.banner),
                                                              .justificar = "left",
                                                              .quebra = app.sw() - 180,
                                                              .cor_texto = cor_texto});
  rotulo->pack({.lado = "left", .preencher = "y", .padx = {16, 8}});
  return banner;
}

// The package banner gets its own action button first, then one loop gives every banner its close
// button. The close button only unpacks the banner: text and widgets remain, so a later message
// can show it again.
void TelaExperimentos::criar_banners() {
  banner_pacotes_ = &criar_banner("#1A2B4A", kit::CORES.texto_info, lbl_pacotes_);
  kit::criar<kit::Botao>(*banner_pacotes_,
                         kit::OpcoesBotao{.texto = "📦 " + t("pacotes.ver_pacotes"),
                                          .fonte = kit::fonte(m_.banner),
                                          .cor = kit::CORES.pacotes,
                                          .cor_hover = kit::CORES.pacotes_hover,
                                          .cor_texto = kit::CORES.texto_info,
                                          .raio = 7,
                                          .largura = 120,
                                          .altura = 30,
                                          .comando = [this] { partes_->abrir_dialog_pacotes(); }})
      .pack({.lado = "left", .padx = {0, 8}});
  banner_sync_ = &criar_banner("#1A3320", kit::CORES.texto_sucesso, lbl_sync_);
  banner_aviso_ = &criar_banner("#3E2C0A", kit::CORES.texto_aviso, lbl_aviso_);
  // Pairs each banner with the hover and text colours of its close button. The command keeps its
  // own copy of the banner pointer, because the loop's variable is gone by the time anyone clicks.
  for (auto [banner, hover, cor_texto] :
       {std::tuple{banner_pacotes_, kit::CORES.pacotes, kit::CORES.texto_info},
        std::tuple{banner_sync_, kit::CORES.sucesso_hover, kit::CORES.texto_sucesso},
        std::tuple{banner_aviso_, "#5D4210", kit::CORES.texto_aviso}}) {
    kit::criar<kit::Botao>(
        *banner, kit::OpcoesBotao{.texto = "×",
                                  .fonte = kit::fonte(14),
                                  .cor = "transparent",
                                  .cor_hover = hover,
                                  .cor_texto = cor_texto,
                                  .largura = 28,
                                  .altura = 28,
                                  .comando = [banner = banner] { banner->pack_forget(); }})
        .pack({.lado = "right", .padx = {0, 10}});
  }
}

// A banner already on screen is left where it is, so repeated messages do not reshuffle the stack.
// A hidden one goes directly above the list, and therefore below any banner that was shown
// earlier.
void TelaExperimentos::mostrar_banner(kit::Quadro& banner) {
  if (banner.gerenciado()) return;
  banner.pack({.preencher = "x", .padx = 40, .pady = {12, 0}, .antes = scroll_});
}

// Handles the result of one synchronisation pass: decides whether the banner goes, stays or gets a
// new text, then composes that text, rebuilds the list and shows the banner. Counts of zero are
// left out, so 2 new and 1 updated read "2 novos, 1 atualizado".
void TelaExperimentos::exibir_recebidos(const sync::ResultadoSync& r) {
  std::vector<std::string> partes;
  if (r.novos > 0) partes.push_back(std::to_string(r.novos) + " novo" + (r.novos > 1 ? "s" : ""));
  if (r.atualizados > 0)
    partes.push_back(std::to_string(r.atualizados) + " atualizado" +
                     (r.atualizados > 1 ? "s" : ""));
  // Experiments moved to the bin count as news too, so a pass that only binned something still
  // shows the banner.
  const bool algo = !partes.empty() || !r.lixeira.empty();
  const auto agora = std::chrono::steady_clock::now();
  // With news shown at 0 s, an empty pass at 15 s leaves the banner up and one at 25 s removes it,
  // as the limit is 20 s. Before any news the limit is the clock's epoch, so an empty pass simply
  // hides a banner that is hidden already.
  if (modo_lixeira_ || (!algo && agora >= recebidos_ate_)) {
    banner_sync_->pack_forget();
    return;
  }
  if (!algo) return;  // shown only a moment ago: it stays to be read
  std::string texto;
  // Joins sentences with the right punctuation: nothing before the first, a space after a text
  // that already ends in a full stop, and ". " otherwise, so "2 novos" followed by "X" gives "2
  // novos. X".
  const auto juntar = [&texto](const std::string& frase) {
    texto += (texto.empty() ? "" : texto.ends_with('.') ? " " : ". ") + frase;
  };
  if (!partes.empty()) {
    texto = "Experimento(s) recebido(s) de outra máquina: ";
    for (size_t i = 0; i < partes.size(); ++i) texto += (i > 0 ? ", " : "") + partes[i];
  }
  if (r.conflitos > 0) {
    // Builds a quoted list: the copies A and B become "A", "B". The closing quote is added only if
    // there was a name, so an empty list does not leave a stray quote.
    std::string nomes;
    for (const std::string& nome : r.copias) nomes += (nomes.empty() ? "\"" : "\", \"") + nome;
    if (!nomes.empty()) nomes += "\"";
    juntar(t("experimentos.lab_conflito_recebido", {{"n", r.conflitos}, {"nomes", nomes}}));
  }
  // Nothing of this machine's goes to the bin untold.
  for (const sync::MovidoLixeira& movido : r.lixeira)
    juntar(t(movido.motivo == sync::MovidoLixeira::Motivo::edicao
                 ? "experimentos.lab_lixeira_edicao"
                 : "experimentos.lab_lixeira_homonimo",
             {{"nome", movido.nome}}));
  renderizar_lista();  // the banner never announces a card the list does not show
  lbl_sync_->configurar({.texto = texto});
  mostrar_banner(*banner_sync_);
  // Only a pass with news moves the limit, and it counts from that pass, so frequent empty passes
  // cannot keep the banner up beyond it.
  recebidos_ate_ = agora + std::chrono::milliseconds(MS_LEITURA_RECEBIDOS);
}

// Unlike the received banner this one has no time limit: it stays until the text is emptied or
// someone closes it. If it is already up, only its text changes.
void TelaExperimentos::avisar_laboratorio(const std::string& texto) {
  if (texto.empty()) {
    banner_aviso_->pack_forget();
    return;
  }
  lbl_aviso_->configurar({.texto = texto});
  mostrar_banner(*banner_aviso_);
}

void TelaExperimentos::exibir_banner_pacotes(const std::string& texto) {
  lbl_pacotes_->configurar({.texto = texto});
  mostrar_banner(*banner_pacotes_);
}

// The states must be stored before the rendering, since each card takes its laboratory button and
// texts from them while it is being built.
void TelaExperimentos::aplicar_badges(std::map<std::string, Json> status, bool conhecido) {
  carregar_badges(std::move(status), conhecido);
  renderizar_lista();
}

// Replaces the whole map rather than merging, so an experiment absent from the new one loses its
// state. Cards already built keep their old look until the next rendering.
void TelaExperimentos::carregar_badges(std::map<std::string, Json> status, bool conhecido) {
  status_pub_ = std::move(status);
  lab_conhecido_ = conhecido;
}

// Discards all the cards and builds them again from the store, so no card has to be patched after
// a change. Title and bin buttons are set even when reading fails. State that must outlive a
// rebuild, such as open summaries, is kept in the screen and not in the cards.
void TelaExperimentos::renderizar_lista() {
  // Everything in the list goes, toasts included.
  for (const tk::Obj& filho : tk::chamar("winfo", "children", scroll_->destino_filhos()).itens())
    tk::chamar("destroy", filho);
  // The entries hold plain pointers to the widgets just destroyed, so they go at once, before
  // anything can fail or return early; the same holds for aviso_lista_.
  itens_.clear();
  aviso_lista_ = nullptr;

  const bool aula = ambiente_ == "aula";
  std::vector<Json> experimentos;
  std::string erro;
  // A failure is kept as text instead of leaving the method, so the title and buttons below still
  // match the view. The list is then empty, which also hides the button that empties the bin.
  try {
    if (modo_lixeira_) {
      experimentos = loja().listar_lixeira(ambiente_);
    } else {
      // Only the normal list is sorted by name; the bin keeps the order in which the store returns
      // it.
      experimentos = ordenar_por_nome(loja().listar(ambiente_));
    }
  } catch (const std::exception& e) {
    erro = t("experimentos.erro_lista") + "\n" + e.what();
  }
  if (modo_lixeira_) {
    lbl_titulo_->configurar(
        {.texto = t(aula ? "experimentos.lixeira_aula" : "experimentos.lixeira_pesquisa")});
    btn_lixeira_->configurar({.texto = t("experimentos.voltar_lista")});
  } else {
    lbl_titulo_->configurar(
        {.texto = t(aula ? "experimentos.titulo_aula" : "experimentos.titulo_pesquisa")});
    btn_lixeira_->configurar({.texto = t("experimentos.lixeira_btn")});
  }
  // Emptying makes sense only in the bin view and with something in it. The test for an already
  // packed button avoids packing it again on every rendering.
  if (modo_lixeira_ && !experimentos.empty()) {
    if (!btn_limpar_lixeira_->gerenciado())
      btn_limpar_lixeira_->pack({.lado = "left", .padx = {8, 0}});
  } else {
    btn_limpar_lixeira_->pack_forget();
  }

  // An error takes precedence over the "empty" text, since a list that failed to load is empty as
  // well and would otherwise look as if there were no experiments.
  if (!erro.empty() || experimentos.empty()) {
    const std::string texto =
        !erro.empty() ? erro
                      : t(modo_lixeira_ ? "experimentos.lixeira_vazia" : "experimentos.vazio");
    aviso_lista_ = &kit::criar<kit::Rotulo>(
        *scroll_,
        kit::OpcoesRotulo{.texto = texto,
                          .fonte = kit::fonte(m_.item),
                          .justificar = "center",
                          .quebra = erro.empty() ? 0 : app.sw() / 2,
                          .cor_texto = erro.empty() ? kit::CORES.texto_apagado : kit::CORES.erro});
    aviso_lista_->pack({.pady = 30});
    return;
  }
  // The local versions are read once for the whole list and passed to every card, rather than read
  // again for each one.
  const std::map<std::string, sync::VersaoLocal> versoes = sync::ler_versoes_locais();
  for (const Json& exp : experimentos) adicionar_item(exp, versoes);
}

// Builds one card in three steps: works out its content with montar_cartao, creates the texts and
// buttons, then packs the buttons in the order they were collected and stores the item. The click
// handlers copy what they need, because `item` and the references into it do not outlive this
// call.
void TelaExperimentos::adicionar_item(const Json& exp,
                                      const std::map<std::string, sync::VersaoLocal>& versoes) {
  const std::string id = id_de(exp);
  // An experiment without a laboratory entry gives a null status, which montar_cartao receives as
  // such. find is used because operator[] would add an empty entry to the map.
  const auto entrada = status_pub_.find(id);
  const Json* status = entrada == status_pub_.end() ? nullptr : &entrada->second;
  const auto versao = versoes.find(id);
  // Whether the experiment changed since publication is asked only if there is a status object to
  // compare with. No local version is passed as nullopt, so that the comparison can tell it from a
  // recorded one.
  const bool alterado =
      status != nullptr && status->is_object() &&
      sync::alterado_desde_versao(
          exp, versao == versoes.end() ? std::nullopt : std::optional(versao->second),
          sync::campo_texto(*status, "publicado_em"));
  ItemCartao item;
  item.experimento = exp;
  item.cartao = montar_cartao(exp, status, ambiente_, perfil_, lab_conhecido_, alterado);
  const Cartao& c = item.cartao;
  // Secondary texts are three points smaller than the title but not below 11: an item size of 18
  // gives 15, the minimum of 14 gives 11.
  const int fonte_menor = std::max(11, m_.item - 3);

  item.row =
      &kit::criar<kit::Quadro>(*scroll_, kit::OpcoesQuadro{.cor = kit::CORES.linha, .raio = 8});
  item.row->pack({.preencher = "x", .padx = 8, .pady = 5});
  auto& parte1 = kit::criar<kit::Quadro>(*item.row, kit::OpcoesQuadro{.cor = "transparent"});
  parte1.pack({.preencher = "x", .padx = 12, .pady = {10, 6}});
  auto& linha_titulo = kit::criar<kit::Quadro>(parte1, kit::OpcoesQuadro{.cor = "transparent"});
  linha_titulo.pack({.preencher = "x", .ancora = "w"});
  // The dates take their room first; a long name is cut to what is left.
  if (!c.datas.empty()) {
    item.lbl_datas = &kit::criar<kit::Rotulo>(
        linha_titulo, kit::OpcoesRotulo{.texto = c.datas,
                                        .fonte = kit::fonte(std::max(10, m_.item - 3)),
                                        .ancora = "e",
                                        .cor_texto = kit::CORES.texto_apagado});
    item.lbl_datas->pack({.lado = "right", .padx = {12, 0}});
  }
  item.lbl_titulo = &kit::criar<kit::Rotulo>(
      linha_titulo, kit::OpcoesRotulo{.texto = c.titulo,
                                      .fonte = kit::fonte(m_.item, kit::Peso::negrito),
                                      .ancora = "w",
                                      .reticencias = true,
                                      .cor_texto = kit::CORES.texto_forte});
  item.lbl_titulo->pack({.lado = "left", .preencher = "x", .expandir = true});
  kit::criar<kit::Rotulo>(parte1, kit::OpcoesRotulo{.texto = c.info,
                                                    .fonte = kit::fonte(fonte_menor),
                                                    .ancora = "w",
                                                    .cor_texto = kit::CORES.texto_apagado})
      .pack({.ancora = "w"});
  if (!c.aviso.empty()) {
    item.lbl_aviso = &kit::criar<kit::Rotulo>(parte1, kit::OpcoesRotulo{.texto = c.aviso,
                                                                        .fonte = kit::fonte(fonte_menor),
                                                                        .ancora = "w",
                                                                        .cor_texto = "#E65100"});
    item.lbl_aviso->pack({.ancora = "w"});
  }
  auto& acoes = kit::criar<kit::Quadro>(parte1, kit::OpcoesQuadro{.cor = "transparent"});
  acoes.pack({.pady = {8, 0}, .ancora = "w"});

  const int bw = std::max(80, sh_ / 12);
  std::vector<kit::Widget*> ordem;  // the row's widgets, left to right
  // Creates a button and notes it in `ordem` without packing it; the gaps depend on which button
  // is last, and that is known only at the end. A width of 0 means the common width bw, and
  // textos_largura lists texts the button must be wide enough for.
  const auto botao = [&](std::string texto, const std::string& cor, const std::string& hover,
                         std::function<void()> comando, int largura = 0,
                         std::optional<std::string> cor_texto = {},
                         std::vector<std::string> textos_largura = {}) -> kit::Botao* {
    auto& b = kit::criar<kit::Botao>(acoes, kit::OpcoesBotao{.texto = std::move(texto),
                                                             .fonte = kit::fonte(m_.botao),
                                                             .cor = cor,
                                                             .cor_hover = hover,
                                                             .cor_texto = cor_texto,
                                                             .raio = m_.btn_h / 4,
                                                             .largura = largura > 0 ? largura : bw,
                                                             .textos_largura = std::move(textos_largura),
                                                             .altura = m_.btn_h,
                                                             .comando = std::move(comando)});
    ordem.push_back(&b);
    return &b;
  };

  BotoesCartao& b = item.botoes;
  // In the bin a card offers only restoring and final deletion. The other pointers in BotoesCartao
  // stay null there, and so does `bloco`.
  if (modo_lixeira_) {
    b.restaurar = botao(t("experimentos.restaurar"), kit::CORES.sucesso, kit::CORES.sucesso_hover,
                        [this, id] { restaurar(id); }, std::max(90, sh_ / 11));
    b.excluir_permanente = botao(t("experimentos.excluir_perm"), kit::CORES.perigo,
                                 kit::CORES.perigo_hover, [this, id] { excluir_permanente(id); });
  } else {
    Contexto* raiz = &app;
    // The handler holds its own copy of the record, so the editor opens the experiment as it was
    // when the card was built. The scroll position is saved first, while this screen still exists.
    b.editar = botao(t("experimentos.editar"), kit::CORES.primario, kit::CORES.primario_hover,
                     [this, raiz, exp] {
                       lembrar_rolagem();
                       raiz->navegar("editor", {.experimento = exp});
                     });
    b.testar = botao(
        t("experimentos.testar"), kit::CORES.aviso, kit::CORES.aviso_hover,
        [this, exp] { pre_teste(exp); }, 0, kit::CORES.texto_sobre_claro);
    // A publication or a visibility change rebuilds the card with another
    // state text, and without the availability button: the state button is
    // as wide as its widest text and the availability button's place stays
    // held, so that no button moves under the pointer.
    if (c.lab) {
      // The action is copied out because `c` refers to a local item that is moved away at the end.
      // An action other than the two tested in the handler makes the button do nothing.
      const AcaoLab acao = c.lab->acao;
      b.lab = botao(
          c.lab->botao.texto, c.lab->botao.cor, c.lab->botao.cor_hover,
          [this, exp, acao] {
            if (acao == AcaoLab::publicar) partes_->publicar(exp);
            if (acao == AcaoLab::visibilidade) partes_->popup_estado_publicado(exp);
          },
          0, {}, textos_estado_lab(ambiente_));
    }
    // When there is no availability button, a transparent one without text is still made, because
    // its required width is what has to be kept free.
    const BotaoCartao disponivel = c.disponivel.value_or(BotaoCartao{"", "transparent", "transparent"});
    b.disponivel = botao(
        disponivel.texto, disponivel.cor, disponivel.cor_hover,
        [this, exp] { toggle_disponivel(exp); }, 0, {}, textos_disponivel(ambiente_));
    if (!c.disponivel) {
      // Only its place: a blank frame as wide as the button would be.
      const int largura = b.disponivel->largura_requerida();
      b.disponivel->destroy();
      // The trial button is destroyed, so it must leave `ordem` as well; otherwise the packing
      // loop at the end would use a widget that no longer exists. The blank frame takes over its
      // position.
      ordem.pop_back();
      b.disponivel = nullptr;
      auto& vaga = kit::criar<kit::Quadro>(acoes, kit::OpcoesQuadro{.cor = "transparent"});
      vaga.tk()("configure", "-width", largura, "-height", 1);
      ordem.push_back(&vaga);
    }
    b.duplicar = botao(t("experimentos.duplicar"), kit::CORES.duplicar, kit::CORES.duplicar_hover,
                       [this, exp] { duplicar(exp); });
    b.exportar = botao(t("experimentos.exportar_outro"), "#5D4037", "#3E2723",
                       [this, exp] { exportar(exp); });
    // operator[] adds the id as false when it is new, so summaries start closed. The value lives
    // in the screen, so an open summary is open again after the list is rebuilt.
    const bool expandido = resumo_expandido_[id];
    // Created without a command, because the command needs both the summary block and this very
    // button, and neither pointer is available yet.
    b.resumo = botao((expandido ? "▲ " : "▼ ") + t("experimentos.resumo"),
                     expandido ? "#1E4D2B" : kit::CORES.neutro,
                     expandido ? "#145220" : kit::CORES.neutro_hover, {});
    b.excluir = botao(t("experimentos.excluir"), kit::CORES.perigo, kit::CORES.perigo_hover,
                      [this, id] { excluir(id); });

    item.bloco =
        &kit::criar<kit::Quadro>(*item.row, kit::OpcoesQuadro{.cor = kit::CORES.cartao, .raio = 4});
    const kit::Fonte mono{.familia = "Courier New", .tamanho = std::max(10, m_.item - 4)};
    // Only the outer edges get padding: the first line has 2 above and the last has 2 below, so
    // the lines in between sit close together. A single line is both first and last and gets both.
    for (size_t i = 0; i < c.resumo.size(); ++i) {
      kit::criar<kit::Rotulo>(*item.bloco, kit::OpcoesRotulo{.texto = c.resumo[i],
                                                             .fonte = mono,
                                                             .ancora = "w",
                                                             .justificar = "left",
                                                             .cor_texto = kit::CORES.texto_suave})
          .pack({.padx = 6,
                 .pady = {i == 0 ? 2 : 0, i + 1 == c.resumo.size() ? 2 : 0},
                 .ancora = "w"});
    }
    // Copies of the pointers for the handler: the widgets stay, but `item` and `b` are local and
    // must not be captured by reference.
    kit::Quadro* bloco = item.bloco;
    kit::Botao* btn_resumo = b.resumo;
    btn_resumo->configurar(
        {.comando = [this, id, bloco, btn_resumo] { toggle_resumo(id, *bloco, *btn_resumo); }});
    if (expandido) bloco->pack({.preencher = "x", .padx = 12, .pady = {0, 10}});
  }
  // A gap of 6 follows every widget except the last, so three widgets get 6, 6 and 0. The blank
  // frame counts as one of them and keeps its gap too.
  for (size_t i = 0; i < ordem.size(); ++i)
    ordem[i]->pack({.lado = "left", .padx = {0, i + 1 < ordem.size() ? 6 : 0}});
  // Moving the item leaves the widgets untouched, as it holds only pointers to them. `c` and `b`
  // refer to the moved item, so nothing may use them after this line.
  itens_.push_back(std::move(item));
}

// Opens or closes the summary in place, without rendering the list, so the scroll position and the
// other cards are not disturbed. The packing options, colours and arrows repeat those in
// adicionar_item and must be changed together with them, or a card would look different after a
// rebuild.
void TelaExperimentos::toggle_resumo(const std::string& exp_id, kit::Quadro& bloco,
                                     kit::Botao& botao) {
  const bool novo = !resumo_expandido_[exp_id];
  resumo_expandido_[exp_id] = novo;
  if (novo) {
    bloco.pack({.preencher = "x", .padx = 12, .pady = {0, 10}});
    botao.configurar({.texto = "▲ " + t("experimentos.resumo"), .cor = "#1E4D2B", .cor_hover = "#145220"});
  } else {
    bloco.pack_forget();
    botao.configurar({.texto = "▼ " + t("experimentos.resumo"), .cor = kit::CORES.neutro, .cor_hover = kit::CORES.neutro_hover});
  }
}

// Rendering reads modo_lixeira_, so the flag is flipped first. Open summaries are remembered
// across the switch, since resumo_expandido_ is not cleared.
void TelaExperimentos::toggle_lixeira() {
  modo_lixeira_ = !modo_lixeira_;
  if (modo_lixeira_) banner_sync_->pack_forget();  // it tells of the list, not of the bin
  renderizar_lista();
  // The old scroll position belonged to the other list and would mean nothing in this one, so the
  // view goes back to the top.
  scroll_->canvas()("yview", "moveto", 0);
}

// The common path for changes to the store. Opening the store is inside the try as well, so that
// failure is also reported here and not thrown at the caller. Callers use the result to decide
// whether to inform the laboratory.
bool TelaExperimentos::alterar_loja(const std::function<void(dados::Gerenciador&)>& mudanca) {
  bool feito = false;
  try {
    dados::Gerenciador l = loja();
    mudanca(l);
    // Reached only if the change did not throw; after a failure the method returns false.
    feito = true;
  } catch (const std::exception& e) {
    tk::dialogos().mensagem({.titulo = "Vorelian",
                             .mensagem = e.what(),
                             .icone = tk::Icone::erro,
                             .botoes = tk::Botoes::ok,
                             .pai = {}});
  }
  // Rendered after a failure too, since the change may have been made in part and the list must
  // show what the store really holds.
  renderizar_lista();
  return feito;
}

// The laboratory hears of a change only once it is made here and shown.
void TelaExperimentos::excluir(const std::string& exp_id) {
  // If the local deletion fails, the condition is false and no status is sent, so the laboratory
  // does not list as binned an experiment that is still active here.
  if (alterar_loja([&](dados::Gerenciador& l) { l.excluir(ambiente_, exp_id); }))
    sync_status_servidor(exp_id, sync::LIXEIRA);
}

void TelaExperimentos::restaurar(const std::string& exp_id) {
  // Restored experiments come back hidden in the laboratory; once the index
  // says so, the laboratory is read again, so that this machine's copy (and
  // what participants are offered) follows before the next periodic pass.
  if (alterar_loja([&](dados::Gerenciador& l) { l.restaurar(ambiente_, exp_id); }))
    sync_status_servidor(exp_id, sync::ATIVO_OCULTO, true);
}

// Sends DELETADO instead of LIXEIRA, so that the index can tell a final deletion from an
// experiment that can still be restored.
void TelaExperimentos::excluir_permanente(const std::string& exp_id) {
  if (alterar_loja([&](dados::Gerenciador& l) { l.excluir_permanente(ambiente_, exp_id); }))
    sync_status_servidor(exp_id, sync::DELETADO);
}

void TelaExperimentos::toggle_disponivel(const Json& exp) {
  const std::string id = id_de(exp);
  // A record without the field counts as available, so the first press hides it. py_verdadeiro
  // applies Python's idea of truth, under which 0 or an empty string counts as hidden and the
  // press makes it available.
  const bool novo = !comum::py_verdadeiro(exp.value("disponivel", Json(true)));
  if (!definir_disponivel(id, novo)) return;
  // The laboratory is told only about experiments with a non-empty status entry; for the others
  // the flag stays a local matter.
  const auto entrada = status_pub_.find(id);
  if (entrada != status_pub_.end() && !entrada->second.empty())
    sync_status_servidor(id, novo ? sync::ATIVO_VISIVEL : sync::ATIVO_OCULTO);
}

// Changes only the local flag and sends nothing to the laboratory; a caller that wants the index
// to follow sends the status itself, as toggle_disponivel does.
bool TelaExperimentos::definir_disponivel(const std::string& exp_id, bool valor) {
  return alterar_loja([&](dados::Gerenciador& l) { l.set_disponivel(ambiente_, exp_id, valor); });
}

void TelaExperimentos::sync_status_servidor(const std::string& exp_id, const std::string& status,
                                            bool reler) {
  const std::string g = grupo_da_instalacao();
  if (g.empty()) return;
  // Stays empty unless a new reading was asked for. The follow-up goes through tk::post with
  // vida(), because the answer comes later from the background queue, when this screen may already
  // be gone, and the reading works on the screen.
  std::function<void()> depois;
  if (reler)
    depois = [vida = vida(), this] { tk::post(vida, [this] { partes_->reler_laboratorio(); }); };
  sync::enfileirar_status_index(exp_id, g, status, std::move(depois));
}

// The dialog receives oferta_update_ and a command that confirms the update through the parts, so
// the dialog itself need not know them.
void TelaExperimentos::configuracoes() {
  abrir_dialogo_configuracoes(app, sh_, vida(), oferta_update_, [this] { partes_->confirmar_update(); });
}

// Turns the visible fraction into pixels, because a fraction would point elsewhere once the list
// has grown or shrunk. With a content height of 2000 and a first visible fraction of 0.25 it
// stores 500; the added 0.5 rounds to the nearest pixel.
void TelaExperimentos::lembrar_rolagem() {
  const int altura = static_cast<int>(
      tk::chamar("winfo", "reqheight", scroll_->interior().tk()).inteiro());
  // A list shorter than its window is measured by the window's height, hence the larger of the
  // two; rolar_para divides by the same quantity, so the two methods must stay in step.
  const int vista = static_cast<int>(tk::chamar("winfo", "height", scroll_->canvas()).inteiro());
  app.sessao().rolagem_experimentos =
      static_cast<int>(scroll_->yview().first * std::max(altura, vista) + 0.5);
}

// The reverse of lembrar_rolagem: 500 stored pixels in a list now 2500 high become the fraction
// 0.2.
void TelaExperimentos::rolar_para(int pixels) {
  // The list has its height only once Tk has laid it out: the first time
  // the inner frame is sized, the view moves there.
  rolagem_pendente_ = pixels;
  scroll_->interior().bind("<Configure>", [this](const tk::Evento&) {
    const int altura = static_cast<int>(
        tk::chamar("winfo", "reqheight", scroll_->interior().tk()).inteiro());
    // Tk reports a size of 1 before the layout is done, so such events are skipped and the request
    // stays pending. The binding itself remains, and once the request has been met this test makes
    // later size changes harmless to the user's own scrolling.
    if (!rolagem_pendente_ || altura <= 1) return;
    const int vista = static_cast<int>(tk::chamar("winfo", "height", scroll_->canvas()).inteiro());
    scroll_->canvas()("yview", "moveto",
                      static_cast<double>(*rolagem_pendente_) / std::max(altura, vista));
    rolagem_pendente_.reset();
  });
}

// Prepares the session first and navigates second, as the next screen can learn only from the
// session that this is a pre-test and where it was started.
void TelaExperimentos::pre_teste(const Json& exp) {
  lembrar_rolagem();
  // Copied into the session because `exp` may belong to the card's button, which disappears with
  // this screen.
  app.sessao().experimento = exp;
  app.sessao().pre_teste = true;
  app.sessao().pre_teste_origem = "experimentos";
  // Navigating destroys this screen: from here on only the context is used.
  Contexto* raiz = &app;
  try {
    raiz->navegar("execucao");
  } catch (const std::exception& e) {
    // The old screen is gone and no new one stands: bring the browser back
    // rather than leave an empty window.
    raiz->navegar("experimentos");
    // Shown after the browser is back, so the message appears over a working screen. It has no
    // parent window given, as the screen that started the pre-test no longer exists.
    tk::dialogos().mensagem({.titulo = "Vorelian™",
                             .mensagem = t("experimentos.pre_teste_erro") + "\n\n" + e.what(),
                             .icone = tk::Icone::erro,
                             .botoes = tk::Botoes::ok,
                             .pai = {}});
  }
}

// The namespace must be written out: a plain abrir_manual here would find this method itself and
// not the function that opens the window.
void TelaExperimentos::abrir_manual() { telas::abrir_manual(app); }

}  // namespace vorelian::telas

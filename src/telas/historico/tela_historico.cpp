// The history screen; see tela_historico.h.
#include "telas/historico/tela_historico.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <thread>

#include "comum/arquivo.h"
#include "dados/historico.h"
#include "dados/perfis.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/instalacao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/post.h"
#include "sync/maquina.h"
#include "telas/historico/historico_tabela.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using kit::Peso;
using Json = nlohmann::ordered_json;

constexpr const char* TITULO_MENSAGENS = "Vorelian™";

// A failed load in the user's words: whether the backend could be reached.
std::string texto_da_falha(const std::exception& e) {
  // The first match decides the message. An answer that came back as an error or was too large is
  // picked out before the general `ErroHttp`, which is reported as a connection failure. Any other
  // exception shows its own text as the detail.
  if (dynamic_cast<const http::ErroResposta*>(&e) || dynamic_cast<const http::ErroCorpoGrande*>(&e))
    return t("historico.erro_resposta");
  if (dynamic_cast<const http::ErroHttp*>(&e)) return t("historico.erro_conexao");
  return t("historico.erro_outro", {{"detalhe", e.what()}});
}

void mensagem(const std::string& texto, tk::Icone icone) {
  tk::dialogos().mensagem({.titulo = TITULO_MENSAGENS, .mensagem = texto, .icone = icone, .pai = {}});
}

}  // namespace

// `var_ambiente_` is computed from `perfil_`, so `perfil_` has to be declared first in the class:
// members are initialised in declaration order, not in the order of this list. A profile without
// `historico_completo` starts on "Pesquisa" and gets no environment menu, so the local filter
// stays on that value.
TelaHistorico::TelaHistorico(Contexto& app)
    : Tela(app),
      sh_(app.sh()),
      sw_(app.sw()),
      perfil_(app.sessao().perfil.value_or("")),
      var_ambiente_(dados::regras_do_perfil(perfil_).historico_completo ? "Todos" : "Pesquisa"),
      var_maquina_("Todas"),
      var_periodo_("30 dias"),
      var_exp_("Todos") {
  criar_layout();
  // The layout has to exist first, because `carregar` writes to the footer and clears the table
  // straight away. The load starts from the event loop, after this constructor has returned.
  after(150, [this] { carregar(); });
}

void TelaHistorico::criar_layout() {
  criar_cabecalho();

  auto& barra = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "gray13", .raio = 0});
  barra.pack({.preencher = "x"});
  filtros_ = &kit::criar<kit::Quadro>(barra, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  filtros_->pack({.preencher = "x", .padx = 16, .pady = 8});

  const int fnt_lbl = std::max(11, sh_ / 85);
  int col = 0;
  // Each filter takes two grid columns, the label at `col` and its menu at `col + 1`, and leaves
  // `col` at the next free one. With four filters the labels sit at 0, 2, 4 and 6, the menus at 1,
  // 3, 5 and 7, and the export button at 8. The first label has no left padding.
  const auto add_filtro = [&](const char* rotulo, auto criar_widget) {
    kit::criar<kit::Rotulo>(*filtros_, kit::OpcoesRotulo{.texto = rotulo,
                                                         .fonte = kit::fonte(fnt_lbl),
                                                         .cor_texto = kit::CORES.texto_suave})
        .grid({.linha = 0, .coluna = col, .grudar = "w", .padx = {col == 0 ? 0 : 8, 4}});
    ++col;
    criar_widget(col);
    ++col;
  };
  std::vector<std::string> periodos;
  for (const auto& p : historico::PERIODOS) periodos.emplace_back(p.rotulo);
  // Without this menu `opt_ambiente_` is not assigned here, so code that uses it has to allow for
  // a profile with restricted history.
  if (dados::regras_do_perfil(perfil_).historico_completo) {
    add_filtro("Ambiente:", [&](int c) {
      opt_ambiente_ = &criar_menu(c, {"Todos", "Aula", "Pesquisa"}, var_ambiente_,
                                  std::max(100, sh_ / 11), false);
    });
  }
  // The machine and experiment menus start with their catch-all value only; `exibir_dados` fills
  // them from the records that arrive.
  add_filtro("Máquina:", [&](int c) {
    opt_maquina_ = &criar_menu(c, {"Todas"}, var_maquina_, std::max(120, sh_ / 10), false);
  });
  // The period is the one menu that starts a new load, since it is part of the query sent to the
  // backend. The others narrow the list already in memory.
  add_filtro("Período:", [&](int c) {
    opt_periodo_ = &criar_menu(c, periodos, var_periodo_, std::max(90, sh_ / 13), true);
  });
  add_filtro("Experimento:", [&](int c) {
    opt_exp_ = &criar_menu(c, {"Todos"}, var_exp_, std::max(170, sh_ / 8), false);
  });

  btn_exportar_ = &kit::criar<kit::Botao>(
      *filtros_, kit::OpcoesBotao{.texto = "Exportar CSV",
                                  .fonte = kit::fonte(std::max(11, sh_ / 85)),
                                  .cor = "gray30",
                                  .cor_hover = "gray38",
                                  .largura = std::max(110, sh_ / 11),
                                  .altura = std::max(30, sh_ / 32),
                                  .comando = [this] { exportar_csv(); }});
  btn_exportar_->grid({.linha = 0, .coluna = col, .grudar = "w", .padx = {12, 0}});
  // The empty column after the button takes all the spare width, which keeps the filters together
  // at the left.
  filtros_->grid_columnconfigure(col + 1, 1);

  grade_ = &kit::criar<GradeHistorico>(*this, sh_, sw_, [this](const Json& r) { mostrar_detalhe(r); });
  grade_->pack({.preencher = "both", .expandir = true});
  lbl_rodape_ =
      &kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = "Carregando...",
                                                        .fonte = kit::fonte(std::max(11, sh_ / 88)),
                                                        .ancora = "w",
                                                        .cor_texto = kit::CORES.texto_dica});
  // Packed from the bottom ahead of the table, so a short window squeezes
  // the table, never the footer.
  lbl_rodape_->pack(
      {.lado = "bottom", .preencher = "x", .padx = 14, .pady = {3, 5}, .antes = grade_});
}

void TelaHistorico::criar_cabecalho() {
  auto& cab = kit::criar<kit::Quadro>(
      *this, kit::OpcoesQuadro{.cor = "gray15", .raio = 0, .altura = std::max(55, sh_ / 18)});
  cab.pack({.preencher = "x"});
  // Without this the bar would shrink or grow to fit its children and lose the height given above.
  cab.pack_propagate(false);
  // The button's command captures the context and not the screen, so it reads no member of this
  // object when it navigates away.
  Contexto* raiz = &app;
  btn_voltar_ = &kit::criar<kit::Botao>(cab, kit::OpcoesBotao{.texto = "←",
                                                              .fonte = kit::fonte(std::max(16, sh_ / 50)),
                                                              .cor = kit::TRANSPARENTE,
                                                              .cor_hover = "gray25",
                                                              .largura = std::max(44, sh_ / 22),
                                                              .altura = std::max(34, sh_ / 28),
                                                              .comando = [raiz] {
                                                                raiz->navegar("experimentos");
                                                              }});
  btn_voltar_->pack({.lado = "left", .padx = {8, 0}, .pady = 8});
  criar_titulo_marca(cab, std::max(18, sh_ / 50));
  kit::criar<kit::Rotulo>(cab, kit::OpcoesRotulo{.texto = "Histórico de Experimentos",
                                                 .fonte = kit::fonte(std::max(15, sh_ / 55), Peso::negrito),
                                                 .cor_texto = "gray80"})
      .pack({.lado = "left", .padx = 12});
}

kit::MenuOpcoes& TelaHistorico::criar_menu(int coluna, std::vector<std::string> valores,
                                           const tk::VariavelTexto& variavel, int largura,
                                           bool recarrega) {
  // The menu is tied to the variable by name, and the command ignores the text it receives:
  // `carregar` and `aplicar_filtros` read the choices from the variables. A new menu therefore
  // needs its own variable read in one of those two, or its choice has no effect.
  auto& menu = kit::criar<kit::MenuOpcoes>(
      *filtros_,
      kit::OpcoesMenuOpcoes{.valores = std::move(valores),
                            .variavel = variavel.nome(),
                            .comando = [this, recarrega](const std::string&) {
                              if (recarrega) {
                                carregar();
                              } else {
                                aplicar_filtros();
                              }
                            },
                            .fonte = kit::fonte(std::max(11, sh_ / 85)),
                            .largura = largura,
                            .altura = std::max(30, sh_ / 32)});
  menu.grid({.linha = 0, .coluna = coluna, .grudar = "w", .padx = {0, 4}});
  return menu;
}

// Clears the table, collects the query on the window's thread, runs it on a separate thread and
// hands the outcome to `receber`. Loads may overlap, for example when the period is changed twice
// in a row; the older query is not stopped, its answer is dropped on arrival.
void TelaHistorico::carregar() {
  lbl_rodape_->configurar({.texto = "Carregando..."});
  grade_->limpar();
  // The number is taken before either way out, so the answer given without a backend also passes
  // the check in `receber` and outdates loads still running. If load 3 is slow and load 4 starts,
  // `cargas_` is 4 and the late answer carrying 3 is ignored.
  const uint64_t carga = ++cargas_;

  // Everything that comes from the widgets' variables and the profile is read here and copied into
  // the thread, which then needs no access to the screen or the toolkit.
  dados::FiltroHistorico filtro;
  filtro.dias = historico::dias_do_periodo(var_periodo_.valor());
  filtro.instituicao = instituicao_em_vigor();
  std::string machine_id;
  try {
    machine_id = sync::obter_machine_id();
  } catch (const std::exception&) {
    // The load goes on scoped to no machine.
  }
  // With an institution the query is scoped to it alone.
  if (filtro.instituicao.empty()) filtro.machine_id = machine_id;
  // Profiles with restricted history ask the backend for "pesquisa" alone; the others send an
  // empty value and can choose the environment locally.
  filtro.ambiente = dados::regras_do_perfil(perfil_).historico_completo ? "" : "pesquisa";

  const http::ConfigBackend backend = config_backend();
  if (!backend.configurado()) {
    // Without a backend there is nothing to list; an empty table would
    // read as "no sessions".
    receber(carga, {.dados = {}, .erro = t("historico.sem_servidor")});
    return;
  }
  // The thread is detached, so nothing waits for it when the screen closes. This token goes along
  // with the posted callback, and `this` is used only inside that callback. Code added to the
  // thread's body must not touch members of the screen.
  const tk::Vida viva = vida();
  std::thread([this, viva, carga, backend, filtro, pasta_dados = PASTA_DADOS()] {
    Resposta resposta;
    try {
      const Json lista = dados::listar(backend, filtro);
      resposta.dados.assign(lista.begin(), lista.end());
    } catch (const std::exception& e) {
      // An exception that left the thread's function would end the whole program, so the failure
      // is turned into a text inside `resposta`. The technical detail goes to the error stream,
      // the user's wording to the footer. The pending sessions are counted only on this path.
      std::cerr << "Vorelian: the history could not be loaded: " << e.what() << '\n';
      resposta.erro = texto_da_falha(e);
      resposta.pendentes = dados::contar_pendentes(pasta_dados);
    }
    // Back to the window's thread, where widgets may be changed. The lambda is mutable so that the
    // records can be moved on to `receber`; a const capture would make that second move a copy of
    // the whole list.
    tk::post(viva, [this, carga, resposta = std::move(resposta)]() mutable {
      receber(carga, std::move(resposta));
    });
  }).detach();
}

void TelaHistorico::receber(uint64_t carga, Resposta resposta) {
  if (carga != cargas_) return;  // a newer load was started since
  // A non-empty error text is what marks a failed load, so a failure must never be passed on with
  // an empty `erro`. A successful answer with no records goes on to `exibir_dados` and shows as
  // zero sessions.
  if (!resposta.erro.empty()) {
    std::string texto = resposta.erro;
    if (resposta.pendentes > 0)
      texto += "   " + t("historico.pendentes", {{"n", static_cast<int64_t>(resposta.pendentes)}});
    lbl_rodape_->configurar({.texto = texto});
    return;
  }
  exibir_dados(std::move(resposta.dados));
}

void TelaHistorico::exibir_dados(std::vector<Json> dados) {
  // The list is replaced as a whole and never edited in place. The table may still hold the
  // previous one, which lives on through its shared pointer until the table gets the new list.
  dados_ = std::make_shared<const std::vector<Json>>(std::move(dados));
  auto [maquinas, exps] = historico::valores_menus(*dados_);
  // Keeps the user's choice across loads while the new records still offer it, and otherwise
  // returns to the first value. With "Máq. 3" chosen and a new period holding only machines 1 and
  // 2, the menu goes back to "Todas"; keeping the old choice would filter out every record.
  const auto manter_ou = [](kit::MenuOpcoes& menu, const tk::VariavelTexto& var,
                            std::vector<std::string> valores) {
    const bool presente = std::find(valores.begin(), valores.end(), var.valor()) != valores.end();
    // Copied before the move on the next line, which leaves `valores` without its contents.
    std::string primeiro = valores.front();
    menu.configurar({.valores = std::move(valores)});
    if (!presente) menu.definir(primeiro);
  };
  manter_ou(*opt_maquina_, var_maquina_, std::move(maquinas));
  manter_ou(*opt_exp_, var_exp_, std::move(exps));
  // Runs after both menus are settled, because the filter reads their variables and must not see a
  // choice that has just been withdrawn.
  aplicar_filtros();
}

void TelaHistorico::aplicar_filtros() {
  const historico::Filtros filtros{.ambiente = var_ambiente_.valor(),
                                   .maquina = var_maquina_.valor(),
                                   .experimento = var_exp_.valor()};
  // Shared with the table, not copied: the list may run to thousands, and
  // copying its records would hold the window for tens of milliseconds.
  dados_filtrados_ = historico::filtra_nada(filtros)
                         ? dados_
                         : std::make_shared<const std::vector<Json>>(
                               historico::aplicar_filtros(*dados_, filtros));
  // The new list starts with no row highlighted, and the record in the panel may not be in it, so
  // the panel goes before the table is redrawn.
  fechar_detalhe();
  grade_->mostrar(dados_filtrados_);
  // Both counts are needed: with 12 records loaded and none passing the filters, the footer reads
  // "0 sessões (de 12 no período).".
  lbl_rodape_->configurar(
      {.texto = historico::texto_rodape(dados_filtrados_->size(), dados_->size())});
}

// Destroying the panel destroys the labels inside it as well, so the pointers to them are cleared
// along with the panel's own. With no panel open the call only clears pointers.
void TelaHistorico::fechar_detalhe() {
  if (painel_detalhe_ != nullptr) painel_detalhe_->destroy();
  painel_detalhe_ = nullptr;
  linhas_detalhe_ = {};
}

// The table calls this after highlighting the clicked row. The previous panel is removed first, so
// at most one exists. `registro` belongs to the table's list, which closing the panel does not
// touch, so the reference stays valid throughout.
void TelaHistorico::mostrar_detalhe(const Json& registro) {
  fechar_detalhe();
  const auto linhas = historico::linhas_detalhe(registro);
  painel_detalhe_ = &kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "gray17", .raio = 0});
  // Packed from the bottom ahead of the footer, the panel takes the lowest edge and the footer
  // moves up above it. The table, packed last, gives up the height.
  painel_detalhe_->pack({.lado = "bottom", .preencher = "x", .antes = lbl_rodape_});
  auto& interno = kit::criar<kit::Quadro>(*painel_detalhe_, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  interno.pack({.preencher = "x", .padx = 16, .pady = 8});
  const kit::Fonte titulo = kit::fonte(std::max(12, sh_ / 75), Peso::negrito);
  const kit::Fonte corpo = kit::fonte(std::max(11, sh_ / 85));
  // Fonts and colours are matched to the texts by index, so a fourth detail line would need an
  // entry in both arrays and in `linhas_detalhe_`.
  const std::array<kit::Fonte, 3> fontes{titulo, corpo, corpo};
  const std::array<const char*, 3> cores{kit::CORES.texto, kit::CORES.texto_secundario, "gray70"};
  for (size_t i = 0; i < linhas.size(); ++i) {
    linhas_detalhe_[i] = &kit::criar<kit::Rotulo>(
        interno, kit::OpcoesRotulo{.texto = linhas[i], .fonte = fontes[i], .ancora = "w",
                                   .cor_texto = cores[i]});
    // Only the third line, the one with the counts, gets a gap of 3 pixels above it.
    linhas_detalhe_[i]->pack({.preencher = "x", .pady = {i == 2 ? 3 : 0, 0}});
  }
}

void TelaHistorico::exportar_csv() {
  // The export covers the records that pass the current filters, not the whole loaded list, so a
  // filter that matches nothing ends here before any dialog asks for a file name.
  if (dados_filtrados_->empty()) {
    mensagem("Nenhum dado para exportar.", tk::Icone::info);
    return;
  }
  // Taken before the dialog: a load that ends while it is open changes
  // nothing of what is written.
  const std::string conteudo = historico::gerar_csv(*dados_filtrados_);
  const std::string caminho =
      tk::dialogos().salvar_arquivo({.titulo = "Salvar histórico como...",
                                     .tipos = {{"CSV", {"*.csv"}}},
                                     .pasta_inicial = {},
                                     .nome_inicial = "historico_vorelian.csv",
                                     .extensao_padrao = ".csv",
                                     .pai = {}});
  // An empty path means that no file was chosen, and the export ends without a message.
  if (caminho.empty()) return;
  try {
    comum::escrever_atomico(caminho, conteudo);
  } catch (const std::exception& e) {
    mensagem(std::string("Erro ao exportar:\n") + e.what(), tk::Icone::erro);
    return;
  }
  // Reached only when the write did not throw, so the user is told of success or of an error,
  // never both.
  mensagem("Exportado:\n" + caminho, tk::Icone::info);
}

}  // namespace vorelian::telas

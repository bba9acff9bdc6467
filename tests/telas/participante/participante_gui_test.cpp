// The participant's road on the real root window: identification, selection
// of an available experiment, instructions, up to the session screen; and the
// closing screen after a session.
#include <gtest/gtest.h>

#include <fstream>

#include "dados/gerenciador.h"
#include "fundacao/instalacao.h"
#include "fundacao/base.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/participante/tela_encerramento.h"
#include "telas/participante/tela_identificacao.h"
#include "telas/participante/tela_instrucoes.h"
#include "telas/participante/tela_perfil.h"
#include "telas/participante/tela_selecao.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;

// Each test stores records or sets session fields first and then opens a screen, since the screens
// take what they show from there when they open. The road test goes through them by clicks; the
// others jump straight to one screen with abrir(), so they must fill in the session fields that
// the earlier screens would have written.
class Participante : public TesteComApp {
 protected:
  // Stores an experiment of the classroom and returns its record.
  Json guardar(const std::string& nome, Json campos, const std::string& ambiente = "aula") {
    Json exp = loja.criar(ambiente, nome);
    // The given fields replace those of the new record or are added to it, so a test names only
    // what matters to it. The second save is what brings them into the store.
    for (auto& [chave, valor] : campos.items()) exp[chave] = valor;
    loja.salvar(ambiente, exp);
    return exp;
  }

  template <class T>
  T& tela() {
    // The cast checks that the screen shown is of the expected type; on a mismatch the message
    // names the screen that is there instead. The reference is good only until the program moves
    // to another screen.
    auto* t = dynamic_cast<T*>(app->frame_atual());
    EXPECT_NE(t, nullptr) << app->tela_atual();
    return *t;
  }

  // Navigates to `nome` and lets the screen map and draw.
  template <class T>
  T& abrir(const char* nome) {
    app->navegar(nome);
    rodar_por(100ms);
    return tela<T>();
  }

  // Copies of the windows: the handler may free the widget before the
  // generated event returns.
  static void clicar_botao(const kit::Botao& b) {
    const tk::Widget alvo = b.desenho();
    clicar(alvo);
  }
  // Return pressed in the entry; no release follows, as the press may
  // already have replaced the screen.
  static void teclar_return(const kit::Entrada& e) {
    const tk::Widget alvo = e.entrada();
    tk::chamar("focus", "-force", alvo);
    // Lets Tk carry out the focus change before the key is generated, as key events go to the
    // window with the focus.
    tk::update();
    tk::chamar("event", "generate", alvo, "<KeyPress>", "-keysym", "Return");
  }

  // Built after the base class, so the two folder calls give the folders in force for this test,
  // the same ones the program uses.
  dados::Gerenciador loja{{PASTA_DADOS(), PASTA_FIGURAS()}};
};

TEST_F(Participante, RoadFromPseudonymToTheSessionScreen) {
  // Four records, of which two may be offered: "oculto" is not available and "pesquisa" belongs to
  // the other environment. "beta" is stored first and yet must be listed after "Alpha".
  guardar("beta", {{"instrucoes", "  Clique nas figuras.\n\nBoa sorte!  "},
                   {"tempo_total_min", 5},
                   {"tempo_total_indefinido", false}});
  guardar("Alpha", {{"nome_exibido", "Alfa"}});
  guardar("oculto", {{"disponivel", false}});
  guardar("pesquisa", {}, "pesquisa");
  iniciar_app();
  rodar_por(100ms);
  capturar_tela(app->tk(), "tela_perfil");
  clicar_botao(tela<telas::TelaPerfil>().botao_perfil("aluno"));
  ASSERT_EQ(app->tela_atual(), "identificacao");
  rodar_por(100ms);
  auto& ident = tela<telas::TelaIdentificacao>();
  EXPECT_FALSE(ident.lbl_erro().gerenciado());
  capturar_tela(app->tk(), "tela_identificacao");
  // Blanks and a tab count as an empty pseudonym, and a refused one must not reach the session.
  ident.entry_nome().inserir(0, " \t ");
  clicar_botao(ident.btn_continuar());
  EXPECT_EQ(app->tela_atual(), "identificacao");
  EXPECT_TRUE(ident.lbl_erro().gerenciado());
  EXPECT_EQ(ident.lbl_erro().texto(), telas::t("identificacao.erro_vazio"));
  EXPECT_EQ(ident.entry_frame().cor_borda(), "#E53935");
  EXPECT_EQ(app->sessao().nome_ficticio, std::nullopt);
  capturar_tela(app->tk(), "tela_identificacao_erro");

  ident.entry_nome().apagar(0);
  ident.entry_nome().inserir(0, "  Ana Paula ");
  teclar_return(ident.entry_nome());
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "selecao"; }));
  // The outer blanks are cut and the one inside the name stays.
  EXPECT_EQ(app->sessao().nome_ficticio, "Ana Paula");
  EXPECT_EQ(app->sessao().ambiente, "aula");

  rodar_por(100ms);
  auto& sel = tela<telas::TelaSelecao>();
  ASSERT_EQ(sel.itens().size(), 2u);
  EXPECT_EQ(sel.itens()[0].first["nome"], "Alpha");
  EXPECT_EQ(sel.itens()[1].first["nome"], "beta");
  EXPECT_EQ(sel.btn_iniciar().estado(), kit::Estado::desabilitado);
  capturar_tela(app->tk(), "tela_selecao");

  // Each item pairs an experiment's record with the row that shows it; a click on the row chooses
  // the record.
  kit::Quadro& alpha = *sel.itens()[0].second;
  kit::Quadro& beta = *sel.itens()[1].second;
  clicar(alpha.tk());
  EXPECT_EQ(alpha.cor(), "#1A3A5C");
  clicar(beta.tk());
  // Only one row can be chosen: taking beta gives alpha its plain colour back.
  EXPECT_EQ(alpha.cor(), "gray20");
  EXPECT_EQ(beta.cor(), "#1A3A5C");
  EXPECT_EQ(sel.btn_iniciar().estado(), kit::Estado::normal);
  EXPECT_EQ(sel.btn_iniciar().cor(), "#2E7D32");
  rodar_por(50ms);
  capturar_tela(app->tk(), "tela_selecao_escolha");
  clicar_botao(sel.btn_iniciar());
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "instrucoes"; }));
  EXPECT_EQ(app->sessao().experimento["nome"], "beta");
  EXPECT_FALSE(app->sessao().pre_teste);
  EXPECT_EQ(app->sessao().pre_teste_origem, "selecao");

  rodar_por(100ms);
  auto& instr = tela<telas::TelaInstrucoes>();
  ASSERT_NE(instr.texto(), nullptr);
  // The blanks around the instructions are cut, while the empty line between the paragraphs is
  // kept.
  EXPECT_EQ(instr.texto()->texto(), "Clique nas figuras.\n\nBoa sorte!");
  EXPECT_EQ(instr.nome()->texto(), "beta");
  capturar_tela(app->tk(), "tela_instrucoes");
  // Emptied here so that the last check proves that Continue itself writes "selecao" for a regular
  // run, rather than finding the value left by the selection screen.
  app->sessao().pre_teste_origem.reset();
  // Invoked rather than clicked: the run of an experiment without phases may
  // end as soon as the loop turns.
  instr.btn_continuar()->invocar();
  EXPECT_EQ(app->tela_atual(), "execucao");
  EXPECT_EQ(app->sessao().pre_teste_origem, "selecao");
}

TEST_F(Participante, ProfileChoiceWritesProfileAndEnvironmentAndLeadsOn) {
  struct Caso {
    const char* perfil;
    const char* ambiente;
    const char* proxima;
  };
  iniciar_app();
  // The two research profiles lead to "pesquisa" and the other three to "aula"; those who take
  // part give a pseudonym, the staff log in.
  for (const Caso& c :
       {Caso{"aluno", "aula", "identificacao"}, Caso{"professor", "aula", "login"},
        Caso{"tecnico", "aula", "login"}, Caso{"participante", "pesquisa", "identificacao"},
        Caso{"pesquisador", "pesquisa", "login"}}) {
    // Without any group key no pass starts, and the choice still goes on.
    if (c.perfil == std::string("tecnico")) definir_instalacao(Json::object());
    // Opened anew in each pass, because the click of the pass before left this screen.
    auto& perfil = abrir<telas::TelaPerfil>("perfil");
    clicar_botao(perfil.botao_perfil(c.perfil));
    EXPECT_EQ(app->tela_atual(), c.proxima) << c.perfil;
    EXPECT_EQ(app->sessao().perfil, c.perfil);
    EXPECT_EQ(app->sessao().ambiente, c.ambiente) << c.perfil;
  }
}

// The row grows leftwards from the corner: the badge, filled late, stands
// left of the technician's button so that it never moves it.
TEST_F(Participante, BadgeAndTechnicianButtonStandBeforeTheLanguageButtons) {
  iniciar_app();
  auto& perfil = abrir<telas::TelaPerfil>("perfil");
  // Tk lists the packed widgets in packing order, which is what the two positions below check.
  const auto linha =
      tk::chamar("pack", "slaves", perfil.botao_perfil("tecnico").pai()->destino_filhos()).itens();
  ASSERT_EQ(linha.size(), 5u);
  EXPECT_EQ(linha[0].texto(), perfil.lbl_upd().caminho());
  EXPECT_EQ(linha[1].texto(), perfil.botao_perfil("tecnico").caminho());
  EXPECT_EQ(perfil.lbl_upd().texto(), "");
}

TEST_F(Participante, ExitButtonClosesTheProgramWithoutAsking) {
  iniciar_app();
  auto& perfil = abrir<telas::TelaPerfil>("perfil");
  clicar_botao(perfil.btn_encerrar());
  rodar_por(50ms);
  // From here on the root window is gone, so nothing may use `perfil` or its widgets.
  EXPECT_FALSE(app->existe());
}

TEST_F(Participante, IdentificationKeepsTheLastPseudonymAndRefusesForbiddenCharacters) {
  iniciar_app();
  app->sessao().perfil = "participante";
  app->sessao().nome_ficticio = "P07";
  auto& ident = abrir<telas::TelaIdentificacao>("identificacao");
  // The pseudonym already in the session is offered again, so a participant who comes back need
  // not retype it.
  EXPECT_EQ(ident.entry_nome().obter(), "P07");
  EXPECT_EQ(ident.btn_continuar().cor(), "#4A8C4A");
  EXPECT_EQ(ident.btn_continuar().cor_hover(), "#2E6B2E");

  // The help badge shows and hides its text.
  EXPECT_FALSE(ident.texto_ajuda().gerenciado());
  clicar(ident.selo_ajuda().desenho());
  EXPECT_TRUE(ident.texto_ajuda().gerenciado());
  clicar(ident.selo_ajuda().desenho());
  EXPECT_FALSE(ident.texto_ajuda().gerenciado());

  // Two refusals 1 s apart: the border is grey again 2 s after the first.
  ident.entry_nome().inserir("end", "/");
  // The entry now holds "P07/", and the slash makes it refused.
  clicar_botao(ident.btn_continuar());
  EXPECT_EQ(ident.lbl_erro().texto(), telas::t("identificacao.erro_chars"));
  rodar_por(1000ms);
  clicar_botao(ident.btn_continuar());
  // This is 2.1 s after the first refusal and 1.1 s after the second. Were the 2 s counted afresh
  // from the second, the border would still be red here.
  rodar_por(1100ms);
  EXPECT_EQ(ident.entry_frame().cor_borda(), "gray35");
  EXPECT_TRUE(ident.lbl_erro().gerenciado());
  // The refused "P07/" has not replaced the earlier pseudonym, and going back below does not clear
  // it either.
  EXPECT_EQ(app->sessao().nome_ficticio, "P07");

  clicar_botao(ident.btn_voltar());
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "perfil"; }));
  EXPECT_EQ(app->sessao().nome_ficticio, "P07");
}

TEST_F(Participante, SelectionShowsWhyItHasNothingToOffer) {
  iniciar_app();
  app->sessao().perfil = "participante";
  app->sessao().nome_ficticio = "";
  auto& vazia = abrir<telas::TelaSelecao>("selecao");
  // The profile screen was skipped, so nothing in this test wrote the environment; the session
  // still ends up in the one that goes with "participante".
  EXPECT_EQ(app->sessao().ambiente, "pesquisa");
  ASSERT_NE(vazia.aviso_lista(), nullptr);
  EXPECT_EQ(vazia.aviso_lista()->texto(), telas::t("selecao.vazio"));
  // With nothing chosen the button must lead nowhere.
  clicar_botao(vazia.btn_iniciar());
  EXPECT_EQ(app->tela_atual(), "selecao");

  // A list cut off inside its first record. The temporary stream closes at the end of the
  // statement, so the file is complete on disk before the screen reads it.
  std::ofstream(PASTA_DADOS() / "experimentos_pesquisa.json") << "[{\"id\": ";
  auto& danificada = abrir<telas::TelaSelecao>("selecao");
  ASSERT_NE(danificada.aviso_lista(), nullptr);
  // Searched for rather than compared, so the notice may say more than this text. A damaged list
  // must not pass for an empty one, which has its own message above.
  EXPECT_NE(danificada.aviso_lista()->texto().find(telas::t("selecao.erro_lista")),
            std::string::npos);
  capturar_tela(app->tk(), "tela_selecao_lista_danificada");
  clicar_botao(danificada.btn_voltar());
  EXPECT_TRUE(rodar_ate([&] { return app->tela_atual() == "identificacao"; }));
}

TEST_F(Participante, InstructionsSkipWhenEmptyAndReturnToWhereTheRunWasChosen) {
  iniciar_app();
  // Instructions made only of blanks and line breaks count as none, so the screen passes straight
  // on to the run.
  app->sessao().experimento = Json{{"nome", "vazio"}, {"instrucoes", " \n\t\n "}};
  app->sessao().pre_teste = true;
  app->sessao().pre_teste_origem = "editor";
  app->navegar("instrucoes");
  EXPECT_TRUE(rodar_ate([&] { return app->tela_atual() == "execucao"; }));
  EXPECT_EQ(app->sessao().pre_teste_origem, "editor");

  // A pre-test goes back to the editor, and Continue leaves its origin alone.
  app->sessao().experimento = Json{{"nome", "teste"}, {"instrucoes", "Leia."}};
  auto& pre = abrir<telas::TelaInstrucoes>("instrucoes");
  // Invoked without turning the loop, as in the road test: this experiment has no phases either,
  // and its run might end before the checks.
  pre.btn_continuar()->invocar();
  EXPECT_EQ(app->tela_atual(), "execucao");
  EXPECT_EQ(app->sessao().pre_teste_origem, "editor");
  auto& de_novo = abrir<telas::TelaInstrucoes>("instrucoes");
  clicar_botao(*de_novo.btn_voltar());
  EXPECT_TRUE(rodar_ate([&] { return app->tela_atual() == "editor"; }));

  // The test changes nothing but this flag, and the same Back button now leads to the selection
  // instead of the editor.
  app->sessao().pre_teste = false;
  auto& regular = abrir<telas::TelaInstrucoes>("instrucoes");
  clicar_botao(*regular.btn_voltar());
  EXPECT_TRUE(rodar_ate([&] { return app->tela_atual() == "selecao"; }));
}

TEST_F(Participante, ALongPseudonymWrapsWithinTheScreen) {
  iniciar_app();
  // 250 letters without a blank: the greeting can only fit if lines may break inside a word.
  const std::string nome(250, 'P');
  app->sessao().nome_ficticio = nome;
  auto& sel = abrir<telas::TelaSelecao>("selecao");
  ASSERT_NE(sel.lbl_ola(), nullptr);
  EXPECT_EQ(sel.lbl_ola()->texto(), telas::t("selecao.ola", {{"nome", nome}}));
  tk::update();
  // The requested size is what the label needs, whatever room its parent gives it, so a greeting
  // that is merely clipped would still fail here.
  const auto largura = tk::chamar("winfo", "reqwidth", sel.lbl_ola()->tk()).inteiro();
  EXPECT_LE(largura, app->sw()) << "the greeting runs off the screen";
  EXPECT_GT(tk::chamar("winfo", "reqheight", sel.lbl_ola()->tk()).inteiro(),
            2 * sel.lbl_ola()->fonte().tamanho)
      << "the greeting is not wrapped";
  capturar_tela(app->tk(), "tela_selecao_pseudonimo_longo");
}

TEST_F(Participante, ClosingScreenRows) {
  iniciar_app();
  app->sessao().nome_ficticio = "Ana";
  // An empty display name counts as none, and the title falls back to "interno".
  app->sessao().experimento = Json{{"nome", "interno"}, {"nome_exibido", ""}};
  // The points are set, yet none of the three rows expected below shows them.
  app->sessao().pontos = 4321;
  // The path is shown in two parts, the file's name in one row and its folder in the next.
  app->sessao().csv_caminho = "/dados/Resultados/Ana_20250307_140509.csv";
  auto& fim = abrir<telas::TelaEncerramento>("encerramento");
  capturar_tela(app->tk(), "tela_encerramento");
  std::vector<std::pair<std::string, std::string>> linhas;
  // Copied into plain pairs so that one comparison covers the texts, their order and the number of
  // rows.
  for (const auto& l : fim.linhas()) linhas.emplace_back(l.rotulo.texto(), l.valor.texto());
  EXPECT_EQ(linhas, (std::vector<std::pair<std::string, std::string>>{
                        {telas::t("encerramento.participante"), "Ana"},
                        {telas::t("encerramento.arquivo"), "Ana_20250307_140509.csv"},
                        {telas::t("encerramento.pasta"), "/dados/Resultados"}}));
  EXPECT_EQ(fim.linhas()[0].valor.cor_texto(), "gray85");
  EXPECT_EQ(fim.linhas()[2].valor.cor_texto(), "gray55");
  EXPECT_EQ(fim.nome_experimento().texto(), "interno");
  EXPECT_EQ(fim.aviso_pasta(), nullptr);

  // The file went to the default folder: the refused one is named.
  app->sessao().pasta_recusada = "/srv/sem_permissao";
  auto& desviado = abrir<telas::TelaEncerramento>("encerramento");
  ASSERT_NE(desviado.aviso_pasta(), nullptr);
  EXPECT_EQ(desviado.aviso_pasta()->texto(),
            telas::t("encerramento.pasta_recusada", {{"pasta", "/srv/sem_permissao"}}));
  // Cleared so that the next screen is not opened with this warning's cause still in the session.
  app->sessao().pasta_recusada.reset();

  // A results file that could not be written leaves the participant row alone.
  app->sessao().csv_caminho.reset();
  // A record without any name gets the title "Experimento". With no file written, the file and
  // folder rows are both left out.
  app->sessao().experimento = Json::object();
  auto& sem_arquivo = abrir<telas::TelaEncerramento>("encerramento");
  ASSERT_EQ(sem_arquivo.linhas().size(), 1u);
  EXPECT_EQ(sem_arquivo.nome_experimento().texto(), "Experimento");
  // This button ends the session's closing screen, not the program: the selection comes next.
  clicar_botao(sem_arquivo.btn_encerrar());
  EXPECT_TRUE(rodar_ate([&] { return app->tela_atual() == "selecao"; }));
}

// A deep results folder with long, non-ASCII names and a long pseudonym:
// every row, the refused-folder warning and the button stay whole on the
// screen; the long texts are cut in their middle, keeping both ends.
TEST_F(Participante, ClosingScreenWithLongPathsFitsTheScreen) {
  // No program is started in this test, so the texts are loaded by hand.
  telas::carregar("pt");
  std::string pasta = "/home/usuário";
  // Twelve nested folders, numbered 0 to 11, make a path of some 540 characters, far more than one
  // line of either screen holds. The last one ends in "nº_11", which is the ending looked for
  // below.
  for (int i = 0; i < 12; ++i)
    pasta += "/resultados_de_condicionamento_operante_nº_" + std::to_string(i);
  const std::string nome(250, 'P');
  for (auto [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
    ContextoFalso contexto{sw, sh};
    contexto.raiz.geometria(sw, sh, 0, 0);
    contexto.estado.nome_ficticio = nome;
    contexto.estado.csv_caminho = pasta + "/" + nome + "_20250307_140509.csv";
    contexto.estado.pasta_recusada = pasta + "/recusada";
    auto& fim = kit::criar<telas::TelaEncerramento>(contexto);
    // Nothing navigates here, so the test itself has to place the screen in the window.
    fim.pack({.preencher = "both", .expandir = true});
    mostrar(fim.tk());
    rodar_por(100ms);
    std::vector<std::string> fora;
    fora_da_tela(fim.tk().caminho(), sw, sh, fora);
    // Compared with an empty list rather than by size, so that a failure prints which widgets lie
    // outside.
    EXPECT_EQ(fora, std::vector<std::string>{});
    // Reads the lines as drawn in the folder row, since the cut and the line breaks are to be
    // checked on what the participant sees.
    const std::vector<std::string> linhas = textos_desenhados(fim.linhas()[2].valor.caminho());
    ASSERT_FALSE(linhas.empty());
    EXPECT_TRUE(linhas.front().starts_with("/home/usuário/")) << linhas.front();
    EXPECT_TRUE(linhas.back().ends_with("operante_nº_11")) << linhas.back();
    std::string junto;
    // Joined because the ellipsis may fall on any of the lines.
    for (const std::string& linha : linhas) junto += linha;
    EXPECT_NE(junto.find("…"), std::string::npos) << junto;
    capturar_tela(fim.tk(), "tela_encerramento_caminho_longo_" + std::to_string(sw));
    // The screen goes before the context it was created in, which ends with this pass.
    fim.destroy();
  }
}

}  // namespace
}  // namespace vorelian::teste

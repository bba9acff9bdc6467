// The language selector in the program's root window: placement, highlight,
// and the rebuild of the current screen in the chosen language.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fundacao/configuracao.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/roteiro_dialogos.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/seletor.h"
#include "plataforma/tk/dialogos.h"
#include "telas/quadro/tela.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;

class Seletor : public TesteComApp {
 protected:
  // The selector's buttons, in packing order.
  static std::vector<tk::Widget> botoes(const kit::Quadro& seletor) {
    std::vector<tk::Widget> janelas;
    for (const tk::Obj& botao : tk::chamar("pack", "slaves", seletor.tk()).itens()) {
      janelas.emplace_back(botao.texto());
    }
    return janelas;
  }
  // The canvas a kit button draws on and takes clicks on.
  static tk::Widget desenho(const tk::Widget& botao) {
    return tk::Widget(tk::chamar("winfo", "children", botao).itens().at(0).texto());
  }
  static std::string preenchimento(const tk::Widget& botao) {
    return desenho(botao)("itemcget", "forma", "-fill").texto();
  }
  static int64_t winfo(const char* o, const tk::Widget& w) {
    return tk::chamar("winfo", o, w).inteiro();
  }
  kit::Quadro& seletor_na_tela() {
    auto& seletor = telas::criar_seletor(*app->frame_atual(), *app);
    mostrar(seletor.tk());
    rodar_por(50ms);  // lets the buttons draw
    return seletor;
  }
};

TEST_F(Seletor, SitsInTheBottomRightCornerWithTheCurrentLanguageHighlighted) {
  alterar_config("idioma", "en");
  iniciar_app();
  auto& seletor = seletor_na_tela();
  const tk::Widget& tela = app->frame_atual()->tk();
  EXPECT_EQ(winfo("rootx", tela) + winfo("width", tela) - 13,
            winfo("rootx", seletor.tk()) + winfo("width", seletor.tk()));
  EXPECT_EQ(winfo("rooty", tela) + winfo("height", tela) - 13,
            winfo("rooty", seletor.tk()) + winfo("height", seletor.tk()));

  const auto janelas = botoes(seletor);
  ASSERT_EQ(janelas.size(), 3u);
  const char* cores[] = {"gray25", "#5b9cf6", "gray25"};  // PT, EN, ES
  for (size_t i = 0; i < janelas.size(); ++i) {
    EXPECT_EQ(winfo("width", janelas[i]), 39) << i;
    EXPECT_EQ(winfo("height", janelas[i]), 26) << i;
    EXPECT_EQ(winfo("x", janelas[i]), 2 + static_cast<int64_t>(i) * (39 + 4)) << i;
    EXPECT_EQ(preenchimento(janelas[i]), cores[i]) << i;
  }
}

TEST_F(Seletor, PressRebuildsTheCurrentScreenInTheChosenLanguage) {
  iniciar_app();
  app->navegar("login");
  const telas::Tela* antes = app->frame_atual();
  auto& seletor = seletor_na_tela();
  clicar(desenho(botoes(seletor).at(1)));  // EN

  EXPECT_EQ(ler_config().value("idioma", ""), "en");
  EXPECT_EQ(telas::idioma_atual(), "en");
  EXPECT_EQ(telas::t("comum.voltar"), "Back");
  EXPECT_EQ(app->tela_atual(), "login");
  ASSERT_NE(app->frame_atual(), nullptr);
  EXPECT_NE(app->frame_atual(), antes);
  rodar_por(20ms);

  // The rebuilt screen's selector highlights English; pressing it again
  // still stores and rebuilds.
  const telas::Tela* segunda = app->frame_atual();
  auto& novo = seletor_na_tela();
  EXPECT_EQ(preenchimento(botoes(novo).at(1)), "#5b9cf6");
  EXPECT_EQ(preenchimento(botoes(novo).at(0)), "gray25");
  fs::remove(caminho_config());
  clicar(desenho(botoes(novo).at(1)));
  EXPECT_EQ(ler_config().value("idioma", ""), "en");
  EXPECT_NE(app->frame_atual(), segunda);
}

// The toolkit's own dialogs follow the language picked on the selector: a
// message box's buttons (the toolkit's catalogues) and a chooser's (the
// program's catalogues).
TEST_F(Seletor, ThePickedLanguageReachesTheToolkitsDialogs) {
  iniciar_app();
  const auto textos_dos_dialogos = [this] {
    std::string sim, cancelar;
    quando_visivel(".__tk__messagebox", [&sim] {
      sim = tk::chamar(".__tk__messagebox.yes", "cget", "-text").texto();
      tk::chamar(".__tk__messagebox.yes", "invoke");
    });
    tk::dialogos().mensagem(
        {.titulo = "Vorelian", .mensagem = "?", .botoes = tk::Botoes::sim_nao});
    quando_visivel(".__ttk_dirdialog", [&cancelar] {
      cancelar = tk::chamar(".__ttk_dirdialog.buttonbar.cancel", "cget", "-text").texto();
      tk::chamar(".__ttk_dirdialog.buttonbar.cancel", "invoke");
    });
    tk::dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pastas.raiz()});
    return std::pair{sim, cancelar};
  };
  EXPECT_EQ(textos_dos_dialogos(), (std::pair<std::string, std::string>{"Sim", "Cancelar"}));
  clicar(desenho(botoes(seletor_na_tela()).at(1)));  // EN
  EXPECT_EQ(textos_dos_dialogos(), (std::pair<std::string, std::string>{"Yes", "Cancel"}));
  clicar(desenho(botoes(seletor_na_tela()).at(2)));  // ES
  EXPECT_EQ(textos_dos_dialogos(), (std::pair<std::string, std::string>{"Sí", "Cancelar"}));
}

TEST_F(Seletor, LanguageThatCannotBeStoredLeavesLanguageAndScreenAlone) {
  iniciar_app();
  app->navegar("selecao");
  const telas::Tela* antes = app->frame_atual();
  auto& seletor = seletor_na_tela();
  // A folder where the settings file should be: the write fails.
  fs::remove(caminho_config());
  fs::create_directory(caminho_config());

  RoteiroDialogos roteiro;
  clicar(desenho(botoes(seletor).at(2)));  // ES

  // The user is told, in the language still in force.
  const auto mensagens = roteiro.mensagens();
  ASSERT_EQ(mensagens.size(), 1u);
  EXPECT_EQ(mensagens[0].icone, tk::Icone::erro);
  EXPECT_EQ(mensagens[0].mensagem, telas::t("configuracoes.erro_gravar_config",
                                            {{"arquivo", caminho_config().string()}}));
  EXPECT_EQ(telas::idioma_atual(), "pt");
  EXPECT_EQ(app->tela_atual(), "selecao");
  EXPECT_EQ(app->frame_atual(), antes);
}

}  // namespace
}  // namespace vorelian::teste

// The translated drop-down on a real option menu: Portuguese keys in the key
// variable and the command, translated entries on screen.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "plataforma/kit/janela.h"
#include "plataforma/tk/variavel.h"
#include "telas/apoio/app_teste.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::teste {
namespace {

using telas::DropdownI18n;
using Chaves = std::vector<std::string>;

class Dropdown : public TesteComApp {
 protected:
  Dropdown() {
    std::ofstream(telas::PASTA_IDIOMAS() / "xx.json") << R"({
      "ed.alvo_sorteada": "Random", "ed.alvo_fixa": "Fixed",
      "ed.alvo_manter_da_fase_anterior": "Keep",
      "ed.tipo_so_texto": "Text only", "ed.tipo_sem_texto": "No text",
      "ed.dup_a": "Same", "ed.dup_b": "Same"})";
    telas::carregar("xx");
  }

  DropdownI18n& criar(Chaves chaves, const std::string& prefixo, const std::string& variavel = {},
                      kit::OpcoesMenuOpcoes opcoes = {}) {
    auto& d = kit::criar<DropdownI18n>(
        raiz, std::move(chaves), prefixo, variavel,
        [this](const std::string& chave) { recebidas.push_back(chave); }, opcoes);
    d.pack();
    mostrar(d.tk());
    return d;
  }
  // A pick in the real list, by position.
  static void escolher(DropdownI18n& d, int indice) {
    d.abrir();
    d.lista()("invoke", indice);
    tk::chamar("tk::MenuUnpost", d.lista());
  }

  kit::Janela raiz;
  Chaves recebidas;
};

TEST_F(Dropdown, PicksWriteAndPassThePortugueseKey) {
  tk::VariavelTexto var("Fixa");
  auto& d = criar({"Sorteada", "Fixa", "Sem tradução"}, "ed.alvo_", var.nome());
  EXPECT_EQ(d.obter(), "Fixed");
  EXPECT_EQ(d.valores(), (Chaves{"Random", "Fixed", "ed.alvo_sem_traducao"}));
  EXPECT_TRUE(recebidas.empty());  // building calls nothing

  escolher(d, 0);
  escolher(d, 0);  // the entry already shown: the command runs again
  escolher(d, 2);  // no translation: the translation key is shown, the key still stored
  EXPECT_EQ(recebidas, (Chaves{"Sorteada", "Sorteada", "Sem tradução"}));
  EXPECT_EQ(var.valor(), "Sem tradução");
  EXPECT_EQ(d.obter(), "ed.alvo_sem_traducao");
}

TEST_F(Dropdown, EqualShownTextsGiveTheFirstKey) {
  auto& d = criar({"A", "B"}, "ed.dup_");
  escolher(d, 1);
  EXPECT_EQ(recebidas, Chaves{"A"});
  EXPECT_EQ(d.chave(), "A");
}

TEST_F(Dropdown, OutsideWritesShowListedKeysWithoutTheCommand) {
  tk::VariavelTexto var("Sorteada");
  auto& d = criar({"Sorteada", "Fixa"}, "ed.alvo_", var.nome());
  var.definir("Fixa");
  EXPECT_EQ(d.obter(), "Fixed");
  var.definir("Outra");
  EXPECT_EQ(d.obter(), "Fixed");
  EXPECT_TRUE(recebidas.empty());

  // A command that writes the variable itself updates what is shown.
  auto& e = kit::criar<DropdownI18n>(raiz, Chaves{"Sorteada", "Fixa"}, "ed.alvo_", var.nome(),
                                     [&](const std::string&) { var.definir("Sorteada"); });
  escolher(e, 1);
  EXPECT_EQ(var.valor(), "Sorteada");
  EXPECT_EQ(e.obter(), "Random");
}

TEST_F(Dropdown, InitialKeyVariable) {
  // Without a variable: one is made, holding the first key.
  auto& propria = criar({"Fixa", "Sorteada"}, "ed.alvo_");
  EXPECT_EQ(propria.chave(), "Fixa");
  EXPECT_EQ(tk::chamar("set", "::" + propria.var_chave()).texto(), "Fixa");

  // A value outside the list stays until a pick, with the first entry shown.
  tk::VariavelTexto var("Antiga");
  auto& d = criar({"Sorteada", "Fixa"}, "ed.alvo_", var.nome());
  EXPECT_EQ(var.valor(), "Antiga");
  EXPECT_EQ(d.obter(), "Random");
  escolher(d, 1);
  EXPECT_EQ(var.valor(), "Fixa");
}

TEST_F(Dropdown, ConfigureTranslatesNewKeys) {
  tk::VariavelTexto var("Manter da fase anterior");
  auto& d = criar({"Sorteada", "Fixa", "Manter da fase anterior"}, "ed.alvo_", var.nome());
  EXPECT_EQ(d.obter(), "Keep");

  d.configurar({.largura = 220});  // no values: keys and variable untouched
  EXPECT_EQ(d.chaves().size(), 3u);
  EXPECT_EQ(var.valor(), "Manter da fase anterior");

  d.configurar({.valores = Chaves{"Sorteada", "Fixa", "Manter da fase anterior"}});
  EXPECT_EQ(var.valor(), "Manter da fase anterior");
  EXPECT_EQ(d.obter(), "Keep");

  // The current key is not offered any more: the first new key takes over.
  d.configurar({.valores = Chaves{"Sorteada", "Fixa"}, .largura = 140});
  EXPECT_EQ(var.valor(), "Sorteada");
  EXPECT_EQ(d.obter(), "Random");
  EXPECT_EQ(d.valores(), (Chaves{"Random", "Fixed"}));
  EXPECT_TRUE(recebidas.empty());

  EXPECT_THROW(d.configurar({.valores = Chaves{}}), std::invalid_argument);
  EXPECT_THROW(criar({}, "ed.alvo_"), std::invalid_argument);
}

}  // namespace
}  // namespace vorelian::teste

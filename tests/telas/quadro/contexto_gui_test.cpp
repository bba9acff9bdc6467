// Screens built on a fake context, with no root window behind them: they read
// the shared session state, and navigate through the context only from their
// handlers and timers, never while they are built.
#include <gtest/gtest.h>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/participante/tela_encerramento.h"
#include "telas/participante/tela_instrucoes.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;

class TelaSemRaiz : public TesteComTk {
 protected:
  ContextoFalso contexto{1280, 800};
};

TEST_F(TelaSemRaiz, ClosingScreenShowsTheStateAndLeavesThroughTheContext) {
  contexto.estado.nome_ficticio = "Ana";
  contexto.estado.csv_caminho = "/dados/Resultados/Ana.csv";
  contexto.estado.experimento = Json{{"nome", "Estrada"}};
  auto& fim = kit::criar<telas::TelaEncerramento>(contexto);
  fim.pack({.preencher = "both", .expandir = true});
  mostrar(fim.tk());
  ASSERT_EQ(fim.linhas().size(), 3u);
  EXPECT_EQ(fim.linhas()[0].valor.texto(), "Ana");
  EXPECT_EQ(fim.linhas()[1].valor.texto(), "Ana.csv");
  EXPECT_EQ(fim.nome_experimento().texto(), "Estrada");
  EXPECT_TRUE(contexto.navegacoes.empty());

  fim.btn_encerrar().invocar();
  EXPECT_EQ(contexto.navegacoes, std::vector<std::string>{"selecao"});
}

TEST_F(TelaSemRaiz, InstructionsWithoutTextMoveOnAfterTheirConstruction) {
  contexto.estado.experimento = Json{{"nome", "vazio"}, {"instrucoes", "  \n "}};
  contexto.estado.pre_teste = true;
  contexto.estado.pre_teste_origem = "editor";
  kit::criar<telas::TelaInstrucoes>(contexto);
  EXPECT_TRUE(contexto.navegacoes.empty());
  EXPECT_TRUE(rodar_ate([&] { return !contexto.navegacoes.empty(); }));
  EXPECT_EQ(contexto.navegacoes, std::vector<std::string>{"execucao"});
  EXPECT_EQ(contexto.estado.pre_teste_origem, "editor");
}

}  // namespace
}  // namespace vorelian::teste

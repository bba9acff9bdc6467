// The content-package catalogue read from the stand-in backend: active rows not
// installed, in id order, and one empty list for every failure.
#include "atualizacao/pacotes.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>

#include "atualizacao/instalados.h"
#include "fundacao/backend_instalado_teste.h"

namespace vorelian::atualizacao::pacotes {
namespace {

using nlohmann::ordered_json;

// The catalogue's path, used both to check the logged request and to aim the injected faults.
constexpr const char* ROTA = "/rest/v1/pacotes_conteudo";

// The version is passed as JSON because rows may hold it as a number or as text, and the catalogue
// must hand it back unchanged.
ordered_json linha(int id, ordered_json versao, bool ativo = true, const char* ambiente = "aula") {
  return {{"id", id},
          {"nome", "Pacote " + std::to_string(id)},
          {"descricao", "Descrição"},
          {"url", "http://127.0.0.1:1/p" + std::to_string(id) + ".zip"},
          {"tipo", "figuras"},
          {"versao", std::move(versao)},
          {"ambiente", ambiente},
          {"ativo", ativo}};
}

// The row as the catalogue asks for it: without `ativo`.
ordered_json oferecida(ordered_json l) {
  l.erase("ativo");
  return l;
}

class Catalogo : public teste::TesteComBackendInstalado {
 protected:
  // Runs one check and waits for its callback; fails the test on a second call.
  std::vector<Pacote> verificar() {
    // The callback shares ownership of the counter and the promise, so both stay alive if it is
    // called again after this function has returned. The counter also keeps set_value() from
    // running twice, which would throw.
    auto chamadas = std::make_shared<int>(0);
    auto prometida = std::make_shared<std::promise<std::vector<Pacote>>>();
    auto resultado = prometida->get_future();
    verificar_async([chamadas, prometida](const std::vector<Pacote>& p) {
      if (++*chamadas == 1) prometida->set_value(p);
      else ADD_FAILURE() << "callback called again";
    });
    return resultado.get();
  }
};

TEST_F(Catalogo, ActiveRowsNotInstalledAreOfferedInIdOrder) {
  // Inserted as 3, 1, 2, 4 with row 2 inactive, so both the order and the filter show in the
  // result.
  backend.inserir("pacotes_conteudo", ordered_json::array({linha(3, "1.0", true, "pesquisa"),
                                                           linha(1, 2), linha(2, "1", false),
                                                           linha(4, "1.2")}));
  // Empties the log after the insertion, so the single request counted below is the check's own.
  backend.servidor().limpar_requisicoes();
  EXPECT_EQ(verificar(), (std::vector<Pacote>{oferecida(linha(1, 2)),
                                              oferecida(linha(3, "1.0", true, "pesquisa")),
                                              oferecida(linha(4, "1.2"))}));
  const auto log = backend.servidor().requisicoes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].caminho, ROTA);
  // Filtering and sorting are left to the backend through the query; leaving out installed
  // packages is not part of it and happens after the answer.
  EXPECT_EQ(log[0].consulta,
            "ativo=eq.true&select=id,nome,descricao,url,tipo,versao,ambiente&order=id");
  std::map<std::string, std::string> cabecalhos(log[0].cabecalhos.begin(), log[0].cabecalhos.end());
  EXPECT_EQ(cabecalhos["apikey"], teste::BackendTeste::CHAVE_ANONIMA);

  // An installed key hides its row; another version of it is offered again.
  gravar_instalado("1-v2");
  // Row 4 is at "1.2", so this key does not match and the row stays on offer. Row 1, with the
  // number 2 as version, matches "1-v2" and disappears.
  gravar_instalado("4-v1.1");
  EXPECT_EQ(verificar(), (std::vector<Pacote>{oferecida(linha(3, "1.0", true, "pesquisa")),
                                              oferecida(linha(4, "1.2"))}));
}

TEST_F(Catalogo, EveryFailureGivesOneEmptyList) {
  backend.inserir("pacotes_conteudo", linha(1, "1"));
  // Each fault lasts for one request, so the fourth check gets a normal answer: the row was there
  // all along, and an earlier failure is not remembered.
  backend.servidor().injetar_falha("GET", ROTA, {.status = 503, .vezes = 1});
  EXPECT_TRUE(verificar().empty());
  backend.servidor().injetar_falha("GET", ROTA, {.corpo_nao_json = true, .vezes = 1});
  EXPECT_TRUE(verificar().empty());
  backend.servidor().injetar_falha("GET", ROTA, {.corpo_truncado = true, .vezes = 1});
  EXPECT_TRUE(verificar().empty());
  EXPECT_EQ(verificar().size(), 1u);

  instalar_backend("http://127.0.0.1:1", teste::BackendTeste::CHAVE_ANONIMA);
  EXPECT_TRUE(verificar().empty());
}

}  // namespace
}  // namespace vorelian::atualizacao::pacotes

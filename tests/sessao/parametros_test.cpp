// The table of schedule parameters held against the engine: every schedule
// the engine knows has its rows, the engine reads every key the table lists
// for a schedule and none listed for another, and the form's first values
// run as the engine's own defaults.
#include "sessao/parametros.h"

#include <gtest/gtest.h>

#include <set>

#include "falsos.h"

namespace vorelian::sessao {
namespace {

using teste::fase;

constexpr std::string_view ESQUEMAS[] = {"CRF", "LAG", "FR",  "VR",  "FI", "VI",
                                         "FT",  "VT",  "DRL", "DRH", "Ext"};

// What a phase start makes of a schedule's parameters.
struct Lido {
  std::int64_t n, min_ms, janela, n_req;
  std::vector<std::int64_t> lista;
  std::optional<std::int64_t> inativ_ms;
  bool operator==(const Lido&) const = default;
  friend void PrintTo(const Lido& l, std::ostream* os) {
    *os << "n=" << l.n << " min_ms=" << l.min_ms << " janela=" << l.janela << " n_req=" << l.n_req
        << " lista=" << testing::PrintToString(l.lista)
        << " inativ_ms=" << testing::PrintToString(l.inativ_ms);
  }
};

Lido ler(std::string_view esquema, const Json& params) {
  AleatorioMt aleatorio(7);  // the same shuffle for the same list
  const EstadoEsquema st =
      iniciar_estado(fase(std::string(esquema), params), Instante{}, aleatorio);
  return {st.n, st.min_ms, st.janela, st.n_req, st.lista, st.inativ_ms};
}

// A value no default has, that each kind runs as something else.
const char* valor_diferente(TipoParametro tipo) {
  return tipo == TipoParametro::lista ? "9,9" : "6";
}

TEST(ParametrosDosEsquemas, CadaEsquemaDoMotorTemSuasLinhas) {
  std::set<Codigo> codigos;
  for (std::string_view nome : ESQUEMAS) codigos.insert(codigo_esquema(nome));
  ASSERT_EQ(codigos.size(), static_cast<std::size_t>(Codigo::outro))
      << "a schedule is missing here";
  ASSERT_FALSE(codigos.contains(Codigo::outro));

  // Each schedule's rows are adjacent, and no row belongs to no schedule.
  std::size_t linhas = 0;
  for (Codigo c : codigos) linhas += parametros_do_esquema(c).size();
  EXPECT_EQ(linhas, parametros_dos_esquemas().size());
  EXPECT_TRUE(parametros_do_esquema(Codigo::CRF).empty());
  EXPECT_TRUE(parametros_do_esquema(Codigo::outro).empty());

  // A key belongs to one schedule.
  for (const ParametroEsquema& p : parametros_dos_esquemas())
    EXPECT_EQ(parametro_da_chave(p.chave), &p) << p.chave;
  EXPECT_EQ(parametro_da_chave("n_segundos"), nullptr);
}

TEST(ParametrosDosEsquemas, OMotorLeAsChavesDaTabela) {
  for (std::string_view nome : ESQUEMAS) {
    SCOPED_TRACE(nome);
    const Codigo codigo = codigo_esquema(nome);
    const Lido sem_parametros = ler(nome, Json::object());

    Json padroes = Json::object();
    for (const ParametroEsquema& p : parametros_do_esquema(codigo)) {
      EXPECT_NE(ler(nome, {{p.chave, valor_diferente(p.tipo)}}), sem_parametros)
          << p.chave << " is not read";
      // A new Ext phase offers 2 minutes; a stored one without the key runs
      // with no limit.
      if (p.tipo != TipoParametro::inatividade) padroes[p.chave] = p.padrao;
    }
    EXPECT_EQ(ler(nome, padroes), sem_parametros) << padroes.dump();

    Json alheios = Json::object();
    for (const ParametroEsquema& p : parametros_dos_esquemas())
      if (p.esquema != codigo) alheios[p.chave] = valor_diferente(p.tipo);
    EXPECT_EQ(ler(nome, alheios), sem_parametros) << "reads another schedule's key";
  }
}

}  // namespace
}  // namespace vorelian::sessao

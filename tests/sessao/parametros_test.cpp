// The table of schedule parameters held against the engine: every schedule
// the engine knows has its rows, the engine reads every key the table lists
// for a schedule and none listed for another, and the form's first values
// run as the engine's own defaults. The summaries of a phase are held to the
// same rows: each shows every parameter of its schedule but the lists, and
// none of another's.
#include "sessao/parametros.h"

#include <gtest/gtest.h>

#include <set>

#include "comum/python.h"
#include "sessao/fora_do_alcance.h"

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

// Writes each value as <value>, so that a test sees where it went.
std::string marcado(const Json& v) {
  return "<" + v.get<std::string>() + ">";
}
constexpr EscritaResumo MARCADA{marcado, "<?>", "<sem>"};

TEST(ParametrosDosEsquemas, CadaResumoMostraOsParametrosDoSeuEsquema) {
  for (Resumo resumo : RESUMOS) {
    for (std::string_view nome : ESQUEMAS) {
      const Codigo codigo = codigo_esquema(nome);
      SCOPED_TRACE(testing::Message() << nome << " in summary " << static_cast<int>(resumo));
      Json proprios = Json::object();
      for (const ParametroEsquema& p : parametros_do_esquema(codigo)) proprios[p.chave] = p.chave;
      Json alheios = Json::object();
      for (const ParametroEsquema& p : parametros_dos_esquemas())
        if (p.esquema != codigo) alheios[p.chave] = p.chave;

      const std::string com_valores = resumir_parametros(resumo, codigo, proprios, MARCADA);
      const std::string sem_valores = resumir_parametros(resumo, codigo, Json::object(), MARCADA);
      EXPECT_EQ(com_valores.find('{'), std::string::npos) << "a name not of this schedule";
      EXPECT_EQ(resumir_parametros(resumo, codigo, alheios, MARCADA), sem_valores);
      EXPECT_EQ(resumir_parametros(resumo, codigo, "not a mapping", MARCADA), sem_valores);

      // CRF has nothing to show; the panel leaves LAG's N to its own section
      // and a card names LAG alone.
      const bool nada = codigo == Codigo::CRF ||
                        ((resumo == Resumo::painel || resumo == Resumo::cartao) &&
                         codigo == Codigo::LAG);
      EXPECT_EQ(formato_resumo(resumo, codigo).empty(), nada);
      for (const ParametroEsquema& p : parametros_do_esquema(codigo)) {
        const std::string marca = "<" + std::string(p.chave) + ">";
        const bool mostrado = !nada && p.tipo != TipoParametro::lista;
        EXPECT_EQ(com_valores.find(marca) != std::string::npos, mostrado) << p.chave;
      }
    }
  }
  EXPECT_EQ(formato_resumo(Resumo::editor, Codigo::outro), "");
}

TEST(ParametrosDosEsquemas, ResumoDoLimiteDeInatividade) {
  const auto ext = [](const Json& params) {
    return resumir_parametros(Resumo::painel, Codigo::Ext, params, {comum::py_str, "?", "—"});
  };
  EXPECT_EQ(ext({{"ext_inatividade", " 3 "}}), "inat=3min");
  EXPECT_EQ(ext({{"ext_inatividade", 5}}), "inat=5min");
  EXPECT_EQ(ext({{"ext_inatividade", "  "}}), "inat=—");
  EXPECT_EQ(ext(Json::object()), "inat=—");
  EXPECT_EQ(resumir_parametros(Resumo::resultados, Codigo::DRH, {{"drh_respostas", 3}},
                               {comum::py_str, "—", "—"}),
            "3resp/—s");
}

// Every value the pre-start check can name has the editor's label, so no
// message shows a stored key.
TEST(ParametrosDosEsquemas, CadaCampoQueACarregadaNomeiaTemORotuloDoEditor) {
  std::vector<Json> fases;
  for (const char* esquema : {"LAG", "FR", "VR", "FI", "VI", "FT", "VT", "DRL", "DRH", "Ext"}) {
    Json f = fase(esquema);
    for (const ParametroEsquema& p : parametros_do_esquema(codigo_esquema(esquema)))
      f["params"][std::string(p.chave)] = "99999999999999999999";
    fases.push_back(f);
  }
  Json grande = fase("FR");
  for (const char* chave : {"n_segundos", "x_segundos", "criterio_tempo_min", "criterio_reforcos"})
    grande[chave] = "99999999999999999999";
  fases.push_back(grande);
  std::set<std::string> nomeados;
  for (const ValorForaDoAlcance& v : valores_fora_do_alcance(Json(fases))) nomeados.insert(v.campo);
  EXPECT_GE(nomeados.size(), 4u);
  for (const std::string& campo : nomeados)
    EXPECT_TRUE(rotulo_do_campo(campo).starts_with("editor.")) << campo;
  EXPECT_EQ(rotulo_do_campo("criterio_reforcos"), "editor.criterio_reforcos");
  EXPECT_EQ(rotulo_do_campo("fr_valor"), "editor.fr_valor");
  EXPECT_EQ(rotulo_do_campo("desconhecido"), "");
}

}  // namespace
}  // namespace vorelian::sessao

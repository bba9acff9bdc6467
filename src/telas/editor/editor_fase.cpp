// Phase-panel model of the experiment editor; see editor_fase.h.
#include "telas/editor/editor_fase.h"

#include <algorithm>
#include <set>

#include "comum/python.h"
#include "sessao/figuras.h"
#include "sessao/parametros.h"
#include "sessao/valores.h"

namespace vorelian::telas::editor {

using comum::nome_base;
using comum::py_int;
using comum::py_str;
using comum::py_strip;
using comum::py_verdadeiro;

namespace {

// The stored value under `chave`; a null counts as missing.
const Json* presente(const Json& registro, std::string_view chave) {
  const Json* v = sessao::campo(registro, chave);
  return v && !v->is_null() ? v : nullptr;
}

// The default replaces only a missing or null value: a stored empty text stays empty, and a number
// comes back as its text.
std::string texto_ou(const Json& registro, std::string_view chave, std::string_view padrao) {
  const Json* v = presente(registro, chave);
  return v ? py_str(*v) : std::string(padrao);
}

// A stored total of seconds split into minute and second texts, with floor
// division so that a negative total still reads back the same.
void dividir_segundos(const Json& registro, std::string_view chave, std::int64_t padrao,
                      std::string& minutos, std::string& segundos) {
  const Json* v = presente(registro, chave);
  // A value that cannot be read as an integer gets the default too. For example 125 splits into
  // "2" and "5", and -30 into "-1" and "30", which segundos_dos_campos adds up to -30 again.
  const std::int64_t total = (v ? sessao::inteiro_truncado(*v) : std::nullopt).value_or(padrao);
  const std::int64_t m = comum::div_piso(total, std::int64_t{60});
  minutos = std::to_string(m);
  segundos = std::to_string(comum::mod_piso(total, std::int64_t{60}));
}

bool contem(const std::vector<std::string>& lista, std::string_view valor) {
  return std::find(lista.begin(), lista.end(), valor) != lista.end();
}

}  // namespace

// --- Parameter fields -------------------------------------------------------

namespace {

CampoParametro campo_do_parametro(const sessao::ParametroEsquema& p) {
  using sessao::TipoParametro;
  switch (p.tipo) {
    case TipoParametro::numero: {
      // Only the DRH window shows its unit after the entry: its label names none.
      const std::string_view sufixo = p.chave == "drh_janela" ? "Segundos" : "";
      return {p.chave, p.rotulo, p.padrao, TipoCampo::entrada, 120, sufixo};
    }
    case TipoParametro::lista:
      // The three lists share one field label; the checks name each by its own.
      return {p.chave, "editor.lista_param", p.padrao, TipoCampo::entrada, 180, {}};
    case TipoParametro::lag:
      return {p.chave, p.rotulo, p.padrao, TipoCampo::menu_lag, 100, {}};
    case TipoParametro::inatividade:
      return {p.chave, p.rotulo, p.padrao, TipoCampo::menu_ext, 100, {}};
  }
  return {};
}

}  // namespace

// One field for each parameter, in the order of the scheme's table; estado_inicial fills
// EstadoFase::params in this same order.
std::vector<CampoParametro> campos_do_esquema(std::string_view esquema) {
  std::vector<CampoParametro> campos;
  for (const sessao::ParametroEsquema& p :
       sessao::parametros_do_esquema(sessao::codigo_esquema(esquema)))
    campos.push_back(campo_do_parametro(p));
  return campos;
}

std::vector<std::string> escolhas_do_menu(TipoCampo tipo) {
  // Lags run from 1 to 8 and inactivity from 1 to 10. For a plain entry the limit is 0, the loop
  // does not run and the list is empty.
  const int ultimo = tipo == TipoCampo::menu_lag ? 8 : tipo == TipoCampo::menu_ext ? 10 : 0;
  std::vector<std::string> escolhas;
  for (int i = 1; i <= ultimo; ++i) escolhas.push_back(std::to_string(i));
  return escolhas;
}

ValorInicial valor_inicial(const CampoParametro& campo, const Json& params) {
  const Json* v = presente(params, campo.chave);
  switch (campo.tipo) {
    case TipoCampo::entrada:
      // The default is for a missing value only. A stored value that is false by Python's rules,
      // such as the number 0 or an empty text, shows as a blank entry.
      if (!v) return {std::string(campo.padrao)};
      return {py_verdadeiro(*v) ? py_str(*v) : std::string()};
    case TipoCampo::menu_lag: {
      std::string texto = v ? py_str(*v) : std::string(campo.padrao);
      // A value that the menu does not offer, such as "9", falls back to the default, so the menu
      // never shows a choice it lacks.
      if (!contem(escolhas_do_menu(campo.tipo), texto)) texto = std::string(campo.padrao);
      return {texto};
    }
    case TipoCampo::menu_ext: {
      std::string texto = py_strip(v ? py_str(*v) : std::string(campo.padrao));
      if (contem(escolhas_do_menu(campo.tipo), texto)) return {texto, false};
      // Here a value outside the menu is not an error but means no inactivity: the flag says so,
      // and the default is only the text for the menu to hold meanwhile. A stored "" therefore
      // comes back with the flag set.
      return {std::string(campo.padrao), true};
    }
  }
  return {};
}

Json parametros_armazenados(const Json& dados) {
  const Json* p = presente(dados, "params");
  // Returns a copy, and an empty object when "params" is missing or of another type, so callers
  // can look up keys without checking.
  return p && p->is_object() ? *p : Json::object();
}

// --- Panel state ------------------------------------------------------------

EstadoFase estado_inicial(const Json& dados) {
  EstadoFase e;
  // Read before the parameters, since the scheme decides which fields exist at the end of this
  // function.
  e.esquema = texto_ou(dados, "esquema", "CRF");

  // Three cases: a missing criterion becomes "25", a stored blank one means that there is no
  // criterion, and anything else is kept trimmed.
  if (const Json* ref = presente(dados, "criterio_reforcos")) {
    e.criterio_reforcos = py_strip(py_str(*ref));
    e.sem_criterio_reforcos = e.criterio_reforcos.empty();
  } else {
    e.criterio_reforcos = "25";
  }
  const Json* tmp = presente(dados, "criterio_tempo_min");
  // Missing gives "5", while a stored empty or zero value gives a blank field, so a limit that was
  // cleared does not return as the default.
  e.criterio_tempo_min = !tmp ? "5" : py_verdadeiro(*tmp) ? py_str(*tmp) : "";

  e.estimulos = sessao::caminhos_estimulos(dados);
  dividir_segundos(dados, "n_segundos", 10, e.n_min, e.n_seg);
  dividir_segundos(dados, "x_segundos", 3, e.x_min, e.x_seg);
  e.figura_alvo = texto_ou(dados, "figura_alvo", SORTEADA);
  e.figura_fixa = texto_ou(dados, "figura_fixa", "");
  e.tipo_entre_fases = texto_ou(dados, "tipo_entre_fases", SEM_TEXTO);
  e.texto_entre_fases = texto_ou(dados, "texto_entre_fases", TEXTO_ENTRE_FASES_PADRAO);

  const Json params = parametros_armazenados(dados);
  for (const CampoParametro& campo : campos_do_esquema(e.esquema)) {
    const ValorInicial v = valor_inicial(campo, params);
    // No inactivity is kept as an empty text. registro_fase writes it out unchanged, and
    // valor_inicial turns it back into the flag on the next load.
    e.params.emplace_back(campo.chave, v.sem_inatividade ? "" : v.texto);
  }
  return e;
}

// A blank field counts as 0, but one unreadable field makes the whole total 0: "2" and "5" give
// 125, "" and "30" give 30, "x" and "30" give 0. Huge numbers stop at the integer limits instead
// of overflowing.
std::int64_t segundos_dos_campos(std::string_view minutos, std::string_view segundos) {
  auto ler = [](std::string_view t) { return t.empty() ? std::optional<std::int64_t>(0) : py_int(t); };
  const auto m = ler(minutos);
  const auto s = ler(segundos);
  if (!m || !s) return 0;
  return sessao::somar_saturado(sessao::multiplicar_saturado(*m, 60), *s);
}

// Turns the panel's state back into the stored form that estado_inicial reads. Values that do not
// apply to the chosen modes are written as empty texts, so every key is present.
Json registro_fase(const EstadoFase& e, const std::string& pasta_figuras) {
  const bool extincao = e.esquema == "Ext";
  const bool fixa = e.figura_alvo == FIXA;
  const bool sem_texto = e.tipo_entre_fases == SEM_TEXTO;
  Json params = Json::object();
  for (const auto& [chave, valor] : e.params) params[chave] = valor;

  Json r = Json::object();
  r["esquema"] = e.esquema;
  r["n_segundos"] = segundos_dos_campos(e.n_min, e.n_seg);
  r["x_segundos"] = segundos_dos_campos(e.x_min, e.x_seg);
  // Extinction ("Ext") has no reinforcer criterion, whatever the field still holds. The empty text
  // written here is read back as sem_criterio_reforcos.
  r["criterio_reforcos"] =
      extincao || e.sem_criterio_reforcos ? std::string() : e.criterio_reforcos;
  r["criterio_tempo_min"] = e.criterio_tempo_min;
  r["figura_alvo"] = e.figura_alvo;
  // A name left over from an earlier choice of a fixed figure is not stored under another mode.
  r["figura_fixa"] = fixa ? e.figura_fixa : std::string();
  r["pasta_figuras"] = pasta_figuras;
  r["estimulos"] = e.estimulos;
  // Derived from the list at each write, so the count cannot disagree with the stimuli stored
  // beside it.
  r["num_figuras"] = e.estimulos.size();
  r["params"] = std::move(params);
  r["tipo_entre_fases"] = e.tipo_entre_fases;
  r["texto_entre_fases"] = sem_texto ? std::string() : py_strip(e.texto_entre_fases);
  return r;
}

// --- Target figure ----------------------------------------------------------

std::optional<std::string> validar_figura_alvo(const std::vector<PainelColetado>& todas,
                                               std::size_t posicao) {
  // A position outside the list has no phase to check and gives no error.
  if (posicao >= todas.size()) return std::nullopt;
  // A figure kept from earlier phases must be among this phase's own stimuli.
  std::vector<std::string> nomes;
  // Taken once, from the phase being checked. The walk below moves to earlier phases, but the
  // figure it finds is compared with these names.
  for (const std::string& c : sessao::caminhos_estimulos(todas[posicao].fase))
    nomes.push_back(nome_base(c));

  // Follows MANTER back from phase to phase until another mode is found. Remembering the visited
  // numbers ends the walk if they lead back: a panel at position 1 numbered 3 would point to 3 - 2
  // = 1, itself.
  std::set<std::int64_t> visitadas;
  const PainelColetado* atual = &todas[posicao];
  while (true) {
    if (!visitadas.insert(atual->indice).second)
      return "Referência circular em 'Manter da fase anterior'.";
    const std::string modo = texto_ou(atual->fase, "figura_alvo", "");
    if (modo == FIXA) {
      const std::string fixa = texto_ou(atual->fase, "figura_fixa", "");
      // The placeholder entry of an empty figure menu counts as no selection.
      if (fixa.empty() || fixa == SEM_FIGURA) return "Figura-alvo fixa não selecionada.";
      if (!contem(nomes, fixa))
        return "Figura-alvo '" + fixa + "' não está entre os estímulos selecionados nesta fase.";
      return std::nullopt;
    }
    // Any mode other than FIXA and MANTER, a missing one included, names no figure, so there is
    // nothing to compare.
    if (modo != MANTER) return std::nullopt;
    // Phase numbers start at 1 and positions at 0, so the phase before number 3 is at position 1.
    // Number 1 gives -1, which the signed type can hold and the next test refuses.
    const std::int64_t anterior = atual->indice - 2;
    if (anterior < 0 || anterior >= static_cast<std::int64_t>(todas.size()))
      return "Fase anterior não encontrada para 'Manter da fase anterior'.";
    atual = &todas[static_cast<std::size_t>(anterior)];
  }
}

std::vector<std::string> modos_alvo(std::int64_t indice) {
  // The first phase has no earlier one to keep a figure from, so MANTER is not offered.
  if (indice <= 1) return {std::string(SORTEADA), std::string(FIXA)};
  return {std::string(SORTEADA), std::string(FIXA), std::string(MANTER)};
}

// The wider size goes with the menu that also offers MANTER.
int largura_menu_alvo(std::int64_t indice) { return indice > 1 ? 220 : 140; }

std::vector<std::string> escolhas_figura_fixa(const std::vector<std::string>& estimulos) {
  std::vector<std::string> nomes;
  for (const std::string& c : estimulos) nomes.push_back(nome_base(c));
  // The menu always has an entry; this placeholder is refused by validar_figura_alvo if it is
  // still selected when the phase is checked.
  if (nomes.empty()) nomes.emplace_back(SEM_FIGURA);
  return nomes;
}

std::string figura_fixa_mantida(const std::string& atual,
                                const std::vector<std::string>& escolhas) {
  // The choice survives a change of stimuli as long as its name is still offered; otherwise the
  // first choice replaces it.
  if (!atual.empty() && contem(escolhas, atual)) return atual;
  return escolhas.empty() ? std::string(SEM_FIGURA) : escolhas.front();
}

std::optional<std::string> caminho_da_figura(std::string_view nome,
                                             const std::vector<std::string>& estimulos) {
  // Only file names are compared, so if two folders hold a figure of the same name the first in
  // the list is taken.
  for (const std::string& c : estimulos)
    if (nome_base(c) == nome) return c;
  return std::nullopt;
}

// --- Phase count ------------------------------------------------------------

LeituraNumFases ler_num_fases(std::string_view texto) {
  const auto n = py_int(texto);
  // Text that is not a number and a number out of range get different message keys: "abc" ends
  // here, "0" at the next test.
  if (!n) return {std::nullopt, "editor.erro_num_fases_invalido"};
  if (*n < 1 || *n > MAX_FASES_APLICAR) return {std::nullopt, "editor.erro_num_fases_range"};
  return {n, {}};
}

}  // namespace vorelian::telas::editor

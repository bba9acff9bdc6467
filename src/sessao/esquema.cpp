// Schedule parameters, state and response decisions; see esquema.h.
#include "sessao/esquema.h"

#include <algorithm>
#include <chrono>

#include "comum/python.h"

namespace vorelian::sessao {

using comum::py_int;
using comum::py_str;
using comum::py_strip;

namespace {

// Seconds from `de` to `ate`, with fractions.
double segundos(Instante de, Instante ate) {
  return std::chrono::duration<double>(ate - de).count();
}

// Raises zero and negative values to 1, so a ratio is not met before a response and a list item is
// at least 1.
std::int64_t no_intervalo(std::int64_t v) {
  return std::clamp<std::int64_t>(v, 1, MAXIMO_PARAMETRO);
}

// A `media` of 3 gives 1, 2, 3, 4, 5; a `media` of 1 gives 1, 2, 3, because the lower end is held
// at 1. Clamping first keeps `media + 2` far from overflow and leaves at least three items.
std::vector<std::int64_t> lista_padrao(std::int64_t media) {
  media = no_intervalo(media);
  std::vector<std::int64_t> r;
  for (std::int64_t v = std::max<std::int64_t>(1, media - 2); v <= media + 2; ++v) r.push_back(v);
  return r;
}

// The result refers into `fase` or to one shared empty object, so callers look keys up without a
// null check but must keep `fase` alive while they use it.
const Json& params_da_fase(const Json& fase) {
  static const Json vazio = Json::object();
  const Json* p = campo(fase, "params");
  return p && p->is_object() ? *p : vazio;
}

// `ext_inatividade`: blank or not a whole number means no limit.
std::optional<std::int64_t> inatividade_ms(const Json& params) {
  const Json* v = campo(params, "ext_inatividade");
  if (!v) return {};
  auto m = py_int(py_strip(py_str(*v)));
  if (!m) return {};
  // A limit of 0 or below runs as one minute: "0" gives 60000 ms.
  return multiplicar_saturado(std::max<std::int64_t>(1, *m), 60 * 1000);
}

}  // namespace

Codigo codigo_esquema(std::string_view esq) {
  static constexpr std::pair<std::string_view, Codigo> tabela[] = {
      {"CRF", Codigo::CRF}, {"LAG", Codigo::LAG}, {"FR", Codigo::FR},   {"VR", Codigo::VR},
      {"FI", Codigo::FI},   {"VI", Codigo::VI},   {"FT", Codigo::FT},   {"VT", Codigo::VT},
      {"DRL", Codigo::DRL}, {"DRH", Codigo::DRH}, {"Ext", Codigo::Ext},
  };
  // The match is exact, case included: "ext" gives `outro`, which earns no point in decidir.
  for (const auto& [nome, codigo] : tabela)
    if (nome == esq) return codigo;
  return Codigo::outro;
}

std::string esquema_da_fase(const Json& fase) {
  return texto_campo(fase, "esquema", "CRF");
}

std::int64_t parametro_inteiro(const Json& params, std::string_view chave, std::int64_t padrao) {
  const Json* v = campo(params, chave);
  std::int64_t r = padrao;
  if (v) r = inteiro_estrito(*v).value_or(padrao);  // blank texts are not numbers either
  return no_intervalo(r);
}

std::vector<std::int64_t> parse_lista(const Json& s, std::int64_t media) {
  const std::string texto = s.is_string() ? s.get<std::string>() : py_str(s);
  if (s.is_null() || py_strip(texto).empty()) return lista_padrao(media);
  std::vector<std::int64_t> r;
  std::size_t inicio = 0;
  // `<=` lets a trailing comma yield one last empty piece. For "3," the second round starts at 2,
  // the size of the text, finds nothing and moves `inicio` to 3, which ends the loop.
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string peca = py_strip(std::string_view(texto).substr(inicio, fim - inicio));
    // Empty pieces are passed over: "2,,5" gives 2 and 5, while "," leaves `r` empty and so ends
    // in the default list.
    if (!peca.empty()) {
      auto v = py_int(peca);
      // One bad piece discards the pieces already read: "2,x,5" with a `media` of 3 gives 1 to 5.
      if (!v) return lista_padrao(media);
      r.push_back(no_intervalo(*v));
    }
    inicio = fim + 1;
  }
  return r.empty() ? lista_padrao(media) : r;
}

EstadoEsquema iniciar_estado(const Json& fase, Instante agora, FonteAleatoria& aleatorio) {
  EstadoEsquema st;
  st.esq = esquema_da_fase(fase);
  st.codigo = codigo_esquema(st.esq);
  const Json& p = params_da_fase(fase);
  auto lista_variavel = [&](const char* chave_media, const char* chave_lista, std::int64_t padrao) {
    // Read even when a list is stored, because parse_lista falls back on it.
    std::int64_t media = parametro_inteiro(p, chave_media, padrao);
    const Json* lista = campo(p, chave_lista);
    st.lista = parse_lista(lista ? *lista : Json(""), media);
    embaralhar(st.lista, aleatorio);
  };
  switch (st.codigo) {
    case Codigo::FR:
      st.n = parametro_inteiro(p, "fr_valor", 3);
      break;
    case Codigo::VR:
      lista_variavel("vr_media", "vr_lista", 3);
      break;
    case Codigo::FI:
      // A fixed interval is a list of one item, so FI can share the VI branch of decidir: whatever
      // `idx` is, the remainder picks this item.
      st.lista = {parametro_inteiro(p, "fi_segundos", 5)};
      st.ultimo_ref = agora;
      break;
    case Codigo::VI:
      lista_variavel("vi_media", "vi_lista", 5);
      st.ultimo_ref = agora;
      break;
    case Codigo::FT:
      st.lista = {parametro_inteiro(p, "ft_segundos", 5)};
      break;
    case Codigo::VT:
      lista_variavel("vt_media", "vt_lista", 5);
      break;
    case Codigo::DRL:
      st.min_ms = multiplicar_saturado(parametro_inteiro(p, "drl_segundos", 4), 1000);
      break;
    case Codigo::DRH:
      st.janela = parametro_inteiro(p, "drh_janela", 4);
      st.n_req = parametro_inteiro(p, "drh_respostas", 3);
      break;
    case Codigo::Ext:
      st.inativ_ms = inatividade_ms(p);
      st.ultima = agora;
      break;
    case Codigo::LAG:
      st.n = std::min<std::int64_t>(8, parametro_inteiro(p, "lag_n", 1));
      // The cap also bounds `buffer`, which decidir trims to `n` names.
      break;
    case Codigo::CRF:
    case Codigo::outro:
      break;
  }
  return st;
}

Decisao decidir(EstadoEsquema& st, const std::string& nome, bool is_alvo, Instante agora) {
  // Handled before the target test, because a LAG phase has no target and `is_alvo` is false for
  // its responses.
  if (st.codigo == Codigo::LAG) {
    // Reinforced when the figure is none of the last `n` responses' figures.
    std::size_t lag_local = 0;
    auto it = st.buffer.rbegin();
    for (; it != st.buffer.rend() && *it != nome; ++it) ++lag_local;
    // Early in a phase the buffer's own size is the bar. With `n` = 2, a first A has 0 >= 0 and
    // pays, then B has 1 >= 1 and pays; a second A now has a lag of 1 against 2 and is only
    // counted.
    bool reforcar = static_cast<std::int64_t>(lag_local) >=
                    std::min<std::int64_t>(static_cast<std::int64_t>(st.buffer.size()), st.n);
    // Added after the test, so a response is not compared with itself.
    st.buffer.push_back(nome);
    if (static_cast<std::int64_t>(st.buffer.size()) > st.n) st.buffer.pop_front();
    return reforcar ? Decisao::reforcada : Decisao::contada;
  }
  if (!is_alvo) return Decisao::ignorada;
  // The remainder cycles through the list without resetting `idx`; the division needs the list to
  // be non-empty, which iniciar_estado ensures for the schedules that call this.
  auto requisito = [&] { return st.lista[st.idx % st.lista.size()]; };
  bool reforcar = false;
  switch (st.codigo) {
    case Codigo::CRF:
      reforcar = true;
      break;
    case Codigo::FR:
      if (++st.cont >= st.n) {
        st.cont = 0;
        reforcar = true;
      }
      break;
    case Codigo::VR:
      if (++st.cont >= requisito()) {
        st.cont = 0;
        ++st.idx;
        reforcar = true;
      }
      break;
    case Codigo::FI:
    case Codigo::VI:
      // Time alone does not pay here: the first target response after the interval does. The next
      // interval runs from that response, so with 5 s required and a response at 7 s, the next
      // point is available from 12 s.
      if (segundos(st.ultimo_ref, agora) >= static_cast<double>(requisito())) {
        st.ultimo_ref = agora;
        ++st.idx;
        reforcar = true;
      }
      break;
    case Codigo::DRH: {
      st.alvo_ts.push_back(agora);
      // A response exactly `janela` seconds old still counts: with a window of 4 s, one made at 0
      // s is kept at 4.0 s and dropped at 4.1 s.
      std::erase_if(st.alvo_ts, [&](Instante t) {
        return segundos(t, agora) > static_cast<double>(st.janela);
      });
      if (static_cast<std::int64_t>(st.alvo_ts.size()) >= st.n_req) {
        // Emptied so that no response helps to earn two points; the next one needs `n_req` fresh
        // responses.
        st.alvo_ts.clear();
        reforcar = true;
      }
      break;
    }
    default:  // FT, VT: time alone pays; unknown codes never do
      break;
  }
  return reforcar ? Decisao::reforcada : Decisao::contada;
}

}  // namespace vorelian::sessao

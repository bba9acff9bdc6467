// The texts and button looks of an experiments-browser card; see cartao_experimento.h.
#include "telas/experimentos/cartao_experimento.h"

#include <cstdio>

#include "comum/python.h"
#include "comum/tempo.h"
#include "dados/perfis.h"
#include "plataforma/kit/tema.h"
#include "sessao/parametros.h"
#include "sessao/textos.h"
#include "telas/editor/editor_resumo.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/listagem_experimentos.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// A stored value as the card prints it: text as itself, none as "", any
// other value as Python prints it.
std::string texto(const Json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  return valor.is_null() ? "" : comum::py_str(valor);
}

// The value of `chave` in `registro`, or `padrao` when it is absent or the
// record is not an object.
Json campo(const Json& registro, std::string_view chave, Json padrao) {
  // Only an absent key gives the default. A stored null is returned as null, which texto() prints
  // as "": a null `criado_em` shows nothing, while a missing one shows "—".
  if (!registro.is_object()) return padrao;
  const auto it = registro.find(chave);
  return it == registro.end() ? padrao : *it;
}

// The separator goes before each part but the first, so one part stands alone and an empty list
// gives "".
std::string juntar(const std::vector<std::string>& partes, std::string_view separador) {
  std::string resultado;
  for (size_t i = 0; i < partes.size(); ++i) {
    if (i > 0) resultado += separador;
    resultado += partes[i];
  }
  return resultado;
}

// "5" -> "5 máquinas" with the plural unless the count is 1.
std::string plural(size_t n, std::string_view palavra) {
  // Zero takes the plural too: 0 gives "0 máquinas" and 1 gives "1 máquina".
  return std::to_string(n) + " " + std::string(palavra) + (n == 1 ? "" : "s");
}

// An empty date drops its label as well. Both dates give "Mod: 05/03 14:20  ·  Pub: 06/03 09:00";
// a publication date alone starts directly with "Pub: ".
std::string texto_datas(const std::string& mod, const std::string& pub) {
  std::string datas = mod.empty() ? "" : "Mod: " + mod;
  if (!pub.empty()) datas += (datas.empty() ? "Pub: " : "  ·  Pub: ") + pub;
  return datas;
}

std::string texto_info(const Json& exp, size_t n_fases) {
  return "Criado em: " + texto(campo(exp, "criado_em", "—")) + "  •  " +
         std::to_string(n_fases) + " fase" + (n_fases == 1 ? "" : "s") + "  •  " +
         texto_total(exp, "tempo_total_min", "tempo_total_indefinido", " min",
                     "duração variável") +
         "  •  " +
         texto_total(exp, "reforcos_total", "reforcos_indefinido", " reforços",
                     "reforços variáveis");
}

// Anything but an array counts as no names, so callers can take the size without checking the
// type.
std::vector<std::string> nomes_faltando(const Json& faltando) {
  std::vector<std::string> nomes;
  if (faltando.is_array())
    for (const Json& nome : faltando) nomes.push_back(texto(nome));
  return nomes;
}

// The laboratory-state button; `status` may be nullptr (never published, or
// unknown when `conhecido` is false).
EstadoLab estado_lab(const Json* status, bool modificado_apos_pub, std::string_view ambiente,
                     bool conhecido) {
  // The tests below run from the least known state to the most settled one, and the first match
  // wins. Any environment other than "aula" gets the research wording.
  const bool aula = ambiente == "aula";
  const std::string alunos = aula ? "Alunos" : "Participantes";
  // An unreadable state must be told apart from a missing publication before the next test, or the
  // card would offer to publish an experiment that may already be in the laboratory.
  if (status == nullptr && !conhecido)
    return {{"? Estado no Lab\ndesconhecido", "gray30", "gray30"}, AcaoLab::nenhuma};
  if (status == nullptr)
    return {{"☁ Publicar\nno Lab de " + std::string(aula ? "Aula" : "Pesquisa"), kit::CORES.equipe,
             kit::CORES.equipe_hover},
            AcaoLab::publicar};
  // A record without `srv_status` counts as visible. Any stored value other than "ativo_visivel"
  // reaches the hidden look at the end.
  const std::string srv = texto(campo(*status, "srv_status", "ativo_visivel"));
  // Tested before the waiting state, so a changed experiment can be published again even while
  // machines are still receiving the earlier publication.
  if (modificado_apos_pub)
    return {{std::string("⟳ Atualizar\n") + (srv == "ativo_oculto" ? "(oculto)" : "no Lab"),
             "#E65100", "#BF360C"},
            AcaoLab::publicar};
  // Waiting offers no action. Three missing names give "3 máquinas"; a record without the list
  // gives "0 máquinas".
  if (texto(campo(*status, "status", "verde")) == "amarelo")
    return {{"⏳ Aguardando\n" +
                 plural(nomes_faltando(campo(*status, "faltando", Json::array())).size(),
                        "máquina"),
             "#BF6000", "#8D4600"},
            AcaoLab::nenhuma};
  if (srv == "ativo_visivel")
    return {{"✓ Disponível\npara " + alunos, kit::CORES.sucesso, kit::CORES.sucesso_hover},
            AcaoLab::visibilidade};
  return {{"◉ Oculto\ndos " + alunos, kit::CORES.oculto, kit::CORES.oculto_hover},
          AcaoLab::visibilidade};
}

// A missing `disponivel` counts as available. A stored value is judged by Python's truth rules, so
// 0, "" and null all give the hidden look.
BotaoCartao botao_disponivel(const Json& exp, std::string_view ambiente) {
  const bool disponivel = comum::py_verdadeiro(campo(exp, "disponivel", true));
  const bool aula = ambiente == "aula";
  if (disponivel)
    return {t(aula ? "experimentos.disponivel_aluno" : "experimentos.disponivel_participante"),
            kit::CORES.sucesso, kit::CORES.sucesso_hover};
  return {t(aula ? "experimentos.oculto_aluno" : "experimentos.oculto_participante"), "gray35",
          "gray25"};
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> parse_utc(std::string_view iso) {
  return comum::ler_iso(iso);
}

// Missing, non-text and unreadable dates all end as "", which makes texto_datas() leave that date
// out. A readable one is shown in local time without its year.
std::string fmt_data_curta(const Json& iso) {
  if (!iso.is_string()) return "";
  const auto instante = parse_utc(iso.get<std::string>());
  return instante ? comum::formatar_local(*instante, "%d/%m %H:%M") : "";
}

// When the parameters give no summary, the scheme's own name stands in, so the column is blank
// only if that name is empty.
std::string resumir_esquema(std::string_view esquema, const Json& params) {
  const std::string resumo = sessao::resumir_parametros(
      sessao::Resumo::cartao, sessao::codigo_esquema(esquema), params, {texto, "?", "∞"});
  return resumo.empty() ? std::string(esquema) : resumo;
}

// Builds one row of padded columns. Padding never cuts, so a scheme summary over 10 characters or
// a criterion over 14 pushes the rest of its row to the right; only the target is shortened to its
// width.
std::string resumir_fase(int64_t idx, const Json& fase) {
  const std::string esquema = texto(campo(fase, "esquema", "?"));
  const std::string texto_esquema =
      resumir_esquema(esquema, campo(fase, "params", Json::object()));

  const std::string texto_criterios = sessao::texto_criterio(fase, sessao::FormaCriterio::compacta);

  const std::string exibicao =
      editor::fmt_seg(campo(fase, "n_segundos", 0)) + "/" +
      editor::fmt_seg(campo(fase, "x_segundos", 0));

  const std::string modo = texto(campo(fase, "figura_alvo", "Sorteada"));
  std::string alvo = modo;
  // Only a fixed target names its figure, by file name without the folder. With no figure stored
  // the column reads "Fixa:—".
  if (modo == "Fixa") {
    const std::string nome = comum::nome_base(texto(campo(fase, "figura_fixa", "")));
    alvo = "Fixa:" + (nome.empty() ? "—" : nome);
  }
  // The limit equals the column's width below: a 30-character target keeps 21 characters and gains
  // "…", 22 in all. Lengths are counted as Python counts them, in characters, so accented letters
  // do not shift the columns.
  if (comum::py_len(alvo) > 22) alvo = comum::py_cortar(alvo, 21) + "…";

  char numero[32];
  // Two digits are the minimum, not a limit: 3 gives "03" and 120 gives "120". The cast matches
  // the format on platforms where int64_t is not long long.
  std::snprintf(numero, sizeof numero, "%02lld", static_cast<long long>(idx));
  return "F" + std::string(numero) + "  " + comum::py_ljust(texto_esquema, 10) + "  Enc: " +
         comum::py_ljust(texto_criterios, 14) + "  " +
         comum::py_rjust(texto(campo(fase, "num_figuras", 0)), 2) + " fig  Exib: " +
         comum::py_ljust(exibicao, 14) + "  Alvo: " + comum::py_ljust(alvo, 22) + "  Entre: " +
         texto(campo(fase, "tipo_entre_fases", "Sem texto"));
}

// Gathers the card's texts from the experiment and its laboratory record without drawing anything.
// `status` may be null, and the optional buttons stay unset when their conditions below fail.
Cartao montar_cartao(const Json& exp, const Json* status, std::string_view ambiente,
                     std::string_view perfil, bool lab_conhecido, bool alterado) {
  Cartao cartao;
  const std::string nome = texto(campo(exp, "nome", ""));
  const std::string exibido = comum::py_strip(texto(campo(exp, "nome_exibido", "")));
  // The displayed name is added only when it says something new: "A" with "B" gives "A  —  B",
  // while "A" with " A " stays "A".
  cartao.titulo = exibido.empty() || exibido == nome ? nome : nome + "  —  " + exibido;

  // An empty record counts as unpublished for the dates and the warnings.
  const bool com_status = status != nullptr && comum::py_verdadeiro(*status);
  const Json modificado_em = campo(exp, "modificado_em", "");
  const Json publicado_em = com_status ? campo(*status, "publicado_em", "") : Json("");
  // Changes matter only against a publication, so an unpublished experiment never gets the
  // modified warning.
  cartao.modificado_apos_pub = com_status && alterado;
  cartao.datas = texto_datas(fmt_data_curta(modificado_em), fmt_data_curta(publicado_em));

  const Json fases = campo(exp, "fases", Json::array());
  // The size is taken only from an array; otherwise it stays 0, and the loop at the end never
  // indexes a value of another type.
  const size_t n_fases = fases.is_array() ? fases.size() : 0;
  cartao.info = texto_info(exp, n_fases);

  // Modification wins over waiting, the same precedence as in estado_lab(), so the warning and the
  // button agree.
  if (com_status && !cartao.modificado_apos_pub &&
      texto(campo(*status, "status", "")) == "amarelo") {
    const std::vector<std::string> faltando =
        nomes_faltando(campo(*status, "faltando", Json::array()));
    cartao.aviso = faltando.empty() ? "⚠ Aguardando download nas máquinas"
                                    : "⚠ Faltando receber: " + juntar(faltando, ", ");
  } else if (cartao.modificado_apos_pub) {
    cartao.aviso = "⚠ Modificado após última publicação";
  }

  if (dados::regras_do_perfil(perfil).laboratorio)
    cartao.lab = estado_lab(status, cartao.modificado_apos_pub, ambiente, lab_conhecido);
  // This button stands for experiments with no laboratory entry; with an entry, visibility is
  // handled by the laboratory button, for profiles that have one.
  if (status == nullptr) cartao.disponivel = botao_disponivel(exp, ambiente);

  // Phases are numbered from 1 for the user, so `fases[0]` becomes "F01".
  for (size_t i = 0; i < n_fases; ++i)
    cartao.resumo.push_back(resumir_fase(static_cast<int64_t>(i) + 1, fases[i]));
  return cartao;
}

// Lists the laboratory button's texts by running estado_lab() on sample records, so a wording
// changed there also changes here.
std::vector<std::string> textos_estado_lab(std::string_view ambiente) {
  const auto estado = [](std::string_view status, std::string_view srv, size_t faltando) {
    // The parentheses matter: a count and a value build an array of that many "M" entries, where
    // braces would build a two-element array.
    return Json{{"status", status}, {"srv_status", srv}, {"faltando", Json(faltando, Json("M"))}};
  };
  // The table below keeps pointers to these three records, so they must stay alive until the loop
  // ends.
  const Json visivel = estado("verde", "ativo_visivel", 0);
  const Json oculto = estado("verde", "ativo_oculto", 0);
  const Json aguardando = estado("amarelo", "ativo_visivel", 99);
  struct Estado {
    const Json* status;  // nullptr: no entry
    bool modificado, conhecido;
  };
  std::vector<std::string> textos;
  // In order: unknown, never published, modified while visible, modified while hidden, waiting for
  // 99 machines, visible and hidden. The waiting text varies with its count, and 99 stands for a
  // two-digit one.
  for (const Estado& e : {Estado{nullptr, false, false}, Estado{nullptr, false, true},
                          Estado{&visivel, true, true}, Estado{&oculto, true, true},
                          Estado{&aguardando, false, true}, Estado{&visivel, false, true},
                          Estado{&oculto, false, true}})
    textos.push_back(estado_lab(e.status, e.modificado, ambiente, e.conhecido).botao.texto);
  return textos;
}

// The available text comes first and the hidden one second, both from botao_disponivel(), so they
// match what the card shows.
std::vector<std::string> textos_disponivel(std::string_view ambiente) {
  return {botao_disponivel(Json{{"disponivel", true}}, ambiente).texto,
          botao_disponivel(Json{{"disponivel", false}}, ambiente).texto};
}

}  // namespace vorelian::telas

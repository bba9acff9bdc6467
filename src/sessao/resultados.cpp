// Results file: rows, CSV dialect, file name, folder choice and the
// no-overwrite save; see resultados.h.
#include "sessao/resultados.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <random>
#include <system_error>
#include <vector>

#include "comum/arquivo.h"
#include "comum/csv.h"
#include "comum/python.h"
#include "comum/tempo.h"
#include "plataforma/sistema/usuario.h"
#include "sessao/parametros.h"

namespace vorelian::sessao {

namespace fs = std::filesystem;
using comum::py_str;
using comum::escrever_linha_csv;
using comum::py_verdadeiro;

namespace {

const std::string TRACO = "—";
// The UTF-8 form of U+FEFF. gerar_csv starts its string with it, so nothing may be written ahead
// of it.
constexpr std::string_view BOM = "\xEF\xBB\xBF";
// Saves of one name within one second are rare; past this many something is wrong.
constexpr int MAX_SUFIXO = 100;

using Linha = std::vector<std::string>;

// A stored value as the file writes it: null as the empty field.
std::string armazenado(const Json& valor) {
  return valor.is_null() ? "" : py_str(valor);
}

// The stored value, or `padrao` when the key is missing.
std::string armazenado_ou(const Json& registro, std::string_view chave, const std::string& padrao) {
  // A key that is present but null gives the empty field, not `padrao`: a phase with `num_figuras`
  // null writes "", while one without the key writes "—".
  const Json* v = campo(registro, chave);
  return v ? armazenado(*v) : padrao;
}

// The stored value, or "—" when it is missing or empty (false, 0, "", null).
std::string preenchido_ou_traco(const Json& registro, std::string_view chave) {
  // Unlike armazenado_ou, this treats a stored 0 as not set, so a reinforcement criterion of 0
  // appears as "—" and not as "0".
  const Json* v = campo(registro, chave);
  return v && py_verdadeiro(*v) ? armazenado(*v) : TRACO;
}

// Takes the first of the two names that is not empty. An empty `nome_exibido` therefore falls
// through to `nome`, and the title stays empty when neither has a value.
std::string titulo(const Json& exp) {
  for (const char* chave : {"nome_exibido", "nome"}) {
    const Json* v = campo(exp, chave);
    if (v && py_verdadeiro(*v)) return py_str(*v);
  }
  return "";
}

// A missing, null, empty or zero number is written as machine "1".
std::string numero_maquina(const Json& instalacao) {
  const Json* v = campo(instalacao, "numero_maquina");
  return v && py_verdadeiro(*v) ? py_str(*v) : "1";
}

// The ten fields follow the configuration header written in gerar_csv, so a column added or moved
// here must change there too. `i` is 0-based while the phase column is 1-based.
Linha linha_configuracao(const Json& fase, std::size_t i) {
  const Json* esq = campo(fase, "esquema");
  // A LAG phase writes "—" as its target even when the record still holds a `figura_alvo`.
  const bool lag = esq && esq->is_string() && *esq == "LAG";
  // The label stands in the first phase's row alone; later rows keep an empty first field so their
  // columns stay aligned.
  return {i == 0 ? "Configuracao" : "",
          std::to_string(i + 1),
          armazenado_ou(fase, "esquema", ""),
          param_esquema(fase),
          armazenado_ou(fase, "num_figuras", TRACO),
          armazenado_ou(fase, "n_segundos", TRACO),
          armazenado_ou(fase, "x_segundos", TRACO),
          preenchido_ou_traco(fase, "criterio_reforcos"),
          preenchido_ou_traco(fase, "criterio_tempo_min"),
          lag ? TRACO : preenchido_ou_traco(fase, "figura_alvo")};
}

// Column order here must match linha_p1 field by field, because nothing ties a value to its
// heading except its position.
Linha cabecalho_p1(const ContagemFiguras& figuras, std::size_t colunas) {
  Linha h = {"Tempo_em_segundos", "Fase"};
  for (const auto& [nome, contagem] : figuras) h.push_back("Cliques_" + nome);
  // Unused click columns get numbered headings. With 3 figures and `colunas` 9, three named
  // columns are followed by Cliques_fig4 to Cliques_fig9.
  for (std::size_t k = figuras.size() + 1; k <= colunas; ++k)
    h.push_back("Cliques_fig" + std::to_string(k));
  for (const char* nome :
       {"Pontos", "Progresso", "Quantidade_Figuras", "Figura_alvo", "LAG_apresentado",
        "LAG_apresentado_acumulado", "U_imprevisibilidade", "Cliques_vazia_exibicao"})
    h.push_back(nome);
  for (int c = 1; c <= 9; ++c) h.push_back("Grade_pos" + std::to_string(c));
  return h;
}

// A part-1 row with its click block widened to `colunas` values.
Linha linha_p1(const LinhaP1& l, std::size_t colunas) {
  Linha r = {std::to_string(l.tempo), std::to_string(l.fase)};
  for (std::int64_t c : l.cliques) r.push_back(std::to_string(c));
  // A row recorded before later figures were met is shorter than the final header. Figures are
  // counted in the order they were first met, so padding at the end keeps earlier counts under
  // their own names: a row of 9 values in a session that reached 11 figures gains two zeros.
  for (std::size_t k = l.cliques.size(); k < colunas; ++k) r.push_back("0");
  r.push_back(std::to_string(l.pontos));
  r.push_back(l.progresso);
  r.push_back(std::to_string(l.quantidade_figuras));
  r.push_back(l.figura_alvo);
  r.push_back(std::to_string(l.lag_apresentado));
  r.push_back(std::to_string(l.lag_apresentado_acumulado));
  // An unreported U leaves its field empty, which keeps it distinct from a computed 0.
  r.push_back(l.u ? comum::py_float_repr(*l.u) : "");
  r.push_back(std::to_string(l.cliques_vazia_exibicao));
  for (const std::string& celula : l.grade) r.push_back(celula);
  return r;
}

// Characters replaced in a file name: those Windows folders refuse, the
// space, and every ASCII control (a NUL or a line break in a name breaks
// other programs).
bool proibido_em_nome(unsigned char c) {
  // Bytes from 0x80 up are let through, so the accented letters of a UTF-8 name survive.
  return c < 0x20 || c == 0x7F ||
         std::string_view("\\/:\"*?<>| ").find(static_cast<char>(c)) != std::string_view::npos;
}

// One byte replaces one byte, so the length is unchanged and multi-byte characters stay whole for
// cortar_bytes.
std::string limpar_nome(std::string_view nome) {
  std::string r(nome);
  for (char& c : r)
    if (proibido_em_nome(static_cast<unsigned char>(c))) c = '_';
  return r;
}

// The first `limite` bytes of `texto`, less a character cut in half.
std::string cortar_bytes(std::string texto, std::size_t limite) {
  if (texto.size() <= limite) return texto;
  // texto[fim] is the first byte to be dropped. While it is a UTF-8 continuation byte (10xxxxxx)
  // the cut lies inside a character, so `fim` moves back to that character's lead byte, which is
  // dropped as well. For "aé" (3 bytes) and a limit of 2, `fim` goes from 2 to 1 and "a" remains.
  std::size_t fim = limite;
  while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
  texto.resize(fim);
  return texto;
}

// Falls back differently from titulo: "exp" stands in for a missing `nome`, while a `nome` that is
// present is used as it is, even when empty.
std::string nome_experimento(const Json& exp) {
  const Json* exibido = campo(exp, "nome_exibido");
  if (exibido && py_verdadeiro(*exibido)) return py_str(*exibido);
  const Json* nome = campo(exp, "nome");
  return nome ? py_str(*nome) : "exp";
}

}  // namespace

std::string param_esquema(const Json& fase) {
  const Json* esq = campo(fase, "esquema");
  // A phase whose schedule is missing or not a string has no code to look up, so it gets the dash
  // before `get` could throw on the wrong type.
  if (!esq || !esq->is_string()) return TRACO;
  const Json* params = campo(fase, "params");
  const std::string texto =
      resumir_parametros(Resumo::resultados, codigo_esquema(esq->get<std::string>()),
                         params ? *params : Json(), {py_str, TRACO, TRACO});
  return texto.empty() ? TRACO : texto;
}

// Builds the file in memory from top to bottom: identification, phase configuration, then the
// three recorded tables. It does not change the engine, so repeated calls on the same state differ
// only through `fim`.
std::string gerar_csv(const IdentificacaoSessao& id, const MotorSessao& motor,
                      RelogioParede::time_point fim) {
  std::string s(BOM);
  escrever_linha_csv(s, {"Titulo", titulo(id.experimento)});
  escrever_linha_csv(s, {"Participante", id.participante});
  escrever_linha_csv(s, {"Maquina", "Máq. " + numero_maquina(id.instalacao) + " — " + id.host});
  escrever_linha_csv(s, {"Data", comum::formatar_local(id.inicio, "%d/%m/%Y")});
  escrever_linha_csv(s, {"Hora_inicio", comum::formatar_local(id.inicio, "%H:%M:%S")});
  escrever_linha_csv(s, {"Hora_fim", comum::formatar_local(fim, "%H:%M:%S")});
  escrever_linha_csv(
      s, {"", "Fase", "Esquema", "Parametro_esquema", "Quantidade_Figuras", "Tempo_exibicao_s",
          "Tela_vazia_s", "Reforcos_p_encerrar", "Tempo_p_encerrar", "Figura_alvo"});
  for (std::size_t i = 0; i < motor.fases().size(); ++i)
    escrever_linha_csv(s, linha_configuracao(motor.fases()[i], i));

  // Fixed once from the final figure count and shared by the header and the rows, so the table
  // stays rectangular. Nine is the minimum; 11 figures give 11 click columns.
  const std::size_t colunas = std::max<std::size_t>(9, motor.cliques_fig().size());
  s += "\r\n";
  escrever_linha_csv(s, {"Respostas durante exibicao das figuras"});
  escrever_linha_csv(s, cabecalho_p1(motor.cliques_fig(), colunas));
  for (const LinhaP1& l : motor.linhas_p1()) escrever_linha_csv(s, linha_p1(l, colunas));

  // The preceding row already ended its line, so these five line ends give five blank lines
  // between tables.
  s += "\r\n\r\n\r\n\r\n\r\n";
  escrever_linha_csv(s, {"Respostas durante tela vazia"});
  escrever_linha_csv(s, {"Fase", "Total_acumulado_de_vezes_que_a_tela_vazia_foi_exibida",
                     "Cliques_acumulados_durante_tela_vazia"});
  for (const LinhaP2& l : motor.linhas_p2())
    escrever_linha_csv(s, {std::to_string(l.fase), std::to_string(l.ocorrencia_vazia),
                       std::to_string(l.cliques_vazia)});

  s += "\r\n\r\n\r\n\r\n\r\n";
  escrever_linha_csv(s, {"Textos e respostas entre fases"});
  escrever_linha_csv(s, {"Fase", "Texto_exibido", "Resposta"});
  for (const LinhaP3& l : motor.linhas_p3())
    escrever_linha_csv(s, {std::to_string(l.fase), l.texto, l.resposta});
  return s;
}

std::string nome_base_resultados(const IdentificacaoSessao& id, bool pre_teste,
                                 RelogioParede::time_point fim) {
  const std::string prefixo = pre_teste ? "pre_teste_" : "";
  const std::string carimbo = "_" + comum::formatar_local(fim, "%Y%m%d_%H%M%S");
  // Room is kept for the longest ending gravar_resultados can add, "_100.csv" (8 bytes), so a
  // retry with a suffix cannot make the name too long.
  const std::size_t sufixo_maximo = ("_" + std::to_string(MAX_SUFIXO) + ".csv").size();
  const std::size_t fixo = prefixo.size() + carimbo.size() + sufixo_maximo;
  const std::string nome = pre_teste ? nome_experimento(id.experimento) : id.participante;
  // With NAME_MAX at 255, a normal session leaves 255 - 16 - 8 = 231 bytes for the pseudonym; the
  // 10-byte "pre_teste_" prefix lowers that to 221. The stamp is added after the cut, so a long
  // name cannot push it out.
  return prefixo + cortar_bytes(limpar_nome(nome), NAME_MAX - fixo) + carimbo;
}

bool pasta_gravavel(const fs::path& pasta) {
  std::error_code erro;
  // The error_code overload reports no error for a folder that already exists, so one call serves
  // both cases.
  fs::create_directories(pasta, erro);
  if (erro) return false;
  const fs::path sonda = pasta / (".write_test_" + std::to_string(std::random_device{}()));
  // O_EXCL makes the open fail if the name is already taken.
  const int fd = ::open(sonda.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool fechou = ::close(fd) == 0;
  // `unlink` comes first in the condition so that the probe is removed even when `close` reported
  // an error.
  return ::unlink(sonda.c_str()) == 0 && fechou;
}

fs::path pasta_padrao_resultados() {
  const fs::path home = sistema::pasta_home();
  std::error_code erro;
  // An error while checking counts as "not a directory", which leads to the home folder.
  const fs::path documentos =
      fs::is_directory(home / "Documents", erro) ? home / "Documents" : home;
  return documentos / "Resultados_Vorelian";
}

fs::path pasta_csv_valida(std::string_view configurada) {
  const fs::path padrao = pasta_padrao_resultados();
  const fs::path candidata = configurada.empty() ? padrao : fs::path(configurada);
  if (pasta_gravavel(candidata)) return candidata;
  // The default is returned whether or not a probe file could be made in it; a problem writing
  // there then surfaces in gravar_resultados.
  fs::create_directories(padrao);
  return padrao;
}

fs::path gravar_resultados(const fs::path& pasta, const std::string& nome_base,
                           std::string_view conteudo) {
  // Tries the plain name, then "_2" up to "_100". A false result from criar_novo moves on to the
  // next name, while an exception leaves the loop at once.
  for (int n = 1; n <= MAX_SUFIXO; ++n) {
    const fs::path caminho = pasta / (nome_base + (n == 1 ? "" : "_" + std::to_string(n)) + ".csv");
    if (comum::criar_novo(caminho, conteudo)) return caminho;
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists),
                          "no free name for \"" + (pasta / nome_base).string() + ".csv\"");
}

ArquivoSalvo salvar_csv(const IdentificacaoSessao& id, const MotorSessao& motor,
                        std::string_view configurada, const std::optional<fs::path>& escolhida,
                        RelogioParede::time_point agora) {
  // The name and the content use the same `agora`, so the stamp in the file name agrees with
  // Hora_fim inside the file.
  const std::string nome = nome_base_resultados(id, motor.pre_teste(), agora);
  const std::string conteudo = gerar_csv(id, motor, agora);
  // An explicitly chosen folder has no fallback: a failure goes to the caller, and the result
  // names no refused folder.
  if (escolhida) {
    fs::create_directories(*escolhida);
    return {gravar_resultados(*escolhida, nome, conteudo), {}};
  }
  const fs::path pasta = pasta_csv_valida(configurada);
  const fs::path recusada = configurada.empty() ? fs::path() : fs::path(configurada);
  try {
    // `pasta` differs from a configured folder when pasta_csv_valida rejected it, and the rejected
    // one is then reported. With nothing configured, `recusada` is already empty.
    return {gravar_resultados(pasta, nome, conteudo), pasta == recusada ? fs::path() : recusada};
  } catch (const std::system_error&) {
    const fs::path padrao = pasta_padrao_resultados();
    // The write can still fail after the probe succeeded, for instance on a full disk. If that
    // happened in the default folder there is nowhere else to go, so the original exception
    // continues.
    if (pasta == padrao) throw;
    fs::create_directories(padrao);
    return {gravar_resultados(padrao, nome, conteudo), recusada};
  }
}

}  // namespace vorelian::sessao

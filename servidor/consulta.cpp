// Reading a request's query string and Prefer header; see consulta.h. A quoted
// column name may hold the separators, so lists are split outside double quotes only.
#include "servidor/consulta.h"

#include <charconv>

#include "servidor/erro.h"

namespace vorelian::servidor {

namespace {

// Turns a raw query string and a Prefer value into plain structures, refusing with ErroApi 400
// what it cannot read in the query. The query is cut at "&" and at the first "=" while still
// encoded, and only then is each piece decoded, so an encoded "&" stays data. Lists inside a
// decoded value are split next, with their quotes left in place, and the quotes come off last,
// when a single column name is checked. Nothing is shared between calls.
std::string_view aparar(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Splits on `separador` where it stands outside double quotes; each part is
// trimmed of blanks.
std::vector<std::string> separar(std::string_view texto, char separador) {
  std::vector<std::string> partes;
  bool entre_aspas = false;
  size_t inicio = 0;
  // The index runs one past the end so that the last part is emitted too. There is thus at least
  // one part: empty text gives one empty part, and "a," gives "a" and "".
  for (size_t i = 0; i <= texto.size(); ++i) {
    if (i < texto.size() && texto[i] == '"') {
      entre_aspas = !entre_aspas;
    } else if (i == texto.size() || (texto[i] == separador && !entre_aspas)) {
      partes.emplace_back(aparar(texto.substr(inicio, i - inicio)));
      inicio = i + 1;
    }
  }
  return partes;
}

[[noreturn]] void recusar(const std::string& mensagem) {
  throw ErroApi(400, "PGRST100", mensagem);
}

// A column name bare or between double quotes, which only delimit it (the
// backend's clients quote every name they send).
std::string nome_de_coluna(const std::string& parametro, const std::string& escrito) {
  std::string nome = escrito;
  if (escrito.starts_with('"')) {
    // A lone quote both starts and ends with a quote, hence the size test. The search from
    // position 1 must meet the closing quote first, so a quote inside the name is refused.
    if (escrito.size() < 2 || !escrito.ends_with('"') ||
        escrito.find('"', 1) != escrito.size() - 1) {
      recusar("unbalanced quotes in " + parametro + ": " + escrito);
    }
    nome = escrito.substr(1, escrito.size() - 2);
  }
  // Also catches the empty parts of a list: "a,,b" and a `select` with no value are refused here.
  if (nome.empty()) recusar("empty column name in " + parametro);
  return nome;
}

std::vector<std::string> lista_de_colunas(const std::string& parametro, const std::string& valor) {
  std::vector<std::string> colunas;
  for (const auto& escrito : separar(valor, ',')) {
    colunas.push_back(nome_de_coluna(parametro, escrito));
  }
  return colunas;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decodificar(std::string_view texto, bool mais_e_espaco) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    // Both digits must be present and valid; otherwise the "%" is kept as it is, so "%4" and "%zz"
    // come out unchanged.
    if (c == '%' && i + 2 < texto.size() && hex(texto[i + 1]) >= 0 && hex(texto[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, "A". The result is not scanned again, so "%2541" becomes
      // "%41".
      saida += static_cast<char>(hex(texto[i + 1]) * 16 + hex(texto[i + 2]));
      i += 2;
    } else if (c == '+' && mais_e_espaco) {
      saida += ' ';
    } else {
      saida += c;
    }
  }
  return saida;
}

Consulta ler_consulta(std::string_view bruta) {
  Consulta consulta;
  if (bruta.empty()) return consulta;
  size_t inicio = 0;
  while (inicio <= bruta.size()) {
    size_t fim = bruta.find('&', inicio);
    std::string_view par = bruta.substr(inicio, fim - inicio);
    // After the last pair the start goes past the size, which ends the loop; a trailing "&" costs
    // one more pass over an empty pair.
    inicio = fim == std::string_view::npos ? bruta.size() + 1 : fim + 1;
    if (par.empty()) continue;
    size_t igual = par.find('=');
    std::string nome = decodificar(par.substr(0, igual), true);
    std::string valor =
        igual == std::string_view::npos ? "" : decodificar(par.substr(igual + 1), true);

    if (nome == "select") {
      if (aparar(valor) != "*") consulta.colunas = lista_de_colunas(nome, valor);
    } else if (nome == "order") {
      // "col", "col.asc", "col.desc", each optionally with ".nullsfirst" or ".nullslast".
      for (const auto& item : separar(valor, ',')) {
        // Dots inside quotes do not split: "a.b".desc, with its quotes, gives the quoted name and
        // "desc". The first part is there even for an empty item, which is then refused as an
        // empty name.
        auto partes = separar(item, '.');
        Ordem ordem;
        ordem.coluna = nome_de_coluna(nome, partes[0]);
        for (size_t i = 1; i < partes.size(); ++i) {
          const std::string& modificador = partes[i];
          // A direction counts only right after the column, so "col.nullsfirst.desc" is refused.
          if (i == 1 && (modificador == "asc" || modificador == "desc")) {
            ordem.decrescente = modificador == "desc";
          } else if (modificador == "nullsfirst" || modificador == "nullslast") {
            ordem.nulos_primeiro = modificador == "nullsfirst";
          } else {
            recusar("unknown order modifier: " + modificador);
          }
        }
        consulta.ordem.push_back(ordem);
      }
    } else if (nome == "limit" || nome == "offset") {
      std::int64_t numero = -1;
      auto [fim_numero, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), numero);
      // The whole value must be consumed: "10x" stops at the "x", a number too large for 64 bits
      // sets the error, and "-1" parses but is refused as negative.
      if (erro != std::errc() || fim_numero != valor.data() + valor.size() || numero < 0) {
        recusar(nome + " is not a whole number: " + valor);
      }
      (nome == "limit" ? consulta.limite : consulta.deslocamento) = numero;
    } else if (nome == "on_conflict") {
      consulta.on_conflict = lista_de_colunas(nome, valor);
    } else if (nome == "columns") {
      consulta.columns = lista_de_colunas(nome, valor);
    } else {
      // Any other parameter is a filter on the column it names. Only the first dot separates, so
      // "eq.1.5" compares with "1.5".
      size_t ponto = valor.find('.');
      std::string operador = valor.substr(0, ponto);
      if (ponto == std::string::npos) recusar("filter without an operator: " + nome);
      Filtro filtro{nome_de_coluna("a filter", nome), Operador::eq, valor.substr(ponto + 1)};
      if (operador == "eq") {
        filtro.operador = Operador::eq;
      } else if (operador == "neq") {
        filtro.operador = Operador::neq;
      } else if (operador == "gte") {
        filtro.operador = Operador::gte;
      } else {
        recusar("unknown filter operator: " + operador);
      }
      // Filters add up, even on the same column.
      consulta.filtros.push_back(std::move(filtro));
    }
  }
  return consulta;
}

Preferencias ler_preferencias(std::string_view prefer) {
  Preferencias preferencias;
  for (const auto& item : separar(prefer, ',')) {
    // Items must match exactly, and a flag once set is not cleared by a later item.
    if (item == "resolution=merge-duplicates") preferencias.mesclar_duplicados = true;
    if (item == "return=representation") preferencias.representacao = true;
  }
  return preferencias;
}

}  // namespace vorelian::servidor

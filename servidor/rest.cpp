// Each request becomes one SQL statement over the table (RETURNING gives the
// rows written); identifiers come only from the schema and every value is a
// bound parameter, so nothing in a request can change what the SQL does.
#include "servidor/rest.h"

#include <algorithm>
#include <vector>

#include "comum/json.h"
#include "servidor/valores.h"

namespace vorelian::servidor {

namespace {

// Hands back a reference into the schema's own column list. projecao works out a position from its
// address, so it must never become a copy.
const Coluna& exigir_coluna(const Tabela& tabela, const std::string& nome) {
  const Coluna* coluna = tabela.coluna(nome);
  if (coluna == nullptr) {
    throw ErroApi(400, "42703", "column " + tabela.nome + "." + nome + " does not exist");
  }
  return *coluna;
}

// The route functions call this before they parse the body or build any SQL, so a refused role
// gets 401 without the database being touched.
void exigir(bool permitido, const Tabela& tabela) {
  if (!permitido) throw ErroApi(401, "42501", "permission denied for table " + tabela.nome);
}

// For the anonymous role `so_insercao` blocks reading but not inserting, and `leitura` blocks
// inserting but not reading. The service role passes all three checks.
bool pode_ler(const Tabela& t, Papel p) {
  return p == Papel::servico || t.anonimo != Acesso::so_insercao;
}
bool pode_inserir(const Tabela& t, Papel p) {
  return p == Papel::servico || t.anonimo != Acesso::leitura;
}
// Updates, deletes and merging inserts all ask this one, because each can overwrite or remove rows
// that are already stored.
bool pode_alterar(const Tabela& t, Papel p) {
  return p == Papel::servico || t.anonimo == Acesso::leitura_escrita;
}

// All the table's columns, in order, as a SQL list.
std::string lista_colunas(const Tabela& tabela) {
  // Keeps the schema's order, which lets an index into `tabela.colunas` double as the result
  // column index in coletar.
  std::string lista;
  for (const auto& c : tabela.colunas) lista += (lista.empty() ? "" : ", ") + identificador(c.nome);
  return lista;
}

// The columns an answer shows: the `select` list or all of them.
std::vector<std::pair<int, const Coluna*>> projecao(const Tabela& tabela,
                                                    const Consulta& consulta) {
  // Pairs each shown column with its position in the full column list, since the statements always
  // return every column. In a table with columns a, b and c, `select=c` gives the single pair (2,
  // c).
  std::vector<std::pair<int, const Coluna*>> colunas;
  if (!consulta.colunas) {
    for (size_t i = 0; i < tabela.colunas.size(); ++i) {
      colunas.emplace_back(static_cast<int>(i), &tabela.colunas[i]);
    }
    return colunas;
  }
  for (const auto& nome : *consulta.colunas) {
    const Coluna& coluna = exigir_coluna(tabela, nome);
    // The distance from the start of the schema's array is the column's index in lista_colunas.
    colunas.emplace_back(static_cast<int>(&coluna - tabela.colunas.data()), &coluna);
  }
  return colunas;
}

// Runs a statement whose result columns are all the table's columns and
// answers its rows, showing the projected columns.
Json coletar(Instrucao& instrucao, const std::vector<std::pair<int, const Coluna*>>& colunas) {
  // Stepping is what executes the statement, so for INSERT, UPDATE and DELETE this loop also does
  // the writing. It has to run even when the caller throws the rows away; no rows gives an empty
  // array.
  Json linhas = Json::array();
  while (instrucao.passo()) {
    Json linha = Json::object();
    for (const auto& [indice, coluna] : colunas)
      linha[coluna->nome] = ler_valor(instrucao, indice, *coluna);
    linhas.push_back(std::move(linha));
  }
  return linhas;
}

// " WHERE a = ?n AND ..." for the filters, parameters numbered from `primeiro`.
std::string onde(const Tabela& tabela, const Consulta& consulta, int primeiro) {
  // With two filters and `primeiro` 3 the result is " WHERE a = ?3 AND b >= ?4". Without filters
  // it is empty and the statement covers the whole table, which is why the writing routes call
  // exigir_filtro first.
  std::string sql;
  for (const auto& f : consulta.filtros) {
    const Coluna& coluna = exigir_coluna(tabela, f.coluna);
    // Anything that is neither `eq` nor `neq` becomes ">=", so a new operator needs its own branch
    // here.
    const char* operador = f.operador == Operador::eq    ? " = "
                           : f.operador == Operador::neq ? " <> "
                                                         : " >= ";
    sql += sql.empty() ? " WHERE " : " AND ";
    sql += expressao(coluna) + operador + "?" + std::to_string(primeiro++);
  }
  return sql;
}

// Must walk the filters in the order onde did and start from the same `primeiro`, or values land
// on the wrong parameters. The column lookup is not checked for null, because onde has already
// refused unknown names while building the SQL.
void ligar_filtros(Instrucao& instrucao, const Tabela& tabela, const Consulta& consulta,
                   int primeiro) {
  for (const auto& f : consulta.filtros) {
    ligar_filtro(instrucao, primeiro++, *tabela.coluna(f.coluna), f.valor);
  }
}

void exigir_filtro(const Consulta& consulta) {
  if (consulta.filtros.empty()) {
    throw ErroApi(400, "21000", "UPDATE and DELETE require a filter");
  }
}

// The column that files the table's rows under a group; nullptr when it has
// none.
const ColunaDeGrupo* coluna_de_grupo(const Tabela& tabela) {
  // The pointer is used after the loop has ended, so colunas_de_grupo() has to hand out a list
  // that outlives this call.
  for (const ColunaDeGrupo& grupo : colunas_de_grupo())
    if (grupo.tabela == tabela.nome) return &grupo;
  return nullptr;
}

// An anonymous change of a group's rows must name that one group
// (`grupo=eq.…`): the anonymous key is every installation's, and without
// this one request could change every institution's rows at once.
void exigir_um_grupo(const Tabela& tabela, const Consulta& consulta, Papel papel) {
  if (papel != Papel::anonimo) return;
  const ColunaDeGrupo* grupo = coluna_de_grupo(tabela);
  if (grupo == nullptr) return;
  // One `eq` filter on the group column is enough. Filters are joined with AND, so further ones
  // can only narrow the change within that group.
  const bool nomeia = std::any_of(
      consulta.filtros.begin(), consulta.filtros.end(),
      [&](const Filtro& f) { return f.coluna == grupo->coluna && f.operador == Operador::eq; });
  if (!nomeia)
    throw ErroApi(
        400, "21000",
        "a change of " + grupo->tabela + " must name one group (" + grupo->coluna + "=eq.)");
}

// The same rule for an anonymous insert or upsert: every row names one and
// the same group as text, so that one request cannot write (or, merging,
// replace) rows of several institutions.
void exigir_um_grupo(const Tabela& tabela, const Json& linhas, const Consulta& consulta,
                     Papel papel) {
  if (papel != Papel::anonimo) return;
  const ColunaDeGrupo* grupo = coluna_de_grupo(tabela);
  if (grupo == nullptr) return;
  // When the request has a `columns` list, only those columns are written. A group present in the
  // rows but absent from that list would not be stored, so it counts as not named.
  const bool coluna_enviada =
      !consulta.columns || std::find(consulta.columns->begin(), consulta.columns->end(),
                                     grupo->coluna) != consulta.columns->end();
  const Json* primeiro = nullptr;
  for (const Json& linha : linhas) {
    const auto valor = linha.find(grupo->coluna);
    // Each row is compared with the one before it: groups A, A pass, while A, B fail at the second
    // row. A missing, null or numeric group fails too; an empty array passes and writes nothing.
    const bool nomeia = coluna_enviada && valor != linha.end() && valor->is_string() &&
                        (primeiro == nullptr || *valor == *primeiro);
    if (!nomeia)
      throw ErroApi(
          400, "21000",
          "rows written to " + grupo->tabela + " must all name one group (" + grupo->coluna + ")");
    primeiro = &*valor;
  }
}

// And for an anonymous change: its body may not refile the rows under
// another group, which would move them out of one institution into another.
// Writing the group the filter names is no move.
void exigir_grupo_mantido(const Tabela& tabela, const Json& objeto, const Consulta& consulta,
                          Papel papel) {
  if (papel != Papel::anonimo) return;
  const ColunaDeGrupo* grupo = coluna_de_grupo(tabela);
  if (grupo == nullptr) return;
  // A body that leaves the group column out cannot move rows, so there is nothing to compare.
  const auto valor = objeto.find(grupo->coluna);
  if (valor == objeto.end()) return;
  // With the filter `grupo=eq.A`, a body that sets A passes and one that sets B is refused. A body
  // naming the group is also refused if any filter on that column uses another operator. With no
  // group filter this would hold for any text, so exigir_um_grupo must have run before.
  const bool mantido =
      valor->is_string() && std::all_of(consulta.filtros.begin(), consulta.filtros.end(),
                                        [&](const Filtro& f) {
                                          return f.coluna != grupo->coluna ||
                                                 (f.operador == Operador::eq && f.valor == valor->get<std::string>());
                                        });
  if (!mantido)
    throw ErroApi(400, "21000",
                  "a change of " + grupo->tabela + " may not move rows to another group (" +
                      grupo->coluna + ")");
}

// With the rows requested, an insert answers 201 and a change or removal 200, because a 204
// carries no body. Otherwise the minimum status goes out with no body.
Saida resposta_escrita(int status_minimo, const Preferencias& preferencias, const Json& linhas) {
  if (preferencias.representacao) return saida_json(status_minimo == 201 ? 201 : 200, linhas);
  return {status_minimo, "", "application/json"};
}

// With a `columns` list the object's other keys are ignored, not checked. Without one, every key
// must be a column of the table.
std::vector<const Coluna*> colunas_do_objeto(const Tabela& tabela, const Json& objeto,
                                             const Consulta& consulta) {
  std::vector<const Coluna*> colunas;
  if (consulta.columns) {
    for (const auto& nome : *consulta.columns) colunas.push_back(&exigir_coluna(tabela, nome));
    return colunas;
  }
  for (const auto& item : objeto.items()) colunas.push_back(&exigir_coluna(tabela, item.key()));
  return colunas;
}

// The conflict target of an upsert must be the table's unique key.
void conferir_alvo(const Tabela& tabela, const std::vector<std::string>& alvo) {
  // Both lists are sorted as copies, so `on_conflict=b,a` matches a key declared as a, b.
  auto a = alvo;
  auto b = tabela.chave;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) {
    throw ErroApi(400, "42P10", "there is no unique constraint matching the on_conflict columns");
  }
}

// For columns a and b with key a it builds INSERT INTO t (a, b) VALUES (?1, ?2) ON CONFLICT (a) DO
// UPDATE SET b = excluded.b, then RETURNING with all columns. A null `alvo` leaves the conflict
// clause out, so a duplicate key is an error.
std::string sql_insercao(const Tabela& tabela, const std::vector<const Coluna*>& colunas,
                         const std::vector<std::string>* alvo) {
  std::string nomes, marcas;
  for (size_t i = 0; i < colunas.size(); ++i) {
    nomes += (i ? ", " : "") + identificador(colunas[i]->nome);
    marcas += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  std::string sql = "INSERT INTO " + identificador(tabela.nome);
  sql += colunas.empty() ? " DEFAULT VALUES" : " (" + nomes + ") VALUES (" + marcas + ")";
  if (alvo != nullptr) {
    std::string conjunto;
    for (const Coluna* c : colunas) {
      // Key columns are left out of the SET list, since a conflict means they already hold these
      // values.
      if (std::find(alvo->begin(), alvo->end(), c->nome) != alvo->end()) continue;
      conjunto += (conjunto.empty() ? "" : ", ") + identificador(c->nome) + " = excluded." +
                  identificador(c->nome);
    }
    sql += " ON CONFLICT (";
    for (size_t i = 0; i < alvo->size(); ++i) sql += (i ? ", " : "") + identificador((*alvo)[i]);
    // When only key columns were sent there is nothing to update. DO NOTHING keeps the existing
    // row, and RETURNING then gives no row for it.
    sql += conjunto.empty() ? ") DO NOTHING" : ") DO UPDATE SET " + conjunto;
  }
  return sql + " RETURNING " + lista_colunas(tabela);
}

}  // namespace

Json ler_corpo_json(const std::string& corpo) {
  // Checked before parsing: copying and writing a value recurse per level.
  if (comum::aninhamento_excede(corpo)) {
    throw ErroApi(400, "PGRST102",
                  "the request body nests deeper than " +
                      std::to_string(comum::PROFUNDIDADE_MAXIMA_JSON) + " levels");
  }
  // The last argument turns exceptions off, so bad input comes back as a discarded value and can
  // be answered with 400.
  Json valor = Json::parse(corpo, nullptr, false);
  if (valor.is_discarded()) throw ErroApi(400, "PGRST102", "the request body is not valid JSON");
  return valor;
}

Saida ler_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta, Papel papel) {
  exigir(pode_ler(tabela, papel), tabela);
  auto colunas = projecao(tabela, consulta);
  std::string sql = "SELECT " + lista_colunas(tabela) + " FROM " + identificador(tabela.nome) +
                    onde(tabela, consulta, 1);
  for (size_t i = 0; i < consulta.ordem.size(); ++i) {
    const auto& ordem = consulta.ordem[i];
    // Unless the request says otherwise, nulls sort as the largest value: last when ascending,
    // first when descending. SQLite's own default is the reverse, so the clause is always written
    // out.
    const bool nulos_primeiro = ordem.nulos_primeiro.value_or(ordem.decrescente);
    sql += (i ? ", " : " ORDER BY ") + expressao(exigir_coluna(tabela, ordem.coluna)) +
           (ordem.decrescente ? " DESC" : " ASC") +
           (nulos_primeiro ? " NULLS FIRST" : " NULLS LAST");
  }
  // SQLite takes an offset only after a limit; -1 is none.
  if (consulta.limite || consulta.deslocamento)
    sql += " LIMIT " + std::to_string(consulta.limite.value_or(-1));
  if (consulta.deslocamento) sql += " OFFSET " + std::to_string(*consulta.deslocamento);
  Instrucao instrucao(banco.conexao(), sql);
  ligar_filtros(instrucao, tabela, consulta, 1);
  return saida_json(200, coletar(instrucao, colunas));
}

Saida inserir_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta,
                     const Preferencias& preferencias, const std::string& corpo, Papel papel) {
  exigir(pode_inserir(tabela, papel), tabela);
  // Returning the written rows is a form of reading, so an insert-only table refuses it to the
  // anonymous role.
  if (preferencias.representacao) exigir(pode_ler(tabela, papel), tabela);
  if (preferencias.mesclar_duplicados) exigir(pode_alterar(tabela, papel), tabela);
  // Resolved before anything is written, so an unknown name in `select` fails the request with no
  // row stored.
  auto colunas_resposta = projecao(tabela, consulta);

  Json valor = ler_corpo_json(corpo);
  if (valor.is_object()) valor = Json::array({valor});
  if (!valor.is_array()) throw ErroApi(400, "PGRST102", "the body must be an object or an array");
  for (const auto& objeto : valor) {
    if (!objeto.is_object()) throw ErroApi(400, "PGRST102", "every element must be an object");
  }
  // Has to follow the loop above, because it looks up the group in each element as an object.
  exigir_um_grupo(tabela, valor, consulta, papel);

  const std::vector<std::string>* alvo = nullptr;
  if (preferencias.mesclar_duplicados) {
    alvo = consulta.on_conflict ? &*consulta.on_conflict : &tabela.chave;
    conferir_alvo(tabela, *alvo);
  }

  // One transaction spans the whole array. An exception at the third object skips confirmar, so
  // the first two are not kept either.
  Transacao transacao(banco);
  Json linhas = Json::array();
  for (const auto& objeto : valor) {
    // The statement is built anew for each object, as two objects in one array may carry different
    // keys.
    auto colunas = colunas_do_objeto(tabela, objeto, consulta);
    Instrucao instrucao(banco.conexao(), sql_insercao(tabela, colunas, alvo));
    for (size_t i = 0; i < colunas.size(); ++i) {
      auto campo = objeto.find(colunas[i]->nome);
      // A column listed in `columns` but missing from this object is bound as null, so the
      // parameter count always matches the SQL.
      ligar_valor(instrucao, static_cast<int>(i + 1), *colunas[i],
                  campo == objeto.end() ? Json(nullptr) : *campo);
    }
    for (auto& linha : coletar(instrucao, colunas_resposta)) linhas.push_back(std::move(linha));
  }
  transacao.confirmar();
  return resposta_escrita(201, preferencias, linhas);
}

Saida alterar_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta,
                     const Preferencias& preferencias, const std::string& corpo, Papel papel) {
  exigir(pode_alterar(tabela, papel), tabela);
  exigir_filtro(consulta);
  exigir_um_grupo(tabela, consulta, papel);
  auto colunas_resposta = projecao(tabela, consulta);
  Json objeto = ler_corpo_json(corpo);
  if (!objeto.is_object()) throw ErroApi(400, "PGRST102", "the body must be an object");
  exigir_grupo_mantido(tabela, objeto, consulta, papel);
  // The empty Consulta makes the body's own keys decide what is set; a `columns` list in the
  // request has no effect on an update.
  auto colunas = colunas_do_objeto(tabela, objeto, Consulta{});

  Json linhas = Json::array();
  // An empty object leaves nothing to set, and UPDATE has no valid form without SET. The request
  // then succeeds with no rows changed.
  if (!colunas.empty()) {
    std::string conjunto;
    for (size_t i = 0; i < colunas.size(); ++i) {
      conjunto +=
          (i ? ", " : "") + identificador(colunas[i]->nome) + " = ?" + std::to_string(i + 1);
    }
    // Filter parameters continue after the SET ones: with two columns in the body, ?1 and ?2 are
    // the new values and the first filter is ?3. onde and ligar_filtros must both get this number.
    const int primeiro_filtro = static_cast<int>(colunas.size()) + 1;
    Instrucao instrucao(banco.conexao(), "UPDATE " + identificador(tabela.nome) + " SET " +
                                             conjunto + onde(tabela, consulta, primeiro_filtro) +
                                             " RETURNING " + lista_colunas(tabela));
    for (size_t i = 0; i < colunas.size(); ++i) {
      ligar_valor(instrucao, static_cast<int>(i + 1), *colunas[i], objeto[colunas[i]->nome]);
    }
    ligar_filtros(instrucao, tabela, consulta, primeiro_filtro);
    Transacao transacao(banco);
    linhas = coletar(instrucao, colunas_resposta);
    transacao.confirmar();
  }
  return resposta_escrita(204, preferencias, linhas);
}

Saida apagar_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta,
                    const Preferencias& preferencias, Papel papel) {
  exigir(pode_alterar(tabela, papel), tabela);
  exigir_filtro(consulta);
  exigir_um_grupo(tabela, consulta, papel);
  auto colunas_resposta = projecao(tabela, consulta);
  Instrucao instrucao(banco.conexao(), "DELETE FROM " + identificador(tabela.nome) +
                                           onde(tabela, consulta, 1) + " RETURNING " +
                                           lista_colunas(tabela));
  ligar_filtros(instrucao, tabela, consulta, 1);
  Transacao transacao(banco);
  // The deletion happens here, and RETURNING yields the rows with the values they had before they
  // were removed.
  Json linhas = coletar(instrucao, colunas_resposta);
  transacao.confirmar();
  return resposta_escrita(204, preferencias, linhas);
}

}  // namespace vorelian::servidor

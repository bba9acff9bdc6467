// registrar_historico stores one history row; alterar_senha_inst changes one
// profile digest of an institution only for whoever knows the digest in
// force; alterar_nome_instituicao moves everything filed under one name (or a
// machine's fingerprint) to a name that has no data, never merging two, and
// records the rename.
#include "servidor/procedimentos.h"

#include <algorithm>
#include <set>
#include <vector>

#include "comum/tempo.h"
#include "servidor/comparacao.h"
#include "servidor/esquema.h"
#include "servidor/rest.h"
#include "servidor/valores.h"

namespace vorelian::servidor {

namespace {

const std::vector<std::string> PERFIS = {"professor", "pesquisador", "tecnico"};

// The arguments must be exactly `nomes`, in any order.
void conferir_argumentos(const Json& argumentos, const std::set<std::string>& nomes) {
  if (!argumentos.is_object()) throw ErroApi(400, "PGRST102", "arguments must be a JSON object");
  for (const auto& nome : nomes) {
    if (!argumentos.contains(nome)) throw ErroApi(400, "PGRST202", "missing argument " + nome);
  }
  for (const auto& item : argumentos.items()) {
    if (!nomes.contains(item.key()))
      throw ErroApi(400, "PGRST202", "unknown argument " + item.key());
  }
}

std::string texto_de(const Json& argumentos, const std::string& nome) {
  const Json& valor = argumentos.at(nome);
  if (!valor.is_string()) throw ErroApi(400, "22P02", nome + " must be text");
  return valor.get<std::string>();
}

Saida registrar_historico(Banco& banco, const Json& argumentos) {
  const Tabela& tabela = *servidor::tabela("historico_experimentos");
  std::set<std::string> nomes;
  std::vector<const Coluna*> colunas;
  for (const auto& c : tabela.colunas) {
    if (c.nome == "id") continue;
    nomes.insert("p_" + c.nome);
    colunas.push_back(&c);
  }
  conferir_argumentos(argumentos, nomes);
  std::string sql_nomes, marcas;
  for (size_t i = 0; i < colunas.size(); ++i) {
    sql_nomes += (i ? ", " : "") + identificador(colunas[i]->nome);
    marcas += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  Instrucao instrucao(banco.conexao(), "INSERT INTO " + identificador(tabela.nome) + " (" +
                                           sql_nomes + ") VALUES (" + marcas + ")");
  for (size_t i = 0; i < colunas.size(); ++i) {
    ligar_valor(instrucao, static_cast<int>(i + 1), *colunas[i],
                argumentos["p_" + colunas[i]->nome]);
  }
  instrucao.passo();
  return {204, "", "application/json"};
}

Saida alterar_senha_inst(Banco& banco, const Json& argumentos) {
  conferir_argumentos(argumentos, {"p_instituicao", "p_perfil", "p_hash_atual", "p_hash_novo"});
  std::string instituicao = texto_de(argumentos, "p_instituicao");
  std::string perfil = texto_de(argumentos, "p_perfil");
  std::string atual = texto_de(argumentos, "p_hash_atual");
  std::string novo = texto_de(argumentos, "p_hash_novo");
  if (std::find(PERFIS.begin(), PERFIS.end(), perfil) == PERFIS.end()) {
    throw ErroApi(400, "P0001", "unknown profile " + perfil);
  }
  if (instituicao.empty()) throw ErroApi(400, "P0001", "the institution name is empty");
  // The column name comes from PERFIS, never from the request as such.
  const std::string coluna = identificador("hash_" + perfil);

  Transacao transacao(banco);
  Instrucao leitura(banco.conexao(),
                    "SELECT " + coluna + " FROM senhas_institucionais WHERE instituicao = ?1");
  leitura.ligar(1, instituicao);
  if (leitura.passo()) {
    std::string guardado = leitura.nulo(0) ? "" : leitura.texto(0);
    if (!guardado.empty() && !iguais_em_tempo_constante(guardado, atual)) {
      throw ErroApi(400, "P0001", "the current password digest does not match");
    }
  } else {
    Instrucao criacao(banco.conexao(),
                      "INSERT INTO senhas_institucionais (instituicao) VALUES (?1)");
    criacao.ligar(1, instituicao);
    criacao.passo();
  }
  Instrucao escrita(banco.conexao(),
                    "UPDATE senhas_institucionais SET " + coluna + " = ?1 WHERE instituicao = ?2");
  escrita.ligar(1, novo);
  escrita.ligar(2, instituicao);
  escrita.passo();
  transacao.confirmar();
  return {204, "", "application/json"};
}

// Whether any row anywhere is filed under `nome`.
bool nome_em_uso(Banco& banco, const std::string& nome) {
  for (const auto& [tabela, coluna] : colunas_de_grupo()) {
    Instrucao busca(banco.conexao(), "SELECT 1 FROM " + identificador(tabela) + " WHERE " +
                                         identificador(coluna) + " = ?1 LIMIT 1");
    busca.ligar(1, nome);
    if (busca.passo()) return true;
  }
  return false;
}

// Files every row under `de` under `para`.
void mover_grupo(Banco& banco, const std::string& de, const std::string& para) {
  for (const auto& [tabela, coluna] : colunas_de_grupo()) {
    const std::string c = identificador(coluna);
    Instrucao mover(banco.conexao(),
                    "UPDATE " + identificador(tabela) + " SET " + c + " = ?1 WHERE " + c + " = ?2");
    mover.ligar(1, para);
    mover.ligar(2, de);
    mover.passo();
  }
}

// Whether the last rename record naming `nome` renamed it away: the
// institution no longer goes by it.
bool renomeado_de(Banco& banco, const std::string& nome) {
  Instrucao busca(banco.conexao(),
                  "SELECT nome_anterior = ?1 FROM renomeacoes_instituicao WHERE nome_anterior = ?1 "
                  "OR nome_novo = ?1 ORDER BY id DESC LIMIT 1");
  busca.ligar(1, nome);
  return busca.passo() && busca.inteiro(0) != 0;
}

// Whether a rename left `nome` and the institution at `de` never went by it:
// machines of another institution may still be on it, to follow that rename.
bool deixado_por_outra(Banco& banco, const std::string& nome, const std::string& de) {
  Instrucao deixado(banco.conexao(),
                    "SELECT 1 FROM renomeacoes_instituicao WHERE nome_anterior = ?1 LIMIT 1");
  deixado.ligar(1, nome);
  if (!deixado.passo()) return false;
  // Back through the names of `de`, newest first; a loop ends at a name seen.
  std::set<std::string> nomes = {de};
  for (std::string atual = de;;) {
    Instrucao anterior(banco.conexao(),
                       "SELECT nome_anterior FROM renomeacoes_instituicao WHERE nome_novo = ?1 "
                       "ORDER BY id DESC LIMIT 1");
    anterior.ligar(1, atual);
    if (!anterior.passo()) return true;
    atual = anterior.texto(0);
    if (atual == nome) return false;
    if (!nomes.insert(atual).second) return true;
  }
}

void registrar_renomeacao(Banco& banco, const std::string& de, const std::string& para) {
  const Tabela& tabela = *servidor::tabela("renomeacoes_instituicao");
  Instrucao registro(banco.conexao(),
                     "INSERT INTO renomeacoes_instituicao (nome_anterior, nome_novo, renomeado_em) "
                     "VALUES (?1, ?2, ?3)");
  registro.ligar(1, de);
  registro.ligar(2, para);
  ligar_valor(registro, 3, *tabela.coluna("renomeado_em"), Json(comum::iso_utc_agora()));
  registro.passo();
}

// A rename never lands on a name that has data: that would merge one
// institution into another, and whoever calls (the anonymous key is every
// installation's) need not belong to either. A machine without an
// institution that names one already in use joins it by its own identity:
// what it filed under its fingerprint stays there, and 204 lets it go on.
// A name another institution was renamed from counts as in use. A rename
// from a name the institution left meanwhile is refused (412): two renames
// at once from one name leave one institution, under the first.
// Each rename is recorded, in the same transaction, for the machines still
// on the old name to follow.
Saida alterar_nome_instituicao(Banco& banco, const Json& argumentos) {
  conferir_argumentos(argumentos, {"p_fingerprint", "p_inst_atual", "p_inst_nova"});
  std::string fingerprint = texto_de(argumentos, "p_fingerprint");
  std::string atual = texto_de(argumentos, "p_inst_atual");
  std::string nova = texto_de(argumentos, "p_inst_nova");
  if (nova.empty()) throw ErroApi(400, "P0001", "the new institution name is empty");
  if (atual.empty() && fingerprint.empty())
    throw ErroApi(400, "P0001", "the fingerprint is empty");
  const std::string& de = atual.empty() ? fingerprint : atual;

  Transacao transacao(banco);
  if (de != nova) {
    if (renomeado_de(banco, de))
      throw ErroApi(412, "PT412", "the institution was renamed meanwhile");
    if (nome_em_uso(banco, nova) || deixado_por_outra(banco, nova, de)) {
      if (!atual.empty()) throw ErroApi(409, "23505", "the institution name is already in use");
    } else {
      mover_grupo(banco, de, nova);
      registrar_renomeacao(banco, de, nova);
    }
  }
  transacao.confirmar();
  return {204, "", "application/json"};
}

}  // namespace

Saida chamar_procedimento(Banco& banco, std::string_view nome, const std::string& corpo) {
  Json argumentos = ler_corpo_json(corpo);
  if (nome == "registrar_historico") return registrar_historico(banco, argumentos);
  if (nome == "alterar_senha_inst") return alterar_senha_inst(banco, argumentos);
  if (nome == "alterar_nome_instituicao") return alterar_nome_instituicao(banco, argumentos);
  throw ErroApi(404, "PGRST202", "no procedure named " + std::string(nome));
}

}  // namespace vorelian::servidor

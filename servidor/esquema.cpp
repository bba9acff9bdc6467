// Column lists follow what the program writes and reads; a table may carry a
// column of the server's own (`id`), on which no program reader relies.
#include "servidor/esquema.h"

namespace vorelian::servidor {

namespace {

using enum Tipo;

// Holds the schema as fixed data and answers lookups by name over it. The table list is built on
// the first request for it and then kept for the life of the process, so lookups hand out pointers
// into it rather than copies. A name that is not found gives a null pointer, which the caller has
// to test. The list of group columns stands apart and refers to tables and columns by their text,
// so a rename in one list must be made in the other.
std::vector<Tabela> criar_tabelas() {
  // Each entry gives, in order, the table's name, its columns, its unique key and the anonymous
  // key's access. A key of just "id" makes serial() true; a key of several columns is unique only
  // as a combination, so in maquinas_ativas one fingerprint may appear with many machine_id
  // values.
  return {
      {"senhas_institucionais",
       {{"instituicao", texto},
        {"hash_professor", texto},
        {"hash_pesquisador", texto},
        {"hash_tecnico", texto}},
       {"instituicao"},
       Acesso::leitura},
      {"historico_experimentos",
       {{"id", inteiro},
        {"instituicao", texto},
        {"machine_id", texto},
        {"hostname", texto},
        {"numero_maquina", inteiro},
        {"experimento_nome", texto},
        {"ambiente", texto},
        {"sujeito", texto},
        {"iniciado_em", instante},
        {"finalizado_em", instante},
        {"duracao_segundos", inteiro},
        {"total_respostas", inteiro},
        {"total_erros", inteiro},
        {"total_reforcos", inteiro},
        {"fase_final", inteiro},
        {"total_fases", inteiro},
        {"concluido", booleano}},
       {"id"},
       Acesso::leitura},
      {"eventos_uso",
       {{"id", inteiro},
        {"evento", texto},
        {"versao", texto},
        {"fingerprint", texto},
        {"timestamp_utc", texto},
        {"dados", json}},
       {"id"},
       Acesso::so_insercao},
      {"config_sistema",
       {{"id", inteiro},
        {"versao_atual", texto},
        {"url_download", texto},
        {"descricao_atualizacao", texto},
        {"notas_versao", texto},
        {"obrigatorio", booleano}},
       {"id"},
       Acesso::leitura},
      {"pacotes_conteudo",
       {{"id", inteiro},
        {"nome", texto},
        {"descricao", texto},
        {"url", texto},
        {"tipo", texto},
        {"versao", json},
        {"ambiente", texto},
        {"ativo", booleano}},
       {"id"},
       Acesso::leitura},
      {"chaves_criptografia",
       {{"fingerprint", texto}, {"chave_cifrada", texto}, {"atualizado_em", instante}},
       {"fingerprint"},
       Acesso::leitura_escrita},
      {"maquinas_ativas",
       {{"fingerprint", texto},
        {"machine_id", texto},
        {"ultimo_acesso", data},
        {"hostname", texto}},
       {"fingerprint", "machine_id"},
       Acesso::leitura_escrita},
      {"experimentos_index",
       {{"uuid", texto},
        {"grupo", texto},
        {"ambiente", texto},
        {"nome", texto},
        {"modificado_em", instante},
        {"status", texto},
        {"status_em", instante},
        {"sha256", texto},
        {"storage_path", texto},
        {"revisao", texto}},
       {"uuid", "grupo"},
       Acesso::leitura_escrita},
      {"experimentos_acks",
       {{"uuid", texto}, {"grupo", texto}, {"machine_id", texto}, {"modificado_em", instante}},
       {"uuid", "grupo", "machine_id"},
       Acesso::leitura_escrita},
      // Written only by the rename procedure: the one word on a rename a
      // machine believes.
      {"renomeacoes_instituicao",
       {{"id", inteiro}, {"nome_anterior", texto}, {"nome_novo", texto}, {"renomeado_em", instante}},
       {"id"},
       Acesso::leitura},
      {"experimentos_recebidos",
       {{"exp_id", texto}, {"fingerprint", texto}, {"machine_id", texto}},
       {"exp_id", "fingerprint", "machine_id"},
       Acesso::leitura_escrita},
  };
}

}  // namespace

// The match is exact, case included. The pointer is into this table's own vector, so it lasts only
// as long as the table does and must not be kept from a temporary copy.
const Coluna* Tabela::coluna(std::string_view nome_coluna) const {
  for (const auto& c : colunas) {
    if (c.nome == nome_coluna) return &c;
  }
  return nullptr;
}

const std::vector<Tabela>& tabelas() {
  // Initialised once, even when several threads make the first call together, and constant
  // afterwards, so the addresses given out by the lookups stay valid.
  static const std::vector<Tabela> todas = criar_tabelas();
  return todas;
}

// Walks the shared list by reference; a copy in the loop would leave the returned pointer
// dangling.
const Tabela* tabela(std::string_view nome) {
  for (const auto& t : tabelas()) {
    if (t.nome == nome) return &t;
  }
  return nullptr;
}

// In each of these tables except historico_experimentos the column is part of the unique key, so
// rewriting it can collide with a row already filed under the new value. Having such a column does
// not list a table by itself: eventos_uso has a fingerprint and is absent.
const std::vector<ColunaDeGrupo>& colunas_de_grupo() {
  static const std::vector<ColunaDeGrupo> todas = {
      {"senhas_institucionais", "instituicao"},  {"historico_experimentos", "instituicao"},
      {"chaves_criptografia", "fingerprint"},    {"maquinas_ativas", "fingerprint"},
      {"experimentos_index", "grupo"},           {"experimentos_acks", "grupo"},
      {"experimentos_recebidos", "fingerprint"},
  };
  return todas;
}

}  // namespace vorelian::servidor

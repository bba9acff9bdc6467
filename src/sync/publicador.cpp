// Publishing and publication status (see publicador.h).
#include "sync/publicador.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "comum/json.h"
#include "comum/resumo.h"
#include "dados/gerenciador.h"
#include "fundacao/config_backend.h"
#include "plataforma/http/linhas.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/maquina.h"
#include "sync/renomeacao.h"
#include "sync/revisao.h"
#include "sync/versoes_locais.h"

namespace vorelian::sync {

namespace {

constexpr int PRAZO_UPLOAD_S = 30;
constexpr int PRAZO_LEITURA_S = 10;
constexpr int PRAZO_INDEX_S = 15;

std::string falha_descrita(const http::Resposta& resposta) {
  return "HTTP " + std::to_string(resposta.status) + " " + resposta.motivo;
}

// The experiment's index row as a publication finds it.
struct LinhaAtual {
  bool lida = false;         // the read answered, with or without a row
  bool existe = false;       // a row came back
  std::string status;        // the status a re-publication keeps; empty: none to keep
  std::string modificado_em;  // the stamp of the version the group holds
  std::string sha256;        // that version's package digest
  std::string storage_path;  // where its package is stored
  std::string revisao;       // the revision the row claims; only its package decides
};

// Reads the row; a failed read counts as no row found.
LinhaAtual ler_linha_atual(const std::string& consulta) {
  LinhaAtual atual;
  try {
    const std::optional<Json> linha = http::primeira_linha(ler_linhas(
        consulta + "&select=status,modificado_em,sha256,storage_path,revisao", PRAZO_LEITURA_S));
    atual.lida = true;
    if (!linha) return atual;
    atual.existe = true;
    atual.modificado_em = campo_texto(*linha, "modificado_em");
    atual.sha256 = campo_texto(*linha, "sha256");
    atual.storage_path = campo_texto(*linha, "storage_path");
    atual.revisao = campo_texto(*linha, "revisao");
    const std::string status = campo_texto(*linha, "status");
    if (status == ATIVO_VISIVEL || status == ATIVO_OCULTO || status == LIXEIRA)
      atual.status = status;
  } catch (const std::exception&) {
  }
  return atual;
}

// Writes `corpo` over the index row only while it still holds the package
// digest `anterior` it was read with; whether it was. Throws http::ErroHttp
// with the failure's description.
bool substituir_versao(const std::string& id, const std::string& grupo,
                       const std::string& anterior, const Json& corpo) {
  const http::Resposta resposta = escrever_linha(
      "PATCH",
      consulta_tabela(TABELA_INDEX,
                      {{"uuid", "eq", id}, {"grupo", "eq", grupo}, {"sha256", "eq", anterior}}),
      corpo, Preferencia::representacao, PRAZO_INDEX_S);
  if (!resposta.sucesso()) throw http::ErroHttp(falha_descrita(resposta));
  const comum::LeituraJson linhas = comum::analisar_json(resposta.corpo);
  if (linhas.estado != comum::EstadoLeitura::ok || !linhas.valor.is_array())
    throw http::ErroHttp("the index answered no rows");
  return !linhas.valor.empty();
}

// Writes the index row: the first one by POST (409: a row appeared
// meanwhile), or the update form over the row as read with digest
// `anterior`. Whether it was written; throws as above.
bool gravar_index(const Json& linha, const std::optional<std::string>& anterior) {
  if (!anterior) {
    const http::Resposta resposta =
        escrever_linha("POST", TABELA_INDEX, linha, Preferencia::minima, PRAZO_INDEX_S);
    if (resposta.sucesso()) return true;
    if (resposta.status == 409) return false;
    throw http::ErroHttp(falha_descrita(resposta));
  }
  Json atualizacao = linha;
  atualizacao.erase("uuid");
  atualizacao.erase("grupo");
  return substituir_versao(campo_texto(linha, "uuid"), campo_texto(linha, "grupo"), *anterior,
                           atualizacao);
}

std::string mensagem_tamanho(std::size_t bytes) {
  char mb[32];
  std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(bytes) / 1024 / 1024);
  return std::string("Arquivo muito grande (") + mb +
         " MB). Limite: 15 MB.\nUse '🖼 Importar imagens' para substituir as figuras por "
         "versões menores.";
}

// Why nothing can be sent; nullopt when a backend is there. A missing
// institution key is refused by the sealing itself (SemChave).
std::optional<ResultadoPublicacao> impedimento() {
  const http::ConfigBackend backend = config_backend();
  if (!backend.configurado() || backend.chave.empty())
    return ResultadoPublicacao{false, "Supabase não configurado."};
  aguardar_setup_k1();
  return std::nullopt;
}

// Builds the package of `experimento` (with its revision record, when
// given), refuses one over the limit, seals it under the institution key and
// uploads it to its path in the store (its digest goes to `sha256`, its path
// to `storage_path`). A failure comes back as the publication's result.
std::optional<ResultadoPublicacao> enviar_pacote(const Json& experimento,
                                                 const std::string& ambiente,
                                                 const std::string& grupo,
                                                 const std::optional<RegistroRevisao>& revisao,
                                                 std::string& sha256, std::string& storage_path) {
  std::string pacote;
  try {
    std::vector<std::pair<std::string, std::string>> anexos;
    if (revisao) anexos.emplace_back(ENTRADA_REVISAO, texto_registro(*revisao));
    pacote = dados::Gerenciador::montar_pacote(experimento, anexos);
  } catch (const std::exception& e) {
    return ResultadoPublicacao{false, std::string("Erro ao gerar arquivo: ") + e.what()};
  }
  if (pacote.size() > LIMITE_PACOTE)
    return ResultadoPublicacao{false, mensagem_tamanho(pacote.size())};

  sha256 = comum::sha256_hex(pacote);
  storage_path = caminho_pacote(grupo, ambiente, campo_texto(experimento, "id"), sha256);
  std::string enviado;
  try {
    enviado = criptografar(pacote);
  } catch (const SemChave&) {
    return ResultadoPublicacao{false, "Esta máquina não tem a chave da instituição.",
                               FalhaPublicacao::sem_chave};
  } catch (const std::exception& e) {
    return ResultadoPublicacao{false, std::string("Erro ao criptografar: ") + e.what()};
  }
  pacote.clear();

  try {
    const http::Resposta resposta =
        pedir_lab({.metodo = "POST",
                   .raiz = http::RaizBackend::objetos,
                   .caminho = caminho_objeto(storage_path),
                   .corpo = std::move(enviado),
                   .tipo_corpo = "application/octet-stream",
                   .extras = {{"x-upsert", "true"}},
                   .prazo_segundos = PRAZO_UPLOAD_S});
    if (!resposta.sucesso())
      return ResultadoPublicacao{false, "Erro no upload: " + falha_descrita(resposta),
                                 FalhaPublicacao::rede};
  } catch (const std::exception& e) {
    return ResultadoPublicacao{false, std::string("Erro no upload: ") + e.what(),
                               FalhaPublicacao::rede};
  }
  return std::nullopt;
}

ResultadoPublicacao registro_falhou(const std::exception& e) {
  return {false, std::string("Arquivo enviado, mas erro ao registrar no index: ") + e.what(),
          FalhaPublicacao::rede};
}

const ResultadoPublicacao PUBLICADO{true, "Publicado com sucesso.", FalhaPublicacao::nenhuma};

// Another machine's version is in the index: the package just stored goes,
// unless the row names that very object.
ResultadoPublicacao conflito(const std::string& storage_path, const LinhaAtual& atual) {
  if (storage_path != atual.storage_path) deletar_storage(storage_path);
  return {false,
          "Outra máquina publicou uma versão deste experimento que esta máquina ainda não "
          "recebeu. Sincronize: ela chega, e esta versão fica guardada como cópia.",
          FalhaPublicacao::conflito};
}

// What a publication finds in the experiment's row.
enum class Encontro {
  primeira,      // no row: a first publication
  propria,       // the version this machine holds, or an older one: replaced
  danificada,    // no version at all (its package does not open or match): replaced
  outra,         // a newer version of another machine's: left as it is
  sem_resposta,  // its package could not be fetched to tell
};

// A row whose package is not in the store (older installations removed
// packages once every machine then active had them) cannot be checked: it
// is replaced only while it claims no newer revision than `mantida`.
Encontro sem_pacote(const LinhaAtual& atual, const std::string& mantida) {
  const std::optional<Revisao> alegada = Revisao::ler(atual.revisao);
  const std::optional<Revisao> aqui = Revisao::ler(mantida);
  return alegada && aqui && alegada->numero <= aqui->numero ? Encontro::propria : Encontro::outra;
}

// Tells what the row's package is, beside revision `mantida` held here: the
// package decides, never what the row claims.
Encontro conferir_pacote(const std::string& id, const LinhaAtual& atual,
                         const std::string& mantida) {
  if (atual.storage_path.empty()) return sem_pacote(atual, mantida);
  const PacoteBaixado baixado = baixar_vorx(atual.storage_path);
  if (baixado.ausente) return sem_pacote(atual, mantida);
  if (!baixado.dados) return baixado.ilegivel ? Encontro::danificada : Encontro::sem_resposta;
  // Every machine of a keyed group seals what it publishes. A digest that
  // is not the package's is damage, save for a newer revision the package
  // seals: that one is met, never written over.
  if (!baixado.selado) return Encontro::danificada;
  const bool digest_falso = comum::sha256_hex(*baixado.dados) != atual.sha256;
  try {
    const RegistroRevisao selada = registro_do_pacote(*baixado.dados);
    if (digest_falso && selada.revisao.empty()) return Encontro::danificada;
    switch (julgar(selada, id, mantida)) {
      case Juizo::nova:
      case Juizo::irma:
        return Encontro::outra;
      case Juizo::alheia:
        return Encontro::danificada;
      case Juizo::mesma:
      case Juizo::antiga:
        return digest_falso ? Encontro::danificada : Encontro::propria;
    }
  } catch (const std::exception&) {
  }
  return Encontro::danificada;  // a record or an archive that does not read
}

struct Partida {
  Encontro encontro = Encontro::primeira;
  bool mesma = false;    // the row already holds the revision sealed now
  std::string anterior;  // the package digest the row is replaced against
};

// A row not read is taken to be the version this machine last published or
// received; with none recorded, as no row (a POST then meets it, 409, and
// it is read again). The row claiming the revision sealed now, or holding
// this very package, is this version. The row naming the version this
// machine holds is replaced; so is, for a copy from before versions were
// recorded here, a row of its stamp. Anything else is told by the row's
// package.
Partida partida(const std::string& id, const Json& experimento, const std::string& sha256,
                const RegistroRevisao& revisao, const std::optional<VersaoLocal>& local,
                const LinhaAtual& atual) {
  const bool mantida = local && !local->revisao.empty() && local->revisao == revisao.revisao;
  if (!atual.lida && local && !local->versao.empty())
    return {Encontro::propria, mantida, local->versao};
  if (!atual.existe) return {};
  if ((!atual.revisao.empty() && atual.revisao == revisao.revisao) || atual.sha256 == sha256)
    return {Encontro::propria, true, atual.sha256};
  if (local && mesma_versao(*local, atual.revisao, atual.sha256))
    return {Encontro::propria, mantida, atual.sha256};
  if (!local && mesmo_instante(campo_texto(experimento, "modificado_em"), atual.modificado_em))
    return {Encontro::propria, false, atual.sha256};
  return {conferir_pacote(id, atual, local ? local->revisao : std::string()), false, atual.sha256};
}

// The revision the group's package of experiment `id` seals, read from the
// row `consulta` finds; "" when there is none to check.
std::string revisao_do_grupo(const std::string& consulta, const std::string& id) {
  const LinhaAtual atual = ler_linha_atual(consulta);
  if (!atual.existe || atual.storage_path.empty()) return {};
  const PacoteBaixado baixado = baixar_vorx(atual.storage_path);
  if (!baixado.dados || !baixado.selado) return {};
  try {
    const RegistroRevisao selada = registro_do_pacote(*baixado.dados);
    return selada.id == id ? selada.revisao : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

// Whether `storage_path` is where this experiment's packages are stored: a
// row may name another's, whose package is not ours to delete.
bool caminho_proprio(const std::string& storage_path, const std::string& grupo,
                     const std::string& ambiente, const std::string& id) {
  return storage_path.starts_with(grupo + "/" + ambiente + "/" + id + "-");
}

constexpr int TENTATIVAS_INDEX = 3;

}  // namespace

std::string caminho_pacote(const std::string& grupo, const std::string& ambiente,
                           const std::string& id, const std::string& sha256) {
  return grupo + "/" + ambiente + "/" + id + "-" + sha256.substr(0, 16) + ".vorx";
}

ResultadoPublicacao publicar(const Json& experimento, const std::string& ambiente,
                             const std::string& pedido) {
  if (std::optional<ResultadoPublicacao> falha = impedimento()) return *falha;
  if (std::optional<std::string> arquivo = falha_versoes_locais())
    return {false, *arquivo, FalhaPublicacao::arquivo_local};
  // Followed from the rename records, never from whether a row is there:
  // anyone with the shared key can write one under the old name.
  const std::string grupo = seguir_renomeacao(pedido);

  const std::string id = campo_texto(experimento, "id");
  const std::string nome = campo_texto(experimento, "nome", "sem nome");
  std::string modificado_em = campo_texto(experimento, "modificado_em");
  if (modificado_em.empty()) modificado_em = agora_iso();
  const auto disponivel = experimento.find("disponivel");
  const bool visivel =
      disponivel == experimento.end() || !disponivel->is_boolean() || disponivel->get<bool>();

  const std::string consulta =
      consulta_tabela(TABELA_INDEX, {{"uuid", "eq", id}, {"grupo", "eq", grupo}});
  // The revision held here while the copy is unchanged since, else the next
  // one. Held none (a record from before revisions, or one set aside as
  // damaged), the next one is past the group's, never a number it passed.
  const std::optional<VersaoLocal> local = ler_versao_local(id);
  RegistroRevisao revisao;
  if (local && Revisao::ler(local->revisao))
    revisao = revisao_a_selar(experimento, local->revisao, local->origem,
                              !alterado_desde_versao(experimento, local, {}));
  else
    revisao = revisao_a_selar(experimento, revisao_do_grupo(consulta, id), "", false);
  std::string sha256, storage_path;
  if (std::optional<ResultadoPublicacao> falha =
          enviar_pacote(experimento, ambiente, grupo, revisao, sha256, storage_path))
    return *falha;

  Partida escrita;
  // A write is made against the row as read; one that another write beat
  // (a re-send of the same version among them) reads the row again.
  for (int tentativa = 1;; ++tentativa) {
    const LinhaAtual atual = ler_linha_atual(consulta);
    escrita = partida(id, experimento, sha256, revisao, local, atual);
    if (escrita.encontro == Encontro::outra) return conflito(storage_path, atual);
    if (escrita.encontro == Encontro::sem_resposta) {
      if (storage_path != atual.storage_path) deletar_storage(storage_path);
      return {false, "the version the laboratory holds could not be fetched",
              FalhaPublicacao::rede};
    }
    const std::string status = !atual.status.empty() ? atual.status
                               : visivel             ? ATIVO_VISIVEL
                                                     : ATIVO_OCULTO;
    const Json linha = {{"uuid", id},          {"grupo", grupo},         {"ambiente", ambiente},
                        {"nome", nome},        {"modificado_em", modificado_em},
                        {"status", status},    {"status_em", agora_iso()},
                        {"sha256", sha256},    {"storage_path", storage_path},
                        {"revisao", revisao.revisao}};
    bool escrito = false;
    try {
      escrito = gravar_index(linha, escrita.encontro == Encontro::primeira
                                        ? std::nullopt
                                        : std::optional(escrita.anterior));
    } catch (const std::exception& e) {
      return registro_falhou(e);
    }
    if (escrito) {
      if (atual.existe && atual.storage_path != storage_path &&
          caminho_proprio(atual.storage_path, grupo, ambiente, id))
        deletar_storage(atual.storage_path);
      break;
    }
    if (tentativa == TENTATIVAS_INDEX) return conflito(storage_path, ler_linha_atual(consulta));
  }
  gravar_versao_local(id, sha256, experimento, revisao.revisao, revisao.origem);

  // The machines that hold this revision keep their word for it: only a new
  // one is new to them.
  if (!escrita.mesma) ack_limpar(id, grupo);
  ack_registrar(id, grupo, modificado_em, obter_machine_id());
  ResultadoPublicacao feito = PUBLICADO;
  feito.registro_danificado = escrita.encontro == Encontro::danificada;
  return feito;
}

ResultadoPublicacao reenviar_pacote(const Json& experimento, const std::string& ambiente,
                                    const std::string& grupo, const std::string& versao,
                                    const std::string& storage_anterior) {
  if (std::optional<ResultadoPublicacao> falha = impedimento()) return *falha;
  const std::string id = campo_texto(experimento, "id");
  // The same revision, sealed again: to every machine it is the version it holds.
  const std::optional<VersaoLocal> local = ler_versao_local(id);
  const std::optional<RegistroRevisao> revisao =
      local && Revisao::ler(local->revisao)
          ? std::optional(RegistroRevisao{id, local->revisao, local->origem})
          : std::nullopt;
  std::string sha256, storage_path;
  if (std::optional<ResultadoPublicacao> falha =
          enviar_pacote(experimento, ambiente, grupo, revisao, sha256, storage_path))
    return *falha;
  Json corpo{{"sha256", sha256}, {"storage_path", storage_path}};
  if (revisao) corpo["revisao"] = revisao->revisao;
  try {
    if (!substituir_versao(id, grupo, versao, corpo)) return conflito(storage_path, {});
  } catch (const std::exception& e) {
    return registro_falhou(e);
  }
  gravar_versao_local(id, sha256, experimento, revisao ? revisao->revisao : std::string(),
                      revisao ? revisao->origem : std::string());
  if (!storage_anterior.empty() && storage_anterior != storage_path)
    deletar_storage(storage_anterior);
  return PUBLICADO;
}

ListaStatus status_das_linhas(const std::string& grupo, const std::vector<Json>& linhas) {
  ListaStatus resultado;
  std::vector<Json> publicados;
  for (const Json& linha : linhas)
    if (linha_ativa(linha)) publicados.push_back(linha);
  if (publicados.empty()) return resultado;

  // Active machine id -> its name on the cards: the host name, followed by
  // the start of the id where machines share one (lab machines cloned from
  // one image do), so each missing machine is counted and named.
  const std::vector<MaquinaAtiva> ativas = listar_ativas(grupo);
  std::map<std::string, int> com_host;
  for (const MaquinaAtiva& m : ativas) ++com_host[m.hostname];
  std::map<std::string, std::string> host_de;
  for (const MaquinaAtiva& m : ativas) {
    std::string nome = m.hostname.empty() ? m.machine_id : m.hostname;
    if (!m.hostname.empty() && com_host[m.hostname] > 1) nome += " (" + m.machine_id.substr(0, 8) + ")";
    host_de[m.machine_id] = std::move(nome);
  }

  std::map<std::string, std::vector<std::pair<std::string, std::string>>> acks;
  try {
    const Json linhas = ler_linhas(consulta_tabela(TABELA_ACKS, {{"grupo", "eq", grupo}},
                                                   "uuid,machine_id,modificado_em"),
                                   PRAZO_LEITURA_S);
    for (const Json& ack : linhas) {
      const std::string uuid = campo_texto(ack, "uuid");
      if (!uuid.empty())
        acks[uuid].emplace_back(campo_texto(ack, "machine_id"), campo_texto(ack, "modificado_em"));
    }
  } catch (const std::exception&) {
    acks.clear();  // counts as no acknowledgement at all
  }

  for (const Json& linha : publicados) {
    const std::string uuid = campo_texto(linha, "uuid");
    StatusPublicacao s{.status = "verde",
                       .srv_status = campo_texto(linha, "status"),
                       .faltando = {},
                       .publicado_em = campo_texto(linha, "modificado_em")};
    std::set<std::string> com_ack;
    for (const auto& [maquina, versao] : acks[uuid])
      if (mesmo_instante(versao, s.publicado_em)) com_ack.insert(maquina);
    for (const auto& [maquina, nome] : host_de)
      if (!com_ack.contains(maquina)) s.faltando.push_back(nome);
    // With no machine of the group known (this one included), nobody can
    // say that every machine holds the version.
    if (!s.faltando.empty() || host_de.empty()) {
      s.status = "amarelo";
      std::sort(s.faltando.begin(), s.faltando.end());  // by code point
    }
    resultado.emplace_back(uuid, std::move(s));
  }
  return resultado;
}

Json status_em_json(const StatusPublicacao& s) {
  return {{"status", s.status},
          {"srv_status", s.srv_status},
          {"faltando", s.faltando},
          {"publicado_em", s.publicado_em}};
}

StatusPublicacao status_de_json(const Json& entrada) {
  std::vector<std::string> faltando;
  if (const auto f = entrada.find("faltando"); f != entrada.end() && f->is_array())
    for (const Json& item : *f)
      if (item.is_string()) faltando.push_back(item.get<std::string>());
  return {.status = campo_texto(entrada, "status"),
          .srv_status = campo_texto(entrada, "srv_status"),
          .faltando = std::move(faltando),
          .publicado_em = campo_texto(entrada, "publicado_em")};
}

}  // namespace vorelian::sync

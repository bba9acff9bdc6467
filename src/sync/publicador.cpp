// Publishing and publication status (see publicador.h).
#include "sync/publicador.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "comum/resumo.h"
#include "dados/gerenciador.h"
#include "shell/config_backend.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/maquina.h"

namespace vorelian::sync {

namespace {

constexpr int PRAZO_UPLOAD_S = 30;
constexpr int PRAZO_LEITURA_S = 10;
constexpr int PRAZO_INDEX_S = 15;

std::string falha_descrita(const http::Resposta& resposta) {
  return "HTTP " + std::to_string(resposta.status) + " " + resposta.motivo;
}

// The index status a re-publication keeps; empty when none is to be kept or
// the row cannot be read. `existe` tells whether a row came back.
std::string status_mantido(const std::string& consulta, bool& existe) {
  existe = false;
  try {
    const Json linhas = ler_linhas(consulta + "&select=status", PRAZO_LEITURA_S);
    existe = !linhas.empty();
    if (!existe) return {};
    const std::string status = campo_texto(linhas[0], "status");
    if (status == ATIVO_VISIVEL || status == ATIVO_OCULTO || status == LIXEIRA) return status;
  } catch (const std::exception&) {
  }
  return {};
}

// Writes the index row: PATCH of the update form when the row exists, else
// POST of the whole row, and PATCH after a 409. Throws http::ErroHttp with
// the failure's description.
void gravar_index(const std::string& consulta, const Json& linha, bool existe) {
  Json atualizacao = linha;
  atualizacao.erase("uuid");
  atualizacao.erase("grupo");
  if (!existe) {
    const http::Resposta resposta =
        escrever_linha("POST", TABELA_INDEX, linha, Preferencia::minima, PRAZO_INDEX_S);
    if (resposta.sucesso()) return;
    if (resposta.status != 409) throw http::ErroHttp(falha_descrita(resposta));
  }
  const http::Resposta resposta =
      escrever_linha("PATCH", consulta, atualizacao, Preferencia::minima, PRAZO_INDEX_S);
  if (!resposta.sucesso()) throw http::ErroHttp(falha_descrita(resposta));
}

std::string mensagem_tamanho(std::size_t bytes) {
  char mb[32];
  std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(bytes) / 1024 / 1024);
  return std::string("Arquivo muito grande (") + mb +
         " MB). Limite: 15 MB.\nUse '🖼 Importar imagens' para substituir as figuras por "
         "versões menores.";
}

}  // namespace

ResultadoPublicacao publicar(const Json& experimento, const std::string& ambiente,
                             const std::string& grupo) {
  const http::ConfigBackend backend = config_backend();
  if (!backend.configurado() || backend.chave.empty()) return {false, "Supabase não configurado."};

  aguardar_setup_k1();

  const std::string id = campo_texto(experimento, "id");
  const std::string nome = campo_texto(experimento, "nome", "sem nome");
  std::string modificado_em = campo_texto(experimento, "modificado_em");
  if (modificado_em.empty()) modificado_em = agora_iso();
  const auto disponivel = experimento.find("disponivel");
  const bool visivel =
      disponivel == experimento.end() || !disponivel->is_boolean() || disponivel->get<bool>();
  const std::string storage_path = grupo + "/" + ambiente + "/" + id + ".vorx";

  std::string pacote;
  try {
    pacote = dados::Gerenciador::montar_pacote(experimento);
  } catch (const std::exception& e) {
    return {false, std::string("Erro ao gerar arquivo: ") + e.what()};
  }
  if (pacote.size() > LIMITE_PACOTE) return {false, mensagem_tamanho(pacote.size())};

  const std::string sha256 = comum::sha256_hex(pacote);
  std::string enviado;
  try {
    enviado = criptografar(pacote);
  } catch (const SemChave&) {
    return {false, "Esta máquina não tem a chave da instituição.", FalhaPublicacao::sem_chave};
  } catch (const std::exception& e) {
    return {false, std::string("Erro ao criptografar: ") + e.what()};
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
      return {false, "Erro no upload: " + falha_descrita(resposta), FalhaPublicacao::rede};
  } catch (const std::exception& e) {
    return {false, std::string("Erro no upload: ") + e.what(), FalhaPublicacao::rede};
  }

  const std::string consulta =
      consulta_tabela(TABELA_INDEX, {{"uuid", "eq", id}, {"grupo", "eq", grupo}});
  bool existe = false;
  std::string status = status_mantido(consulta, existe);
  if (status.empty()) status = visivel ? ATIVO_VISIVEL : ATIVO_OCULTO;
  const Json linha = {{"uuid", id},          {"grupo", grupo},         {"ambiente", ambiente},
                      {"nome", nome},        {"modificado_em", modificado_em},
                      {"status", status},    {"status_em", agora_iso()},
                      {"sha256", sha256},    {"storage_path", storage_path}};
  try {
    gravar_index(consulta, linha, existe);
  } catch (const std::exception& e) {
    return {false, std::string("Arquivo enviado, mas erro ao registrar no index: ") + e.what(),
            FalhaPublicacao::rede};
  }

  ack_limpar(id, grupo);
  ack_registrar(id, grupo, modificado_em, obter_machine_id());
  return {true, "Publicado com sucesso.", FalhaPublicacao::nenhuma};
}

std::vector<std::pair<std::string, StatusPublicacao>> status_publicados(
    const std::string& grupo, const std::string& ambiente) {
  std::vector<std::pair<std::string, StatusPublicacao>> resultado;
  std::vector<Json> publicados;
  for (Json& linha : listar_index(grupo, ambiente)) {
    const std::string status = campo_texto(linha, "status");
    if (status == ATIVO_VISIVEL || status == ATIVO_OCULTO) publicados.push_back(std::move(linha));
  }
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
    if (!s.faltando.empty()) {
      s.status = "amarelo";
      std::sort(s.faltando.begin(), s.faltando.end());  // by code point
    }
    resultado.emplace_back(uuid, std::move(s));
  }
  return resultado;
}

}  // namespace vorelian::sync

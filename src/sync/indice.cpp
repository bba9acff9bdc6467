// Index, acknowledgement and package-store operations (see indice.h).
#include "sync/indice.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/tempo.h"
#include "fundacao/config_backend.h"
#include "plataforma/http/codificacao.h"
#include "plataforma/sistema/pasta_temporaria.h"
#include "sync/cripto.h"

namespace vorelian::sync {

namespace {

// Deadlines in seconds. PRAZO_ACK_S also bounds idx_limpar_storage_path, and PRAZO_LISTA_S also
// bounds deletar_storage, so changing either affects more than its name says.
constexpr int PRAZO_ACK_S = 8;
constexpr int PRAZO_STATUS_S = 10;
constexpr int PRAZO_LISTA_S = 15;
constexpr int PRAZO_DOWNLOAD_S = 30;
// Index rows asked for at once: a laboratory's whole index in one answer.
constexpr std::size_t LINHAS_POR_PAGINA = 1000;

// Both columns must match, so a write or delete for one group leaves a row with the same uuid in
// another group alone.
std::vector<Filtro> filtro_experimento(const std::string& uuid, const std::string& grupo) {
  return {{"uuid", "eq", uuid}, {"grupo", "eq", grupo}};
}

// Whether the stamp (with "Z" already written as "+00:00") carries an offset:
// a sign after the date.
bool tem_fuso(std::string_view texto) {
  // The first 10 characters are skipped because the hyphens of "2024-05-01" would pass for a sign;
  // in "2024-05-01T10:00:00-03:00" the search then finds the one before "03:00".
  return texto.size() > 10 && texto.substr(10).find_first_of("+-") != std::string_view::npos;
}

// PATCH of `corpo` on the experiment's index row, as a plain write.
bool alterar_index(const std::string& uuid, const std::string& grupo, const Json& corpo,
                   int prazo) {
  // Only the response status is looked at, so true does not prove that a row matched the filter.
  return escrever_linha("PATCH", consulta_tabela(TABELA_INDEX, filtro_experimento(uuid, grupo)),
                        corpo, Preferencia::minima, prazo)
      .sucesso();
}

}  // namespace

// An empty stamp equals nothing, not even another empty one. Identical texts match before any
// parsing, so they are equal even when they are not valid dates.
bool mesmo_instante(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  auto ler = [](std::string_view texto) {
    std::string t(texto);
    // The search resumes at the replaced position, which now holds "+", so it moves on and ends.
    for (std::size_t z = t.find('Z'); z != std::string::npos; z = t.find('Z', z))
      t.replace(z, 1, "+00:00");
    return std::pair{comum::ler_iso(t), tem_fuso(t)};
  };
  const auto [instante_a, fuso_a] = ler(a);
  const auto [instante_b, fuso_b] = ler(b);
  // A stamp with an offset never equals one without: "2024-05-01T10:00:00Z" matches
  // "2024-05-01T10:00:00+00:00" but not "2024-05-01T10:00:00", whose zone is unknown.
  return instante_a && instante_b && fuso_a == fuso_b && *instante_a == *instante_b;
}

std::string agora_iso() {
  return comum::iso_utc(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

std::string caminho_objeto(std::string_view storage_path) {
  return std::string(BUCKET_LAB) + "/" + http::codificar_caminho(storage_path);
}

// A missing field, a null or a number gives `padrao`, as does a row that is not an object, such as
// the null entries ler_index_completo leaves for unreadable rows.
std::string campo_texto(const Json& linha, const char* campo, std::string padrao) {
  if (!linha.is_object()) return padrao;
  const auto it = linha.find(campo);
  return it != linha.end() && it->is_string() ? it->get<std::string>() : padrao;
}

void ack_registrar(const std::string& uuid, const std::string& grupo,
                   const std::string& modificado_em, const std::string& machine_id) {
  try {
    if (!backend_lab_configurado()) return;
    escrever_linha("POST", TABELA_ACKS,
                   Json{{"uuid", uuid},
                        {"grupo", grupo},
                        {"machine_id", machine_id},
                        {"modificado_em", modificado_em}},
                   Preferencia::mesclar, PRAZO_ACK_S);
  } catch (const std::exception&) {
  }
}

bool ack_limpar(const std::string& uuid, const std::string& grupo) {
  try {
    if (!backend_lab_configurado()) return false;
    // The filter names no machine, so the acknowledgements of all machines for this experiment go
    // at once.
    return pedir_lab({.metodo = "DELETE",
                      .caminho = consulta_tabela(TABELA_ACKS, filtro_experimento(uuid, grupo)),
                      .prazo_segundos = PRAZO_ACK_S})
        .sucesso();
  } catch (const std::exception&) {
    return false;
  }
}

// A row without a text status, null entries included, counts as inactive.
bool linha_ativa(const Json& linha) {
  const std::string status = campo_texto(linha, "status");
  return status == ATIVO_VISIVEL || status == ATIVO_OCULTO;
}

std::optional<std::vector<Json>> ler_index_completo(const std::string& grupo,
                                                    const std::string& ambiente) {
  try {
    // nullopt means the index could not be read, while an empty vector means the group has no rows
    // there; a failure on a later page discards the pages already read.
    if (grupo.empty() || !backend_lab_configurado()) return std::nullopt;
    const std::string consulta =
        consulta_tabela(TABELA_INDEX, {{"grupo", "eq", grupo}, {"ambiente", "eq", ambiente}}, "*") +
        "&order=uuid.asc";
    // Read in pages, so that rows anyone can write never push the index past
    // an answer's cap. A page over the cap is asked again in halves; a row
    // over it alone stands as a null entry, unreadable, and the pages grow
    // back after it.
    std::vector<Json> linhas;
    // `inicio` counts the rows passed so far, null entries included. If 1000 rows at offset 0 are
    // too large, 500 are asked for at offset 0; once they arrive, the next request is 1000 rows at
    // offset 500.
    std::size_t inicio = 0, pagina = LINHAS_POR_PAGINA;
    for (;;) {
      Json resposta;
      try {
        resposta = ler_linhas(consulta + "&limit=" + std::to_string(pagina) +
                                  "&offset=" + std::to_string(inicio),
                              PRAZO_LISTA_S);
      } catch (const http::ErroCorpoGrande&) {
        if (pagina > 1) {
          pagina /= 2;
        } else {
          // The placeholder keeps `linhas` in step with the offset, and tells callers that a row
          // exists here which could not be read.
          linhas.push_back(nullptr);
          ++inicio;
        }
        continue;
      }
      const std::size_t lidas = resposta.size();
      for (Json& linha : resposta) linhas.push_back(std::move(linha));
      // A short page is the last one; an index of exactly 1000 rows costs a second request that
      // returns none. LINHAS_POR_PAGINA must therefore not exceed the backend's own row limit, or
      // a cut page would end the reading early.
      if (lidas < pagina) return linhas;
      inicio += lidas;
      pagina = std::min(pagina * 2, LINHAS_POR_PAGINA);
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool atualizar_status_index(const std::string& uuid, const std::string& grupo,
                            const std::string& novo_status) {
  try {
    if (!backend_lab_configurado()) return false;
    // The status and its time travel in one PATCH, so neither is written without the other.
    return alterar_index(uuid, grupo, Json{{"status", novo_status}, {"status_em", agora_iso()}},
                         PRAZO_STATUS_S);
  } catch (const std::exception&) {
    return false;
  }
}

void idx_limpar_storage_path(const std::string& uuid, const std::string& grupo) {
  try {
    if (!backend_lab_configurado()) return;
    // The JSON null clears the column; the index row itself stays.
    alterar_index(uuid, grupo, Json{{"storage_path", nullptr}}, PRAZO_ACK_S);
  } catch (const std::exception&) {
  }
}

PacoteBaixado baixar_vorx(const std::string& storage_path) {
  try {
    const http::ConfigBackend backend = config_backend();
    if (!backend.configurado() || backend.chave.empty() || storage_path.empty()) return {};
    const sistema::PastaTemporaria pasta;
    const std::filesystem::path destino = pasta.caminho() / "pacote";
    // Redirects are not followed, so the backend's headers go to no other address, and the body is
    // capped at LIMITE_OBJETO.
    http::Requisicao requisicao{
        .url = http::url_backend(backend, http::RaizBackend::objetos, caminho_objeto(storage_path)),
        .cabecalhos = http::cabecalhos_backend(backend),
        .prazo = http::Prazo::por_leitura(std::chrono::seconds(PRAZO_DOWNLOAD_S)),
        .seguir_redirecionamentos = false,
        .guarda = {.bytes_por_segundo = GUARDA_LAB.bytes_por_segundo, .limite_corpo = LIMITE_OBJETO}};
    const http::Resposta resposta = http::baixar(requisicao, destino);
    if (!resposta.sucesso()) {
      PacoteBaixado falha;
      // A 400 counts as absent like a 404; other failures, such as a 500, leave `ausente` as it
      // was, so they are not taken for a missing package.
      falha.ausente = resposta.status == 404 || resposta.status == 400;
      return falha;
    }
    const std::string objeto = comum::ler_arquivo(destino);
    std::optional<std::string> pacote = descriptografar(objeto);
    // descriptografar also gives nullopt for empty input, so an empty object yields no package but
    // is not reported as unreadable.
    const bool ilegivel = !pacote && !objeto.empty();
    return {std::move(pacote), ilegivel, objeto.starts_with(MAGIC_PACOTE)};
  } catch (const std::exception&) {
    return {};
  }
}

void deletar_storage(const std::string& storage_path) {
  try {
    if (storage_path.empty() || !backend_lab_configurado()) return;
    // The path goes in the JSON body as it is, without the URL encoding of caminho_objeto. The
    // response is ignored, so callers cannot tell whether the object was removed.
    pedir_lab({.metodo = "DELETE",
               .raiz = http::RaizBackend::objetos,
               .caminho = BUCKET_LAB,
               .corpo = comum::json_linha_ascii(Json{{"prefixes", Json::array({storage_path})}}),
               .prazo_segundos = PRAZO_LISTA_S});
  } catch (const std::exception&) {
  }
}

}  // namespace vorelian::sync

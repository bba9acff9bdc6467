// The object store; see objetos.h. Its buckets and who may read and write them
// are one fixed table here, and objects are rows of the database's `objetos` table.
#include "servidor/objetos.h"

#include <ctime>
#include <optional>

#include "comum/json.h"
#include "servidor/rest.h"

namespace vorelian::servidor {

namespace {

struct Bucket {
  const char* nome;
  bool publico;          // readable without a key
  bool anonimo_escreve;  // the anonymous key may upload and delete
};

constexpr Bucket BUCKETS[] = {
    {"experimentos-lab", false, true},
    {"releases", true, false},
    {"pacotes", true, false},
};

// Now as "2026-12-16T21:38:06Z".
std::string agora_utc() {
  std::time_t agora = std::time(nullptr);
  std::tm partes{};
  gmtime_r(&agora, &partes);
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%SZ", &partes);
  return texto;
}

[[noreturn]] void falhar(int status, const std::string& erro, const std::string& mensagem) {
  throw ErroApi(status, erro, mensagem);
}

const Bucket& exigir_bucket(const std::string& nome) {
  for (const auto& b : BUCKETS) {
    if (nome == b.nome) return b;
  }
  falhar(404, "Bucket not found", "Bucket not found");
}

void exigir_escrita(const Bucket& bucket, Papel papel) {
  if (papel != Papel::servico && !bucket.anonimo_escreve) {
    falhar(403, "Unauthorized", "new row violates row-level security policy");
  }
}

// A name must be UTF-8 text without NUL: names are shown, listed and
// compared as text by every client.
void exigir_caminho(const std::string& caminho) {
  if (caminho.empty() || caminho.back() == '/' || caminho.find('\0') != std::string::npos ||
      !comum::utf8_valido(caminho)) {
    falhar(400, "InvalidKey", "Invalid key: " + caminho);
  }
}

// The group a laboratory object is filed under: its path is the group, the
// environment and the file, so the group is all before the last two "/"
// (a group name may hold "/" itself). Empty when the path has no such form.
std::string grupo_do_caminho(const std::string& caminho) {
  const size_t ultima = caminho.rfind('/');
  if (ultima == std::string::npos || ultima == 0) return {};
  const size_t penultima = caminho.rfind('/', ultima - 1);
  return penultima == std::string::npos ? std::string() : caminho.substr(0, penultima);
}

// An anonymous deletion names the objects of one group: the anonymous key is
// every installation's, and one request may not reach two institutions.
void exigir_um_grupo(const Json& prefixos, Papel papel) {
  if (papel != Papel::anonimo) return;
  std::optional<std::string> grupo;
  for (const Json& nome : prefixos) {
    const std::string deste = grupo_do_caminho(nome.get<std::string>());
    if (deste.empty() || (grupo && *grupo != deste))
      falhar(400, "InvalidRequest", "prefixes must all name objects of one group");
    grupo = deste;
  }
}

}  // namespace

Saida enviar_objeto(Banco& banco, const std::string& bucket, const std::string& caminho,
                    const std::string& conteudo, const std::string& tipo, bool substituir,
                    Papel papel) {
  const Bucket& b = exigir_bucket(bucket);
  exigir_escrita(b, papel);
  exigir_caminho(caminho);
  std::string sql =
      "INSERT INTO objetos (bucket, caminho, conteudo, tipo, criado_em) VALUES (?1, ?2, ?3, ?4, "
      "?5)";
  if (substituir) {
    sql +=
        " ON CONFLICT (bucket, caminho) DO UPDATE SET conteudo = excluded.conteudo, "
        "tipo = excluded.tipo, criado_em = excluded.criado_em";
  }
  Instrucao instrucao(banco.conexao(), sql);
  instrucao.ligar(1, bucket);
  instrucao.ligar(2, caminho);
  instrucao.ligar_blob(3, conteudo);
  instrucao.ligar(4, tipo.empty() ? "application/octet-stream" : tipo);
  instrucao.ligar(5, agora_utc());
  try {
    instrucao.passo();
  } catch (const ErroApi& erro) {
    if (erro.status() == 409) falhar(409, "Duplicate", "The resource already exists");
    throw;
  }
  return saida_json(200, Json{{"Key", bucket + "/" + caminho}});
}

Saida obter_objeto(Banco& banco, const std::string& bucket, const std::string& caminho,
                   std::optional<Papel> papel) {
  const Bucket& b = exigir_bucket(bucket);
  if (!papel && !b.publico) falhar(400, "Bucket not found", "Bucket not found");
  Instrucao instrucao(banco.conexao(),
                      "SELECT conteudo, tipo FROM objetos WHERE bucket = ?1 AND caminho = ?2");
  instrucao.ligar(1, bucket);
  instrucao.ligar(2, caminho);
  if (!instrucao.passo()) falhar(404, "not_found", "Object not found");
  return {200, instrucao.texto(0), instrucao.texto(1)};
}

Saida apagar_objetos(Banco& banco, const std::string& bucket, const std::string& corpo,
                     Papel papel) {
  const Bucket& b = exigir_bucket(bucket);
  exigir_escrita(b, papel);
  Json pedido = ler_corpo_json(corpo);
  if (!pedido.is_object() || !pedido.contains("prefixes") || !pedido["prefixes"].is_array()) {
    falhar(400, "InvalidRequest", "body must have a prefixes array");
  }
  for (const auto& nome : pedido["prefixes"])
    if (!nome.is_string()) falhar(400, "InvalidRequest", "prefixes must be text");
  exigir_um_grupo(pedido["prefixes"], papel);
  Transacao transacao(banco);
  Json removidos = Json::array();
  Instrucao instrucao(
      banco.conexao(),
      "DELETE FROM objetos WHERE bucket = ?1 AND caminho = ?2 RETURNING caminho, tipo");
  for (const auto& nome : pedido["prefixes"]) {
    instrucao.reiniciar();
    instrucao.ligar(1, bucket);
    instrucao.ligar(2, nome.get<std::string>());
    while (instrucao.passo()) {
      removidos.push_back(Json{{"name", instrucao.texto(0)},
                               {"bucket_id", bucket},
                               {"metadata", Json{{"mimetype", instrucao.texto(1)}}}});
    }
  }
  transacao.confirmar();
  return saida_json(200, removidos);
}

}  // namespace vorelian::servidor

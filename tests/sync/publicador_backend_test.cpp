// Publishing and publication status against the stand-in backend.
#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "comum/cifra.h"
#include "comum/resumo.h"
#include "dados/gerenciador.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/laboratorio_teste.h"
#include "sync/maquina.h"
#include "sync/publicador.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;

// Publishes records through publicar and checks what reaches the index, the acknowledgements and
// the storage; the last test then feeds seeded rows to status_das_linhas. experimento makes the
// record and its figure file, while ack and ativa add rows as other machines would. caminho_de
// foretells the storage path by building the same package again, so the record and its figure must
// not change between the two. The tests that publish save a key first.
const std::string GRUPO = "Lab Ç";

class Publicacao : public teste::TesteComBackendInstalado {
 protected:
  // Each call overwrites the same fig.png, so records made in one test share whatever content was
  // written last.
  Json experimento(const std::string& id, const std::string& figura_conteudo = "png") {
    const fs::path figura = pastas.raiz() / "fig.png";
    comum::escrever_atomico(figura, figura_conteudo);
    return Json{{"id", id},
                {"nome", "Exp " + id},
                {"modificado_em", "2025-01-02T03:04:05+00:00"},
                {"fases", Json::array({{{"estimulos", Json::array({figura.string()})}}})}};
  }
  // Where the package of `exp` is stored once first published (its first revision).
  static std::string caminho_de(const Json& exp) {
    // The path includes the digest of the package, so one changed field in the record gives
    // another path.
    return teste::caminho_primeira_publicacao(GRUPO, "aula", exp);
  }
  Json linha(const std::string& id) {
    const Json l = backend.ler("experimentos_index?uuid=eq." + id);
    // A missing row comes back as a null Json, which the failure test relies on.
    return l.empty() ? Json() : l[0];
  }
  void ack(const std::string& id, const std::string& maquina, const std::string& versao) {
    backend.inserir("experimentos_acks", Json{{"uuid", id}, {"grupo", GRUPO},
                                              {"machine_id", maquina}, {"modificado_em", versao}});
  }
  void ativa(const std::string& maquina, const std::string& host) {
    // Dated on the cut-off itself, the oldest day that still counts as active.
    backend.inserir("maquinas_ativas", Json{{"fingerprint", GRUPO}, {"machine_id", maquina},
                                            {"ultimo_acesso", data_corte_ativas(std::chrono::system_clock::now())}, {"hostname", host}});
  }
};

TEST_F(Publicacao, PublishesEncryptedWithThePlainDigestAndResetsAcknowledgements) {
  salvar_k1(comum::bytes_aleatorios(32));
  // An acknowledgement of an earlier version by another machine. Publishing has to remove it and
  // leave only this machine's own, hence the single row expected below.
  ack("e1", "outra", "2020-01-01T00:00:00+00:00");
  const Json exp = experimento("e1");
  const ResultadoPublicacao r = publicar(exp, "aula", GRUPO);
  ASSERT_TRUE(r.sucesso) << r.mensagem;

  const Json l = linha("e1");
  EXPECT_EQ(l["status"], ATIVO_VISIVEL);
  EXPECT_EQ(l["nome"], "Exp e1");
  EXPECT_EQ(l["storage_path"], caminho_de(exp));
  const std::optional<std::string> baixado = baixar_vorx(caminho_de(exp)).dados;
  ASSERT_TRUE(baixado);
  // The digest is the plain package's, which a machine with the key gets back.
  EXPECT_EQ(comum::sha256_hex(*baixado), l["sha256"]);
  // PK opens a zip archive: the download is already decrypted, whereas the body uploaded starts
  // with VRXF.
  EXPECT_TRUE(baixado->starts_with("PK"));

  const Json acks = backend.ler("experimentos_acks");
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0]["machine_id"], obter_machine_id());

  // The object travels encrypted, under the encoded path.
  bool cifrado = false;
  // The flag stays false when the log holds no storage POST, so the check also fails if nothing
  // was uploaded.
  for (const auto& p : backend.servidor().requisicoes())
    if (p.metodo == "POST" && p.caminho.starts_with("/storage/"))
      cifrado = p.corpo.starts_with("VRXF");
  EXPECT_TRUE(cifrado);

  // Under another key it arrives but does not open: said, not taken for a failed download.
  salvar_k1(comum::bytes_aleatorios(32));
  const PacoteBaixado outra_chave = baixar_vorx(caminho_de(exp));
  EXPECT_FALSE(outra_chave.dados);
  EXPECT_TRUE(outra_chave.ilegivel);
  // An object that does not exist is a failed download and must not be reported as unreadable.
  EXPECT_FALSE(baixar_vorx(GRUPO + "/aula/nenhum.vorx").ilegivel);
}

TEST_F(Publicacao, RepublishingKeepsHiddenOrBinnedStatusButNotDeleted) {
  salvar_k1(comum::bytes_aleatorios(32));
  // Rows of the version this machine's copies carry.
  for (const char* antes : {ATIVO_OCULTO, LIXEIRA, DELETADO}) {
    // The status is part of the id, which lets the last step address the hidden row as
    // r-ativo_oculto.
    const std::string id = std::string("r-") + antes;
    // The stamp ends in Z while the record has +00:00. Both are the same instant, so the row
    // counts as the version held here.
    backend.inserir("experimentos_index",
                    Json{{"uuid", id}, {"grupo", GRUPO}, {"ambiente", "aula"}, {"nome", "x"},
                         {"modificado_em", "2025-01-02T03:04:05Z"}, {"status", antes},
                         {"status_em", "2020-01-01T00:00:00+00:00"}, {"sha256", ""},
                         {"storage_path", nullptr}});
    ASSERT_TRUE(publicar(experimento(id), "aula", GRUPO).sucesso) << antes;
    // Hidden and binned rows keep their status; only the deleted one becomes visible again.
    EXPECT_EQ(linha(id)["status"], std::string(antes) == DELETADO ? ATIVO_VISIVEL : antes) << antes;
  }
  // A failed status read while the row exists: the row this machine published is updated.
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index", {.status = 500});
  // With the read failing, the hidden status cannot be carried over, so the row ends up visible,
  // unlike in the loop. disponivel is the only difference from the record published there.
  Json exp = experimento("r-ativo_oculto");
  exp["disponivel"] = true;
  EXPECT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
  backend.servidor().limpar_falhas();
  EXPECT_EQ(linha("r-ativo_oculto")["status"], ATIVO_VISIVEL);
}

TEST_F(Publicacao, FailuresComeBackAsMessages) {
  salvar_k1(comum::bytes_aleatorios(32));
  // The fault is bound to the full object path, digest included. It fires only because both
  // records for "f" pack to the same bytes, and just once, so the next upload passes.
  backend.servidor().injetar_falha(
      "POST", "/storage/v1/object/experimentos-lab/" + caminho_de(experimento("f")),
      {.status = 500, .vezes = 1});
  const ResultadoPublicacao upload = publicar(experimento("f"), "aula", GRUPO);
  EXPECT_FALSE(upload.sucesso);
  EXPECT_TRUE(upload.mensagem.starts_with("Erro no upload: ")) << upload.mensagem;
  EXPECT_EQ(upload.falha, FalhaPublicacao::rede);
  // The upload comes before the index, so a refused upload leaves no row behind.
  EXPECT_TRUE(linha("f").is_null());

  // Now the package is stored and only its registration fails, which the message has to tell
  // apart.
  backend.servidor().injetar_falha("POST", "/rest/v1/experimentos_index", {.status = 500});
  const ResultadoPublicacao index = publicar(experimento("f"), "aula", GRUPO);
  EXPECT_TRUE(index.mensagem.starts_with("Arquivo enviado, mas erro ao registrar no index: "))
      << index.mensagem;
  EXPECT_EQ(index.falha, FalhaPublicacao::rede);

  // Random bytes do not compress, so a figure as large as the limit pushes the package just past
  // it, still shown as 15.0 MB. The index fault is still set, so this message also shows that the
  // size is checked before registration.
  const ResultadoPublicacao grande =
      publicar(experimento("g", comum::bytes_aleatorios(LIMITE_PACOTE)), "aula", GRUPO);
  EXPECT_FALSE(grande.sucesso);
  EXPECT_TRUE(grande.mensagem.starts_with("Arquivo muito grande (15.0 MB). Limite: 15 MB.\n"))
      << grande.mensagem;

  // Has to come last: from here on the installation has no backend.
  instalar_backend("", "");
  EXPECT_EQ(publicar(experimento("h"), "aula", GRUPO).mensagem, "Supabase não configurado.");
}

TEST_F(Publicacao, StatusComparesEachVersionWithTheActiveMachines) {
  const std::string v = "2025-01-02T03:04:05+00:00";
  backend.inserir("experimentos_index",
                  Json::array({{{"uuid", "todos"}, {"grupo", GRUPO}, {"ambiente", "aula"},
                                {"status", ATIVO_VISIVEL}, {"modificado_em", v}},
                               {{"uuid", "falta"}, {"grupo", GRUPO}, {"ambiente", "aula"},
                                {"status", ATIVO_OCULTO}, {"modificado_em", v}},
                               {{"uuid", "lixo"}, {"grupo", GRUPO}, {"ambiente", "aula"},
                                {"status", LIXEIRA}, {"modificado_em", v}}}));
  ativa("m1", "pc10");
  ativa("m2", "pc2");
  // Without a host name, a machine is listed by its id.
  ativa("m3", "");
  ativa("aaaaaaaa-1", "lab");  // two machines cloned from one image share a host name
  ativa("bbbbbbbb-2", "lab");
  for (const char* m : {"m1", "m2", "m3", "aaaaaaaa-1", "bbbbbbbb-2"})
    ack("todos", m, "2025-01-02T03:04:05Z");
  // Five machines are active. m1 and aaaaaaaa-1 hold this version, m2 holds an older one, and m3
  // and bbbbbbbb-2 have acknowledged nothing, so three are missing. The machine velha has the
  // version but is not active and changes nothing.
  ack("falta", "m1", v);
  ack("falta", "aaaaaaaa-1", v);
  ack("falta", "m2", "2024-01-01T00:00:00+00:00");  // an older version
  ack("falta", "velha", v);                          // not active

  backend.servidor().limpar_requisicoes();
  const std::optional<std::vector<Json>> linhas = ler_index_completo(GRUPO, "aula");
  ASSERT_TRUE(linhas);
  const auto status = status_das_linhas(GRUPO, *linhas);
  // Counts the requests of both calls above, the index reading and the status.
  EXPECT_EQ(backend.servidor().requisicoes().size(), 3u);
  // In the order of the ids, as the index is read.
  ASSERT_EQ(status.size(), 2u);
  // Three rows go in and two come out: the binned one has no publication status.
  EXPECT_EQ(status[1].first, "todos");
  EXPECT_EQ(status[1].second.status, "verde");
  EXPECT_EQ(status[1].second.publicado_em, v);
  EXPECT_EQ(status[0].first, "falta");
  EXPECT_EQ(status[0].second.status, "amarelo");
  EXPECT_EQ(status[0].second.srv_status, ATIVO_OCULTO);
  // Each missing machine is counted and named, a shared host name with the
  // start of the machine's id.
  EXPECT_EQ(status[0].second.faltando,
            (std::vector<std::string>{"lab (bbbbbbbb)", "m3", "pc2"}));
}

}  // namespace
}  // namespace vorelian::sync

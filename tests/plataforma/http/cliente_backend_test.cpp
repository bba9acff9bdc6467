// The HTTP client against the stand-in backend: time-outs, redirects, size caps,
// downloads kept only when whole, and the key and headers of backend calls.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "plataforma/http/backend.h"
#include "plataforma/http/codificacao.h"
#include "suporte/servidor_teste.h"

namespace vorelian::http {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using servidor::Falha;

// Runs the client against a local backend that tests fill with objects and rows, make faulty by
// path, and then ask which requests arrived. publico builds a request for a public object under
// releases, and destino names the file a download should leave, so a test can check both the
// answer and what is left on disk. An injected fault stays in force over several requests until
// limpar_falhas, and the request log grows until limpar_requisicoes, so a test that reuses a path
// or reads the log by position clears them first.
class Cliente : public teste::TesteComBackend {
 protected:
  Requisicao publico(const std::string& objeto) {
    return {.url = backend.url() + "/storage/v1/object/public/releases/" + objeto};
  }
  fs::path destino() const { return pastas.raiz() / "baixado.bin"; }
};

TEST_F(Cliente, BothTimeOutKindsEndAStalledRequestInTime) {
  // The fault outlasts both rounds of the loop. Its 20 s lie far above the 8 s bound, so a client
  // that simply waited for the answer would fail on time as well as on the missing exception.
  backend.servidor().injetar_falha("GET", "/rest/v1/config_sistema", {.atraso = 20s});
  for (Prazo prazo : {Prazo::total(1s), Prazo::por_leitura(1s)}) {
    auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(chamar_backend(backend.config(), {.caminho = "config_sistema", .prazo = prazo}),
                 ErroHttp);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 8s);  // far below the 20 s stall
  }
}

TEST_F(Cliente, APerReadTimeOutLetsASlowTransferFinishAboveTheGuardsSpeedAndCap) {
  const std::string conteudo(1000, 'p');
  backend.enviar_objeto("releases/lento.exe", conteudo);
  // Ten parts 400 ms apart: 3.6 s in all, each wait a fifth of the 2 s
  // limit, so that a busy machine's slower server still keeps within it.
  backend.servidor().injetar_falha("GET", "/storage/v1/object/public/releases/lento.exe",
                                   {.pausa_entre_partes = 400ms});
  auto lento = publico("lento.exe");
  // A limit on the whole exchange runs out after 2 s, when only about half of the 3.6 s transfer
  // has come.
  lento.prazo = Prazo::total(2s);
  EXPECT_THROW(enviar(lento), ErroHttp);
  // The same 2 s now start again at each read, and no single wait passes 400 ms, so the slow
  // transfer is allowed to finish.
  lento.prazo = Prazo::por_leitura(2s);
  EXPECT_EQ(enviar(lento).corpo, conteudo);
  // The per-read limit that has just let this transfer through is still set, so the failure comes
  // from the minimum speed.
  lento.guarda = {.bytes_por_segundo = 2000};  // it comes at about 280 bytes a second
  EXPECT_THROW(enviar(lento), ErroHttp);

  // An answer held in memory stops at the cap.
  backend.servidor().limpar_falhas();
  // Assigning a new guard also puts the minimum speed back to its default, which leaves the cap
  // alone at work: 1000 bytes are one over 999, while a body of exactly the cap passes.
  lento.guarda = {.limite_corpo = 999};
  EXPECT_THROW(enviar(lento), ErroCorpoGrande);
  lento.guarda = {.limite_corpo = 1000};
  EXPECT_EQ(enviar(lento).corpo, conteudo);
}

TEST_F(Cliente, RedirectsAreFollowedOnlyToHttp) {
  backend.enviar_objeto("releases/novo.exe", "binario");
  backend.servidor().injetar_falha(
      "GET", "/storage/v1/object/public/releases/velho.exe",
      {.redirecionar_para = backend.url() + "/storage/v1/object/public/releases/novo.exe"});
  // A client that followed this target would hand a local file back as the answer of a web
  // request.
  backend.servidor().injetar_falha("GET", "/storage/v1/object/public/releases/arquivo.exe",
                                   {.redirecionar_para = "file:///etc/passwd"});
  EXPECT_EQ(enviar(publico("velho.exe")).corpo, "binario");
  EXPECT_THROW(enviar(publico("arquivo.exe")), ErroHttp);
  EXPECT_THROW(baixar(publico("arquivo.exe"), destino()), ErroHttp);
  EXPECT_FALSE(fs::exists(destino()));

  // The backend key never follows a redirect: the answer is a failure status.
  backend.servidor().injetar_falha("GET", "/rest/v1/config_sistema",
                                   {.redirecionar_para = "http://127.0.0.1:1/roubo"});
  // The 302 comes back as an ordinary answer and nothing is thrown, so a caller of chamar_backend
  // has to look at the status itself.
  EXPECT_EQ(chamar_backend(backend.config(), {.caminho = "config_sistema"}).status, 302);
}

TEST_F(Cliente, DownloadWritesTheFileOnlyForACompleteSuccessfulBody) {
  const std::string conteudo(300'000, 'x');
  backend.enviar_objeto("releases/Vorelian_latest.exe", conteudo);
  std::uint64_t ultimo = 0, total = 0;
  auto resposta =
      baixar(publico("Vorelian_latest.exe"), destino(), [&](auto recebidos, auto anunciado) {
        // ultimo starts at 0, so the first report must already count some bytes, and no report may
        // repeat or lower the count.
        EXPECT_GT(recebidos, ultimo);
        ultimo = recebidos;
        total = anunciado;
      });
  EXPECT_EQ(resposta.status, 200);
  // The last report must reach the full size, so a progress bar fed by it ends complete.
  EXPECT_EQ(ultimo, conteudo.size());
  EXPECT_EQ(total, conteudo.size());
  std::ifstream lido(destino(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lido), {}), conteudo);
  // Removed so that the later checks for a missing file speak of their own downloads and not of
  // this one.
  fs::remove(destino());

  // A failure status: its body stays in memory and no file is made.
  auto ausente = baixar(publico("nao_existe.exe"), destino());
  EXPECT_EQ(ausente.status, 404);
  EXPECT_FALSE(ausente.corpo.empty());
  EXPECT_FALSE(fs::exists(destino()));

  // Given without a method, the fault meets both the download and the plain request below.
  backend.servidor().injetar_falha("", "/storage/v1/object/public/releases/Vorelian_latest.exe",
                                   {.corpo_truncado = true});
  EXPECT_THROW(baixar(publico("Vorelian_latest.exe"), destino()), ErroHttp);
  EXPECT_FALSE(fs::exists(destino()));
  EXPECT_THROW(enviar(publico("Vorelian_latest.exe")), ErroHttp);

  // A progress callback that throws ends the download the same way.
  backend.servidor().limpar_falhas();
  EXPECT_THROW(baixar(publico("Vorelian_latest.exe"), destino(),
                      [](auto, auto) { throw std::runtime_error("cancelado"); }),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(destino()));
}

TEST_F(Cliente, ABodyOverItsCapEndsTheExchangeWhateverItsStatus) {
  backend.enviar_objeto("releases/grande.exe", std::string(5000, 'g'));
  auto pedido = publico("grande.exe");
  // The cap is inclusive: 5000 bytes pass at 5000 and fail at 4999, in memory as well as on the
  // way to a file.
  pedido.guarda.limite_corpo = 5000;
  EXPECT_EQ(enviar(pedido).corpo.size(), 5000u);
  EXPECT_EQ(baixar(pedido, destino()).status, 200);
  // Without this the file of the accepted download would still be there when the refused one is
  // checked.
  fs::remove(destino());
  pedido.guarda.limite_corpo = 4999;
  EXPECT_THROW(enviar(pedido), ErroCorpoGrande);
  EXPECT_THROW(baixar(pedido, destino()), ErroCorpoGrande);
  EXPECT_FALSE(fs::exists(destino()));
  auto ausente = publico("nao_existe.exe");  // an error page is a body too
  // The same missing object gives a 404 answer with its body when the cap leaves room; here the
  // page is longer than 10 bytes, so the cap wins over the status.
  ausente.guarda.limite_corpo = 10;
  EXPECT_THROW(baixar(ausente, destino()), ErroCorpoGrande);
}

TEST_F(Cliente, BackendCallsCarryTheKeyAndOnlyTheHeadersAsked) {
  // With an empty address the call fails before anything is sent, which the empty request log
  // confirms.
  EXPECT_THROW(chamar_backend({"", "k"}, {.caminho = "config_sistema"}), ErroHttp);
  EXPECT_TRUE(backend.servidor().requisicoes().empty());

  chamar_backend(backend.config(), {.metodo = "DELETE", .caminho = "experimentos_acks?uuid=eq.u"});
  // Two brackets around 2000 blanks make a valid JSON list of 2002 bytes, a size at which some
  // HTTP clients first ask permission with an Expect header.
  chamar_backend(backend.config(), {.metodo = "POST",
                                    .caminho = "eventos_uso",
                                    .cabecalhos = {{"Content-Type", "application/json"},
                                                   {"Prefer", "return=minimal"}},
                                    .corpo = "[" + std::string(2000, ' ') + "]"});
  auto log = backend.servidor().requisicoes();
  ASSERT_EQ(log.size(), 2u);
  auto valor = [](const servidor::RegistroRequisicao& r, const std::string& nome) {
    // The marker tells a header that was not sent from one sent empty. Names are compared with
    // exact case, and the last of repeated headers wins.
    std::string achado = "<ausente>";
    for (const auto& [n, v] : r.cabecalhos) {
      if (n == nome) achado = v;
    }
    return achado;
  };
  for (const auto& r : log) {
    EXPECT_EQ(valor(r, "apikey"), teste::BackendTeste::CHAVE_ANONIMA);
    EXPECT_EQ(valor(r, "Authorization"),
              std::string("Bearer ") + teste::BackendTeste::CHAVE_ANONIMA);
    EXPECT_EQ(valor(r, "Expect"), "<ausente>");
  }
  EXPECT_EQ(log[0].metodo, "DELETE");
  EXPECT_EQ(valor(log[0], "Content-Type"), "<ausente>");
  EXPECT_EQ(log[0].corpo, "");
  EXPECT_EQ(valor(log[1], "Prefer"), "return=minimal");
  EXPECT_EQ(log[1].corpo.size(), 2002u);
}

TEST_F(Cliente, EncodedTextsReachTheBackendIntact) {
  // Sent raw, several of these characters would change the query: & would start another parameter,
  // # would cut the rest off and + would read as a space.
  const std::string nome = "Instituto Paraná & Cia: 100% +/?#=ç";
  backend.inserir("chaves_criptografia", {{"fingerprint", nome}, {"chave_cifrada", "k"}});
  // The two builders write the space differently, as %20 and as a plus sign, and both must find
  // the row.
  for (const std::string& consulta :
       {"fingerprint=eq." + codificar_caminho(nome) + "&select=chave_cifrada",
        montar_consulta({{"fingerprint", "eq." + nome}, {"select", "chave_cifrada"}})}) {
    // Keeps the request of this round at position 0 of the log.
    backend.servidor().limpar_requisicoes();
    auto resposta =
        chamar_backend(backend.config(), {.caminho = "chaves_criptografia?" + consulta});
    EXPECT_EQ(resposta.corpo, R"([{"chave_cifrada":"k"}])") << consulta;
    // The query must arrive exactly as built: a client that encoded it again would turn each %
    // into %25.
    EXPECT_EQ(backend.servidor().requisicoes().at(0).consulta, consulta);
  }
}

}  // namespace
}  // namespace vorelian::http

// A release served by the stand-in backend replaces a fake installed AppImage
// only when it arrives whole and its signature verifies; the replacement
// waits for the program's end and is not fooled by hostile paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

#include "atualizacao/instalador.h"
#include "atualizacao/substituicao.h"
#include "comum/arquivo.h"
#include "suporte/chave_assinatura.h"
#include "suporte/servidor_teste.h"

namespace vorelian::atualizacao {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* OBJETO = "releases/-Vorelian$(x).AppImage";
constexpr const char* ROTA = "/storage/v1/object/public/releases/-Vorelian$(x).AppImage";
// The new release leaves a mark beside the path it was started from.
constexpr const char* NOVA = "#!/bin/sh\ntouch \"$0.nova-iniciada\"\n";
constexpr const char* ANTIGA = "#!/bin/sh\nexit 0\n";

using Desfecho = std::variant<InstaladorVerificado, std::string>;

class SubstituicaoPrograma : public teste::TesteComBackend {
 protected:
  const fs::path& temporaria() const { return tmpdir.pasta(); }
  std::string url(const std::string& rota = ROTA) const { return backend.url() + rota; }

  void publicar(const std::string& conteudo, const std::string& assinatura) {
    backend.enviar_objeto(OBJETO, conteudo);
    backend.enviar_objeto(std::string(OBJETO) + ".sig", assinatura);
  }

  // An installed program at `pasta`/`nome`, the old release.
  fs::path instalar(const fs::path& pasta, const std::string& nome) {
    fs::create_directories(pasta);
    const fs::path atual = pasta / nome;
    comum::escrever_atomico(atual, ANTIGA);
    fs::permissions(atual, static_cast<fs::perms>(0755));
    return atual;
  }

  Desfecho baixar(std::vector<std::string> enderecos, std::vector<std::string>* textos = nullptr) {
    auto prometido = std::make_shared<std::promise<Desfecho>>();
    auto futuro = prometido->get_future();
    baixar_instalador(
        {.enderecos = std::move(enderecos), .nome_arquivo = "-Vorelian.AppImage", .chave_publica = chave.publica()},
        {.progresso = [textos](const std::string& t) { if (textos) textos->push_back(t); },
         .concluido = [prometido](const InstaladorVerificado& i) { prometido->set_value(i); },
         .erro = [prometido](const std::string& e) { prometido->set_value(e); }});
    return futuro.get();
  }

  teste::TmpdirTeste tmpdir{pastas.raiz() / "tmp"};
  teste::ChaveAssinatura chave;
};

bool esperar_arquivo(const fs::path& caminho) {
  for (auto fim = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < fim;
       std::this_thread::sleep_for(20ms))
    if (fs::exists(caminho)) return true;
  return false;
}

// Whether the script `pid` came to wait for the program's end: a child of
// it blocked reading (the `cat` of its descriptor 3).
bool esperar_leitura_do_fim(pid_t pid) {
  for (auto fim = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < fim;
       std::this_thread::sleep_for(20ms)) {
    for (const auto& e : fs::directory_iterator("/proc")) {
      std::ifstream stat(e.path() / "stat");
      std::string linha;
      if (!std::getline(stat, linha)) continue;
      // pid (comm) state ppid ...
      const size_t fecha = linha.rfind(')');
      if (fecha == std::string::npos) continue;
      std::istringstream resto(linha.substr(fecha + 2));
      char estado = 0;
      pid_t pai = 0;
      resto >> estado >> pai;
      const std::string nome = linha.substr(linha.find('(') + 1, fecha - linha.find('(') - 1);
      if (pai == pid && nome == "cat" && estado == 'S') return true;
    }
  }
  return false;
}

TEST_F(SubstituicaoPrograma, AVerifiedReleaseReplacesTheProgramAfterItEndsAndStartsIt) {
  publicar(NOVA, chave.assinar(NOVA));
  std::vector<std::string> textos;
  const Desfecho d = baixar({url()}, &textos);
  ASSERT_TRUE(std::holds_alternative<InstaladorVerificado>(d)) << std::get<std::string>(d);
  const InstaladorVerificado& novo = std::get<InstaladorVerificado>(d);
  EXPECT_EQ(novo.arquivo().parent_path().parent_path(), temporaria());
  ASSERT_FALSE(textos.empty());
  EXPECT_EQ(textos.back(), texto_progresso(std::string(NOVA).size(), std::string(NOVA).size()));

  const std::string hostis[] = {"com espaço", "aspas ' e \"", "$(touch pwned)", "`touch pwned`",
                                "linha\nnova", "-traço", ";rm -rf x;"};
  fs::path pasta = pastas.raiz() / "instalacao";
  for (const auto& parte : hostis) pasta /= parte;
  const fs::path atual = instalar(pasta, "-Vorelian $(touch pwned).AppImage\n");
  const fs::path cwd = fs::current_path();

  const auto s = substituir_programa(novo, atual.string());
  ASSERT_EQ(s.fim, atualizacao::Substituicao::Fim::iniciada) << s.erro;
  ASSERT_TRUE(esperar_leitura_do_fim(s.pid)) << "the script does not wait for the program's end";
  EXPECT_EQ(comum::ler_arquivo(atual), ANTIGA) << "replaced while the program still runs";

  ::close(s.aviso_fim);  // the program ends
  int estado = -1;
  ASSERT_EQ(::waitpid(s.pid, &estado, 0), s.pid);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  EXPECT_EQ(comum::ler_arquivo(atual), NOVA);
  EXPECT_TRUE((fs::status(atual).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_TRUE(esperar_arquivo(atual.string() + ".nova-iniciada")) << "the new release was not started";
  for (const auto& e : fs::directory_iterator(pasta))
    EXPECT_TRUE(e.path() == atual || e.path().string() == atual.string() + ".nova-iniciada") << e.path();
  EXPECT_FALSE(fs::exists(cwd / "pwned"));
  const std::string log = comum::ler_arquivo(s.log);
  EXPECT_NE(log.find("mv OK"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;
}

TEST_F(SubstituicaoPrograma, NothingIsKeptOrReplacedUnlessTheWholeFileVerifies) {
  const fs::path atual = instalar(pastas.raiz() / "instalacao", "Vorelian.AppImage");
  const teste::ChaveAssinatura outra;
  const struct {
    const char* caso;
    std::string assinatura;  // empty: none published
    bool truncado;
    const char* erro;
  } casos[] = {
      {"bad signature", outra.assinar(NOVA), false, "assinatura"},
      {"no signature", "", false, "HTTP 404"},
      {"interrupted download", chave.assinar(NOVA), true, ""},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string objeto = "releases/caso" + std::to_string(++n);
    backend.enviar_objeto(objeto, NOVA);
    if (!c.assinatura.empty()) backend.enviar_objeto(objeto + ".sig", c.assinatura);
    const std::string rota = "/storage/v1/object/public/" + objeto;
    if (c.truncado) backend.servidor().injetar_falha("GET", rota, {.corpo_truncado = true});
    const Desfecho d = baixar({url(rota)});
    ASSERT_TRUE(std::holds_alternative<std::string>(d)) << c.caso;
    EXPECT_NE(std::get<std::string>(d).find(c.erro), std::string::npos) << c.caso << ": " << std::get<std::string>(d);
    EXPECT_TRUE(fs::is_empty(temporaria())) << c.caso;
    EXPECT_EQ(comum::ler_arquivo(atual), ANTIGA) << c.caso;
  }
}

TEST_F(SubstituicaoPrograma, TheNextAddressIsTriedAfterAFailureAndTheLastFailureIsReported) {
  publicar(NOVA, chave.assinar(NOVA));
  const std::string ausente = url("/storage/v1/object/public/releases/ausente");
  EXPECT_TRUE(std::holds_alternative<InstaladorVerificado>(baixar({ausente, url()})));

  backend.servidor().injetar_falha("GET", ROTA, {.status = 503});
  const Desfecho d = baixar({url(), ausente});
  ASSERT_TRUE(std::holds_alternative<std::string>(d));
  EXPECT_NE(std::get<std::string>(d).find("404"), std::string::npos) << std::get<std::string>(d);
}

TEST_F(SubstituicaoPrograma, ACancelledDownloadStopsWhileTheServerStalls) {
  publicar(std::string(1 << 20, 'x'), chave.assinar(std::string(1 << 20, 'x')));
  backend.servidor().injetar_falha("GET", ROTA, {.pausa_entre_partes = 3s});
  const auto inicio = std::chrono::steady_clock::now();
  auto prometido = std::make_shared<std::promise<std::string>>();
  // The first piece of the body has arrived: the server stalls from here.
  auto chegou = std::make_shared<std::promise<void>>();
  auto primeira = std::make_shared<std::once_flag>();
  auto controle = baixar_instalador(
      {.enderecos = {url()}, .nome_arquivo = "a", .chave_publica = chave.publica()},
      {.progresso =
           [chegou, primeira](const std::string&) {
             std::call_once(*primeira, [&] { chegou->set_value(); });
           },
       .erro = [prometido](const std::string& e) { prometido->set_value(e); }});
  ASSERT_EQ(chegou->get_future().wait_for(20s), std::future_status::ready);
  controle->cancelar();
  const std::string erro = prometido->get_future().get();
  EXPECT_EQ(erro, "cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);  // the body takes 27 s
  EXPECT_TRUE(fs::is_empty(temporaria()));
}

TEST_F(SubstituicaoPrograma, WithoutARunningAppImageTheUserIsToldToReplaceIt) {
  publicar(NOVA, chave.assinar(NOVA));
  const Desfecho d = baixar({url()});
  ASSERT_TRUE(std::holds_alternative<InstaladorVerificado>(d));
  for (const std::string atual : {std::string(), (pastas.raiz() / "missing.AppImage").string()}) {
    const auto s = substituir_programa(std::get<InstaladorVerificado>(d), atual);
    EXPECT_EQ(s.fim, atualizacao::Substituicao::Fim::manual);
    EXPECT_EQ(s.pid, -1);
    EXPECT_NE(comum::ler_arquivo(s.log).find("AVISO: APPIMAGE"), std::string::npos);
  }
}

}  // namespace
}  // namespace vorelian::atualizacao

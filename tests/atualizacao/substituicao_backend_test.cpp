// A release served by the stand-in backend is prepared beside an
// installation only when it arrives whole, within its caps, its signature
// verifies, it is the newer version offered and it holds program files
// only; handed over, it waits until no program of the installation runs,
// then the program is started, and its start replaces the program files
// leaving the user's data alone; hostile paths fool no step. A failure
// names what explains it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

#include "atualizacao/instalador.h"
#include "atualizacao/instancia.h"
#include "atualizacao/processo_teste.h"
#include "atualizacao/registro.h"
#include "atualizacao/substituicao.h"
#include "atualizacao/troca.h"
#include "atualizacao/versao_programa.h"
#include "atualizacao/versao_teste.h"
#include "comum/arquivo.h"
#include "fundacao/versao.h"
#include "suporte/chave_assinatura.h"
#include "suporte/servidor_teste.h"

namespace vorelian::atualizacao {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* OBJETO = "releases/Vorelian-99.9.zip";
constexpr const char* ROTA = "/storage/v1/object/public/releases/Vorelian-99.9.zip";
// Each program leaves its mark beside itself when started.
constexpr const char* NOVA = "#!/bin/sh\ntouch \"$0.nova-iniciada\"\n";
constexpr const char* ANTIGA = "#!/bin/sh\ntouch \"$0.antiga-iniciada\"\n";

using Desfecho = std::variant<VersaoPreparada, ErroAtualizacao>;

// What an installation holds: its program files, then the user's data.
const std::map<std::string, std::string> PROGRAMA = {
    {"vorelian", ANTIGA},
    {"libvorelian-http.so", "modulo antiga"},
    {"dados/idiomas/pt.json", "{\"versao\": \"antiga\"}"},
    {"manual/Manual_Vorelian.pdf", "manual antiga"},
    {"icone.png", "icone antigo"},  // not in the release
};
const std::map<std::string, std::string> DADOS_USUARIO = {
    {"dados/config.json", "{\"idioma\": \"pt\"}"},
    {"dados/experimentos/aula/exp.json", "{}"},
    {"figuras/a.jpg", "jpeg"},
    {"instrucoes/i.png", "png"},
    {"textos_entre_fases/t.txt", "texto"},
    {"servidor/banco.sqlite", "banco"},
    {"configuracao_instalacao.json", "{\"supabase_url\": \"x\"}"},
};

// Whether the script `pid` waits for the installation's programs to end: a
// child of it blocked in flock(1) on the lock file `trava`, as the kernel's
// table of locks lists its waiters ("->"), so that no delay stands for
// "still waiting".
bool esperando_a_trava(pid_t pid, const fs::path& trava) {
  std::vector<pid_t> filhos;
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
    if (pai == pid) filhos.push_back(std::stoi(e.path().filename().string()));
  }
  struct stat info {};
  if (::stat(trava.c_str(), &info) != 0) return false;
  std::ifstream travas("/proc/locks");
  for (std::string linha; std::getline(travas, linha);) {
    // "1: -> FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
    std::istringstream campos(linha);
    std::string ordem, seta, tipo, modo, acesso, dispositivo;
    pid_t quem = 0;
    if (!(campos >> ordem >> seta) || seta != "->") continue;
    campos >> tipo >> modo >> acesso >> quem >> dispositivo;
    const std::string inode = dispositivo.substr(dispositivo.rfind(':') + 1);
    if (tipo == "FLOCK" && std::find(filhos.begin(), filhos.end(), quem) != filhos.end() &&
        inode == std::to_string(info.st_ino))
      return true;
  }
  return false;
}

// Polls `condicao` for up to 20 s; whether it held.
bool esperar(const std::function<bool()>& condicao) {
  for (auto fim = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < fim;
       std::this_thread::sleep_for(20ms))
    if (condicao()) return true;
  return false;
}

class SubstituicaoPrograma : public teste::TesteComBackend {
 protected:
  ~SubstituicaoPrograma() override { instancia::sair(); }

  std::string url(const std::string& rota = ROTA) const { return backend.url() + rota; }

  std::string versao(const std::vector<teste::ArquivoVersao>& arquivos) {
    const fs::path z = pastas.raiz() / "montada.zip";
    teste::gravar_versao(z, arquivos);
    return comum::ler_arquivo(z);
  }
  void publicar(const std::string& objeto, const std::string& conteudo, const std::string& assinatura) {
    backend.enviar_objeto(objeto, conteudo);
    if (!assinatura.empty()) backend.enviar_objeto(objeto + ".sig", assinatura);
  }

  // The installation at `pasta`: its program files and the user's data.
  void instalar(const fs::path& pasta) {
    for (const auto& mapa : {PROGRAMA, DADOS_USUARIO})
      for (const auto& [nome, conteudo] : mapa) {
        fs::create_directories((pasta / nome).parent_path());
        comum::escrever_atomico(pasta / nome, conteudo);
      }
    fs::permissions(pasta / "vorelian", static_cast<fs::perms>(0755));
    std::string lista;
    for (const auto& [nome, conteudo] : PROGRAMA) lista += nome + "\n";
    comum::escrever_atomico(pasta / ARQUIVO_PROGRAMA, lista);
  }

  Desfecho baixar(std::vector<std::string> enderecos, const fs::path& instalacao,
                  const std::string& chave_publica,
                  const std::string& oferecida = teste::VERSAO_TESTE) {
    auto prometido = std::make_shared<std::promise<Desfecho>>();
    auto futuro = prometido->get_future();
    baixar_instalador(
        {.enderecos = std::move(enderecos),
         .nome_arquivo = "Vorelian.zip",
         .versao = oferecida,
         .chave_publica = chave_publica,
         .instalacao = instalacao},
        {.progresso = {},
         .concluido = [prometido](const VersaoPreparada& v) { prometido->set_value(v); },
         .erro = [prometido](const ErroAtualizacao& e) { prometido->set_value(e); }});
    if (futuro.wait_for(60s) != std::future_status::ready) {
      ADD_FAILURE() << "the download did not end";
      return ErroAtualizacao(FalhaAtualizacao::cancelada, "did not end");
    }
    return futuro.get();
  }
  Desfecho baixar(std::vector<std::string> enderecos) {
    return baixar(std::move(enderecos), pastas.instalacao(), chave.publica());
  }

  static void sem_preparacao(const fs::path& instalacao) {
    for (const auto& e : fs::directory_iterator(instalacao))
      EXPECT_FALSE(e.path().filename().string().starts_with(PREFIXO_PREPARACAO)) << e.path();
  }

  teste::TmpdirTeste tmpdir{pastas.raiz() / "tmp"};
  teste::ChaveAssinatura chave;
};

TEST_F(SubstituicaoPrograma, AVerifiedReleaseIsReplacedOnlyOnceNoProgramOfTheInstallationRuns) {
  const std::string hostis[] = {"com espaço", "aspas ' e \"", "$(touch pwned)", "`touch pwned`",
                                "linha\nnova", "-traço", ";rm -rf x;"};
  fs::path instalacao = pastas.raiz() / "instalacoes";
  for (const auto& parte : hostis) instalacao /= parte;
  instalar(instalacao);
  const std::string z = versao(teste::versao_minima(NOVA));
  publicar(OBJETO, z, chave.assinar(z));

  const Desfecho d = baixar({url()}, instalacao, chave.publica());
  ASSERT_TRUE(std::holds_alternative<VersaoPreparada>(d)) << std::get<ErroAtualizacao>(d).what();
  const VersaoPreparada& v = std::get<VersaoPreparada>(d);
  EXPECT_EQ(v.pasta().parent_path(), instalacao);
  const fs::path cwd = fs::current_path();

  // Another program of the installation runs beside this one.
  const int outro = ::open((instalacao / instancia::ARQUIVO_INSTANCIA).c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(outro, 0);
  ASSERT_EQ(::flock(outro, LOCK_SH), 0);
  const Substituicao s = substituir_programa(v, instalacao);
  ASSERT_EQ(s.fim, Substituicao::Fim::iniciada) << s.erro;
  EXPECT_TRUE(s.outras_instancias);
  EXPECT_EQ(s.log.parent_path().filename(), "Vorelian");
  const fs::path trava = instalacao / instancia::ARQUIVO_INSTANCIA;
  ASSERT_TRUE(esperar([&] { return esperando_a_trava(s.pid, trava); }))
      << "the script does not wait";
  instancia::sair();  // this program ends; the other one still runs
  // Woken by that, the script's flock must block again on the other one.
  EXPECT_TRUE(esperar([&] { return esperando_a_trava(s.pid, trava); }))
      << "the script went on under the other program";
  EXPECT_EQ(comum::ler_arquivo(instalacao / "vorelian"), ANTIGA) << "replaced while a program runs";

  ::close(outro);  // the last program ends
  const std::optional<int> estado = teste::esperar_filho(s.pid, 20s);
  ASSERT_TRUE(estado) << "the script did not end";
  EXPECT_TRUE(WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0);
  // It started the program (the old one: a stand-in that replaces nothing),
  // whose start replaces the program files as this does.
  EXPECT_TRUE(esperar([&] { return fs::exists(instalacao / "vorelian.antiga-iniciada"); }))
      << comum::ler_arquivo(s.log);
  fs::remove(instalacao / "vorelian.antiga-iniciada");
  EXPECT_EQ(concluir_substituicoes(instalacao, Registro(s.log)).aplicadas, 1);

  const std::string log = comum::ler_arquivo(s.log);
  EXPECT_NE(log.find("substituição OK"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;
  for (const auto& a : teste::versao_minima(NOVA))
    EXPECT_EQ(comum::ler_arquivo(instalacao / a.nome), a.conteudo) << a.nome;
  EXPECT_FALSE(fs::exists(instalacao / "icone.png")) << "a program file the release does not carry";
  for (const auto& [nome, conteudo] : DADOS_USUARIO)
    EXPECT_EQ(comum::ler_arquivo(instalacao / nome), conteudo) << nome << " was touched";
  sem_preparacao(instalacao);
  EXPECT_FALSE(fs::exists(cwd / "pwned"));
}

TEST_F(SubstituicaoPrograma, NothingIsPreparedUnlessTheWholeReleaseVerifiesAndTheFailureSaysWhy) {
  instalar(pastas.instalacao());
  const std::string boa = versao(teste::versao_minima(NOVA));
  const std::string sem_programa = versao({{"versao.txt", "99.0"}, {"manual/m.pdf", "x"}});
  // Signed by the project's key, but older or the running version, served
  // under the offered version's name.
  const std::string antiga = versao(teste::versao_minima(NOVA, "antiga", "1.0.0"));
  const std::string atual = versao(teste::versao_minima(NOVA, "atual", std::string(VERSION)));
  auto com_link = teste::versao_minima(NOVA);
  com_link.push_back({"manual/leia-me", "/etc/passwd", false, teste::ArquivoVersao::Tipo::link});
  const std::string link = versao(com_link);
  const teste::ChaveAssinatura outra;
  const struct {
    const char* caso;
    std::string conteudo;
    std::string assinatura;  // empty: none published
    bool truncado;
    FalhaAtualizacao falha;
  } casos[] = {
      {"signed by another key", boa, outra.assinar(boa), false,
       FalhaAtualizacao::assinatura_invalida},
      {"tampered", boa + "x", chave.assinar(boa), false, FalhaAtualizacao::assinatura_invalida},
      {"no signature", boa, "", false, FalhaAtualizacao::sem_assinatura},
      {"signature over its cap", boa, std::string(LIMITE_ASSINATURA + 1, 's'), false,
       FalhaAtualizacao::grande_demais},
      {"interrupted download", boa, chave.assinar(boa), true, FalhaAtualizacao::conexao},
      {"signed, but no program", sem_programa, chave.assinar(sem_programa), false,
       FalhaAtualizacao::pacote_invalido},
      {"signed, with a link", link, chave.assinar(link), false, FalhaAtualizacao::pacote_invalido},
      {"signed, but older", antiga, chave.assinar(antiga), false,
       FalhaAtualizacao::versao_recusada},
      {"signed, but the running version", atual, chave.assinar(atual), false,
       FalhaAtualizacao::versao_recusada},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string objeto = "releases/caso" + std::to_string(++n) + ".zip";
    publicar(objeto, c.conteudo, c.assinatura);
    const std::string rota = "/storage/v1/object/public/" + objeto;
    if (c.truncado) backend.servidor().injetar_falha("GET", rota, {.corpo_truncado = true});
    const Desfecho d = baixar({url(rota)});
    ASSERT_TRUE(std::holds_alternative<ErroAtualizacao>(d)) << c.caso;
    EXPECT_EQ(std::get<ErroAtualizacao>(d).falha(), c.falha) << c.caso << ": " << std::get<ErroAtualizacao>(d).what();
    EXPECT_TRUE(fs::is_empty(tmpdir.pasta())) << c.caso;
    sem_preparacao(pastas.instalacao());
  }
  for (const auto& [nome, conteudo] : PROGRAMA)
    EXPECT_EQ(comum::ler_arquivo(pastas.instalacao() / nome), conteudo) << nome;
}

TEST_F(SubstituicaoPrograma, WithoutAUsableKeyNothingIsFetched) {
  publicar(OBJETO, "x", chave.assinar("x"));
  backend.servidor().limpar_requisicoes();
  for (const auto& [chave_publica, falha] :
       {std::pair{std::string(), FalhaAtualizacao::sem_chave},
        std::pair{std::string("-----BEGIN PUBLIC KEY-----"), FalhaAtualizacao::chave_invalida}}) {
    const Desfecho d = baixar({url()}, pastas.instalacao(), chave_publica);
    ASSERT_TRUE(std::holds_alternative<ErroAtualizacao>(d));
    EXPECT_EQ(std::get<ErroAtualizacao>(d).falha(), falha) << chave_publica;
  }
  EXPECT_TRUE(backend.servidor().requisicoes().empty());
}

// Found only after the whole release came, it cost the download and was
// said in the system's words.
TEST_F(SubstituicaoPrograma, AnInstallationThatCannotBeWrittenIsRefusedBeforeTheDownload) {
  const std::string z = versao(teste::versao_minima(NOVA));
  publicar(OBJETO, z, chave.assinar(z));
  backend.servidor().limpar_requisicoes();
  const Desfecho d =
      baixar({url()}, teste::pasta_sem_escrita(pastas.raiz() / "somente_leitura"), chave.publica());
  ASSERT_TRUE(std::holds_alternative<ErroAtualizacao>(d));
  EXPECT_EQ(std::get<ErroAtualizacao>(d).falha(), FalhaAtualizacao::disco);
  EXPECT_EQ(std::get<ErroAtualizacao>(d).motivo().chave, "atualizacao.motivo_somente_leitura");
  EXPECT_TRUE(backend.servidor().requisicoes().empty());
}

TEST_F(SubstituicaoPrograma, AfterAllAddressesFailTheFailureThatExplainsMostIsReported) {
  fs::create_directories(pastas.instalacao());
  const std::string z = versao(teste::versao_minima(NOVA));
  publicar(OBJETO, z, teste::ChaveAssinatura().assinar(z));
  const std::string ausente = url("/storage/v1/object/public/releases/ausente.zip");
  // The offered file came with a signature that does not verify; the
  // fall-back address has nothing: the signature is what the user must hear.
  Desfecho d = baixar({url(), ausente});
  ASSERT_TRUE(std::holds_alternative<ErroAtualizacao>(d));
  EXPECT_EQ(std::get<ErroAtualizacao>(d).falha(), FalhaAtualizacao::assinatura_invalida);

  backend.servidor().injetar_falha("GET", ROTA, {.status = 503});
  d = baixar({url(), ausente});
  ASSERT_TRUE(std::holds_alternative<ErroAtualizacao>(d));
  EXPECT_EQ(std::get<ErroAtualizacao>(d).falha(), FalhaAtualizacao::conexao);
  EXPECT_NE(std::string(std::get<ErroAtualizacao>(d).what()).find("404"), std::string::npos)
      << "among equals, the last address's failure";

  publicar(OBJETO, z, chave.assinar(z));
  backend.servidor().limpar_falhas();
  EXPECT_TRUE(std::holds_alternative<VersaoPreparada>(baixar({ausente, url()})));
}

TEST_F(SubstituicaoPrograma, ACancelledDownloadStopsWhileTheServerStalls) {
  publicar(OBJETO, std::string(1 << 20, 'x'), chave.assinar(std::string(1 << 20, 'x')));
  backend.servidor().injetar_falha("GET", ROTA, {.pausa_entre_partes = 3s});
  const auto inicio = std::chrono::steady_clock::now();
  auto prometido = std::make_shared<std::promise<ErroAtualizacao>>();
  // The first piece of the body has arrived: the server stalls from here.
  auto chegou = std::make_shared<std::promise<void>>();
  auto primeira = std::make_shared<std::once_flag>();
  auto controle = baixar_instalador(
      {.enderecos = {url()}, .nome_arquivo = "a", .chave_publica = chave.publica(),
       .instalacao = pastas.instalacao()},
      {.progresso =
           [chegou, primeira](const std::string&) {
             std::call_once(*primeira, [&] { chegou->set_value(); });
           },
       .concluido = {},
       .erro = [prometido](const ErroAtualizacao& e) { prometido->set_value(e); }});
  ASSERT_EQ(chegou->get_future().wait_for(20s), std::future_status::ready);
  controle->cancelar();
  auto futuro = prometido->get_future();
  ASSERT_EQ(futuro.wait_for(20s), std::future_status::ready)
      << "the cancelled download did not end";
  const ErroAtualizacao erro = futuro.get();
  EXPECT_EQ(erro.falha(), FalhaAtualizacao::cancelada);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);  // the body takes 27 s
  EXPECT_TRUE(fs::is_empty(tmpdir.pasta()));
}

}  // namespace
}  // namespace vorelian::atualizacao

// The replacement of the program files, all or nothing: a due release takes
// the place of every program file and of none of the user's, removes the
// program files it no longer carries, and a replacement killed at any step
// (forwards, or while it undoes a failed step) leaves a program that starts,
// and its start finishes or undoes it, leaving one whole version and no
// preparation folder. The start does it only when no other program of the
// installation runs, waits for another start a bounded time, takes no
// planted journal on trust, and becomes the program now installed.
#include "atualizacao/troca.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "atualizacao/instancia.h"
#include "atualizacao/partida.h"
#include "atualizacao/pasta_download.h"
#include "atualizacao/processo_teste.h"
#include "atualizacao/versao_programa.h"
#include "atualizacao/versao_teste.h"
#include "comum/arquivo.h"
#include "suporte/pastas_teste.h"

namespace vorelian::atualizacao {
namespace {

namespace fs = std::filesystem;
using Arvore = std::map<std::string, std::string>;  // relative path -> content

// The installed program: its start is the program's own (partida.h); each
// version notes that it ran (programa_partida.cpp).
std::string programa(const std::string& versao) {
  static const std::string base = comum::ler_arquivo(VORELIAN_PROGRAMA_PARTIDA);
  return base + "\nversao=" + versao + "\n";
}
const std::string NOVA = programa("nova");
const std::string ANTIGA = programa("antiga");

// The user's data, which no replacement touches: in the user's folders,
// and in folders a case-insensitive file system would take for them.
const Arvore DADOS_USUARIO = {
    {"dados/config.json", "{\"idioma\": \"pt\"}"},
    {"dados/experimentos/aula/exp.json", "{}"},
    {"figuras/a.jpg", "jpeg"},
    {"Figuras/b.jpg", "jpeg"},
    {"instrucoes/i.png", "png"},
    {"textos_entre_fases/t.txt", "texto"},
    {"servidor/banco.sqlite", "banco"},
    {"configuracao_instalacao.json", "{\"supabase_url\": \"x\"}"},
};

// The old version's program files; the two last the new one no longer has.
const Arvore ANTIGOS = {
    {"vorelian", ANTIGA},
    {"libvorelian-http.so", "modulo antiga"},
    {"dados/idiomas/pt.json", "{\"versao\": \"antiga\"}"},
    {"manual/Manual_Vorelian.pdf", "manual antiga"},
    {"manual/leia-me", "leia-me antigo"},
    {"exemplos/velhos/demo.vorx", "demo antigo"},
};

Arvore unir(Arvore a, const Arvore& b) {
  a.insert(b.begin(), b.end());
  return a;
}

class Troca : public teste::TesteComPastas {
 protected:
  Troca() { instalar(); }
  ~Troca() override { instancia::sair(); }

  fs::path inst() const { return pastas.instalacao(); }

  void instalar() {
    fs::remove_all(inst());
    for (const auto& [nome, conteudo] : unir(ANTIGOS, DADOS_USUARIO)) {
      fs::create_directories((inst() / nome).parent_path());
      comum::escrever_atomico(inst() / nome, conteudo);
    }
    fs::permissions(inst() / "vorelian", static_cast<fs::perms>(0755));
    std::string lista;
    for (const auto& [nome, conteudo] : ANTIGOS) lista += nome + "\n";
    comum::escrever_atomico(inst() / ARQUIVO_PROGRAMA, lista);
  }

  // The release prepared beside the installation and marked due.
  fs::path preparar(const std::vector<teste::ArquivoVersao>& arquivos) {
    const fs::path z = pastas.raiz() / "versao.zip";
    if (!fs::exists(z)) teste::gravar_versao(z, arquivos);  // the same release every time
    const fs::path p = desempacotar_versao(z, inst(), teste::VERSAO_TESTE);
    marcar_devida(p);
    return p;
  }
  fs::path preparar_versao(const std::string& versao, const std::string& marca) {
    const fs::path z = pastas.raiz() / ("versao-" + versao + ".zip");
    teste::gravar_versao(z, teste::versao_minima(programa(marca), marca, versao));
    const fs::path p = desempacotar_versao(z, inst(), versao);
    marcar_devida(p);
    return p;
  }
  static std::vector<teste::ArquivoVersao> nova() {
    auto v = teste::versao_minima(NOVA);
    v.push_back({"exemplos/novos/demo.vorx", "demo novo"});
    v.push_back({"exemplos/novos/linha\u2028dividida.vorx", "U+2028 is no line end"});
    return v;
  }
  static Arvore arvore_nova() {
    Arvore a = DADOS_USUARIO;
    for (const auto& f : nova()) a[f.nome] = f.conteudo;
    return a;
  }

  // Every file of the installation but the program's own (its lock, its
  // notice, the preparation folders); and whether a preparation folder, or
  // one set aside, is left.
  Arvore arvore() const {
    Arvore a;
    for (auto it = fs::recursive_directory_iterator(inst());
         it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = it->path().lexically_relative(inst()).string();
      if (rel.starts_with(PREFIXO_RESERVADO))
        it.disable_recursion_pending();
      else if (it->is_regular_file())
        a[rel] = comum::ler_arquivo(it->path());
    }
    return a;
  }
  int restos(std::string_view prefixo = PREFIXO_PREPARACAO) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(inst()))
      n += e.path().filename().string().starts_with(prefixo);
    return n;
  }

  // A start of the installed program, as a user's: the line its version
  // wrote ("nova", "antiga", "antiga ocupada"), or "" when none ran.
  std::string iniciar(std::chrono::milliseconds espera = std::chrono::seconds(20)) {
    return resultado(lancar(espera));
  }
  pid_t lancar(std::chrono::milliseconds espera = std::chrono::seconds(20)) {
    fs::remove(marca());
    const std::string programa = (inst() / EXECUTAVEL_PROGRAMA).string();
    const std::string pasta = inst().string(), arquivo = marca().string();
    const std::string ms = std::to_string(espera.count());
    const pid_t filho = ::fork();
    if (filho == 0) {
      const char* argv[] = {programa.c_str(), pasta.c_str(), arquivo.c_str(), ms.c_str(), nullptr};
      ::execv(programa.c_str(), const_cast<char**>(argv));
      ::_exit(127);  // no program at its path
    }
    return filho;
  }
  fs::path marca() const { return pastas.raiz() / "iniciadas"; }
  std::string resultado(pid_t filho) {
    const std::optional<int> estado = teste::esperar_filho(filho, std::chrono::seconds(60));
    EXPECT_TRUE(estado) << "the start did not end";
    std::error_code erro;
    if (!estado || !fs::exists(marca(), erro)) return "";
    std::string linhas = comum::ler_arquivo(marca());
    linhas.pop_back();
    return linhas.substr(linhas.rfind('\n') + 1);
  }

  ResultadoTroca concluir(const std::function<void()>& passo = {}) {
    return concluir_substituicoes(inst(), Registro(pastas.raiz() / "log"), passo);
  }
  // The steps a whole run takes.
  int passos() {
    int n = 0;
    concluir([&] { ++n; });
    return n;
  }
  // Runs the replacement in a child process killed after `k` steps.
  void matar_no_passo(int k) {
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      int n = 0;
      concluir([&] {
        if (++n == k) ::raise(SIGKILL);
      });
      ::_exit(0);
    }
    const std::optional<int> estado = teste::esperar_filho(filho, std::chrono::seconds(30));
    ASSERT_TRUE(estado) << "the run did not end";
    ASSERT_TRUE(WIFSIGNALED(*estado) && WTERMSIG(*estado) == SIGKILL)
        << "the run ended before step " << k;
  }
};

TEST_F(Troca, ADueReleaseTakesThePlaceOfEveryProgramFileAndOfNoneOfTheUsers) {
  preparar(nova());
  const ResultadoTroca r = concluir();
  EXPECT_EQ(r.aplicadas, 1);
  EXPECT_EQ(arvore(), arvore_nova());
  EXPECT_FALSE(fs::exists(inst() / "exemplos" / "velhos")) << "an emptied folder is left";
  EXPECT_EQ(fs::status(inst() / "vorelian").permissions(), static_cast<fs::perms>(0755));
  EXPECT_EQ(restos(), 0);
  EXPECT_NE(comum::ler_arquivo(pastas.raiz() / "log").find("substituição OK"), std::string::npos);
}

// After every step, the last ones (the notice, the journal's and the
// folder's removal) included, the installed program starts, its start
// finishes the replacement and becomes the new version, and the user is
// told.
TEST_F(Troca, KilledAtAnyStepTheInstalledProgramStartsAndFinishesIt) {
  preparar(nova());
  const int total = passos();
  ASSERT_GT(total, 8);
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("killed after step " + std::to_string(k));
    instalar();
    preparar(nova());
    ASSERT_NO_FATAL_FAILURE(matar_no_passo(k));
    EXPECT_EQ(iniciar(), "nova");
    EXPECT_EQ(arvore(), arvore_nova());
    EXPECT_EQ(restos(), 0);
    const auto aviso = tomar_aviso(inst());
    EXPECT_TRUE(aviso && aviso->tipo == AvisoAtualizacao::Tipo::aplicada &&
                aviso->versao == teste::VERSAO_TESTE);
  }
}

// A folder where the release has a file: that step fails, and every step
// before it is undone, however often the undoing is killed.
TEST_F(Troca, AStepThatFailsUndoesTheWholeReplacementEvenWhenKilledWhileUndoing) {
  const auto quebrar = [&] {
    fs::remove(inst() / "manual" / "Manual_Vorelian.pdf");
    fs::create_directories(inst() / "manual" / "Manual_Vorelian.pdf" / "dentro");
  };
  quebrar();
  const Arvore antiga = arvore();
  preparar(nova());
  const int total = passos();
  EXPECT_EQ(arvore(), antiga);
  EXPECT_EQ(restos(), 0);
  EXPECT_NE(comum::ler_arquivo(pastas.raiz() / "log").find("desfazendo"), std::string::npos);
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("killed after step " + std::to_string(k));
    instalar();
    quebrar();
    preparar(nova());
    ASSERT_NO_FATAL_FAILURE(matar_no_passo(k));
    EXPECT_EQ(iniciar(), "antiga");
    EXPECT_EQ(arvore(), antiga);
    EXPECT_EQ(restos(), 0);
    const auto aviso = tomar_aviso(inst());
    EXPECT_TRUE(aviso && aviso->tipo == AvisoAtualizacao::Tipo::desfeita &&
                aviso->versao == teste::VERSAO_TESTE);
  }
}

TEST_F(Troca, WhatAnUnfinishedDownloadOrAnOlderProgramLeftIsRemovedAndNothingReplaced) {
  const fs::path p = preparar(nova());
  desmarcar(p);  // prepared, never handed over
  fs::create_directories(inst() / (p.filename().string() + "-anterior") / "manual");
  const ResultadoTroca r = concluir();
  EXPECT_EQ(r.movidos, 0);
  EXPECT_EQ(arvore(), unir(ANTIGOS, DADOS_USUARIO));
  EXPECT_EQ(restos(), 0);
}

// A journal is outside input: planted or damaged, it moves nothing that is
// not a program file, follows no link, never blocks the start, and is set
// aside (or, when it cannot be taken up, removed); the old version starts.
TEST_F(Troca, APlantedJournalTouchesNothingOutsideTheProgramAndTheProgramStarts) {
  const fs::path fora = pastas.raiz() / "Documentos";
  const auto plantar_fora = [&] {
    fs::remove_all(fora);
    fs::create_directories(fora / "sub");
    comum::escrever_atomico(fora / "Manual_Vorelian.pdf", "do usuário");
    comum::escrever_atomico(fora / "sub" / "carta.txt", "do usuário");
  };
  const auto escrever = [](const fs::path& p, const std::string& conteudo) {
    fs::create_directories(p.parent_path());
    comum::escrever_atomico(p, conteudo);
  };
  const auto desfazer = [](const fs::path& p) { comum::escrever_atomico(p / ARQUIVO_ESTADO, "desfazer\n"); };
  const struct {
    const char* caso;
    std::function<void(const fs::path&)> plantar;
    bool posta_de_lado;  // else removed: it cannot be taken up
  } casos[] = {
      {"the user's data in the old files",
       [&](const fs::path& p) {
         desfazer(p);
         escrever(p / PASTA_ANTERIOR / "dados" / "config.json", "plantado");
         escrever(p / PASTA_ANTERIOR / "Configuracao_instalacao.json", "plantado");
         escrever(p / PASTA_ANTERIOR / "figuras" / "a.jpg", "plantado");
       },
       true},
      {"a new folder that is a link outside",
       [&](const fs::path& p) {
         fs::remove_all(p / PASTA_ARQUIVOS / "manual");
         fs::create_directory_symlink(fora, p / PASTA_ARQUIVOS / "manual");
       },
       true},
      {"the old files' folder a link outside",
       [&](const fs::path& p) { fs::create_directory_symlink(fora, p / PASTA_ANTERIOR); }, true},
      {"the new files' folder a link outside",
       [&](const fs::path& p) {
         fs::remove_all(p / PASTA_ARQUIVOS);
         fs::create_directory_symlink(fora, p / PASTA_ARQUIVOS);
       },
       true},
      {"a list naming a folder outside",
       [&](const fs::path& p) {
         desfazer(p);
         comum::escrever_atomico(p / ARQUIVO_LISTA,
                                 comum::ler_arquivo(p / ARQUIVO_LISTA) + "../Documentos/sub/carta.txt\n");
       },
       true},
      {"a list that is a FIFO",
       [&](const fs::path& p) {
         fs::remove(p / ARQUIVO_LISTA);
         ASSERT_EQ(::mkfifo((p / ARQUIVO_LISTA).c_str(), 0600), 0);
       },
       true},
      {"a list that is a link to an endless device",
       [&](const fs::path& p) {
         fs::remove(p / ARQUIVO_LISTA);
         fs::create_symlink("/dev/zero", p / ARQUIVO_LISTA);
       },
       true},
      {"a journal that is a link",
       [&](const fs::path& p) {
         fs::remove(p / ARQUIVO_ESTADO);
         fs::create_symlink(fora / "sub" / "carta.txt", p / ARQUIVO_ESTADO);
       },
       true},
      {"a list cut short",
       [&](const fs::path& p) {
         const std::string lista = comum::ler_arquivo(p / ARQUIVO_LISTA);
         size_t fim = 0;
         for (int linha = 0; linha < 2; ++linha) fim = lista.find('\n', fim) + 1;
         comum::escrever_atomico(p / ARQUIVO_LISTA, lista.substr(0, fim));
       },
       true},
      {"a list naming only the manual",
       [&](const fs::path& p) {
         comum::escrever_atomico(p / ARQUIVO_LISTA, "manual/Manual_Vorelian.pdf\n");
         fs::remove_all(p / PASTA_ARQUIVOS);
         escrever(p / PASTA_ARQUIVOS / "manual" / "Manual_Vorelian.pdf", "plantado");
       },
       true},
      {"an undo putting back another executable",
       [&](const fs::path& p) {
         desfazer(p);
         escrever(p / PASTA_ANTERIOR / EXECUTAVEL_PROGRAMA, programa("estranha"));
         fs::permissions(p / PASTA_ANTERIOR / EXECUTAVEL_PROGRAMA, static_cast<fs::perms>(0755));
       },
       true},
      {"no list", [&](const fs::path& p) { fs::remove(p / ARQUIVO_LISTA); }, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    instalar();
    plantar_fora();
    const Arvore antiga = arvore();
    ASSERT_NO_FATAL_FAILURE(c.plantar(preparar(nova())));
    EXPECT_EQ(iniciar(), "antiga");
    EXPECT_EQ(arvore(), antiga);
    EXPECT_EQ(comum::ler_arquivo(fora / "Manual_Vorelian.pdf"), "do usuário");
    EXPECT_EQ(comum::ler_arquivo(fora / "sub" / "carta.txt"), "do usuário");
    EXPECT_EQ(std::distance(fs::directory_iterator(fora), fs::directory_iterator()), 2);
    EXPECT_EQ(restos(), 0);
    EXPECT_EQ(restos(PREFIXO_RECUSADA), c.posta_de_lado ? 1 : 0);
    const auto aviso = tomar_aviso(inst());
    EXPECT_TRUE(aviso && aviso->tipo == (c.posta_de_lado ? AvisoAtualizacao::Tipo::recusada
                                                         : AvisoAtualizacao::Tipo::descartada));
  }
}

// Every version had an executable: an undo told that the old one had none
// keeps the installed one instead of leaving the installation without it.
TEST_F(Troca, AnUndoNeverTakesTheProgramAway) {
  instalar();
  const Arvore antiga = arvore();
  const fs::path p = preparar(nova());
  fs::remove(p / PASTA_ARQUIVOS / EXECUTAVEL_PROGRAMA);
  comum::escrever_atomico(p / ARQUIVO_ESTADO, "desfazer\n");
  EXPECT_EQ(iniciar(), "antiga");
  EXPECT_EQ(arvore(), antiga);
  EXPECT_EQ(restos(), 0);
}

TEST_F(Troca, WithAnotherProgramOfTheInstallationRunningNothingIsReplacedUnderIt) {
  preparar(nova());
  const int outro =
      ::open((inst() / instancia::ARQUIVO_INSTANCIA).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(outro, 0);
  ASSERT_EQ(::flock(outro, LOCK_SH), 0);
  EXPECT_EQ(iniciar(), "antiga");
  EXPECT_EQ(arvore(), unir(ANTIGOS, DADOS_USUARIO));
  EXPECT_EQ(restos(), 1);

  ::close(outro);  // the other program ends
  EXPECT_EQ(iniciar(), "nova");
  EXPECT_EQ(arvore(), arvore_nova());
  EXPECT_EQ(restos(), 0);
}

// A start that replaces files holds the installation exclusively; another
// start waits for it a bounded time and then says so. Only who may write
// the installation folder may open its lock: a user who can only read it
// can never hold a start off.
TEST_F(Troca, AStartWaitsForAnotherStartsHoldWithALimitAndNoReaderCanHoldIt) {
  const fs::path trava = inst() / instancia::ARQUIVO_INSTANCIA;
  const int outra = ::open(trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(outra, 0);
  ASSERT_EQ(::flock(outra, LOCK_EX), 0);
  // With nothing due, it is not said to be an update.
  EXPECT_EQ(iniciar(std::chrono::milliseconds(100)), "antiga bloqueada");
  preparar(nova());
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(iniciar(std::chrono::milliseconds(500)), "antiga ocupada");
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(500));
  EXPECT_EQ(arvore(), unir(ANTIGOS, DADOS_USUARIO));
  ::close(outra);

  for (const auto& [pasta, trava_modo] : {std::pair{0755, 0600}, std::pair{0775, 0660}}) {
    fs::permissions(inst(), static_cast<fs::perms>(pasta));
    fs::permissions(trava, static_cast<fs::perms>(0644));  // as an older program made it
    ASSERT_EQ(instancia::entrar(inst()), instancia::Posse::exclusiva);
    EXPECT_EQ(fs::status(trava).permissions(), static_cast<fs::perms>(trava_modo)) << pasta;
    instancia::sair();
  }
  fs::permissions(inst(), static_cast<fs::perms>(0755));
  ASSERT_EQ(instancia::entrar(inst()), instancia::Posse::exclusiva);
  instancia::sair();
  if (::geteuid() == 0) {
    // Another user, who can read the installation, tries to hold it.
    fs::permissions(pastas.raiz(), static_cast<fs::perms>(0755));
    const pid_t leitor = ::fork();
    if (leitor == 0) {
      if (::setuid(65534) != 0) ::_exit(2);
      if (::access((inst() / "vorelian").c_str(), R_OK) != 0) ::_exit(3);
      const int fd = ::open(trava.c_str(), O_RDONLY | O_CLOEXEC);
      ::_exit(fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0);
    }
    const std::optional<int> estado = teste::esperar_filho(leitor, std::chrono::seconds(20));
    ASSERT_TRUE(estado && WIFEXITED(*estado));
    EXPECT_EQ(WEXITSTATUS(*estado), 0) << "a user who can only read took the lock";
  }
  EXPECT_EQ(iniciar(), "nova");
}

TEST_F(Troca, WithNothingDueTheStartGoesOnAsItselfAndHasNothingToTell) {
  EXPECT_EQ(iniciar(), "antiga");
  EXPECT_EQ(arvore(), unir(ANTIGOS, DADOS_USUARIO));
  EXPECT_FALSE(tomar_aviso(inst()));
}

// Only what the installed release put in place is the program's: what the
// user put beside it stays. An installation without its list of files
// loses only what the new release replaces, and has the list afterwards.
TEST_F(Troca, WhatTheUserPutBesideTheProgramSurvivesAnUpdate) {
  const Arvore do_usuario = {{"notas.txt", "minhas notas"}, {"exemplos/minha.png", "png"}};
  for (const auto& [nome, conteudo] : do_usuario) comum::escrever_atomico(inst() / nome, conteudo);
  preparar(nova());
  EXPECT_EQ(iniciar(), "nova");
  EXPECT_EQ(arvore(), unir(arvore_nova(), do_usuario));

  instalar();
  fs::remove(inst() / ARQUIVO_PROGRAMA);
  preparar(nova());
  EXPECT_EQ(iniciar(), "nova");
  Arvore esperada = arvore_nova();
  for (const char* antigo : {"manual/leia-me", "exemplos/velhos/demo.vorx"})
    esperada[antigo] = ANTIGOS.at(antigo);
  EXPECT_EQ(arvore(), esperada);
  std::string lista;
  for (const auto& f : nova()) lista += f.nome + "\n";
  EXPECT_EQ(comum::ler_arquivo(inst() / ARQUIVO_PROGRAMA), lista);
}

// A start that waited while another one replaced the files runs the
// program now installed, not its own old image; the notice stays for the
// start that did the update while that one runs.
TEST_F(Troca, AStartThatWaitedForAnotherStartsReplacementRunsTheInstalledProgram) {
  preparar(nova());
  const int outra =
      ::open((inst() / instancia::ARQUIVO_INSTANCIA).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(outra, 0);
  ASSERT_EQ(::flock(outra, LOCK_EX), 0);
  struct stat antigo {};
  ASSERT_EQ(::stat((inst() / EXECUTAVEL_PROGRAMA).c_str(), &antigo), 0);
  const pid_t segunda = lancar();
  // It runs the old executable before the files are replaced.
  const std::string exe = "/proc/" + std::to_string(segunda) + "/exe";
  for (struct stat s {}; ::stat(exe.c_str(), &s) != 0 || s.st_ino != antigo.st_ino;)
    ASSERT_FALSE(teste::esperar_filho(segunda, std::chrono::milliseconds(10))) << "it ended";
  EXPECT_EQ(concluir().aplicadas, 1);  // the start holding the installation
  ::close(outra);
  EXPECT_EQ(resultado(segunda), "nova");

  const pid_t outro_programa = ::fork();
  if (outro_programa == 0) ::_exit(tomar_aviso(inst()) ? 1 : 0);
  const std::optional<int> estado = teste::esperar_filho(outro_programa, std::chrono::seconds(20));
  ASSERT_TRUE(estado && WIFEXITED(*estado));
  EXPECT_EQ(WEXITSTATUS(*estado), 0) << "another program took the notice";
  const auto aviso = tomar_aviso(inst());
  EXPECT_TRUE(aviso && aviso->tipo == AvisoAtualizacao::Tipo::aplicada);
}

// Due in download order, an older release would take the installation
// back: only the newest newer than the installed one is applied.
TEST_F(Troca, OfTwoDueReleasesOnlyTheNewerOneIsApplied) {
  preparar_versao("99.0", "nova");
  preparar_versao("98.0", "velha");
  EXPECT_EQ(iniciar(), "nova");
  EXPECT_EQ(comum::ler_arquivo(inst() / ARQUIVO_VERSAO), "99.0\n");
  EXPECT_EQ(restos(), 0);
  auto aviso = tomar_aviso(inst());
  EXPECT_TRUE(aviso && aviso->tipo == AvisoAtualizacao::Tipo::aplicada && aviso->versao == "99.0");
  EXPECT_NE(comum::ler_arquivo(log_programa()).find("descartada"), std::string::npos);

  preparar_versao("98.0", "velha");  // older than the one installed
  EXPECT_EQ(iniciar(), "nova");
  EXPECT_EQ(comum::ler_arquivo(inst() / ARQUIVO_VERSAO), "99.0\n");
  EXPECT_EQ(restos(), 0);
  EXPECT_FALSE(tomar_aviso(inst()));
}

// Ten failed tries, each leaving an untrusted folder, a download killed
// mid-way and a notice's temporary: each start keeps one folder set aside,
// the newest, and no download folder but the one of a running download.
TEST_F(Troca, LeftoversOfFailedTriesStayBounded) {
  const teste::TmpdirTeste tmpdir(pastas.raiz() / "tmp");
  const PastaDownload em_curso;
  const auto downloads = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(tmpdir.pasta()))
      n += e.path().filename().string().starts_with(PREFIXO_DOWNLOAD);
    return n;
  };
  for (int tentativa = 0; tentativa < 10; ++tentativa) {
    SCOPED_TRACE("try " + std::to_string(tentativa));
    const fs::path p = preparar(nova());
    comum::escrever_atomico(p / ARQUIVO_LISTA, "manual/Manual_Vorelian.pdf\n");
    comum::escrever_atomico(inst() / (std::string(ARQUIVO_AVISO) + ".tmp123"), "");
    const pid_t download = ::fork();
    if (download == 0) {
      const PastaDownload pasta;
      comum::escrever_atomico(pasta.caminho() / "Vorelian.zip", std::string(1 << 16, 'z'));
      ::raise(SIGKILL);
    }
    ASSERT_TRUE(teste::esperar_filho(download, std::chrono::seconds(20)));
    EXPECT_EQ(downloads(), 2);
    EXPECT_EQ(iniciar(), "antiga");
    EXPECT_EQ(restos(PREFIXO_RECUSADA), 1);
    EXPECT_EQ(restos(), 0);
    EXPECT_EQ(restos(std::string(ARQUIVO_AVISO) + ".tmp"), 0);
    EXPECT_EQ(downloads(), 1);
    const auto aviso = tomar_aviso(inst());
    EXPECT_TRUE(aviso && aviso->tipo == AvisoAtualizacao::Tipo::recusada);
  }
  EXPECT_TRUE(fs::is_directory(em_curso.caminho()));
}

}  // namespace
}  // namespace vorelian::atualizacao

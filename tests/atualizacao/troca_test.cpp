// The replacement of the program files, all or nothing: a due release takes
// the place of every program file and of none of the user's, removes the
// program files it no longer carries, and a replacement killed at any step
// (forwards, or while it undoes a failed step) is finished or undone at the
// next start, leaving one whole version and no preparation folder. The start
// does it only when no other program of the installation runs, and then
// becomes the program now installed.
#include "atualizacao/troca.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <map>
#include <string>

#include "atualizacao/instancia.h"
#include "atualizacao/partida.h"
#include "atualizacao/processo_teste.h"
#include "atualizacao/versao_programa.h"
#include "atualizacao/versao_teste.h"
#include "comum/arquivo.h"
#include "suporte/pastas_teste.h"

namespace vorelian::atualizacao {
namespace {

namespace fs = std::filesystem;
using Arvore = std::map<std::string, std::string>;  // relative path -> content

// Each program leaves its mark beside itself when started.
constexpr const char* NOVA = "#!/bin/sh\ntouch \"$0.nova-iniciada\"\n";
constexpr const char* ANTIGA = "#!/bin/sh\ntouch \"$0.antiga-iniciada\"\n";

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
  }

  // The release prepared beside the installation and marked due.
  fs::path preparar(const std::vector<teste::ArquivoVersao>& arquivos) {
    const fs::path z = pastas.raiz() / "versao.zip";
    teste::gravar_versao(z, arquivos);
    const fs::path p = desempacotar_versao(z, inst(), teste::VERSAO_TESTE);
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

  // Every file of the installation but its instance lock and the
  // preparation folders; and whether any of those is left.
  Arvore arvore() const {
    Arvore a;
    for (auto it = fs::recursive_directory_iterator(inst());
         it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = it->path().lexically_relative(inst()).string();
      if (rel.starts_with(PREFIXO_PREPARACAO))
        it.disable_recursion_pending();
      else if (it->is_regular_file() && rel != instancia::ARQUIVO_INSTANCIA)
        a[rel] = comum::ler_arquivo(it->path());
    }
    return a;
  }
  bool restos() const {
    for (const auto& e : fs::directory_iterator(inst()))
      if (e.path().filename().string().starts_with(PREFIXO_PREPARACAO)) return true;
    return false;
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
  EXPECT_FALSE(restos());
  EXPECT_NE(comum::ler_arquivo(pastas.raiz() / "log").find("substituição OK"), std::string::npos);
}

TEST_F(Troca, KilledAtAnyStepTheNextStartFinishesIt) {
  preparar(nova());
  const int total = passos();
  ASSERT_GT(total, 8);
  for (int k = 1; k < total; ++k) {
    SCOPED_TRACE("killed after step " + std::to_string(k));
    instalar();
    preparar(nova());
    ASSERT_NO_FATAL_FAILURE(matar_no_passo(k));
    EXPECT_NE(arvore(), arvore_nova()) << "not cut short";
    concluir();
    EXPECT_EQ(arvore(), arvore_nova());
    EXPECT_FALSE(restos());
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
  EXPECT_FALSE(restos());
  EXPECT_NE(comum::ler_arquivo(pastas.raiz() / "log").find("desfazendo"), std::string::npos);
  for (int k = 1; k < total; ++k) {
    SCOPED_TRACE("killed after step " + std::to_string(k));
    instalar();
    quebrar();
    preparar(nova());
    ASSERT_NO_FATAL_FAILURE(matar_no_passo(k));
    concluir();
    EXPECT_EQ(arvore(), antiga);
    EXPECT_FALSE(restos());
  }
}

TEST_F(Troca, WhatAnUnfinishedDownloadOrAnOlderProgramLeftIsRemovedAndNothingReplaced) {
  const fs::path p = preparar(nova());
  desmarcar(p);  // prepared, never handed over
  fs::create_directories(inst() / (p.filename().string() + "-anterior") / "manual");
  const ResultadoTroca r = concluir();
  EXPECT_EQ(r.movidos, 0);
  EXPECT_EQ(arvore(), unir(ANTIGOS, DADOS_USUARIO));
  EXPECT_FALSE(restos());
}

// The start, in a child process that it may turn into the program installed.
class PartidaAtualizacao : public Troca {
 protected:
  // The child's exit status; a fake program's when the start became it.
  int iniciar() {
    const pid_t filho = ::fork();
    if (filho == 0) {
      std::string nome = "vorelian";
      char* argv[] = {nome.data(), nullptr};
      retomar_na_partida(inst(), argv);
      ::_exit(instancia::outras_instancias() ? 3 : 4);  // still this process
    }
    const std::optional<int> estado = teste::esperar_filho(filho, std::chrono::seconds(30));
    EXPECT_TRUE(estado) << "the start did not end";
    return estado && WIFEXITED(*estado) ? WEXITSTATUS(*estado) : -1;
  }
};

TEST_F(PartidaAtualizacao, WithAnotherProgramOfTheInstallationRunningNothingIsReplacedUnderIt) {
  preparar(nova());
  const int outro =
      ::open((inst() / instancia::ARQUIVO_INSTANCIA).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(outro, 0);
  ASSERT_EQ(::flock(outro, LOCK_SH), 0);
  EXPECT_EQ(iniciar(), 3) << "the start did not go on as itself beside the other program";
  EXPECT_EQ(arvore(), unir(ANTIGOS, DADOS_USUARIO));
  EXPECT_TRUE(restos());

  ::close(outro);  // the other program ends
  EXPECT_EQ(iniciar(), 0) << "the start did not become the new program";
  EXPECT_TRUE(fs::exists(inst() / "vorelian.nova-iniciada"));
  fs::remove(inst() / "vorelian.nova-iniciada");
  EXPECT_EQ(arvore(), arvore_nova());
  EXPECT_FALSE(restos());
}

TEST_F(PartidaAtualizacao, WithNothingDueTheStartGoesOnAsItself) {
  EXPECT_EQ(iniciar(), 4);
  EXPECT_EQ(arvore(), unir(ANTIGOS, DADOS_USUARIO));
}

}  // namespace
}  // namespace vorelian::atualizacao

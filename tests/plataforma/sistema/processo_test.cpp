// Child processes: their output, their arguments uninterpreted, their exit status,
// and the time limit that kills them and what they started.
#include "plataforma/sistema/processo.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <fstream>
#include <string>

namespace vorelian::sistema {
namespace {

using namespace std::chrono_literals;
using Fim = ResultadoProcesso::Fim;

// True while `pid` exists and is not a zombie waiting to be reaped.
bool rodando(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  if (!std::getline(stat, linha)) return false;
  return linha.find(") Z") == std::string::npos;
}

TEST(ExecutarProcesso, ReadsAllOfStandardOutputAndDiscardsStandardError) {
  // More than a pipe holds, so the output must be drained while the child runs.
  auto r = executar_processo(
      {"/bin/sh", "-c", "echo erro >&2; head -c 300000 /dev/zero | tr '\\0' x; echo"}, 5s);
  EXPECT_EQ(r.fim, Fim::terminou);
  EXPECT_TRUE(r.sucesso());
  EXPECT_EQ(r.saida, std::string(300000, 'x') + "\n");
}

TEST(ExecutarProcesso, ArgumentsReachTheProgramUninterpreted) {
  auto r = executar_processo({"printf", "%s|", "a b", "$HOME", "*;"}, 5s);
  EXPECT_TRUE(r.sucesso());
  EXPECT_EQ(r.saida, "a b|$HOME|*;|");
}

TEST(ExecutarProcesso, ReportsExitStatusAndMissingPrograms) {
  auto falhou = executar_processo({"/bin/sh", "-c", "echo parcial; exit 3"}, 5s);
  EXPECT_EQ(falhou.fim, Fim::terminou);
  EXPECT_EQ(falhou.status, 3);
  EXPECT_EQ(falhou.saida, "parcial\n");
  EXPECT_FALSE(falhou.sucesso());

  EXPECT_EQ(executar_processo({"/nao/existe/programa"}, 5s).fim, Fim::nao_iniciou);
  EXPECT_EQ(executar_processo({"programa-que-nao-existe-em-lugar-algum"}, 5s).fim,
            Fim::nao_iniciou);
}

TEST(ExecutarProcesso, KillsTheProgramAndWhatItStartedOnTimeOut) {
  // The grandchild keeps the output pipe open after the child has printed.
  auto inicio = std::chrono::steady_clock::now();
  auto r = executar_processo({"/bin/sh", "-c", "sleep 30 & echo $!; wait"}, 300ms);
  auto duracao = std::chrono::steady_clock::now() - inicio;
  EXPECT_EQ(r.fim, Fim::tempo_esgotado);
  EXPECT_FALSE(r.sucesso());
  EXPECT_LT(duracao, 3s);

  pid_t neto = std::stoi(r.saida);
  bool parou = false;
  for (int i = 0; i < 100 && !parou; ++i, usleep(10000)) parou = !rodando(neto);
  EXPECT_TRUE(parou);
}

}  // namespace
}  // namespace vorelian::sistema

// The start's part in updates (see partida.h).
#include "atualizacao/partida.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>

#include "atualizacao/instancia.h"
#include "atualizacao/registro.h"
#include "atualizacao/troca.h"
#include "atualizacao/versao_programa.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

// Whether the running executable is the file installed at `executavel`
// (after a replacement it is the old one, no longer reachable by name).
bool e_o_instalado(const fs::path& executavel) {
  struct stat meu {
  }, instalado{};
  if (::stat("/proc/self/exe", &meu) != 0 || ::stat(executavel.c_str(), &instalado) != 0)
    return true;
  return meu.st_dev == instalado.st_dev && meu.st_ino == instalado.st_ino;
}

}  // namespace

void retomar_na_partida(const fs::path& instalacao, char** argv) {
  if (instancia::entrar(instalacao) != instancia::Posse::exclusiva) return;
  try {
    const Registro log(log_programa());
    const ResultadoTroca r = concluir_substituicoes(instalacao, log);
    const fs::path executavel = instalacao / EXECUTAVEL_PROGRAMA;
    if (r.movidos > 0 && !e_o_instalado(executavel)) {
      log("Reiniciando com o programa instalado");
      instancia::sair();  // the new image takes its own hold
      ::execv(executavel.c_str(), argv);
      log(std::string("ERRO ao reiniciar: ") + std::strerror(errno));
      instancia::entrar(instalacao);
    }
  } catch (const std::exception& erro) {
    std::cerr << "Vorelian: finishing an update failed: " << erro.what() << '\n';
  }
  instancia::compartilhar();
}

}  // namespace vorelian::atualizacao

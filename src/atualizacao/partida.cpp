// The start's part in updates (see partida.h).
#include "atualizacao/partida.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>

#include "atualizacao/pasta_download.h"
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

Partida retomar_na_partida(const fs::path& instalacao, char** argv, std::chrono::milliseconds espera) {
  // First without waiting, to learn whether another start holds it.
  instancia::Posse posse = instancia::entrar(instalacao, std::chrono::milliseconds(0));
  if (posse == instancia::Posse::ocupada) posse = instancia::entrar(instalacao, espera);
  if (posse == instancia::Posse::ocupada)
    return ha_substituicao_devida(instalacao) ? Partida::ocupada : Partida::bloqueada;
  try {
    const Registro log(log_programa());
    remover_downloads_abandonados(log);
    if (posse == instancia::Posse::nenhuma) return Partida::seguir;
    if (posse == instancia::Posse::exclusiva) {
      remover_temporarios_aviso(instalacao);
      concluir_substituicoes(instalacao, log);
    }
    // A replacement this start finished, one it waited for, or one finished
    // between the loading of this image and its hold put another executable
    // in place: the installed one runs over the installed files.
    const fs::path executavel = instalacao / EXECUTAVEL_PROGRAMA;
    if (!e_o_instalado(executavel)) {
      log("Reiniciando com o programa instalado");
      instancia::sair();  // the new image takes its own hold
      ::execv(executavel.c_str(), argv);
      log(std::string("ERRO ao reiniciar: ") + std::strerror(errno));
      instancia::entrar(instalacao, espera);
    }
  } catch (const std::exception& erro) {
    std::cerr << "Vorelian: finishing an update failed: " << erro.what() << '\n';
  }
  instancia::compartilhar();
  return Partida::seguir;
}

}  // namespace vorelian::atualizacao

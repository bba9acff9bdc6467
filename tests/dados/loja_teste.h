// A store on a fresh installation folder, and small file helpers, for the
// tests of the experiment store.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "dados/gerenciador.h"
#include "suporte/pastas_teste.h"

namespace vorelian::dados {

class LojaTeste : public teste::TesteComPastas {
 protected:
  std::filesystem::path dados() const { return pastas.instalacao() / "dados"; }
  std::filesystem::path figuras() const { return pastas.instalacao() / "figuras"; }

  static std::string ler(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    std::stringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
  }

  static void escrever(const std::filesystem::path& caminho, const std::string& conteudo) {
    std::filesystem::create_directories(caminho.parent_path());
    std::ofstream(caminho, std::ios::binary) << conteudo;
  }

  Gerenciador loja{PastasLoja{dados(), figuras()}};
};

}  // namespace vorelian::dados

// The start's part in updates (see partida.h).
#include "atualizacao/partida.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string_view>
#include <system_error>

#include "atualizacao/registro.h"
#include "atualizacao/troca.h"
#include "atualizacao/versao_programa.h"
#include "comum/arquivo.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;
using Tipo = AvisoAtualizacao::Tipo;

constexpr std::array<std::pair<Tipo, std::string_view>, 4> NOMES_AVISO = {{
    {Tipo::aplicada, "aplicada"},
    {Tipo::desfeita, "desfeita"},
    {Tipo::pendente, "pendente"},
    {Tipo::recusada, "recusada"},
}};
constexpr std::uint64_t LIMITE_AVISO = 128;

// Whether the running executable is the file installed at `executavel`
// (after a replacement it is the old one, no longer reachable by name).
bool e_o_instalado(const fs::path& executavel) {
  struct stat meu {
  }, instalado{};
  if (::stat("/proc/self/exe", &meu) != 0 || ::stat(executavel.c_str(), &instalado) != 0)
    return true;
  return meu.st_dev == instalado.st_dev && meu.st_ino == instalado.st_ino;
}

// What the user is to hear of `r`: the gravest outcome.
std::optional<AvisoAtualizacao> aviso_de(const ResultadoTroca& r) {
  if (r.pendentes > 0) return AvisoAtualizacao{Tipo::pendente, ""};
  if (!r.recusadas.empty() || r.descartadas > 0) return AvisoAtualizacao{Tipo::recusada, ""};
  if (r.desfeitas > 0) return AvisoAtualizacao{Tipo::desfeita, r.versao};
  if (r.aplicadas > 0) return AvisoAtualizacao{Tipo::aplicada, r.versao};
  return std::nullopt;
}

void deixar_aviso(const fs::path& instalacao, const AvisoAtualizacao& aviso, const Registro& log) {
  const auto nome = std::find_if(NOMES_AVISO.begin(), NOMES_AVISO.end(),
                                 [&](const auto& n) { return n.first == aviso.tipo; });
  try {
    comum::escrever_atomico(instalacao / ARQUIVO_AVISO,
                            std::string(nome->second) + "\n" + aviso.versao + "\n");
  } catch (const std::exception& e) {
    log(std::string("ERRO ao deixar o aviso da atualização: ") + e.what());
  }
}

}  // namespace

Partida retomar_na_partida(const fs::path& instalacao, char** argv, std::chrono::milliseconds espera) {
  const instancia::Posse posse = instancia::entrar(instalacao, espera);
  if (posse == instancia::Posse::ocupada) return Partida::ocupada;
  if (posse != instancia::Posse::exclusiva) return Partida::seguir;
  try {
    const Registro log(log_programa());
    const ResultadoTroca r = concluir_substituicoes(instalacao, log);
    if (const auto aviso = aviso_de(r)) deixar_aviso(instalacao, *aviso, log);
    const fs::path executavel = instalacao / EXECUTAVEL_PROGRAMA;
    if (r.movidos > 0 && !e_o_instalado(executavel)) {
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

std::optional<AvisoAtualizacao> tomar_aviso(const fs::path& instalacao) {
  const fs::path arquivo = instalacao / ARQUIVO_AVISO;
  std::string texto;
  try {
    texto = comum::ler_arquivo_regular(arquivo, LIMITE_AVISO);
  } catch (const std::system_error& e) {
    if (e.code() != std::errc::no_such_file_or_directory)
      std::cerr << "Vorelian: an update notice that is not ours was dropped: " << e.what() << '\n';
    std::error_code ignorado;
    fs::remove(arquivo, ignorado);  // a link itself, never what it names
    return std::nullopt;
  }
  std::error_code ignorado;
  fs::remove(arquivo, ignorado);
  const size_t quebra = texto.find('\n');
  const std::string_view nome = std::string_view(texto).substr(0, quebra);
  std::string_view versao =
      quebra == std::string::npos ? std::string_view() : std::string_view(texto).substr(quebra + 1);
  if (versao.ends_with('\n')) versao.remove_suffix(1);
  const auto tipo = std::find_if(NOMES_AVISO.begin(), NOMES_AVISO.end(),
                                 [&](const auto& n) { return n.second == nome; });
  if (tipo == NOMES_AVISO.end() || !versao_legivel(versao)) return std::nullopt;
  return AvisoAtualizacao{tipo->first, std::string(versao)};
}

}  // namespace vorelian::atualizacao

// Unpacking a release archive (see versao_programa.h). The preparation
// folder lies inside the installation folder so that the replacement moves
// files by renames on one file system; every file in it is new, so nothing
// of the installation is touched before the replacement.
#include "atualizacao/versao_programa.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "atualizacao/instalador.h"
#include "plataforma/zip/zip.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

// The user's data, by its first path parts.
constexpr std::array<std::string_view, 5> PASTAS_USUARIO = {
    "figuras", "instrucoes", "textos_entre_fases", "servidor", "configuracao_instalacao.json"};
// Inside "dados", only these folders are the program's.
constexpr std::array<std::string_view, 2> DADOS_PROGRAMA = {"idiomas", "fontes"};

[[noreturn]] void invalido(const std::string& detalhe) {
  throw ErroAtualizacao(FalhaAtualizacao::pacote_invalido, detalhe);
}

void escrever_tudo(int fd, std::string_view parte, const fs::path& destino) {
  while (!parte.empty()) {
    const ssize_t n = ::write(fd, parte.data(), parte.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), destino.string());
    parte.remove_prefix(static_cast<size_t>(n));
  }
}

// Writes entry `indice` to `destino`, a new file.
void extrair(const plataforma::zip::LeitorZip& leitor, size_t indice, uint64_t limite, const fs::path& destino) {
  const bool executavel = leitor.entradas()[indice].executavel;
  const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        executavel ? 0755 : 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), destino.string());
  try {
    leitor.ler_em_partes(indice, limite,
                         [&](std::string_view parte) { escrever_tudo(fd, parte, destino); });
    // The mode asked for at creation is cut by the umask.
    if (::fchmod(fd, executavel ? 0755 : 0644) != 0 || ::fsync(fd) != 0)
      throw std::system_error(errno, std::generic_category(), destino.string());
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), destino.string());
}

// Whether `nome`, just added to `vistos`, is also the folder of another
// name there, or has another name as one of its folders.
bool arquivo_e_pasta(const std::set<std::string>& vistos, std::string_view nome) {
  const std::string pasta = std::string(nome) + "/";
  const auto depois = vistos.lower_bound(pasta);
  if (depois != vistos.end() && depois->starts_with(pasta)) return true;
  for (size_t barra = nome.find('/'); barra != std::string_view::npos; barra = nome.find('/', barra + 1))
    if (vistos.count(std::string(nome.substr(0, barra))) > 0) return true;
  return false;
}

}  // namespace

bool arquivo_de_programa(std::string_view nome) {
  if (nome.empty() || nome.find('\\') != std::string_view::npos || nome.find('\0') != std::string_view::npos)
    return false;
  std::vector<std::string_view> partes;
  for (size_t inicio = 0;;) {
    const size_t barra = nome.find('/', inicio);
    const std::string_view parte = nome.substr(inicio, barra - inicio);
    if (parte.empty() || parte == "." || parte == "..") return false;
    partes.push_back(parte);
    if (barra == std::string_view::npos) break;
    inicio = barra + 1;
  }
  if (partes[0].starts_with(PREFIXO_PREPARACAO)) return false;
  for (std::string_view pasta : PASTAS_USUARIO)
    if (partes[0] == pasta) return false;
  if (partes[0] == "dados") {
    if (partes.size() < 3) return false;  // a file of "dados" itself is a setting or a list
    for (std::string_view pasta : DADOS_PROGRAMA)
      if (partes[1] == pasta) return true;
    return false;
  }
  return true;
}

fs::path desempacotar_versao(const fs::path& arquivo, const fs::path& instalacao) {
  std::string modelo = (instalacao / (std::string(PREFIXO_PREPARACAO) + "-XXXXXX")).string();
  if (::mkdtemp(modelo.data()) == nullptr)
    throw ErroAtualizacao(FalhaAtualizacao::disco,
                          std::system_error(errno, std::generic_category(), instalacao.string()).what());
  const fs::path pasta = modelo;
  try {
    plataforma::zip::LeitorZip leitor(arquivo);
    const auto& entradas = leitor.entradas();
    if (entradas.size() > LIMITE_ENTRADAS_VERSAO) invalido("too many entries");
    uint64_t restante = LIMITE_DESCOMPACTADO_VERSAO;
    std::set<std::string> vistos;
    bool tem_executavel = false;
    for (size_t i = 0; i < entradas.size(); ++i) {
      std::string_view nome = entradas[i].nome;
      if (nome.ends_with('/')) nome.remove_suffix(1);  // a folder: made with its files
      if (!arquivo_de_programa(nome)) invalido("refused entry: " + entradas[i].nome);
      if (entradas[i].nome.ends_with('/')) continue;
      if (!vistos.insert(std::string(nome)).second || arquivo_e_pasta(vistos, nome))
        invalido("repeated entry: " + entradas[i].nome);
      if (entradas[i].tamanho > restante) invalido("archive too large when unpacked");
      const fs::path destino = pasta / fs::path(std::string(nome));
      fs::create_directories(destino.parent_path());
      extrair(leitor, i, restante, destino);
      restante -= fs::file_size(destino);
      tem_executavel |= nome == EXECUTAVEL_PROGRAMA && entradas[i].executavel;
    }
    if (!tem_executavel) invalido(std::string("no executable \"") + EXECUTAVEL_PROGRAMA + "\"");
  } catch (...) {
    std::error_code ignorado;
    fs::remove_all(pasta, ignorado);
    try {
      throw;
    } catch (const ErroAtualizacao&) {
      throw;
    } catch (const plataforma::zip::ErroZip& erro) {
      invalido(erro.what());
    } catch (const std::exception& erro) {
      throw ErroAtualizacao(FalhaAtualizacao::disco, erro.what());
    }
  }
  return pasta;
}

}  // namespace vorelian::atualizacao

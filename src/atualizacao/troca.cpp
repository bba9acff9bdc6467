// The replacement of the program files (see troca.h). Each step checks where
// a file is before it moves it, so that running a folder again after a
// crash takes up exactly what is left.
#include "atualizacao/troca.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "atualizacao/versao_programa.h"
#include "comum/arquivo.h"
#include "comum/python.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

constexpr const char* APLICAR = "aplicar";
constexpr const char* DESFAZER = "desfazer";

bool existe(const fs::path& caminho) {
  std::error_code erro;
  return fs::symlink_status(caminho, erro).type() != fs::file_type::not_found && !erro;
}

// Writes everything renamed so far to disk: the journal that follows must
// never be found ahead of the renames it describes.
void sincronizar(const fs::path& pasta) {
  const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

class Troca {
 public:
  Troca(fs::path instalacao, fs::path preparada, const std::function<void()>& passo)
      : instalacao_(std::move(instalacao)), preparada_(std::move(preparada)), passo_(passo) {
    // Split on "\n" alone: a name may hold other line breaks (U+2028).
    std::istringstream nomes(comum::ler_arquivo(preparada_ / ARQUIVO_LISTA));
    for (std::string linha; std::getline(nomes, linha);)
      if (!linha.empty()) lista_.push_back(linha);
  }

  int movidos() const { return movidos_; }

  // Every release file into place, every old program file aside.
  void aplicar() {
    std::set<std::string> da_versao;  // folded
    for (const std::string& rel : lista_) {
      if (!arquivo_de_programa(rel)) throw std::runtime_error("not a program file: " + rel);
      da_versao.insert(dobrar(rel));
      const fs::path novo = preparada_ / PASTA_ARQUIVOS / rel;
      if (!existe(novo)) continue;  // in place already
      const fs::path destino = instalacao_ / rel;
      fs::create_directories(destino.parent_path());
      const fs::path guardado = preparada_ / PASTA_ANTERIOR / rel;
      if (existe(destino) && !existe(guardado)) {
        if (fs::is_directory(fs::symlink_status(destino)))
          throw std::runtime_error("a folder stands where the release has a file: " + rel);
        mover(destino, guardado);
      }
      mover(novo, destino);
    }
    for (const std::string& rel : sobras(da_versao)) {
      mover(instalacao_ / rel, preparada_ / PASTA_ANTERIOR / rel);
      podar(instalacao_ / rel);
    }
  }

  // The release's files out again, the old ones back.
  void desfazer() {
    for (auto it = lista_.rbegin(); it != lista_.rend(); ++it) {
      const fs::path novo = preparada_ / PASTA_ARQUIVOS / *it;
      if (existe(novo) || !existe(instalacao_ / *it)) continue;  // never moved in
      mover(instalacao_ / *it, novo);
      podar(instalacao_ / *it);
    }
    const fs::path anterior = preparada_ / PASTA_ANTERIOR;
    if (!existe(anterior)) return;
    std::vector<fs::path> guardados;
    for (const auto& e : fs::recursive_directory_iterator(anterior))
      if (e.is_symlink() || !e.is_directory())
        guardados.push_back(e.path().lexically_relative(anterior));
    for (const fs::path& rel : guardados) mover(anterior / rel, instalacao_ / rel);
  }

 private:
  void mover(const fs::path& de, const fs::path& para) {
    fs::create_directories(para.parent_path());
    fs::rename(de, para);
    ++movidos_;
    if (passo_) passo_();
  }

  // The installation's program files that the release does not carry:
  // files in program folders only, never a folder of the user's data.
  std::vector<std::string> sobras(const std::set<std::string>& da_versao) const {
    std::vector<std::string> r;
    for (auto it = fs::recursive_directory_iterator(instalacao_,
                                                    fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = it->path().lexically_relative(instalacao_).string();
      if (it->is_directory() && !it->is_symlink()) {
        if (!pasta_de_programa(rel)) it.disable_recursion_pending();
      } else if (arquivo_de_programa(rel) && !da_versao.contains(dobrar(rel))) {
        r.push_back(rel);
      }
    }
    return r;
  }

  // Removes the folders that `arquivo`'s leaving emptied, below the
  // installation's top-level folders (which the user may know by name).
  void podar(const fs::path& arquivo) const {
    std::error_code erro;
    for (fs::path pasta = arquivo.parent_path();
         pasta.parent_path() != instalacao_ && pasta != instalacao_ && fs::remove(pasta, erro);
         pasta = pasta.parent_path()) {
    }
  }

  fs::path instalacao_, preparada_;
  const std::function<void()>& passo_;
  std::vector<std::string> lista_;  // the release's files, in archive order
  int movidos_ = 0;
};

std::string ler_estado(const fs::path& preparada) {
  std::error_code erro;
  if (!fs::is_regular_file(preparada / ARQUIVO_ESTADO, erro)) return "";
  try {
    return comum::py_strip(comum::ler_arquivo(preparada / ARQUIVO_ESTADO));
  } catch (const std::exception&) {
    return "";
  }
}

// The journal goes first, so that a folder cut short in its removal is
// never taken for a due one.
bool remover(const fs::path& preparada, const Registro& log) {
  std::error_code erro;
  fs::remove(preparada / ARQUIVO_ESTADO, erro);
  if (!erro) fs::remove_all(preparada, erro);
  if (erro) log("ERRO ao remover " + preparada.string() + ": " + erro.message());
  return !erro;
}

void escrever_estado(const fs::path& preparada, const char* estado) {
  comum::escrever_atomico(preparada / ARQUIVO_ESTADO, std::string(estado) + "\n");
}

// Runs one due folder to its end; updates `r`.
void concluir(const fs::path& instalacao, const fs::path& preparada, const Registro& log,
              const std::function<void()>& passo, ResultadoTroca& r) {
  std::string estado = ler_estado(preparada);
  std::optional<Troca> troca;
  try {
    troca.emplace(instalacao, preparada, passo);
    if (estado == APLICAR) {
      log("Substituindo os arquivos do programa por " + preparada.filename().string());
      troca->aplicar();
      sincronizar(instalacao);
      log("substituição OK (" + std::to_string(troca->movidos()) + " arquivos movidos)");
      ++r.aplicadas;
    }
  } catch (const std::exception& e) {
    log(std::string("ERRO ao substituir: ") + e.what() + "; desfazendo");
    estado = DESFAZER;
    try {
      escrever_estado(preparada, DESFAZER);
    } catch (const std::exception& e2) {
      log(std::string("ERRO ao registrar o desfazer: ") + e2.what());
    }
  }
  if (estado == DESFAZER) {
    try {
      if (!troca) troca.emplace(instalacao, preparada, passo);
      troca->desfazer();
      sincronizar(instalacao);
      log("substituição desfeita; a versão anterior continua instalada");
      ++r.desfeitas;
    } catch (const std::exception& e) {
      log(std::string("ERRO ao desfazer: ") + e.what() + "; será tentado na próxima partida");
      r.movidos += troca ? troca->movidos() : 0;
      ++r.pendentes;
      return;
    }
  }
  r.movidos += troca ? troca->movidos() : 0;
  if (!remover(preparada, log)) ++r.pendentes;
}

}  // namespace

void marcar_devida(const fs::path& preparada) {
  escrever_estado(preparada, APLICAR);
}

void desmarcar(const fs::path& preparada) {
  std::error_code ignorado;
  fs::remove(preparada / ARQUIVO_ESTADO, ignorado);
}

ResultadoTroca concluir_substituicoes(const fs::path& instalacao, const Registro& log,
                                      const std::function<void()>& passo) {
  ResultadoTroca r;
  std::vector<std::pair<fs::file_time_type, fs::path>> devidas;
  std::vector<fs::path> restos;
  try {
    for (const auto& e : fs::directory_iterator(instalacao)) {
      if (!e.path().filename().string().starts_with(PREFIXO_PREPARACAO)) continue;
      std::error_code erro;
      const std::string estado =
          e.is_directory(erro) && !e.is_symlink(erro) ? ler_estado(e.path()) : "";
      if (estado == APLICAR || estado == DESFAZER)
        devidas.emplace_back(fs::last_write_time(e.path() / ARQUIVO_ESTADO, erro), e.path());
      else
        restos.push_back(e.path());
    }
  } catch (const std::exception& e) {
    log(std::string("ERRO ao procurar atualizações pendentes: ") + e.what());
    return r;
  }
  std::sort(devidas.begin(), devidas.end());
  for (const auto& [quando, preparada] : devidas) concluir(instalacao, preparada, log, passo, r);
  for (const fs::path& resto : restos) {
    std::error_code erro;
    fs::remove_all(resto, erro);
    if (erro) log("ERRO ao remover " + resto.string() + ": " + erro.message());
  }
  return r;
}

}  // namespace vorelian::atualizacao

// The replacement of the program files (see troca.h). Each step checks where
// a file is, and which file it is (two names of one file are one inode),
// before it takes it, so that running a folder again after a crash takes up
// exactly what is left.
#include "atualizacao/troca.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "atualizacao/aviso.h"
#include "atualizacao/verificar.h"
#include "atualizacao/versao_programa.h"
#include "comum/arquivo.h"
#include "comum/python.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

constexpr const char* APLICAR = "aplicar";
constexpr const char* DESFAZER = "desfazer";
constexpr std::uint64_t LIMITE_ESTADO = 64;
// In a preparation folder: which file the installed executable was before
// the first step, so that an undo puts back that one and no other.
constexpr const char* ARQUIVO_EXECUTAVEL = "executavel";
constexpr std::uint64_t LIMITE_IDENTIDADE = 128;
// The longest list an archive within its caps gives.
constexpr std::uint64_t LIMITE_LISTA = LIMITE_ENTRADAS_VERSAO * PATH_MAX;

// A preparation folder that is not what this program writes: acted on, it
// could move or remove what is no program file.
class NaoConfiavel : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A due folder without its list: nothing tells what it would replace.
class SemLista : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

fs::file_type tipo(const fs::path& caminho) {
  std::error_code erro;
  return fs::symlink_status(caminho, erro).type();
}

bool existe(const fs::path& caminho) {
  const fs::file_type t = tipo(caminho);
  return t != fs::file_type::not_found && t != fs::file_type::none;
}

// Whether the two names are one file (neither followed through a link).
bool mesmo_arquivo(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb{};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

[[noreturn]] void falhar(const char* acao, const fs::path& caminho) {
  throw std::system_error(errno, std::generic_category(),
                          std::string(acao) + " \"" + caminho.string() + "\"");
}

// Writes everything done so far to disk: the journal that follows must
// never be found ahead of the steps it describes.
void sincronizar(const fs::path& pasta) {
  const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

// The stripped text of the small record `nome` of the folder, when there is
// one; throws NaoConfiavel when it is a link, a special file or larger than
// `limite`.
std::optional<std::string> ler_registro(const fs::path& preparada, const char* nome,
                                        std::uint64_t limite) {
  const fs::path arquivo = preparada / nome;
  if (!existe(arquivo)) return std::nullopt;
  try {
    return comum::py_strip(comum::ler_arquivo_regular(arquivo, limite));
  } catch (const std::system_error& e) {
    throw NaoConfiavel(e.what());
  }
}

// "estado", when there is one.
std::optional<std::string> ler_estado(const fs::path& preparada) {
  return ler_registro(preparada, ARQUIVO_ESTADO, LIMITE_ESTADO);
}

// The version file at `arquivo`, when it holds dotted whole numbers.
std::string versao_em(const fs::path& arquivo) {
  try {
    const std::string v = comum::py_strip(comum::ler_arquivo_regular(arquivo, LIMITE_ARQUIVO_VERSAO_TXT));
    return versao_legivel(v) ? v : "";
  } catch (const std::system_error&) {
    return "";
  }
}

// What a preparation folder says, checked.
struct Diario {
  std::vector<std::string> lista;     // the release's files, in archive order
  std::vector<std::string> anterior;  // the files kept in "anterior"
};

// Every file below the part `nome` of the preparation folder, which must be
// a folder of program files and program folders only (or missing).
std::vector<std::string> conferir_parte(const fs::path& preparada, const char* nome) {
  const fs::path raiz = preparada / nome;
  std::vector<std::string> arquivos;
  const fs::file_type t = tipo(raiz);
  if (t == fs::file_type::not_found) return arquivos;
  if (t != fs::file_type::directory) throw NaoConfiavel(raiz.string() + " is not a folder");
  for (const auto& e : fs::recursive_directory_iterator(raiz)) {
    const std::string rel = e.path().lexically_relative(raiz).string();
    const fs::file_type te = e.symlink_status().type();
    if (te == fs::file_type::directory && pasta_de_programa(rel)) continue;
    if (te != fs::file_type::regular || !arquivo_de_programa(rel))
      throw NaoConfiavel("refused: " + e.path().string());
    arquivos.push_back(rel);
  }
  return arquivos;
}

// The folders of the installation that a step on `rel` goes through must be
// folders, never links that would take it elsewhere.
void conferir_caminho(const fs::path& instalacao, const std::string& rel) {
  fs::path pasta = instalacao;
  const fs::path relativo(rel);
  for (auto it = relativo.begin(); std::next(it) != relativo.end(); ++it) {
    pasta /= *it;
    const fs::file_type t = tipo(pasta);
    if (t == fs::file_type::not_found) return;
    if (t == fs::file_type::symlink) throw NaoConfiavel("a link on the way: " + pasta.string());
  }
}

// A list of a release's files as this program writes them: program files
// only, each ended by "\n", the executable among them. Throws NaoConfiavel
// when `arquivo` is not one.
std::vector<std::string> ler_lista(const fs::path& arquivo) {
  std::string texto;
  try {
    texto = comum::ler_arquivo_regular(arquivo, LIMITE_LISTA);
  } catch (const std::system_error& e) {
    throw NaoConfiavel(e.what());
  }
  std::vector<std::string> lista;
  // Split on "\n" alone: a name may hold other line breaks (U+2028).
  for (size_t inicio = 0; inicio < texto.size();) {
    const size_t fim = std::min(texto.find('\n', inicio), texto.size());
    std::string nome = texto.substr(inicio, fim - inicio);
    inicio = fim + 1;
    if (nome.empty()) continue;
    if (!arquivo_de_programa(nome)) throw NaoConfiavel("not a program file in the list: " + nome);
    if (lista.size() == LIMITE_ENTRADAS_VERSAO) throw NaoConfiavel("list too long");
    lista.push_back(std::move(nome));
  }
  if (std::find(lista.begin(), lista.end(), EXECUTAVEL_PROGRAMA) == lista.end())
    throw NaoConfiavel("a list without the executable: " + arquivo.string());
  return lista;
}

// Which file `arquivo` is (never followed through a link): its device,
// inode, size and modification time; "" when there is none.
std::string identidade(const fs::path& arquivo) {
  struct stat info {};
  if (::lstat(arquivo.c_str(), &info) != 0) return "";
  return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " +
         std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

// What the folder recorded of the installed executable; nothing before the
// replacement began.
std::optional<std::string> identidade_registrada(const fs::path& preparada) {
  return ler_registro(preparada, ARQUIVO_EXECUTAVEL, LIMITE_IDENTIDADE);
}

Diario ler_diario(const fs::path& instalacao, const fs::path& preparada) {
  const fs::path arquivo_lista = preparada / ARQUIVO_LISTA;
  if (!existe(arquivo_lista)) throw SemLista("no list in " + preparada.string());
  Diario d;
  d.lista = ler_lista(arquivo_lista);
  // Every file still to come is listed: a list cut short would take the
  // files it forgot for ones the release no longer carries.
  const std::set<std::string> listados(d.lista.begin(), d.lista.end());
  for (const std::string& rel : conferir_parte(preparada, PASTA_ARQUIVOS))
    if (!listados.contains(rel)) throw NaoConfiavel("a file not in the list: " + rel);
  d.anterior = conferir_parte(preparada, PASTA_ANTERIOR);
  // The old executable kept is the one this installation had.
  const fs::path guardado = preparada / PASTA_ANTERIOR / EXECUTAVEL_PROGRAMA;
  if (existe(guardado) && identidade_registrada(preparada) != identidade(guardado))
    throw NaoConfiavel("an old executable that is not the installation's: " + guardado.string());
  for (const auto* nomes : {&d.lista, &d.anterior})
    for (const std::string& rel : *nomes) conferir_caminho(instalacao, rel);
  return d;
}

// The files the installed release put in place (ARQUIVO_PROGRAMA); nothing
// when the installation has no such list or it is not one this program
// writes.
std::vector<std::string> programa_instalado(const fs::path& instalacao) {
  const fs::path arquivo = instalacao / ARQUIVO_PROGRAMA;
  if (!existe(arquivo)) return {};
  try {
    return ler_lista(arquivo);
  } catch (const NaoConfiavel&) {
    return {};
  }
}

class Troca {
 public:
  Troca(fs::path instalacao, fs::path preparada, Diario diario, const std::function<void()>& passo)
      : instalacao_(std::move(instalacao)),
        preparada_(std::move(preparada)),
        diario_(std::move(diario)),
        passo_(passo) {}

  int movidos() const { return movidos_; }

  // Every release file into place, every file of the old release it does
  // not carry aside, then the new release's list of files in place.
  void aplicar() {
    registrar_executavel();
    std::set<std::string> da_versao;  // folded
    for (const std::string& rel : diario_.lista) {
      da_versao.insert(dobrar(rel));
      const fs::path novo = preparada_ / PASTA_ARQUIVOS / rel;
      if (!existe(novo)) continue;  // in place already
      const fs::path destino = instalacao_ / rel;
      if (tipo(destino) == fs::file_type::directory)
        throw std::runtime_error("a folder stands where the release has a file: " + rel);
      guardar(destino, preparada_ / PASTA_ANTERIOR / rel);
      fs::create_directories(destino.parent_path());
      renomear(novo, destino);
    }
    for (const std::string& rel : sobras(da_versao)) {
      guardar(instalacao_ / rel, preparada_ / PASTA_ANTERIOR / rel);
      remover(instalacao_ / rel);
    }
    std::string lista;
    for (const std::string& rel : diario_.lista) lista += rel + "\n";
    comum::escrever_atomico(instalacao_ / ARQUIVO_PROGRAMA, lista);
    contar();
  }

  // The release's files out again, the old ones back.
  void desfazer() {
    for (auto it = diario_.lista.rbegin(); it != diario_.lista.rend(); ++it) {
      const fs::path novo = preparada_ / PASTA_ARQUIVOS / *it;
      const fs::path destino = instalacao_ / *it;
      const fs::path guardado = preparada_ / PASTA_ANTERIOR / *it;
      if (!existe(novo)) {
        if (!existe(destino)) continue;  // nothing of it left to take back
        fs::create_directories(novo.parent_path());
        ligar(destino, novo);  // from here this file is known to be on its way back
      }
      if (!mesmo_arquivo(novo, destino)) continue;  // never moved in, or back already
      if (existe(guardado))
        renomear(guardado, destino);
      else if (*it != EXECUTAVEL_PROGRAMA)  // every version had one: a journal saying otherwise lies
        remover(destino);                   // the old version had none
    }
    // What is left: the files the release did not carry, and old files
    // whose replacement never came.
    const fs::path anterior = preparada_ / PASTA_ANTERIOR;
    for (const fs::path rel : conferir_parte(preparada_, PASTA_ANTERIOR)) {
      const fs::path destino = instalacao_ / rel;
      if (mesmo_arquivo(anterior / rel, destino)) {
        remover(anterior / rel);
      } else {
        fs::create_directories(destino.parent_path());
        renomear(anterior / rel, destino);
      }
    }
  }

 private:
  void contar() {
    ++movidos_;
    if (passo_) passo_();
  }

  // Before the first step: which file the installed executable is.
  void registrar_executavel() {
    if (existe(preparada_ / ARQUIVO_EXECUTAVEL)) return;
    comum::escrever_atomico(preparada_ / ARQUIVO_EXECUTAVEL,
                            identidade(instalacao_ / EXECUTAVEL_PROGRAMA) + "\n");
    contar();
  }

  // Keeps the installed file at `destino` by the second name `guardado`,
  // unless that is done.
  void guardar(const fs::path& destino, const fs::path& guardado) {
    if (!existe(destino)) return;
    if (existe(guardado)) {
      if (mesmo_arquivo(destino, guardado)) return;
      throw std::runtime_error("an old file that is not the installed one: " + guardado.string());
    }
    fs::create_directories(guardado.parent_path());
    ligar(destino, guardado);
  }

  void ligar(const fs::path& de, const fs::path& para) {
    if (::link(de.c_str(), para.c_str()) != 0) falhar("cannot link", para);
    contar();
  }
  // One step: `para` holds its old file or `de`, never nothing.
  void renomear(const fs::path& de, const fs::path& para) {
    if (::rename(de.c_str(), para.c_str()) != 0) falhar("cannot rename", de);
    contar();
  }
  void remover(const fs::path& arquivo) {
    if (::unlink(arquivo.c_str()) != 0) falhar("cannot remove", arquivo);
    contar();
    podar(arquivo);
  }

  // The files the installed release put in place that the new one does not
  // carry, where they still are: what the user put beside them stays, and
  // so does everything when the installation has no list of its own.
  std::vector<std::string> sobras(const std::set<std::string>& da_versao) const {
    std::vector<std::string> r;
    std::set<std::string> vistos;  // folded
    for (const std::string& rel : programa_instalado(instalacao_)) {
      if (da_versao.contains(dobrar(rel)) || !vistos.insert(dobrar(rel)).second ||
          tipo(instalacao_ / rel) != fs::file_type::regular)
        continue;
      try {
        conferir_caminho(instalacao_, rel);
      } catch (const NaoConfiavel&) {
        continue;  // never through a link
      }
      r.push_back(rel);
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
  Diario diario_;
  const std::function<void()>& passo_;
  int movidos_ = 0;
};

// The journal goes first, so that a folder cut short in its removal is
// never taken for a due one. `passo` runs after each of the two steps.
bool remover_pasta(const fs::path& preparada, const Registro& log,
                   const std::function<void()>& passo) {
  std::error_code erro;
  fs::remove(preparada / ARQUIVO_ESTADO, erro);
  if (!erro && passo) passo();
  if (!erro) fs::remove_all(preparada, erro);
  if (!erro && passo) passo();
  if (erro) log("ERRO ao remover " + preparada.string() + ": " + erro.message());
  return !erro;
}

// Renames an untrusted folder out of the way, untouched; where it went, or
// nothing when it could only be made not due.
std::optional<fs::path> por_de_lado(const fs::path& instalacao, const fs::path& preparada,
                                    const Registro& log) {
  const std::string sufixo = preparada.filename().string().substr(PREFIXO_PREPARACAO.size());
  for (int n = 0; n < 100; ++n) {
    const fs::path destino =
        instalacao / (PREFIXO_RECUSADA + sufixo + (n > 0 ? "." + std::to_string(n) : ""));
    if (comum::renomear_sem_substituir(preparada, destino) == 0) return destino;
    if (errno != EEXIST) break;
  }
  log("ERRO ao pôr de lado " + preparada.string() + "; deixa de ser devida");
  std::error_code ignorado;
  fs::remove(preparada / ARQUIVO_ESTADO, ignorado);  // a link itself, never what it names
  return std::nullopt;
}

void escrever_estado(const fs::path& preparada, const char* estado) {
  comum::escrever_atomico(preparada / ARQUIVO_ESTADO, std::string(estado) + "\n");
}

// Runs one due folder to its end; updates `r`, and has `avisar` tell the
// user before the folder that remembers it goes.
void concluir(const fs::path& instalacao, const fs::path& preparada, std::string estado,
              const Registro& log, const std::function<void()>& passo, ResultadoTroca& r,
              const std::function<void()>& avisar) {
  std::optional<Troca> troca;
  try {
    troca.emplace(instalacao, preparada, ler_diario(instalacao, preparada), passo);
  } catch (const SemLista& e) {
    log(std::string("ERRO: ") + e.what() + "; a atualização não pode ser retomada e é descartada");
    ++r.descartadas;
    avisar();
    if (!remover_pasta(preparada, log, passo)) ++r.pendentes;
    return;
  } catch (const std::exception& e) {
    log(std::string("ERRO: atualização pendente não confiável (") + e.what() + "); posta de lado");
    if (const auto destino = por_de_lado(instalacao, preparada, log)) r.recusadas.push_back(*destino);
    else r.recusadas.push_back(preparada);
    return;
  }
  try {
    if (estado == APLICAR) {
      log("Substituindo os arquivos do programa por " + preparada.filename().string());
      troca->aplicar();
      sincronizar(instalacao);
      log("substituição OK (" + std::to_string(troca->movidos()) + " passos)");
      ++r.aplicadas;
      r.versao = versao_em(instalacao / ARQUIVO_VERSAO);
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
      troca->desfazer();
      sincronizar(instalacao);
      log("substituição desfeita; a versão anterior continua instalada");
      ++r.desfeitas;
      r.versao = versao_em(preparada / PASTA_ARQUIVOS / ARQUIVO_VERSAO);
    } catch (const std::exception& e) {
      log(std::string("ERRO ao desfazer: ") + e.what() + "; será tentado na próxima partida");
      r.movidos += troca->movidos();
      ++r.pendentes;
      return;
    }
  }
  r.movidos += troca->movidos();
  avisar();
  if (!remover_pasta(preparada, log, passo)) ++r.pendentes;
}

// What the user is to hear of `r`: the gravest outcome.
std::optional<AvisoAtualizacao> aviso_de(const ResultadoTroca& r) {
  using Tipo = AvisoAtualizacao::Tipo;
  if (r.pendentes > 0) return AvisoAtualizacao{Tipo::pendente, ""};
  if (!r.recusadas.empty()) return AvisoAtualizacao{Tipo::recusada, ""};
  if (r.descartadas > 0) return AvisoAtualizacao{Tipo::descartada, ""};
  if (r.desfeitas > 0) return AvisoAtualizacao{Tipo::desfeita, r.versao};
  if (r.aplicadas > 0) return AvisoAtualizacao{Tipo::aplicada, r.versao};
  return std::nullopt;
}

// Whether the replacement of `preparada` has begun (it must then be
// finished or undone, whatever else is due).
bool iniciada(const fs::path& preparada, const std::string& estado) {
  return estado == DESFAZER || existe(preparada / ARQUIVO_EXECUTAVEL) ||
         existe(preparada / PASTA_ANTERIOR);
}

// Whether the journal of `preparada` can be taken up as it stands.
bool legivel(const fs::path& instalacao, const fs::path& preparada) {
  try {
    ler_diario(instalacao, preparada);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Keeps only the newest folder set aside (this start's last, else the one
// set aside last), so that untrusted folders never pile up.
void limitar_recusadas(const fs::path& instalacao, const ResultadoTroca& r, const Registro& log) {
  std::vector<std::pair<timespec, fs::path>> todas;
  std::error_code erro;
  for (fs::directory_iterator it(instalacao, erro), fim; !erro && it != fim; it.increment(erro)) {
    struct stat info {};
    if (it->path().filename().string().starts_with(PREFIXO_RECUSADA) &&
        ::lstat(it->path().c_str(), &info) == 0)
      todas.push_back({info.st_ctim, it->path()});  // a rename sets it
  }
  if (todas.size() < 2) return;
  fs::path manter;
  for (const fs::path& p : r.recusadas)
    if (p.filename().string().starts_with(PREFIXO_RECUSADA)) manter = p;
  if (manter.empty())
    manter = std::max_element(todas.begin(), todas.end(), [](const auto& a, const auto& b) {
               return std::pair(a.first.tv_sec, a.first.tv_nsec) <
                      std::pair(b.first.tv_sec, b.first.tv_nsec);
             })->second;
  for (const auto& [quando, pasta] : todas) {
    if (pasta == manter) continue;
    std::error_code falha;
    fs::remove_all(pasta, falha);  // a link itself, never what it names
    log(falha ? "ERRO ao remover " + pasta.string() + ": " + falha.message()
              : "Pasta posta de lado antes removida: " + pasta.string());
  }
}

}  // namespace

void marcar_devida(const fs::path& preparada) {
  escrever_estado(preparada, APLICAR);
}

void desmarcar(const fs::path& preparada) {
  std::error_code ignorado;
  fs::remove(preparada / ARQUIVO_ESTADO, ignorado);
}

bool ha_substituicao_devida(const fs::path& instalacao) {
  std::error_code erro;
  for (fs::directory_iterator it(instalacao, erro), fim; !erro && it != fim; it.increment(erro))
    if (it->path().filename().string().starts_with(PREFIXO_PREPARACAO) &&
        existe(it->path() / ARQUIVO_ESTADO))
      return true;
  return false;
}

ResultadoTroca concluir_substituicoes(const fs::path& instalacao, const Registro& log,
                                      const std::function<void()>& passo) {
  ResultadoTroca r;
  struct Devida {
    fs::file_time_type quando;
    fs::path pasta;
    std::string estado;
    bool operator<(const Devida& o) const { return quando < o.quando; }
  };
  std::vector<Devida> devidas;
  std::vector<fs::path> restos, recusadas;
  try {
    for (const auto& e : fs::directory_iterator(instalacao)) {
      if (!e.path().filename().string().starts_with(PREFIXO_PREPARACAO)) continue;
      std::optional<std::string> estado;
      if (e.symlink_status().type() == fs::file_type::directory) {
        try {
          estado = ler_estado(e.path());
        } catch (const NaoConfiavel& erro) {
          log(std::string("ERRO: estado não confiável: ") + erro.what());
          recusadas.push_back(e.path());
          continue;
        }
      }
      if (estado == APLICAR || estado == DESFAZER) {
        std::error_code erro;
        devidas.push_back({fs::last_write_time(e.path() / ARQUIVO_ESTADO, erro), e.path(), *estado});
      } else {
        restos.push_back(e.path());
      }
    }
  } catch (const std::exception& e) {
    log(std::string("ERRO ao procurar atualizações pendentes: ") + e.what());
    return r;
  }
  // The user is told before the folder that remembers what happened goes.
  std::optional<AvisoAtualizacao> deixado;
  const auto avisar = [&] {
    const std::optional<AvisoAtualizacao> aviso = aviso_de(r);
    if (!aviso || aviso == deixado) return;
    try {
      deixar_aviso(instalacao, *aviso);
      deixado = aviso;
    } catch (const std::exception& e) {
      log(std::string("ERRO ao deixar o aviso da atualização: ") + e.what());
    }
    if (passo) passo();
  };
  for (const fs::path& pasta : recusadas) {
    const auto destino = por_de_lado(instalacao, pasta, log);
    r.recusadas.push_back(destino ? *destino : pasta);
  }
  // One begun is finished first, and one that cannot be taken up is set
  // aside or removed; of the others, only the newest release newer than the
  // one then installed is applied: an older one due beside it would take
  // the installation back.
  std::sort(devidas.begin(), devidas.end());
  std::vector<Devida> novas;
  for (const Devida& d : devidas) {
    if (iniciada(d.pasta, d.estado) || !legivel(instalacao, d.pasta))
      concluir(instalacao, d.pasta, d.estado, log, passo, r, avisar);
    else
      novas.push_back(d);
  }
  const auto versao_de = [](const Devida& d) {
    return versao_em(d.pasta / PASTA_ARQUIVOS / ARQUIVO_VERSAO);
  };
  const auto mais_nova = std::max_element(novas.begin(), novas.end(), [&](const auto& a, const auto& b) {
    return versao_maior(versao_de(b), versao_de(a));
  });
  const std::string instalada = versao_em(instalacao / ARQUIVO_VERSAO);
  for (auto it = novas.begin(); it != novas.end(); ++it) {
    if (it == mais_nova && versao_maior(versao_de(*it), instalada)) {
      concluir(instalacao, it->pasta, it->estado, log, passo, r, avisar);
      continue;
    }
    log("Atualização para a versão " + versao_de(*it) + " descartada: " +
        (it == mais_nova ? "não é mais nova que a instalada (" + instalada + ")"
                         : "há outra mais nova devida"));
    if (!remover_pasta(it->pasta, log, passo)) ++r.pendentes;
  }
  for (const fs::path& resto : restos) {
    std::error_code erro;
    fs::remove_all(resto, erro);  // a link itself, never what it names
    if (erro) log("ERRO ao remover " + resto.string() + ": " + erro.message());
  }
  limitar_recusadas(instalacao, r, log);
  avisar();
  return r;
}

}  // namespace vorelian::atualizacao

// Unpacking a release archive (see versao_programa.h). Every entry is judged
// before anything is written, so a refused archive costs no disk and leaves
// nothing; then every file is new in the preparation folder, so nothing of
// the installation is touched before the replacement.
#include "atualizacao/versao_programa.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "atualizacao/instalador.h"
#include "atualizacao/verificar.h"
#include "comum/arquivo.h"
#include "comum/python.h"
#include "fundacao/versao.h"
#include "plataforma/zip/zip.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;
using plataforma::zip::EntradaZip;
using plataforma::zip::LeitorZip;
using plataforma::zip::TipoEntrada;

// The user's data, by its first path parts (folded, see dobrar).
constexpr std::array<std::string_view, 5> PASTAS_USUARIO = {
    "figuras", "instrucoes", "textos_entre_fases", "servidor", "configuracao_instalacao.json"};
// Inside "dados", only these folders are the program's.
constexpr std::array<std::string_view, 2> DADOS_PROGRAMA = {"idiomas", "fontes"};
constexpr std::string_view DADOS = "dados";

// The folded parts of a relative "/" path; nothing when a part is empty, "."
// or "..", or the name holds a backslash or a control character (a "\n"
// would also break the list of a preparation folder, which is split on "\n"
// alone: other line breaks, such as U+2028, are a name's own).
std::optional<std::vector<std::string>> partes(std::string_view nome) {
  if (nome.empty() || std::any_of(nome.begin(), nome.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\';
      }))
    return std::nullopt;
  std::vector<std::string> r;
  for (size_t inicio = 0;;) {
    const size_t barra = nome.find('/', inicio);
    const std::string_view parte = nome.substr(inicio, barra - inicio);
    if (parte.empty() || parte == "." || parte == "..") return std::nullopt;
    r.push_back(dobrar(parte));
    if (barra == std::string_view::npos) return r;
    inicio = barra + 1;
  }
}

bool contem(const auto& lista, std::string_view nome) {
  return std::find(lista.begin(), lista.end(), nome) != lista.end();
}

// Whether the path (folded parts) belongs to the program: a file, or a
// folder that holds program files.
bool do_programa(const std::vector<std::string>& p, bool pasta) {
  if (p[0].starts_with(PREFIXO_RESERVADO) || contem(PASTAS_USUARIO, p[0])) return false;
  if (p[0] != DADOS) return true;
  if (p.size() == 1) return pasta;  // "dados" itself is only a folder of program folders
  // A file of "dados/idiomas" is fine, "dados/idiomas" itself only a folder.
  return contem(DADOS_PROGRAMA, p[1]) && (pasta || p.size() >= 3);
}

[[noreturn]] void recusar(FalhaAtualizacao falha, const std::string& detalhe, std::string chave,
                          std::vector<std::pair<std::string, std::string>> valores = {}) {
  throw ErroAtualizacao(falha, detalhe, {std::move(chave), std::move(valores)});
}

[[noreturn]] void entrada_recusada(const std::string& nome) {
  recusar(FalhaAtualizacao::pacote_invalido, "refused entry: " + nome, "atualizacao.recusa_entrada",
          {{"nome", nome}});
}

[[noreturn]] void nome_longo(const std::string& nome) {
  recusar(FalhaAtualizacao::pacote_invalido, "name too long for this file system: " + nome,
          "atualizacao.recusa_nome_longo", {{"nome", nome}});
}

// The archive's version, which must be newer than the running one and the
// one offered.
void conferir_versao(const LeitorZip& leitor, const std::string& oferecida) {
  const std::optional<size_t> i = leitor.localizar(ARQUIVO_VERSAO);
  if (!i) recusar(FalhaAtualizacao::pacote_invalido, "no version", "atualizacao.recusa_sem_versao");
  const std::string versao = comum::py_strip(leitor.ler(*i, LIMITE_ARQUIVO_VERSAO_TXT));
  const std::string atual(VERSION);
  if (!versao_maior(versao, atual))
    recusar(FalhaAtualizacao::versao_recusada, "version " + versao + " is not newer than " + atual,
            "atualizacao.recusa_versao_antiga", {{"versao", versao}, {"atual", atual}});
  if (versao_maior(versao, oferecida) || versao_maior(oferecida, versao))
    recusar(FalhaAtualizacao::versao_recusada, "version " + versao + ", offered " + oferecida,
            "atualizacao.recusa_versao_diferente", {{"versao", versao}, {"oferecida", oferecida}});
}

// Whether `nome`, just added to `vistos`, is also the folder of another
// name there, or has another name as one of its folders.
bool arquivo_e_pasta(const std::set<std::string>& vistos, std::string_view nome) {
  const std::string pasta = std::string(nome) + "/";
  const auto depois = vistos.lower_bound(pasta);
  if (depois != vistos.end() && depois->starts_with(pasta)) return true;
  for (size_t barra = nome.find('/'); barra != std::string_view::npos;
       barra = nome.find('/', barra + 1))
    if (vistos.count(std::string(nome.substr(0, barra))) > 0) return true;
  return false;
}

// The longest name of one path part the installation's file system takes.
size_t maior_parte(const fs::path& instalacao) {
  const long limite = ::pathconf(instalacao.c_str(), _PC_NAME_MAX);
  return limite > 0 ? std::min<size_t>(static_cast<size_t>(limite), NAME_MAX) : NAME_MAX;
}

// Judges every entry; returns the files to unpack, by index. Throws as
// desempacotar_versao says.
std::vector<size_t> julgar(const LeitorZip& leitor, const fs::path& instalacao) {
  const auto& entradas = leitor.entradas();
  if (entradas.size() > LIMITE_ENTRADAS_VERSAO)
    recusar(FalhaAtualizacao::pacote_invalido, "too many entries", "");
  const size_t parte_max = maior_parte(instalacao);
  // The deepest place a file goes: the preparation folder's "anterior".
  const size_t prefixo =
      (instalacao / (std::string(PREFIXO_PREPARACAO) + "-XXXXXX") / PASTA_ANTERIOR)
          .string()
          .size() +
      1;
  std::vector<size_t> arquivos;
  std::set<std::string> vistos;  // folded
  uint64_t total = 0;
  bool tem_executavel = false;
  for (size_t i = 0; i < entradas.size(); ++i) {
    const EntradaZip& e = entradas[i];
    if (e.tipo != TipoEntrada::arquivo && e.tipo != TipoEntrada::pasta)
      recusar(FalhaAtualizacao::pacote_invalido, "not a file or a folder: " + e.nome,
              "atualizacao.recusa_tipo", {{"nome", e.nome}});
    std::string_view nome = e.nome;
    if (e.tipo == TipoEntrada::pasta && nome.ends_with('/')) nome.remove_suffix(1);
    const auto p = partes(nome);
    if (!p || !do_programa(*p, e.tipo == TipoEntrada::pasta)) entrada_recusada(e.nome);
    if (nome.size() + prefixo >= PATH_MAX) nome_longo(e.nome);
    for (size_t inicio = 0; inicio <= nome.size();) {
      const size_t barra = std::min(nome.find('/', inicio), nome.size());
      if (barra - inicio > parte_max) nome_longo(e.nome);
      inicio = barra + 1;
    }
    if (e.tipo == TipoEntrada::pasta) continue;  // made with its files
    std::string chave = (*p)[0];
    for (size_t k = 1; k < p->size(); ++k) chave += "/" + (*p)[k];
    if (!vistos.insert(chave).second || arquivo_e_pasta(vistos, chave))
      recusar(FalhaAtualizacao::pacote_invalido, "repeated entry: " + e.nome,
              "atualizacao.recusa_repetida", {{"nome", e.nome}});
    total += e.tamanho;
    if (total > LIMITE_DESCOMPACTADO_VERSAO)
      recusar(FalhaAtualizacao::pacote_invalido, "archive too large when unpacked", "");
    tem_executavel |= nome == EXECUTAVEL_PROGRAMA && e.executavel;
    arquivos.push_back(i);
  }
  if (!tem_executavel)
    recusar(FalhaAtualizacao::pacote_invalido,
            std::string("no executable \"") + EXECUTAVEL_PROGRAMA + "\"",
            "atualizacao.recusa_sem_executavel");
  return arquivos;
}

void escrever_tudo(int fd, std::string_view parte, const fs::path& destino) {
  while (!parte.empty()) {
    const ssize_t n = ::write(fd, parte.data(), parte.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), destino.string());
    parte.remove_prefix(static_cast<size_t>(n));
  }
}

// Writes entry `indice` to `destino`, a new file, at most `limite` bytes.
void extrair(const LeitorZip& leitor, size_t indice, uint64_t limite, const fs::path& destino) {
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

}  // namespace

fs::path criar_preparacao(const fs::path& instalacao) {
  std::string modelo = (instalacao / (std::string(PREFIXO_PREPARACAO) + "-XXXXXX")).string();
  if (::mkdtemp(modelo.data()) == nullptr) {
    const std::error_code codigo(errno, std::generic_category());
    throw ErroAtualizacao(FalhaAtualizacao::disco,
                          std::system_error(codigo, instalacao.string()).what(),
                          motivo_escrita(codigo, instalacao));
  }
  return modelo;
}

std::string dobrar(std::string_view texto) {
  return comum::py_lower(comum::py_upper(texto));
}

bool versao_legivel(std::string_view versao) {
  return versao.size() <= LIMITE_ARQUIVO_VERSAO_TXT &&
         std::all_of(versao.begin(), versao.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool arquivo_de_programa(std::string_view nome) {
  const auto p = partes(nome);
  return p && do_programa(*p, false);
}

bool pasta_de_programa(std::string_view nome) {
  const auto p = partes(nome);
  return p && do_programa(*p, true);
}

fs::path desempacotar_versao(const fs::path& arquivo, const fs::path& instalacao,
                             const std::string& versao_oferecida) {
  std::optional<LeitorZip> leitor;
  std::vector<size_t> arquivos;
  try {
    leitor.emplace(arquivo);
    conferir_versao(*leitor, versao_oferecida);
    arquivos = julgar(*leitor, instalacao);
  } catch (const plataforma::zip::ErroZip& erro) {
    throw ErroAtualizacao(FalhaAtualizacao::pacote_invalido, erro.what());
  }

  const fs::path pasta = criar_preparacao(instalacao);
  std::string atual;  // the entry being written
  try {
    const auto& entradas = leitor->entradas();
    std::string lista;
    // Each entry stops at the size it declares, whose sum julgar capped.
    for (size_t i : arquivos) {
      atual = entradas[i].nome;
      const fs::path destino = pasta / PASTA_ARQUIVOS / entradas[i].nome;
      fs::create_directories(destino.parent_path());
      extrair(*leitor, i, entradas[i].tamanho, destino);
      lista += entradas[i].nome + "\n";
    }
    atual.clear();
    comum::escrever_atomico(pasta / ARQUIVO_LISTA, lista);
  } catch (...) {
    std::error_code ignorado;
    fs::remove_all(pasta, ignorado);
    try {
      throw;
    } catch (const plataforma::zip::ErroZip& erro) {
      throw ErroAtualizacao(FalhaAtualizacao::pacote_invalido, erro.what());
    } catch (const std::system_error& erro) {
      // A name the file system cannot hold, however the checks above judged it.
      if (erro.code() == std::errc::filename_too_long && !atual.empty())
        throw ErroAtualizacao(FalhaAtualizacao::pacote_invalido, erro.what(),
                              {"atualizacao.recusa_nome_longo", {{"nome", atual}}});
      throw ErroAtualizacao(FalhaAtualizacao::disco, erro.what(),
                            motivo_escrita(erro.code(), instalacao));
    } catch (const std::exception& erro) {
      throw ErroAtualizacao(FalhaAtualizacao::disco, erro.what());
    }
  }
  return pasta;
}

}  // namespace vorelian::atualizacao

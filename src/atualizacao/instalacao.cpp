// Installing one content package. Everything slow or untrusted happens first,
// inside a private temporary folder: the download, and the unpacking of the
// members it holds, each to a file of our own naming. Only then does the
// installation touch the installation folder, in one short step that is
// undone on failure: new pictures, the store's imports, the installed key.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "atualizacao/instalados.h"
#include "atualizacao/pacotes.h"
#include "atualizacao/pasta_download.h"
#include "comum/arquivo.h"
#include "comum/python.h"
#include "comum/uuid.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "plataforma/http/cliente.h"
#include "plataforma/zip/zip.h"

namespace vorelian::atualizacao::pacotes {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using plataforma::zip::LeitorZip;

namespace {

// Stalled for this long, a download is given up; connecting too.
constexpr std::chrono::seconds PRAZO_SEM_DADOS{30};
constexpr std::uint64_t LIMITE_DOWNLOAD = 1ull << 30;
constexpr std::uint64_t LIMITE_PACOTE_INTERNO = 256ull << 20;
constexpr std::uint64_t LIMITE_DESCOMPACTADO = 2ull << 30;  // all members together
constexpr size_t LIMITE_MEMBROS = 10000;                    // members unpacked

// A package that brings no picture or no experiment is not installed.
constexpr const char* NADA_A_INSTALAR = "o pacote não traz nada a instalar";

const std::set<std::string> EXTENSOES_FIGURA = {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp"};

std::mutex trava_andamento;
std::set<std::string> em_andamento;  // installed keys being installed; under the lock

// Holds a row's key in `em_andamento` for the life of the object.
class Andamento {
 public:
  explicit Andamento(std::string chave) : chave_(std::move(chave)) {
    std::lock_guard bloqueio(trava_andamento);
    if (!em_andamento.insert(chave_).second)
      throw std::runtime_error("este pacote já está sendo instalado");
  }
  ~Andamento() {
    std::lock_guard bloqueio(trava_andamento);
    em_andamento.erase(chave_);
  }
  Andamento(const Andamento&) = delete;
  Andamento& operator=(const Andamento&) = delete;

 private:
  std::string chave_;
};

std::string texto(const ordered_json& pacote, const char* chave) {
  auto valor = pacote.find(chave);
  return valor == pacote.end() || valor->is_null() ? std::string() : comum::py_str(*valor);
}

void informar(const RetornoProgresso& progresso, const std::string& texto) {
  try {
    if (progresso) progresso(texto);
  } catch (const std::exception& erro) {
    std::cerr << "Vorelian: content-package progress callback failed: " << erro.what() << '\n';
  } catch (...) {
    std::cerr << "Vorelian: content-package progress callback failed\n";
  }
}

void baixar(const std::string& url, const fs::path& destino) {
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    throw std::runtime_error("the package address is not http or https: " + url);
  http::Requisicao pedido{.url = url, .prazo = http::Prazo::por_leitura(PRAZO_SEM_DADOS)};
  const http::Resposta resposta =
      http::baixar(pedido, destino, [](std::uint64_t recebidos, std::uint64_t total) {
        if (recebidos > LIMITE_DOWNLOAD || total > LIMITE_DOWNLOAD)
          throw http::ErroHttp("the package is larger than allowed");
      });
  http::exigir_sucesso(resposta);
}

// The environments experiments go to, in order.
std::vector<std::string> ambientes_alvo(const ordered_json& pacote, const std::string& chamador) {
  const std::string ambiente = texto(pacote, "ambiente");
  if (ambiente == "aula" || ambiente == "pesquisa") return {ambiente};
  if (ambiente.empty() || ambiente == "ambos") return {"aula", "pesquisa"};
  return {chamador == "pesquisa" ? "pesquisa" : "aula"};
}

// Whether the file is one experiment package (a zip with "experimento.json"
// at its top level).
bool e_vorx(const fs::path& caminho) {
  try {
    return LeitorZip(caminho).localizar("experimento.json").has_value();
  } catch (const std::exception&) {
    return false;
  }
}

// The lower-case extension of a file name, from its last dot; none when the
// only dot starts the name.
std::string extensao(const std::string& nome) {
  const size_t ponto = nome.rfind('.');
  if (ponto == std::string::npos || ponto == 0) return "";
  std::string ext = nome.substr(ponto);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Unpacks members of one archive into the temporary folder, each to a file
// of its own numbering, under the caps.
class Desempacotador {
 public:
  Desempacotador(const fs::path& arquivo, fs::path pasta) : leitor_(arquivo), pasta_(std::move(pasta)) {}

  const LeitorZip& leitor() const { return leitor_; }

  fs::path extrair(size_t indice, std::uint64_t limite) {
    if (++membros_ > LIMITE_MEMBROS) throw std::runtime_error("the package has too many members");
    const fs::path destino = pasta_ / (std::to_string(membros_) + ".parte");
    const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), destino.string());
    std::unique_ptr<int, void (*)(int*)> fechar(new int(fd), [](int* f) {
      ::close(*f);
      delete f;
    });
    leitor_.ler_em_partes(indice, limite, [&](std::string_view parte) {
      total_ += parte.size();
      if (total_ > LIMITE_DESCOMPACTADO)
        throw std::runtime_error("the package unpacks to more than allowed");
      for (size_t feito = 0; feito < parte.size();) {
        const ssize_t n = ::write(fd, parte.data() + feito, parte.size() - feito);
        if (n < 0 && errno != EINTR)
          throw std::system_error(errno, std::generic_category(), destino.string());
        if (n > 0) feito += static_cast<size_t>(n);
      }
    });
    return destino;
  }

 private:
  LeitorZip leitor_;
  fs::path pasta_;
  size_t membros_ = 0;
  std::uint64_t total_ = 0;
};

struct FiguraPreparada {
  std::string nome;  // base name in the picture folder
  fs::path arquivo;  // unpacked copy in the temporary folder
};

// The archive's pictures that the picture folder lacks, first of a name wins.
std::vector<FiguraPreparada> preparar_figuras(const fs::path& arquivo, const fs::path& pasta) {
  Desempacotador zip(arquivo, pasta);
  std::vector<FiguraPreparada> figuras;
  std::set<std::string> nomes;
  for (size_t i = 0; i < zip.leitor().entradas().size(); ++i) {
    const std::string nome = comum::nome_base(zip.leitor().entradas()[i].nome);
    if (!EXTENSOES_FIGURA.contains(extensao(nome)) || !nomes.insert(nome).second) continue;
    std::error_code erro;
    if (fs::symlink_status(PASTA_FIGURAS() / nome, erro).type() != fs::file_type::not_found)
      continue;
    figuras.push_back({nome, zip.extrair(i, dados::LIMITE_FIGURA)});
  }
  if (nomes.empty()) throw std::runtime_error(NADA_A_INSTALAR);
  return figuras;
}

// An experiment package of the download, unpacked.
struct PacoteInterno {
  fs::path arquivo;
  std::string membro;  // its name in the archive; "" when the download is the package
};

// The archive's members ending in ".vorx", unpacked, in archive order.
std::vector<PacoteInterno> preparar_pacotes(const fs::path& arquivo, const fs::path& pasta) {
  Desempacotador zip(arquivo, pasta);
  std::vector<PacoteInterno> pacotes;
  for (size_t i = 0; i < zip.leitor().entradas().size(); ++i) {
    const std::string& nome = zip.leitor().entradas()[i].nome;
    if (nome.ends_with(".vorx")) pacotes.push_back({zip.extrair(i, LIMITE_PACOTE_INTERNO), nome});
  }
  if (pacotes.empty()) throw std::runtime_error(NADA_A_INSTALAR);
  return pacotes;
}

// The id of an experiment a content package installs: the same on every
// machine, so that the laboratory holds it once however many machines
// install the package, and another for each environment and package version.
std::string id_do_conteudo(const std::string& chave_pacote, const std::string& ambiente,
                           const std::string& membro) {
  return comum::uuid_de_nome("pacote_conteudo/" + chave_pacote + "/" + ambiente + "/" + membro);
}

// Everything an installation added, taken away again unless confirmed.
class Instalacao {
 public:
  explicit Instalacao(dados::Gerenciador& loja) : loja_(loja) {}
  ~Instalacao() {
    if (confirmada_) return;
    loja_.desfazer_lote(lote_);
    for (const fs::path& figura : figuras_) {
      std::error_code ignorado;
      fs::remove(figura, ignorado);
    }
  }
  Instalacao(const Instalacao&) = delete;
  Instalacao& operator=(const Instalacao&) = delete;

  void copiar(const std::vector<FiguraPreparada>& figuras) {
    for (const FiguraPreparada& f : figuras) {
      if (comum::copiar_novo(PASTA_FIGURAS() / f.nome, f.arquivo))
        figuras_.push_back(PASTA_FIGURAS() / f.nome);
    }
  }
  // Returns whether any experiment was added (all may be here already).
  bool importar(const std::vector<dados::Importacao>& itens) {
    lote_ = loja_.importar_lote(itens);
    return !lote_.registros.empty();
  }
  void confirmar() { confirmada_ = true; }

 private:
  dados::Gerenciador& loja_;
  dados::LoteImportado lote_;
  std::vector<fs::path> figuras_;
  bool confirmada_ = false;
};

// One installation; returns the success message, throws on any failure.
std::string instalar_agora(const Pacote& pacote, const std::string& ambiente,
                           const RetornoProgresso& progresso) {
  const std::string chave_pacote = chave(pacote);
  Andamento andamento(chave_pacote);
  informar(progresso, "Baixando...");
  const PastaDownload temporaria;
  const fs::path baixado = temporaria.caminho() / "pacote.tmp";
  baixar(texto(pacote, "url"), baixado);
  informar(progresso, "Instalando...");

  const std::string tipo = texto(pacote, "tipo");
  fs::create_directories(PASTA_FIGURAS());
  dados::Gerenciador loja({.dados = PASTA_DADOS(), .figuras = PASTA_FIGURAS()});
  Instalacao instalacao(loja);
  bool acrescentou = true;
  if (tipo == "figuras") {
    instalacao.copiar(preparar_figuras(baixado, temporaria.caminho()));
  } else {
    const std::vector<PacoteInterno> pacotes =
        tipo != "experimentos" && e_vorx(baixado) ? std::vector<PacoteInterno>{{baixado, ""}}
                                                  : preparar_pacotes(baixado, temporaria.caminho());
    std::vector<dados::Importacao> itens;
    for (const std::string& alvo : ambientes_alvo(pacote, ambiente)) {
      for (const PacoteInterno& p : pacotes)
        itens.push_back({.pacote = p.arquivo,
                         .ambiente = alvo,
                         .id = id_do_conteudo(chave_pacote, alvo, p.membro),
                         .pacote_conteudo = chave_pacote});
    }
    // Experiments that came here through the laboratory are not added again.
    acrescentou = instalacao.importar(itens);
  }
  gravar_instalado(chave_pacote);
  instalacao.confirmar();
  const std::string nome = "\"" + texto(pacote, "nome") + "\"";
  return acrescentou ? nome + " instalado com sucesso." : nome + " já está nesta máquina.";
}

void concluir(const RetornoConclusao& cb_done, bool sucesso, const std::string& mensagem) {
  try {
    if (cb_done) cb_done(sucesso, mensagem);
  } catch (const std::exception& erro) {
    std::cerr << "Vorelian: content-package callback failed: " << erro.what() << '\n';
  } catch (...) {
    std::cerr << "Vorelian: content-package callback failed\n";
  }
}

void trabalhar(const Pacote& pacote, const std::string& ambiente,
               const RetornoProgresso& cb_progresso, const RetornoConclusao& cb_done) {
  std::string mensagem;
  try {
    mensagem = instalar_agora(pacote, ambiente, cb_progresso);
  } catch (const std::exception& erro) {
    return concluir(cb_done, false, std::string("Erro ao instalar: ") + erro.what());
  } catch (...) {
    return concluir(cb_done, false, "Erro ao instalar: unknown failure");
  }
  concluir(cb_done, true, mensagem);
}

}  // namespace

void instalar(const Pacote& pacote, const std::string& ambiente, RetornoProgresso cb_progresso,
              RetornoConclusao cb_done) {
  auto retornos = std::make_shared<std::pair<RetornoProgresso, RetornoConclusao>>(
      std::move(cb_progresso), std::move(cb_done));
  try {
    std::thread([pacote, ambiente, retornos] {
      trabalhar(pacote, ambiente, retornos->first, retornos->second);
    }).detach();
  } catch (const std::system_error& erro) {
    concluir(retornos->second, false, std::string("Erro ao instalar: ") + erro.what());
  }
}

}  // namespace vorelian::atualizacao::pacotes

// The release download: one worker per download, each address fetched into
// the same private folder, the signature checked over the file mapped into
// memory (Ed25519 signs the message whole, and mapping keeps a large release
// out of the heap), then the archive unpacked beside the installation.
#include "atualizacao/instalador.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "atualizacao/pasta_download.h"
#include "atualizacao/versao_programa.h"
#include "comum/cifra.h"
#include "comum/python.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "plataforma/http/cliente.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

// This bounds each wait for data, not the whole transfer, so a large release on a slow line may
// take far longer than 120 seconds as long as bytes keep coming.
constexpr std::chrono::seconds PRAZO_LEITURA{120};
constexpr double MEGABYTE = 1048576.0;

// Refusing "/", "\", "." and ".." is what keeps a name taken from an address inside the folder it
// is joined to.
bool nome_simples(std::string_view nome) {
  if (nome.empty() || nome == "." || nome == "..") return false;
  return std::none_of(nome.begin(), nome.end(), [](char c) {
    // The cast matters: where char is signed, bytes from 0x80 up (accented letters in UTF-8) would
    // be negative and count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f ||
           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
  });
}

std::string megabytes(std::uint64_t bytes) {
  return comum::formatar_fixo(static_cast<double>(bytes) / MEGABYTE, 1);
}

// The file's bytes, mapped read-only for as long as the object lives.
class Mapeamento {
 public:
  // The descriptor is needed only until the mapping stands, since a mapping outlives the closing
  // of its file. Each way out of the constructor closes it by hand.
  explicit Mapeamento(const fs::path& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), arquivo.string());
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      // close may change errno, so the error is read before it; EINVAL fills in when errno holds
      // nothing, as a file that is not a regular one sets none.
      const int erro = errno;
      ::close(fd);
      throw std::system_error(erro != 0 ? erro : EINVAL, std::generic_category(), arquivo.string());
    }
    tamanho_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file stays unmapped and bytes() gives an empty
    // view. The destructor makes the same test on tamanho_ and must stay in step with this one.
    if (tamanho_ > 0) {
      dados_ = ::mmap(nullptr, tamanho_, PROT_READ, MAP_PRIVATE, fd, 0);
      // The destructor does not run for a constructor that throws, so MAP_FAILED never reaches
      // munmap although tamanho_ is already set.
      if (dados_ == MAP_FAILED) {
        const int erro = errno;
        ::close(fd);
        throw std::system_error(erro, std::generic_category(), arquivo.string());
      }
    }
    ::close(fd);
  }
  ~Mapeamento() {
    if (tamanho_ > 0) ::munmap(dados_, tamanho_);
  }
  // A copy would unmap the same pages a second time.
  Mapeamento(const Mapeamento&) = delete;
  Mapeamento& operator=(const Mapeamento&) = delete;

  std::string_view bytes() const {
    return tamanho_ > 0 ? std::string_view(static_cast<const char*>(dados_), tamanho_)
                        : std::string_view();
  }

 private:
  void* dados_ = nullptr;
  std::size_t tamanho_ = 0;
};

// Runs a callback; what it throws goes to standard error.
template <typename Funcao, typename... Args>
void avisar(const Funcao& funcao, Args&&... args) {
  // An exception that left the detached worker would end the program. Inside TrabalhoDownload it
  // would also be taken for a failed download, and `erro` would be called after `concluido`.
  try {
    if (funcao) funcao(std::forward<Args>(args)...);
  } catch (const std::exception& erro) {
    std::cerr << "Vorelian: update download callback failed: " << erro.what() << '\n';
  } catch (...) {
    std::cerr << "Vorelian: update download callback failed\n";
  }
}

}  // namespace

std::string chave_publica_atualizacao() {
  return configuracao_instalacao(CONFIG_CHAVE_ATUALIZACAO);
}

std::string nome_arquivo_download(std::string_view url, std::string_view padrao) {
  // The query goes first: a "/" inside it is no part of the path.
  std::string_view nome = url.substr(0, url.find('?'));
  // For "r/app.zip?x=a/b" the query is already cut, and what follows the last "/" is "app.zip". A
  // path ending in "/" leaves an empty name, which nome_simples refuses, so `padrao` is used.
  nome = nome.substr(nome.rfind('/') + 1);  // npos + 1 is 0
  return std::string(nome_simples(nome) ? nome : padrao);
}

PedidoDownload pedido_atualizacao(const std::string& url_download, const std::string& versao,
                                  TelaOferta tela) {
  PedidoDownload pedido{.enderecos = {url_download},
                        .nome_arquivo = nome_arquivo_download(
                            url_download, tela == TelaOferta::tecnico ? "Vorelian_update.exe"
                                                                      : "Instalador_Vorelian.exe"),
                        .versao = versao,
                        .chave_publica = chave_publica_atualizacao(),
                        .instalacao = PASTA_BASE()};
  const std::string backend = SUPABASE_URL();
  // The second address shares the file name, version and key of the first. Without a configured
  // backend there is no second address to build.
  if (tela == TelaOferta::tecnico && !backend.empty())
    pedido.enderecos.push_back(backend + "/storage/v1/object/public/releases/Vorelian_latest.exe");
  return pedido;
}

std::string url_assinatura(std::string_view url) {
  const std::size_t consulta = url.find('?');
  std::string saida(url.substr(0, consulta));
  saida += ".sig";
  if (consulta != std::string_view::npos) saida += url.substr(consulta);
  return saida;
}

std::string texto_progresso(std::uint64_t recebidos, std::uint64_t total) {
  // Returning here also keeps a total of 0 out of the division below.
  if (total == 0) return megabytes(recebidos) + " MB";
  // The conversion drops the fraction, so 999 of 1000 bytes shows 99% and not 100%. The cap serves
  // a body longer than announced: 150 of 100 bytes gives 100%.
  const std::uint64_t pct =
      std::min<std::uint64_t>(100, static_cast<std::uint64_t>(static_cast<double>(recebidos) *
                                                              100.0 / static_cast<double>(total)));
  return std::to_string(pct) + "%  (" + megabytes(recebidos) + "/" + megabytes(total) + " MB)";
}

VersaoPreparada::Pasta::~Pasta() {
  if (manter) return;
  // A destructor must not throw, so a folder that cannot be removed is left without a report.
  std::error_code ignorado;
  std::filesystem::remove_all(caminho, ignorado);
}

MotivoRecusa motivo_escrita(const std::error_code& erro, const fs::path& instalacao) {
  const std::vector<std::pair<std::string, std::string>> pasta = {{"pasta", instalacao.string()}};
  // EDQUOT, a used-up quota, has no std::errc name, so it is compared through a condition built
  // from its number. A file over the size limit is told to the user as a full disk too.
  if (erro == std::errc::no_space_on_device || erro == std::errc::file_too_large ||
      erro.default_error_condition() == std::error_condition(EDQUOT, std::generic_category()))
    return {"atualizacao.motivo_disco_cheio", pasta};
  if (erro == std::errc::read_only_file_system)
    return {"atualizacao.motivo_sistema_somente_leitura", pasta};
  if (erro == std::errc::permission_denied || erro == std::errc::operation_not_permitted)
    return {"atualizacao.motivo_somente_leitura", pasta};
  return {};
}

std::string decodificar_chave_atualizacao(std::string_view chave_publica) {
  // A setting of blanks alone counts as no key, not as an invalid one. The same stripping lets a
  // stored key end in a line break.
  if (comum::py_strip(chave_publica).empty())
    throw ErroAtualizacao(FalhaAtualizacao::sem_chave, "");
  const std::optional<std::string> chave = comum::decodificar_base64(comum::py_strip(chave_publica));
  if (!chave || chave->size() != comum::TAMANHO_CHAVE_ED25519)
    throw ErroAtualizacao(FalhaAtualizacao::chave_invalida, "");
  return *chave;
}

void verificar_assinatura(const fs::path& arquivo, std::string_view assinatura, std::string_view chave) {
  // The optional lets the mapping outlive the try block, which covers only the opening of the
  // file: a failure there is `disco`, while a failed check below keeps its own kind.
  std::optional<Mapeamento> conteudo;
  try {
    conteudo.emplace(arquivo);
  } catch (const std::system_error& erro) {
    throw ErroAtualizacao(FalhaAtualizacao::disco, erro.what());
  }
  if (!comum::assinatura_ed25519_valida(chave, conteudo->bytes(), assinatura))
    throw ErroAtualizacao(FalhaAtualizacao::assinatura_invalida, "");
}

// The worker's body: one attempt per address, each failure kept when it
// explains more than the ones before.
class TrabalhoDownload {
 public:
  // The worker holds its own share of `controle`, so the cancel flag stays valid even when the
  // caller drops the handle.
  TrabalhoDownload(std::shared_ptr<Download> controle, PedidoDownload pedido,
                   std::shared_ptr<RetornosDownload> retornos)
      : controle_(std::move(controle)), pedido_(std::move(pedido)), r_(std::move(retornos)) {}

  void operator()() const {
    // This stands as the answer when the request holds no address; `conexao` ranks low, so nearly
    // any real failure replaces it.
    ErroAtualizacao relatada(FalhaAtualizacao::conexao, "no address to download from");
    try {
      const std::string chave = decodificar_chave_atualizacao(pedido_.chave_publica);
      conferir_gravavel(pedido_.instalacao);
      // Declared inside the try block, so the folder is gone before `erro` is called below;
      // `concluido` is called while it still exists.
      const PastaDownload temporaria;
      const fs::path arquivo = temporaria.caminho() / pedido_.nome_arquivo;
      for (const std::string& endereco : pedido_.enderecos) {
        if (controle_->cancelado()) break;
        try {
          const fs::path pasta = tentar(endereco, arquivo, chave);
          // The VersaoPreparada is a temporary: unless the callback keeps a copy or calls
          // entregar, the unpacked folder is removed once the callback returns.
          avisar(r_->concluido, VersaoPreparada(pasta));
          return;
        } catch (const ErroAtualizacao& erro) {
          // If the first address fails with `assinatura_invalida` and the second with `conexao`,
          // the first is kept; of two `conexao` failures the second is.
          if (erro.falha() >= relatada.falha()) relatada = erro;
        }
      }
      // `cancelada` is the lowest kind and would lose the comparison above, so a cancel is put
      // over whatever was kept.
      if (controle_->cancelado()) relatada = ErroAtualizacao(FalhaAtualizacao::cancelada, "cancelled");
    } catch (const ErroAtualizacao& erro) {
      relatada = erro;
    } catch (const std::exception& erro) {
      // An exception other than ErroAtualizacao passes the inner handler and ends the download
      // here, without trying the remaining addresses.
      relatada = ErroAtualizacao(FalhaAtualizacao::disco, erro.what());
    }
    avisar(r_->erro, relatada);
  }

 private:
  // Nothing is fetched for an installation folder that cannot take it: the
  // replacement makes a folder there and keeps each old file by a hard link,
  // which a file system without them refuses, and so does the kernel for a
  // file of another owner (protected hard links) in a folder shared by a
  // group.
  static void conferir_gravavel(const fs::path& instalacao) {
    const fs::path pasta = criar_preparacao(instalacao);
    std::error_code erro;
    // The link is really made, because permission bits alone would not tell whether the file
    // system and the kernel allow it.
    fs::create_hard_link(instalacao / EXECUTAVEL_PROGRAMA, pasta / EXECUTAVEL_PROGRAMA, erro);
    std::error_code ignorado;
    // The trial folder goes before any throw, and with an error code of its own, so that cleaning
    // up cannot overwrite the result of the link.
    fs::remove_all(pasta, ignorado);
    // An installation without the executable has nothing to link, which is no sign that the folder
    // cannot be written.
    if (erro && erro != std::errc::no_such_file_or_directory)
      throw ErroAtualizacao(FalhaAtualizacao::disco,
                            std::system_error(erro, instalacao.string()).what(),
                            motivo_escrita(erro, instalacao));
  }

  // Fetches `endereco` into `arquivo` with its signature, verifies it and
  // unpacks it; returns the preparation folder. The file is gone afterwards,
  // whatever happened.
  fs::path tentar(const std::string& endereco, const fs::path& arquivo, const std::string& chave) const {
    // Set up before the fetch, the guard also runs when the fetch or the check throws, so the next
    // address, which uses the same path, finds it free.
    struct Remove {
      const fs::path& arquivo;
      ~Remove() {
        std::error_code ignorado;
        fs::remove(arquivo, ignorado);
      }
    } remove{arquivo};
    std::string ultimo_texto;
    const http::Progresso progresso = [&](std::uint64_t recebidos, std::uint64_t total) {
      std::string texto = texto_progresso(recebidos, total);
      if (texto == ultimo_texto) return;  // the button would not change
      ultimo_texto = std::move(texto);
      avisar(r_->progresso, ultimo_texto);
    };
    buscar(FalhaAtualizacao::conexao, [&] {
      http::exigir_sucesso(
          http::baixar(requisicao(endereco, LIMITE_ARQUIVO_VERSAO), arquivo, progresso));
    });
    std::string assinatura;
    // A failure here ranks above `conexao`: the file itself did arrive.
    buscar(FalhaAtualizacao::sem_assinatura, [&] {
      const http::Resposta resposta =
          http::enviar(requisicao(url_assinatura(endereco), LIMITE_ASSINATURA));
      http::exigir_sucesso(resposta);
      assinatura = resposta.corpo;
    });
    verificar_assinatura(arquivo, assinatura, chave);
    return desempacotar_versao(arquivo, pedido_.instalacao, pedido_.versao);
  }

  http::Requisicao requisicao(const std::string& url, std::uint64_t limite) const {
    http::Requisicao req;
    req.url = url;
    req.cabecalhos = {{"User-Agent", USER_AGENT_ATUALIZACAO}};
    req.prazo = http::Prazo::por_leitura(PRAZO_LEITURA);
    // The request gets a pointer to the flag, not its value, so a cancel from another thread is
    // seen during the transfer; `controle_` keeps it alive.
    req.cancelado = &controle_->cancelado();
    req.guarda.limite_corpo = limite;
    return req;
  }

  // Runs a fetch; its failures become ErroAtualizacao of kind `falha`, a cap
  // passed grande_demais, a file that cannot be written disco.
  template <typename Busca>
  void buscar(FalhaAtualizacao falha, const Busca& busca) const {
    try {
      // The handlers go from the particular to the general: a passed cap keeps its own kind, and
      // an ErroHttp counts as a cancel when the flag is set, since a stopped transfer ends as a
      // failed one.
      busca();
    } catch (const http::ErroCorpoGrande& erro) {
      throw ErroAtualizacao(FalhaAtualizacao::grande_demais, erro.what());
    } catch (const http::ErroHttp& erro) {
      throw ErroAtualizacao(controle_->cancelado() ? FalhaAtualizacao::cancelada : falha, erro.what());
    } catch (const std::system_error& erro) {
      throw ErroAtualizacao(FalhaAtualizacao::disco, erro.what());
    }
  }

  std::shared_ptr<Download> controle_;
  PedidoDownload pedido_;
  std::shared_ptr<RetornosDownload> r_;
};

std::shared_ptr<Download> baixar_instalador(PedidoDownload pedido, RetornosDownload retornos) {
  auto controle = std::make_shared<Download>();
  // Shared rather than moved into the worker, so that `erro` can still be called when the thread
  // does not start.
  auto retornos_compartilhados = std::make_shared<RetornosDownload>(std::move(retornos));
  try {
    std::thread(TrabalhoDownload(controle, std::move(pedido), retornos_compartilhados)).detach();
  } catch (const std::system_error& erro) {
    // Here `erro` runs before this function returns, so the callback cannot count on the caller
    // already holding the Download.
    avisar(retornos_compartilhados->erro, ErroAtualizacao(FalhaAtualizacao::disco, erro.what()));
  }
  // Dropping the handle does not stop the download; only cancelar does.
  return controle;
}

}  // namespace vorelian::atualizacao

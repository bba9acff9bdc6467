// Downloading an offered program release: on a worker thread, from one
// address after another, into a private temporary folder (pasta_download.h),
// with progress texts and a way to cancel; then its detached Ed25519 signature is checked
// against the installation's update key, and only then is the archive of
// program files unpacked beside the installation (versao_programa.h).
// Nothing downloaded can replace the program unless it verified: the
// replacement step (substituicao.h) takes only a VersaoPreparada, and only
// this module makes one.
//
// The callbacks run on the download's own thread and must not touch the
// interface: screens post them to the user-interface thread themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vorelian::atualizacao {

// The only header a download sends (it never carries the backend key).
inline constexpr const char* USER_AGENT_ATUALIZACAO = "Vorelian-Updater/1.0";
// Installation setting: the base64 form of the raw 32-byte Ed25519 public
// key that signs the releases. Without it no download verifies.
inline constexpr const char* CONFIG_CHAVE_ATUALIZACAO = "chave_publica_atualizacao";
// Caps on what a server may send: a release archive, and its signature (64
// bytes; anything much longer is not one).
inline constexpr std::uint64_t LIMITE_ARQUIVO_VERSAO = 512ull << 20;
inline constexpr std::uint64_t LIMITE_ASSINATURA = 1024;

// The key of that setting ("" when the installation has none).
std::string chave_publica_atualizacao();

// The file name for a download from `url`: its part before the first "?",
// after the last "/" there; `padrao` when that is empty, ".", "..", or holds a
// character that is not allowed in file names on every system (control
// characters and < > : " / \ | ? *).
std::string nome_arquivo_download(std::string_view url, std::string_view padrao);

// Where the signature of the file at `url` is: ".sig" added to the address's
// path, before any query ("a/b.zip?x=1" -> "a/b.zip.sig?x=1").
std::string url_assinatura(std::string_view url);

// The download button's text after `recebidos` bytes of an announced
// `total` (0: none announced): "50%  (25.0/50.0 MB)", the percentage at most
// 100; or "0.1 MB" without a total. One decimal, 1 MB = 1,048,576 bytes.
std::string texto_progresso(std::uint64_t recebidos, std::uint64_t total);

// Why an update did not arrive. The order matters when several addresses
// fail: from `sem_assinatura` on, a server delivered a file and it was
// refused, which explains more than an address that delivered nothing.
// (`sem_chave` and `chave_invalida` end a download before any address.)
enum class FalhaAtualizacao {
  cancelada,            // stopped by the caller
  conexao,              // the file could not be fetched (network, status)
  sem_chave,            // the installation has no update key
  chave_invalida,       // its key is not a base64 raw Ed25519 key
  sem_assinatura,       // the file came; its signature could not be fetched
  grande_demais,        // the file or its signature is over its cap
  assinatura_invalida,  // the signature does not verify over the whole file
  pacote_invalido,      // verified, but not a release of the program files
  versao_recusada,      // a release, but not newer or not the version offered
  disco,                // writing or unpacking on this machine failed
};

// What a release was refused for, told to the user: a translation key and
// the values of its placeholders. An empty key: the kind of failure says it.
struct MotivoRecusa {
  std::string chave;
  std::vector<std::pair<std::string, std::string>> valores;
};

// A failure of an update: its kind; in what(), the client's or the file
// system's own description (may be empty); and, for a refused release, why.
class ErroAtualizacao : public std::runtime_error {
 public:
  ErroAtualizacao(FalhaAtualizacao falha, const std::string& detalhe, MotivoRecusa motivo = {})
      : std::runtime_error(detalhe), falha_(falha), motivo_(std::move(motivo)) {}
  FalhaAtualizacao falha() const { return falha_; }
  const MotivoRecusa& motivo() const { return motivo_; }

 private:
  FalhaAtualizacao falha_;
  MotivoRecusa motivo_;
};

// Why the installation folder `instalacao` could not be written, in the
// user's terms, from the system's error: its disk is full
// ("atualizacao.motivo_disco_cheio"), it cannot be written by this user
// ("atualizacao.motivo_somente_leitura") or at all, its file system being
// read-only ("atualizacao.motivo_sistema_somente_leitura"), each with the
// placeholder `pasta`; an empty key for any other error.
MotivoRecusa motivo_escrita(const std::error_code& erro, const std::filesystem::path& instalacao);

// The raw key of `chave_publica` (the setting's form). Throws
// ErroAtualizacao: sem_chave when it is empty, chave_invalida when it is not
// base64 of 32 bytes.
std::string decodificar_chave_atualizacao(std::string_view chave_publica);

// Checks that `assinatura` (64 raw bytes) is the Ed25519 signature of the
// whole file at `arquivo` by `chave` (raw, from decodificar_chave_atualizacao).
// Throws ErroAtualizacao: disco when the file cannot be read,
// assinatura_invalida when the signature does not verify.
void verificar_assinatura(const std::filesystem::path& arquivo, std::string_view assinatura,
                          std::string_view chave);

// A release whose signature and version verified, unpacked into a
// preparation folder of its own inside the installation folder (see
// versao_programa.h). Copies share that folder; it is removed when the last
// copy goes, unless the replacement took it over.
class VersaoPreparada {
 public:
  // The preparation folder.
  const std::filesystem::path& pasta() const { return pasta_->caminho; }
  // The folder now belongs to the replacement step: it is kept.
  void entregar() const { pasta_->manter = true; }

 private:
  struct Pasta {
    std::filesystem::path caminho;
    bool manter = false;
    ~Pasta();
  };
  explicit VersaoPreparada(std::filesystem::path pasta)
      : pasta_(new Pasta{std::move(pasta)}) {}  // never a temporary Pasta
  friend class TrabalhoDownload;
  std::shared_ptr<Pasta> pasta_;
};

struct PedidoDownload {
  std::vector<std::string> enderecos;  // tried in this order, one attempt each
  std::string nome_arquivo;            // a plain name (nome_arquivo_download)
  std::string versao;                  // the version offered, which the archive must hold
  std::string chave_publica;           // as the installation setting holds it
  std::filesystem::path instalacao;    // the installation folder to unpack beside
};

// The screen an offer is downloaded from: the technician's tries the
// backend's public copy of the newest release when the offered address
// fails; the experiments screen's notice tries the offered address alone.
enum class TelaOferta { tecnico, experimentos };

// The download of the release offered at `url_download` as version
// `versao` (the backend row's `url_download` and `versao_atual`): the
// addresses to try, the file name (nome_arquivo_download of the offered
// address, "Vorelian_update.exe" or "Instalador_Vorelian.exe" by screen),
// the installation's update key and its folder (PASTA_BASE).
PedidoDownload pedido_atualizacao(const std::string& url_download, const std::string& versao,
                                  TelaOferta tela);

struct RetornosDownload {
  // Each change of the progress text while the body arrives.
  std::function<void(const std::string& texto)> progresso;
  std::function<void(const VersaoPreparada& versao)> concluido;
  // Nothing was unpacked and the private folder is gone. Of the failures of
  // the addresses tried, the one that explains most (see FalhaAtualizacao),
  // the last one among equals.
  std::function<void(const ErroAtualizacao& erro)> erro;
};

// A running download.
class Download {
 public:
  // Stops the transfer within about a second, even a stalled one; the
  // download then ends through `erro`. Any thread.
  void cancelar() { cancelado_ = true; }
  const std::atomic<bool>& cancelado() const { return cancelado_; }

 private:
  std::atomic<bool> cancelado_{false};
};

// Starts the download on a detached thread and returns at once. Without a
// usable key, or when the installation folder cannot be written (disco,
// with motivo_escrita), it fails at once (on that thread), fetching
// nothing. Each
// address is fetched with its signature (url_assinatura) and must answer
// 2xx with a body as long as its Content-Length, within the caps above and
// 120 s for connecting and for each wait for data, a signature that
// verifies, and an archive that unpacks (desempacotar_versao); redirects are followed to http and
// https only. An address that fails leaves no file behind and the next one
// is tried; so is one whose archive holds another version than `versao`.
// Exactly one of `concluido` and `erro` is called; `erro` on the
// caller's thread when no thread can start. Exceptions thrown by the
// callbacks are written to standard error.
std::shared_ptr<Download> baixar_instalador(PedidoDownload pedido, RetornosDownload retornos);

}  // namespace vorelian::atualizacao

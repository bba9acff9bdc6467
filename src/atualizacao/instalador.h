// Downloading an offered program release: on a worker thread, from one
// address after another, into a private temporary folder, with progress
// texts and a way to cancel; then its detached Ed25519 signature is checked
// against the installation's update key. Nothing downloaded can be started
// unless it verified: the replacement step (substituicao.h) takes only an
// InstaladorVerificado, and only this module makes one.
//
// The callbacks run on the download's own thread and must not touch the
// interface: screens post them to the user-interface thread themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorelian::atualizacao {

// The only header a download sends (it never carries the backend key).
inline constexpr const char* USER_AGENT_ATUALIZACAO = "Vorelian-Updater/1.0";
// Installation setting: the base64 form of the raw 32-byte Ed25519 public
// key that signs the releases. Without it no download verifies.
inline constexpr const char* CONFIG_CHAVE_ATUALIZACAO = "chave_publica_atualizacao";

// The key of that setting ("" when the installation has none).
std::string chave_publica_atualizacao();

// The file name for a download from `url`: its part before the first "?",
// after the last "/" there; `padrao` when that is empty, ".", "..", or holds a
// character that is not allowed in file names on every system (control
// characters and < > : " / \ | ? *).
std::string nome_arquivo_download(std::string_view url, std::string_view padrao);

// Where the signature of the file at `url` is: ".sig" added to the address's
// path, before any query ("a/b.AppImage?x=1" -> "a/b.AppImage.sig?x=1").
std::string url_assinatura(std::string_view url);

// The download button's text after `recebidos` bytes of an announced
// `total` (0: none announced): "50%  (25.0/50.0 MB)", the percentage at most
// 100; or "0.1 MB" without a total. One decimal, 1 MB = 1,048,576 bytes.
std::string texto_progresso(std::uint64_t recebidos, std::uint64_t total);

// A downloaded release whose signature verified.
class InstaladorVerificado {
 public:
  const std::filesystem::path& arquivo() const { return arquivo_; }

 private:
  explicit InstaladorVerificado(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {}
  friend InstaladorVerificado verificar_instalador(const std::filesystem::path&, std::string_view,
                                                   std::string_view);
  std::filesystem::path arquivo_;
};

// Checks that `assinatura` (64 raw bytes) is the Ed25519 signature of the
// whole file at `arquivo` by `chave_publica` (base64 of 32 raw bytes).
// Throws std::runtime_error, with a text for the user, when the key is
// missing or malformed, the file cannot be read, or the signature does not
// verify.
InstaladorVerificado verificar_instalador(const std::filesystem::path& arquivo,
                                          std::string_view assinatura,
                                          std::string_view chave_publica);

struct PedidoDownload {
  std::vector<std::string> enderecos;  // tried in this order, one attempt each
  std::string nome_arquivo;            // a plain name (nome_arquivo_download)
  std::string chave_publica;           // as the installation setting holds it
};

struct RetornosDownload {
  // Each change of the progress text while the body arrives.
  std::function<void(const std::string& texto)> progresso;
  // The file in its own private folder, which is kept for the replacement
  // step.
  std::function<void(const InstaladorVerificado& instalador)> concluido;
  // Every address failed: the failure of the last one tried. The private
  // folder is gone.
  std::function<void(const std::string& erro)> erro;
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

// Starts the download on a detached thread and returns at once. Each address
// is fetched with its signature (url_assinatura) and must answer 2xx with a
// body as long as its Content-Length, a signature that verifies, within 120 s
// for connecting and for each wait for data; redirects are followed to http
// and https only. An address that fails for any of these reasons leaves no
// file behind and the next one is tried. Exactly one of `concluido` and
// `erro` is called; `erro` on the caller's thread when no thread can start.
// Exceptions thrown by the callbacks are written to standard error.
std::shared_ptr<Download> baixar_instalador(PedidoDownload pedido, RetornosDownload retornos);

}  // namespace vorelian::atualizacao

// Shared modules of our own loaded on first use. The code that calls a large
// library (pictures, HTTP) lives in a module the executable does not list as
// needed, so starting the program does not load that library's tree; the
// layer's functions forward to the module's table of functions instead.
//
// A module lies in the executable's own folder (found through /proc/self/exe,
// never through the library search path, so a module of another build is
// never picked up) and exports one symbol: its table, a constant struct of
// function pointers declared in a header both sides include.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

namespace vorelian::sistema {

// The folder of the running executable.
std::filesystem::path pasta_do_executavel();

struct ModuloAberto {
  const void* entrada = nullptr;  // null when the module cannot be used
  std::string erro;               // why, naming the file; empty on success
};

// Loads `pasta`/`arquivo` (its symbols made visible to no other module)
// unless it is loaded already, and finds `entrada` in it.
// Never unloads it. Thread-safe.
ModuloAberto abrir_modulo(const std::filesystem::path& pasta, const std::string& arquivo,
                          const std::string& entrada);

// The table `Tabela` exported as `entrada` by the module `arquivo`, loaded at
// the first call of tabela() from any thread; the others wait for it. A
// module that is missing, damaged or lacks the entry throws `Erro` (the
// layer's own error) with the reason, and the next call tries again.
template <class Tabela, class Erro>
class Modulo {
 public:
  // `pasta` empty: the executable's own folder.
  Modulo(std::string arquivo, std::string entrada, std::filesystem::path pasta = {})
      : arquivo_(std::move(arquivo)), entrada_(std::move(entrada)), pasta_(std::move(pasta)) {}

  const Tabela& tabela() {
    if (const Tabela* pronta = tabela_.load(std::memory_order_acquire)) return *pronta;
    std::lock_guard trava(mutex_);
    if (const Tabela* pronta = tabela_.load(std::memory_order_relaxed)) return *pronta;
    const ModuloAberto aberto =
        abrir_modulo(pasta_.empty() ? pasta_do_executavel() : pasta_, arquivo_, entrada_);
    if (aberto.entrada == nullptr) throw Erro(aberto.erro);
    const auto* tabela = static_cast<const Tabela*>(aberto.entrada);
    tabela_.store(tabela, std::memory_order_release);
    return *tabela;
  }

 private:
  const std::string arquivo_;
  const std::string entrada_;
  const std::filesystem::path pasta_;
  std::mutex mutex_;
  std::atomic<const Tabela*> tabela_{nullptr};
};

}  // namespace vorelian::sistema

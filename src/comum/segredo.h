// Text that must leave no copy behind in freed memory: a typed password.
// Every buffer a Segredo held is overwritten before it is released (when it
// is destroyed, assigned over, emptied or moved from), so a password kept
// for a while, copied into a worker's closure or handed to a thread is gone
// from memory once the last holder lets go.
#pragma once

#include <string>

namespace vorelian::comum {

// Overwrites every byte `texto`'s buffer holds, up to its capacity, and
// empties it; the buffer itself is kept.
void apagar_memoria(std::string& texto) noexcept;

class Segredo {
 public:
  Segredo() = default;
  // Takes `texto`'s buffer; whatever stays behind in `texto` is overwritten.
  explicit Segredo(std::string&& texto) noexcept;
  Segredo(const Segredo& outro) : texto_(outro.texto_) {}
  Segredo(Segredo&& outro) noexcept;
  Segredo& operator=(const Segredo& outro);
  Segredo& operator=(Segredo&& outro) noexcept;
  ~Segredo() { apagar(); }

  const std::string& texto() const { return texto_; }
  bool vazio() const { return texto_.empty(); }
  // Overwrites and empties.
  void apagar() noexcept { apagar_memoria(texto_); }

 private:
  std::string texto_;
};

}  // namespace vorelian::comum

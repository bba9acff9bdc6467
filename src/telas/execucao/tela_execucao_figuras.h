// The session's stimulus pictures, decoded and scaled ahead of time.
//
// A phase start asks for its pictures all at once, and decoding large photos
// there would hold up the timers due at that moment. So the screen hands
// every stimulus path of the session to background workers as soon as it is
// built (300 ms before the first phase): each picture is decoded and resized
// with Lanczos filtering to exactly the session's picture size, and a phase
// start only turns the ready samples into toolkit photos, converted for the
// screen once and kept so (the grid shows them again after every blank). A
// picture not ready yet is waited for, which at worst costs what decoding on
// the spot would.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/imagem.h"
#include "plataforma/tk/vida.h"
#include "sessao/portas.h"

namespace vorelian::telas {

class FigurasPreparadas final : public sessao::FonteFiguras {
 public:
  FigurasPreparadas() = default;
  // Stops the decoding of pictures still queued; a worker busy with one
  // finishes it and drops the result.
  ~FigurasPreparadas() override;
  FigurasPreparadas(const FigurasPreparadas&) = delete;
  FigurasPreparadas& operator=(const FigurasPreparadas&) = delete;

  // Starts decoding `caminhos` (repeats are decoded once) at `tamanho`, the
  // session's picture size, each side >= 1. Call once, on the UI thread,
  // before the first preparar().
  void antecipar(const std::vector<std::string>& caminhos, imagem::Tamanho tamanho);

  // Runs `fn` on the UI thread, unless `dono` has died, once every picture of
  // `caminhos` handed to antecipar() has been decoded (or has failed); soon
  // when they all are already. UI thread only.
  void quando_prontas(const std::vector<std::string>& caminhos, const tk::Vida& dono,
                      std::function<void()> fn);

  void descartar_todas() override;
  // Waits for the picture of `caminho` when it is still being decoded; a
  // path that was not handed to antecipar() is decoded here.
  bool preparar(const std::string& nome, const std::string& caminho) override;
  bool existe(const std::string& caminho) override;
  std::optional<double> proporcao(const std::string& caminho) override;

  // The prepared picture of figure `nome`; nullptr when there is none.
  std::shared_ptr<kit::Imagem> imagem(const std::string& nome) const;

 private:
  // Shared with the workers, which may outlive this object.
  struct Espera {
    std::set<std::string> faltam;
    tk::Vida dono;
    std::function<void()> fn;
  };
  struct Estado {
    std::mutex mutex;
    std::condition_variable pronto;
    // Decoded samples by path; null when decoding failed. Absent: not done yet.
    std::map<std::string, std::shared_ptr<const imagem::ImagemRgb>> feitas;
    std::vector<Espera> esperas;  // quando_prontas() calls still waiting
    bool cancelado = false;
  };
  // Stores a finished picture and posts the waits it completes. Any thread.
  static void concluir(Estado& estado, const std::string& caminho,
                       std::shared_ptr<const imagem::ImagemRgb> feita);

  std::shared_ptr<const imagem::ImagemRgb> amostras(const std::string& caminho);

  imagem::Tamanho tamanho_{1, 1};
  std::shared_ptr<Estado> estado_ = std::make_shared<Estado>();
  std::map<std::string, bool> antecipadas_;                       // paths handed to the workers
  std::map<std::string, std::shared_ptr<kit::Imagem>> fotos_;     // photos by path, for every phase
  std::map<std::string, std::shared_ptr<kit::Imagem>> por_nome_;  // the running phase's figures
};

// The decoded picture of `caminho` at exactly `tamanho` (Lanczos, proportions
// not kept); nullptr when it cannot be opened, decoded or scaled. A large
// JPEG is decoded at a reduced scale first, never below twice `tamanho`, so
// a photo costs a fraction of its full decoding.
std::shared_ptr<const imagem::ImagemRgb> decodificar_figura(const std::string& caminho,
                                                            imagem::Tamanho tamanho);

}  // namespace vorelian::telas

// The session's pictures, decoded ahead of time on a pool of workers of their own;
// see tela_execucao_figuras.h.
#include "telas/execucao/tela_execucao_figuras.h"

#include <filesystem>

#include "plataforma/imagem/pool_trabalhadores.h"
#include "plataforma/tk/post.h"

namespace vorelian::telas {
namespace {

// Session pictures have workers of their own, so thumbnails being made
// elsewhere never queue in front of a phase's pictures. The pool lives for the
// whole process and drains at exit.
imagem::PoolTrabalhadores& pool_figuras() {
  // Built on the first call, and only once even if several threads arrive together, as the
  // language guarantees for a local static.
  static imagem::PoolTrabalhadores pool("figuras", 2);
  return pool;
}

}  // namespace

// Opens the file against a box twice the target on each side, 600 x 400 for a 300 x 200 picture,
// then resizes to the exact size. Any standard exception becomes nullptr, which callers take as
// "no picture".
std::shared_ptr<const imagem::ImagemRgb> decodificar_figura(const std::string& caminho,
                                                            imagem::Tamanho tamanho) {
  try {
    const imagem::Tamanho folga{2 * tamanho.largura, 2 * tamanho.altura};
    return std::make_shared<const imagem::ImagemRgb>(
        imagem::redimensionar(imagem::abrir_ajustada(caminho, folga), tamanho));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// A job that took hold of the state just before this sees the flag and skips its decoding. One
// already decoding finishes against the state, which its own shared pointer keeps alive.
FigurasPreparadas::~FigurasPreparadas() {
  std::lock_guard trava(estado_->mutex);
  estado_->cancelado = true;
}

void FigurasPreparadas::antecipar(const std::vector<std::string>& caminhos,
                                  imagem::Tamanho tamanho) {
  tamanho_ = tamanho;
  for (const std::string& caminho : caminhos) {
    // Each path is submitted once; a repeat is skipped.
    if (!antecipadas_.emplace(caminho, true).second) continue;
    std::weak_ptr<Estado> fraco = estado_;
    const bool aceito = pool_figuras().submeter([fraco, caminho, tamanho] {
      auto estado = fraco.lock();
      if (!estado) return;
      {
        // The lock covers just the flag, so decoding does not hold up the other worker jobs or a
        // caller of amostras().
        std::lock_guard trava(estado->mutex);
        if (estado->cancelado) return;
      }
      concluir(*estado, caminho, decodificar_figura(caminho, tamanho));
    });
    // Without this, amostras() would wait for a result that no job is going to deliver.
    if (!aceito) antecipadas_.erase(caminho);  // the program is closing: decode on demand
  }
}

// Runs on a worker. A failed decode is stored too, as nullptr, so waiters are still released. A
// wait for {a, b} shrinks to {b} when a is done, and is posted and removed when b is.
void FigurasPreparadas::concluir(Estado& estado, const std::string& caminho,
                                 std::shared_ptr<const imagem::ImagemRgb> feita) {
  std::lock_guard trava(estado.mutex);
  estado.feitas.emplace(caminho, std::move(feita));
  estado.pronto.notify_all();
  auto& esperas = estado.esperas;
  for (auto it = esperas.begin(); it != esperas.end();) {
    it->faltam.erase(caminho);
    if (!it->faltam.empty()) {
      ++it;
      continue;
    }
    tk::post(it->dono, std::move(it->fn));
    it = esperas.erase(it);
  }
}

void FigurasPreparadas::quando_prontas(const std::vector<std::string>& caminhos,
                                       const tk::Vida& dono, std::function<void()> fn) {
  // The check and the registration share one lock, so no picture can finish between them and leave
  // the wait stuck.
  std::lock_guard trava(estado_->mutex);
  Espera espera{{}, dono, std::move(fn)};
  // Paths that were not submitted are not waited for, since amostras() decodes those on demand.
  for (const std::string& c : caminhos)
    if (antecipadas_.contains(c) && !estado_->feitas.contains(c)) espera.faltam.insert(c);
  if (espera.faltam.empty())
    tk::post(dono, std::move(espera.fn));
  else
    estado_->esperas.push_back(std::move(espera));
}

std::shared_ptr<const imagem::ImagemRgb> FigurasPreparadas::amostras(const std::string& caminho) {
  if (!antecipadas_.contains(caminho)) return decodificar_figura(caminho, tamanho_);
  std::unique_lock trava(estado_->mutex);
  // Blocks the caller until the worker has stored a result; one already there returns at once.
  estado_->pronto.wait(trava, [&] { return estado_->feitas.contains(caminho); });
  return estado_->feitas.at(caminho);
}

void FigurasPreparadas::descartar_todas() {
  // Only the names go; `fotos_` keeps the images, so preparing the same path again needs no
  // decoding.
  por_nome_.clear();
}

bool FigurasPreparadas::preparar(const std::string& nome, const std::string& caminho) {
  auto foto = fotos_.find(caminho);
  if (foto == fotos_.end()) {
    auto rgb = amostras(caminho);
    // On failure `nome` keeps whatever image it had before.
    if (!rgb) return false;
    const imagem::Tamanho t = rgb->tamanho();
    std::vector<uint8_t> copia(rgb->amostras().begin(), rgb->amostras().end());
    foto = fotos_
               .emplace(caminho, std::make_shared<kit::Imagem>(copia, t.largura, t.altura,
                                                               t.largura, t.altura))
               .first;
    // Every display cycle shows the grid again after its blank.
    foto->second->manter_convertida();
  }
  por_nome_[nome] = foto->second;
  return true;
}

bool FigurasPreparadas::existe(const std::string& caminho) {
  // With an error code the check answers false for an unreadable path instead of throwing.
  std::error_code erro;
  return std::filesystem::is_regular_file(caminho, erro);
}

std::optional<double> FigurasPreparadas::proporcao(const std::string& caminho) {
  try {
    const imagem::Tamanho t = imagem::ler_tamanho(caminho);
    // The cast keeps the fraction: 400 x 300 gives 1.33, where integer division would give 1.
    return static_cast<double>(t.largura) / t.altura;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::shared_ptr<kit::Imagem> FigurasPreparadas::imagem(const std::string& nome) const {
  auto it = por_nome_.find(nome);
  return it == por_nome_.end() ? nullptr : it->second;
}

}  // namespace vorelian::telas

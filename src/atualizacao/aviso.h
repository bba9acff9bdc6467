// The notice of what a start did about an update, left in the file
// ARQUIVO_AVISO of the installation for the program that did it, which shows
// it once its window stands (tomar_aviso), so that the user learns whether
// an update happened even when the start that did it ended before it could
// say so. It names the process that wrote it: another program of the
// installation (a second user, a start that waited) leaves it to that one
// while it runs, and takes it only once it has ended without telling.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorelian::atualizacao {

inline constexpr const char* ARQUIVO_AVISO = ".vorelian-aviso-atualizacao";

struct AvisoAtualizacao {
  enum class Tipo {
    aplicada,  // the release `versao` is in place
    desfeita,  // the release `versao` could not be put in place; the old version stays
    pendente,  // a replacement could be neither finished nor undone; tried again at the next start
    recusada,  // an update left in the installation could not be trusted and was set aside
    descartada,  // an update left in the installation could not be taken up and was removed
  };
  Tipo tipo = Tipo::aplicada;
  std::string versao;  // dotted whole numbers, or "" when not known
  bool operator==(const AvisoAtualizacao&) const = default;
};

// Leaves `aviso` for this process, replacing any notice before it, written
// whole and flushed. Throws std::system_error when it cannot be.
void deixar_aviso(const std::filesystem::path& instalacao, const AvisoAtualizacao& aviso);

// Removes what a start killed while writing the notice left of it. The
// caller holds the installation exclusively: no other start writes one.
void remover_temporarios_aviso(const std::filesystem::path& instalacao);

// The notice left in `instalacao` for this process, or by one that has
// ended, once: it is removed. Nothing when there is none, it belongs to
// another program that runs, or it is not one this program writes.
std::optional<AvisoAtualizacao> tomar_aviso(const std::filesystem::path& instalacao);

}  // namespace vorelian::atualizacao

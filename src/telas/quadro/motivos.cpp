// Failure reasons in the user's language; see motivos.h.
#include "telas/quadro/motivos.h"

#include <cerrno>
#include <system_error>

#include "comum/arquivo.h"
#include "plataforma/imagem/imagem.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

namespace {

// Picks a translated sentence for a caught exception by its type: image errors by their own
// reason, system errors by their code, and the rest by placing the raw message in a general
// sentence. A companion function recovers the path involved, or an empty one when the type carries
// none. Both look at the dynamic type, so the exception must arrive by reference as caught; a copy
// sliced to std::exception would lose its reason and path.
std::string motivo_da_imagem(imagem::MotivoImagem motivo, const std::exception& erro) {
  switch (motivo) {
    case imagem::MotivoImagem::ilegivel:
      return t("editor.motivo_ilegivel");
    case imagem::MotivoImagem::formato:
      return t("editor.motivo_formato");
    case imagem::MotivoImagem::danificada:
      return t("editor.motivo_danificada");
    case imagem::MotivoImagem::grande:
      return t("editor.motivo_grande");
    case imagem::MotivoImagem::estreita:
      return t("editor.motivo_estreita");
    case imagem::MotivoImagem::outro:
      break;
  }
  return t("editor.motivo_outro", {{"erro", erro.what()}});
}

}  // namespace

std::string motivo_do_erro(const std::exception& erro) {
  if (const auto* figura = dynamic_cast<const imagem::ErroImagem*>(&erro))
    return motivo_da_imagem(figura->motivo(), erro);
  const auto* sistema = dynamic_cast<const std::system_error*>(&erro);
  if (!sistema) return t("editor.motivo_outro", {{"erro", erro.what()}});
  const std::error_code codigo = sistema->code();
  // Other categories number their codes their own way: an iostream failure with code 1 would
  // otherwise be taken for EPERM and told as a permission problem.
  if (codigo.category() != std::generic_category() && codigo.category() != std::system_category())
    return t("editor.motivo_outro", {{"erro", codigo.message()}});
  switch (codigo.value()) {
    case EACCES:
    case EPERM:
      return t("editor.motivo_permissao");
    case ELOOP:
      return t("editor.motivo_ligacao");
    case ENOENT:
      return t("editor.motivo_nao_existe");
    case ENOTDIR:
      return t("editor.motivo_nao_pasta");
    case EINVAL:
    case EISDIR:
      return t("editor.motivo_nao_comum");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return t("editor.motivo_disco_cheio");
    case EROFS:
      return t("editor.motivo_somente_leitura");
    default:
      // Uses the code's message alone, as what() can add paths and context to it.
      return t("editor.motivo_outro", {{"erro", codigo.message()}});
  }
}

std::filesystem::path caminho_do_erro(const std::exception& erro) {
  if (const auto* arquivo = dynamic_cast<const comum::FalhaArquivo*>(&erro)) return arquivo->caminho();
  // For an operation on two paths, such as a rename, this is the source and not the destination.
  if (const auto* sistema = dynamic_cast<const std::filesystem::filesystem_error*>(&erro))
    return sistema->path1();
  return {};
}

}  // namespace vorelian::telas

// Release archives for the update tests: zip files whose entries carry Unix
// modes, as the release script's zip tool writes them; folders and links
// too, as other zip tools write them.
#pragma once

#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorelian::teste {

// The version the test releases are offered as.
inline constexpr const char* VERSAO_TESTE = "99.0";

struct ArquivoVersao {
  enum class Tipo { arquivo, pasta, link };
  std::string nome;
  std::string conteudo;  // a link's target
  bool executavel = false;
  Tipo tipo = Tipo::arquivo;
};

// Writes the archive at `caminho`.
inline void gravar_versao(const std::filesystem::path& caminho,
                          const std::vector<ArquivoVersao>& arquivos) {
  int erro = 0;
  ::zip* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (z == nullptr) throw std::runtime_error("zip_open failed");
  for (const ArquivoVersao& a : arquivos) {
    zip_int64_t i = -1;
    zip_uint32_t modo = 0;
    if (a.tipo == ArquivoVersao::Tipo::pasta) {
      i = zip_dir_add(z, a.nome.c_str(), ZIP_FL_ENC_UTF_8);
      modo = 040755u;
    } else {
      zip_source_t* fonte = zip_source_buffer(z, a.conteudo.data(), a.conteudo.size(), 0);
      i = fonte ? zip_file_add(z, a.nome.c_str(), fonte, ZIP_FL_ENC_UTF_8) : -1;
      if (i < 0) zip_source_free(fonte);
      modo = a.tipo == ArquivoVersao::Tipo::link ? 0120777u : a.executavel ? 0100755u : 0100644u;
    }
    if (i < 0) {
      zip_discard(z);
      throw std::runtime_error("zip add failed: " + a.nome);
    }
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                     modo << 16);
  }
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw std::runtime_error("zip_close failed");
  }
}

// A small release of version `versao`: its version file, an executable
// `vorelian` running `programa` (a shell script), a module, a translation
// and the manual.
inline std::vector<ArquivoVersao> versao_minima(const std::string& programa,
                                                const std::string& marca = "nova",
                                                const std::string& versao = VERSAO_TESTE) {
  return {{"versao.txt", versao + "\n"},
          {"vorelian", programa, true},
          {"libvorelian-http.so", "modulo " + marca, true},
          {"dados/idiomas/pt.json", "{\"versao\": \"" + marca + "\"}"},
          {"manual/Manual_Vorelian.pdf", "manual " + marca}};
}

// A folder this process cannot write, for an installation: `pasta` made
// read-only, or, for root, who writes any folder, one of the kernel's own.
inline std::filesystem::path pasta_sem_escrita(const std::filesystem::path& pasta) {
  namespace fs = std::filesystem;
  fs::create_directories(pasta);
  fs::permissions(pasta, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  return ::access(pasta.c_str(), W_OK) == 0 ? fs::path("/sys/kernel") : pasta;
}

}  // namespace vorelian::teste

// Release archives for the update tests: zip files whose entries carry Unix
// modes, as the release script's zip tool writes them.
#pragma once

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorelian::teste {

struct ArquivoVersao {
  std::string nome;
  std::string conteudo;
  bool executavel = false;
};

// Writes the archive at `caminho`.
inline void gravar_versao(const std::filesystem::path& caminho,
                          const std::vector<ArquivoVersao>& arquivos) {
  int erro = 0;
  ::zip* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (z == nullptr) throw std::runtime_error("zip_open failed");
  for (const ArquivoVersao& a : arquivos) {
    zip_source_t* fonte = zip_source_buffer(z, a.conteudo.data(), a.conteudo.size(), 0);
    const zip_int64_t i = fonte ? zip_file_add(z, a.nome.c_str(), fonte, ZIP_FL_ENC_UTF_8) : -1;
    if (i < 0) {
      zip_source_free(fonte);
      zip_discard(z);
      throw std::runtime_error("zip_file_add failed: " + a.nome);
    }
    const zip_uint32_t modo = (a.executavel ? 0100755u : 0100644u) << 16;
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, modo);
  }
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw std::runtime_error("zip_close failed");
  }
}

// A small release: an executable `vorelian` running `programa` (a shell
// script), a module, a translation and the manual.
inline std::vector<ArquivoVersao> versao_minima(const std::string& programa,
                                                const std::string& marca = "nova") {
  return {{"vorelian", programa, true},
          {"libvorelian-http.so", "modulo " + marca, true},
          {"dados/idiomas/pt.json", "{\"versao\": \"" + marca + "\"}"},
          {"manual/Manual_Vorelian.pdf", "manual " + marca}};
}

}  // namespace vorelian::teste

// The picture import's conversion (see importacao_figuras.h).
#include "telas/galerias/importacao_figuras.h"

#include <algorithm>
#include <system_error>

#include "comum/arquivo.h"
#include "comum/python.h"
#include "comum/utf8.h"
#include "dados/biblioteca_pastas.h"
#include "telas/quadro/motivos.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {

namespace fs = std::filesystem;

// Both sides share one factor, the tightest of the three: 980 x 330 gives 0.25 for the width and
// 0.5 for the height, so the result is 245 x 82, the 82.5 cut down. The 1.0 leaves a 100 x 80
// picture as it is.
imagem::Tamanho tamanho_importado(imagem::Tamanho origem) {
  const double escala =
      std::min({static_cast<double>(CAIXA_IMPORTACAO.largura) / origem.largura,
                static_cast<double>(CAIXA_IMPORTACAO.altura) / origem.altura, 1.0});
  return {static_cast<int>(origem.largura * escala), static_cast<int>(origem.altura * escala)};
}

fs::path converter_figura(const fs::path& origem, const fs::path& pasta) {
  const imagem::ImagemRgb figura = imagem::abrir_redimensionada(
      origem,
      [](imagem::Tamanho tamanho) {
        const imagem::Tamanho novo = tamanho_importado(tamanho);
        // Throwing from the sizing callback ends the conversion before anything is encoded or
        // written.
        if (novo.largura < 1 || novo.altura < 1) {
          throw imagem::ErroImagem("too thin to be reduced", imagem::MotivoImagem::estreita);
        }
        return novo;
      },
      imagem::Rigor::estrito);
  const std::vector<uint8_t> jpeg = imagem::codificar_jpeg(figura, QUALIDADE_IMPORTACAO);
  // Only a view of the buffer in jpeg, which must stay alive and unchanged until the last
  // candidate name has been tried.
  const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  // The listings leave out names that are not UTF-8: the picture must get one.
  const std::string base =
      comum::separar_extensao(comum::utf8_reparado(origem.filename().string())).first;
  // Trying a name and writing the file are one step: there is no earlier look for a free name that
  // another writer could make stale.
  const std::string nome = dados::usar_nome_livre(base, ".jpg", [&](const std::string& candidato) {
    return comum::criar_novo(pasta / candidato, bytes);
  });
  return pasta / nome;
}

void importar_uma(ResultadoImportacao& resultado, const fs::path& origem, const fs::path& pasta) {
  try {
    resultado.escritas.push_back(converter_figura(origem, pasta));
  } catch (const std::exception& erro) {
    // The old count is compared, so the reason is stored for the first failure only, while the
    // count grows with each one.
    if (resultado.falhas++ == 0) {
      resultado.primeiro_erro =
          comum::utf8_reparado(origem.filename().string()) + ": " + motivo_do_erro(erro);
    }
  }
}

ResultadoImportacao converter_e_importar(const std::vector<fs::path>& arquivos,
                                         const fs::path& pasta) {
  // Runs outside importar_uma's catch, so a folder that cannot be made ends the batch instead of
  // counting as one failure per file.
  fs::create_directories(pasta);
  ResultadoImportacao resultado;
  for (const fs::path& origem : arquivos) importar_uma(resultado, origem, pasta);
  return resultado;
}

std::vector<fs::path> figuras_da_pasta(const fs::path& pasta) {
  std::vector<std::string> nomes;
  for (const fs::directory_entry& e : fs::directory_iterator(pasta)) {
    std::string nome = e.path().filename().string();
    const std::string extensao = comum::py_lower(comum::separar_extensao(nome).second);
    if (std::find(EXTS_IMG.begin(), EXTS_IMG.end(), extensao) != EXTS_IMG.end()) {
      nomes.push_back(std::move(nome));
    }
  }
  // The iterator promises no order. Sorting settles which of two pictures with the same base is
  // numbered: a.bmp comes before a.png and takes the plain name.
  std::sort(nomes.begin(), nomes.end());
  std::vector<fs::path> caminhos;
  for (const std::string& nome : nomes) caminhos.push_back(pasta / nome);
  return caminhos;
}

}  // namespace vorelian::telas

// The example import of start-up; see exemplos.h. It runs beside the window, so it
// stops between pictures and packages when asked and rereads the settings before it
// marks the import done.
#include "shell/exemplos.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "comum/arquivo.h"
#include "comum/python.h"
#include "fundacao/configuracao.h"
#include "plataforma/zip/zip.h"

namespace vorelian {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr std::array<std::string_view, 6> EXTENSOES_FIGURA = {".png", ".jpg", ".jpeg",
                                                              ".gif", ".bmp", ".webp"};

// Copies the pictures of the archive to the top of the picture folder under
// their base names; the first entry of a name wins and nothing existing is
// replaced.
void copiar_figuras(const fs::path& arquivo_zip, const fs::path& pasta_figuras,
                    const std::stop_token& parar) {
  const plataforma::zip::LeitorZip leitor(arquivo_zip);
  for (size_t i = 0; i < leitor.entradas().size() && !parar.stop_requested(); ++i) {
    const std::string base = comum::nome_base(leitor.entradas()[i].nome);
    const std::string extensao = comum::py_lower(comum::separar_extensao(base).second);
    if (std::find(EXTENSOES_FIGURA.begin(), EXTENSOES_FIGURA.end(), extensao) ==
        EXTENSOES_FIGURA.end())
      continue;
    std::error_code erro;
    if (fs::symlink_status(pasta_figuras / base, erro).type() != fs::file_type::not_found) continue;
    (void)comum::criar_novo(pasta_figuras / base, leitor.ler(i, dados::LIMITE_FIGURA));
  }
}

// An experiment's name as the match uses it: absent counts as "".
ordered_json nome_de(const ordered_json& registro) {
  if (!registro.is_object())
    throw std::invalid_argument("the experiment document is not an object");
  return registro.contains("nome") ? registro["nome"] : ordered_json("");
}

// Installs the packages of one environment folder whose names the
// environment lacks, in code point order of their file names. Returns
// whether one was installed.
bool instalar_pacotes(dados::Gerenciador& loja, const fs::path& pasta, std::string_view ambiente,
                      const std::stop_token& parar) {
  std::vector<ordered_json> nomes_existentes;
  for (const ordered_json& registro : loja.listar(ambiente))
    nomes_existentes.push_back(nome_de(registro));

  std::vector<std::string> arquivos;
  for (const fs::directory_entry& entrada : fs::directory_iterator(pasta)) {
    std::string nome = entrada.path().filename().string();
    if (comum::py_lower(nome).ends_with(".vorx")) arquivos.push_back(std::move(nome));
  }
  std::sort(arquivos.begin(), arquivos.end());

  bool importou = false;
  for (const std::string& arquivo : arquivos) {
    if (parar.stop_requested()) break;
    try {
      const ordered_json documento = dados::Gerenciador::ler_vorx(pasta / arquivo);
      const ordered_json nome = nome_de(documento);
      if (std::find(nomes_existentes.begin(), nomes_existentes.end(), nome) !=
          nomes_existentes.end())
        continue;
      // The example keeps the id it ships with, the same on every machine, so
      // a laboratory holds it once however many machines start.
      const ordered_json id = documento.value("id", ordered_json());
      loja.importar(pasta / arquivo, ambiente,
                    id.is_string() ? std::optional(id.get<std::string>()) : std::nullopt);
      nomes_existentes.push_back(nome);
      importou = true;
    } catch (const std::exception&) {
      // A bad example package is skipped; the others still install.
    }
  }
  return importou;
}

}  // namespace

void importar_exemplos_se_necessario(dados::Gerenciador& loja, const fs::path& pasta_exemplos,
                                     std::stop_token parar) {
  const ordered_json cfg = ler_config();
  if (cfg.contains("exemplos_importados") && comum::py_verdadeiro(cfg["exemplos_importados"]))
    return;

  fs::create_directories(loja.pastas().figuras);
  bool importou = false;
  if (fs::is_regular_file(pasta_exemplos / "figuras.zip")) {
    copiar_figuras(pasta_exemplos / "figuras.zip", loja.pastas().figuras, parar);
    importou = true;  // going through the archive counts, even if all pictures were there
  }
  for (const char* ambiente : {"aula", "pesquisa"}) {
    const fs::path pasta = pasta_exemplos / ambiente;
    if (fs::is_directory(pasta) && instalar_pacotes(loja, pasta, ambiente, parar)) importou = true;
  }
  if (!importou || parar.stop_requested()) return;
  // Read afresh: the import runs beside the window, which writes settings too.
  alterar_config("exemplos_importados", true);
}

bool importar_exemplos_na_partida(dados::Gerenciador& loja, const fs::path& pasta_exemplos,
                                  std::stop_token parar) noexcept {
  try {
    importar_exemplos_se_necessario(loja, pasta_exemplos, std::move(parar));
    return true;
  } catch (const std::exception& erro) {
    std::fprintf(
        stderr,
        "Vorelian: the example import failed and will be tried again at the next start: %s\n",
        erro.what());
  } catch (...) {
    std::fputs("Vorelian: the example import failed and will be tried again at the next start\n",
               stderr);
  }
  return false;
}

}  // namespace vorelian

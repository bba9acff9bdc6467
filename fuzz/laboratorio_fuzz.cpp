// Any bytes as a package that came through the laboratory's object store:
// opening it never crashes, a package sealed under this machine's key opens
// to exactly what was sealed, and what opens installs as the synchronisation
// installs it (under a given id) or fails with the store's or the zip
// layer's error, leaving no picture behind; its revision record reads, or
// fails as damage or with those errors.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comum/arquivo.h"
#include "dados/gerenciador.h"
#include "pasta_temporaria.h"
#include "plataforma/zip/zip.h"
#include "sync/cripto.h"
#include "sync/revisao.h"

using namespace vorelian;

// This machine's key, in a per-user folder of the fuzzer's own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path usuario = fuzz::pasta_temporaria() / "usuario";
  std::filesystem::create_directories(usuario);
  setenv("APPDATA", usuario.c_str(), 1);
  sync::salvar_k1(std::string(32, '\x2a'));
  if (!sync::carregar_k1()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  namespace fs = std::filesystem;
  const std::string_view entrada(reinterpret_cast<const char*>(bytes), tamanho);
  (void)sync::descriptografar(entrada);
  const std::string selado = sync::criptografar(entrada);
  const std::optional<std::string> aberto = sync::descriptografar(selado);
  if (tamanho > 0 && aberto != std::string(entrada)) std::abort();
  if (!aberto) return 0;

  const fs::path raiz = fuzz::pasta_temporaria();
  fs::remove_all(raiz / "instalacao");
  const fs::path figuras = raiz / "instalacao" / "figuras";
  fs::create_directories(raiz / "instalacao" / "dados");
  const fs::path pacote = raiz / "recebido.vorx";
  comum::escrever_atomico(pacote, *aberto);
  try {
    (void)sync::ler_registro(pacote);
  } catch (const sync::RevisaoDanificada&) {
  } catch (const dados::ErroLoja&) {
  } catch (const plataforma::zip::ErroZip&) {
  }
  dados::Gerenciador loja({raiz / "instalacao" / "dados", figuras});
  try {
    loja.importar(pacote, "aula", "00000000-0000-4000-8000-000000000000");
  } catch (const dados::ErroLoja&) {
    if (fs::exists(figuras) && !fs::is_empty(figuras)) std::abort();
  } catch (const plataforma::zip::ErroZip&) {
    if (fs::exists(figuras) && !fs::is_empty(figuras)) std::abort();
  }
  return 0;
}

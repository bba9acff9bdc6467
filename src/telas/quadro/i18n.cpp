// Translation tables: loading with the fall-back rules, the lookup and the
// placeholder filling. The state is one immutable snapshot behind a mutex;
// loads replace the pointer, lookups copy it.
#include "telas/quadro/i18n.h"

#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "comum/json.h"
#include "comum/python.h"
#include "fundacao/base.h"
#include "fundacao/configuracao.h"

namespace vorelian::telas {

namespace fs = std::filesystem;

namespace {

// Turns keys into on-screen texts through a table that `carregar` fills from disk and `t` reads.
// Reading and parsing happen outside the lock, which covers just the copy or swap of a pointer, so
// a slow load does not hold lookups up. One brace scanner serves both the filling in `t` and the
// name listing in `campos_do_texto`, so the two accept and reject the same texts.
struct Estado {
  std::string idioma = "pt";
  std::unordered_map<std::string, std::string> textos;  // key -> text
};

// A static inside a function is built on first use, thread-safely, so a lookup made while other
// globals are still being initialised finds it ready.
std::mutex& mutex_estado() {
  static std::mutex mutex;
  return mutex;
}

// Hands out the shared pointer itself, so callers must hold the mutex. It starts at an empty table
// and is never null.
std::shared_ptr<const Estado>& estado_guardado() {
  static std::shared_ptr<const Estado> estado = std::make_shared<const Estado>();
  return estado;
}

// The returned copy keeps its table alive for the caller even when a load swaps in another
// meanwhile.
std::shared_ptr<const Estado> estado_atual() {
  std::lock_guard trava(mutex_estado());
  return estado_guardado();
}

void publicar(std::shared_ptr<const Estado> novo) {
  std::lock_guard trava(mutex_estado());
  estado_guardado() = std::move(novo);
}

}  // namespace

std::string idioma_guardado(const nlohmann::ordered_json& cfg) {
  // On a value that is not an object `find` gives end(), so a null or an array also reads as "pt".
  const auto item = cfg.find("idioma");
  if (item == cfg.end() || !item->is_string()) return "pt";
  return item->get<std::string>();
}

namespace {

// The code names a file only as a plain name: a stored or passed code must
// not lead the read outside the language folder.
bool codigo_seguro(std::string_view codigo) {
  // The explicit length 3 keeps the NUL in the set of refused characters; without it the literal
  // would end there. "pt" passes, "a/b" and ".." do not.
  return !codigo.empty() && codigo != "." && codigo != ".." &&
         codigo.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool existe(const fs::path& caminho) {
  std::error_code erro;
  // The overload with an error code does not throw for a path that cannot be examined; it answers
  // false, which sends `carregar` to "pt".
  return fs::exists(caminho, erro);
}

std::unordered_map<std::string, std::string> ler_textos(const fs::path& arquivo) {
  std::unordered_map<std::string, std::string> textos;
  const comum::LeituraJson leitura = comum::ler_json(arquivo);
  if (leitura.estado != comum::EstadoLeitura::ok || !leitura.valor.is_object()) return textos;
  for (const auto& [chave, valor] : leitura.valor.items()) {
    if (valor.is_string()) textos.emplace(chave, valor.get<std::string>());
  }
  return textos;
}

// Walks `texto` by the placeholder rules, handing literal pieces and names to
// the callbacks. False on a malformed brace, or when `campo` returns false.
template <typename Literal, typename Campo>
bool percorrer(std::string_view texto, Literal literal, Campo campo) {
  size_t i = 0;
  while (i < texto.size()) {
    const size_t chave = texto.find_first_of("{}", i);
    if (chave == std::string_view::npos) {
      literal(texto.substr(i));
      break;
    }
    literal(texto.substr(i, chave - i));
    // Doubling is tested first, so "{{nome}}" gives the literals "{", "nome" and "}" and no name
    // at all.
    const bool dobrada = chave + 1 < texto.size() && texto[chave + 1] == texto[chave];
    if (dobrada) {
      literal(texto.substr(chave, 1));
      i = chave + 2;
      continue;
    }
    if (texto[chave] == '}') return false;
    const size_t fim = texto.find_first_of("{}", chave + 1);
    // Refuses "{nome" (never closed), "{a{b}" (nested) and "{}" (no name).
    if (fim == std::string_view::npos || texto[fim] == '{' || fim == chave + 1) return false;
    if (!campo(texto.substr(chave + 1, fim - chave - 1))) return false;
    // In "Oi {nome}!" the braces are at 3 and 8: the name is the 4 bytes from 4, and the walk
    // resumes at 9 with "!".
    i = fim + 1;
  }
  return true;
}

std::optional<std::string> preencher(std::string_view texto, const ValoresNomeados& valores) {
  std::string resultado;
  const bool ok = percorrer(
      texto, [&](std::string_view pedaco) { resultado += pedaco; },
      [&](std::string_view nome) {
        // Names must match byte for byte, spaces included; when a name is given twice the first
        // value wins.
        for (const auto& [nome_valor, valor] : valores) {
          if (nome_valor == nome) {
            resultado += comum::py_str(valor);
            return true;
          }
        }
        return false;
      });
  // Pieces handled before the failure are already in `resultado`, so the partial text is dropped.
  if (!ok) return std::nullopt;
  return resultado;
}

}  // namespace

fs::path PASTA_IDIOMAS() {
  return PASTA_DADOS() / "idiomas";
}

void carregar(std::string_view idioma) {
  auto novo = std::make_shared<Estado>();
  novo->idioma = idioma.empty() ? idioma_guardado(ler_config()) : std::string(idioma);
  fs::path arquivo = PASTA_IDIOMAS() / (novo->idioma + ".json");
  // The name test runs first, so the disk is not asked about a path made from a refused code.
  if (!codigo_seguro(novo->idioma) || !existe(arquivo)) {
    novo->idioma = "pt";
    arquivo = PASTA_IDIOMAS() / "pt.json";
  }
  novo->textos = ler_textos(arquivo);
  publicar(std::move(novo));
}

void definir_idioma(std::string_view idioma) {
  alterar_config("idioma", std::string(idioma));
  carregar(idioma);
}

std::string idioma_atual() {
  return estado_atual()->idioma;
}

std::string t(std::string_view chave) {
  const auto estado = estado_atual();
  const auto item = estado->textos.find(std::string(chave));
  return item == estado->textos.end() ? std::string(chave) : item->second;
}

std::string t(std::string_view chave, const ValoresNomeados& valores) {
  std::string texto = t(chave);
  // Returns before the brace rules apply: "{{" stays doubled here but becomes "{" once any value
  // is passed.
  if (valores.empty()) return texto;
  std::optional<std::string> preenchido = preencher(texto, valores);
  return preenchido ? std::move(*preenchido) : texto;
}

std::optional<std::set<std::string>> campos_do_texto(std::string_view texto) {
  std::set<std::string> nomes;
  const bool ok = percorrer(
      texto, [](std::string_view) {},
      [&](std::string_view nome) {
        // Repeats merge: "{a} {b} {a}" gives two names.
        nomes.emplace(nome);
        return true;
      });
  if (!ok) return std::nullopt;
  return nomes;
}

}  // namespace vorelian::telas

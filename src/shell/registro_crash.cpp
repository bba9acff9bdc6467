// The crash event, its message cut short and its paths cut to base names; see
// registro_crash.h.
#include "shell/registro_crash.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "analytics/coletor.h"
#include "analytics/enviador.h"
#include "comum/python.h"
#include "comum/utf8.h"

namespace vorelian {
namespace {

constexpr size_t LIMITE_MENSAGEM = 300;

bool separa_palavra(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '"':
    case '\'':
    case '(':
    case ')':
    case '[':
    case ']':
    case '<':
    case '>':
    case ',':
    case ';':
      return true;
    default:
      return false;
  }
}

bool e_caminho(std::string_view palavra) {
  return !palavra.empty() && (palavra[0] == '/' || palavra[0] == '~' || palavra[0] == '\\');
}

// A path (a word starting at a root or the home folder) becomes its last
// component ("x.csv" for "/home/ana/x.csv", "dados" for "/home/ana/dados/");
// other words ("Tcl/Tk") stay.
std::string sem_pastas(std::string_view palavra) {
  if (!e_caminho(palavra)) return std::string(palavra);
  while (palavra.size() > 1 && (palavra.back() == '/' || palavra.back() == '\\')) {
    palavra.remove_suffix(1);
  }
  const std::string base = comum::nome_base(palavra);
  return base.empty() ? std::string(palavra) : base;
}

// Paths cut to their base names: a bracketed or quoted path (which may hold
// blanks, as the library's error texts write them) as a whole, any other
// word on its own.
std::string mensagem_sem_caminhos(std::string_view texto) {
  std::string saida;
  size_t i = 0;
  while (i < texto.size()) {
    const char c = texto[i];
    if (c == '[' || c == '"' || c == '\'') {
      const size_t fecho = texto.find(c == '[' ? ']' : c, i + 1);
      if (fecho != std::string_view::npos) {
        const std::string_view dentro = texto.substr(i + 1, fecho - i - 1);
        if (e_caminho(dentro)) {
          saida += c + sem_pastas(dentro) + texto[fecho];
          i = fecho + 1;
          continue;
        }
      }
    }
    if (separa_palavra(c)) {
      saida += c;
      ++i;
      continue;
    }
    size_t fim = i;
    while (fim < texto.size() && !separa_palavra(texto[fim])) ++fim;
    saida += sem_pastas(texto.substr(i, fim - i));
    i = fim;
  }
  return saida;
}

// The first `n` characters, an invalid byte read as U+FFFD: a message from
// a library may hold any bytes, and the event must be valid JSON text.
std::string primeiros_caracteres(std::string_view texto, size_t n) {
  std::string saida;
  for (size_t i = 0; i < texto.size() && n > 0; --n)
    comum::anexar_utf8(saida, comum::proximo_codigo(texto, i));
  return saida;
}

}  // namespace

nlohmann::ordered_json dados_crash(std::string_view tipo, std::string_view mensagem) {
  return {{"tipo", tipo.empty() ? std::string("Unknown") : std::string(tipo)},
          {"mensagem", primeiros_caracteres(mensagem_sem_caminhos(mensagem), LIMITE_MENSAGEM)},
          {"traceback", ""}};
}

std::string nome_tipo(const std::exception& erro) {
  const char* cru = typeid(erro).name();
  int estado = 0;
  std::unique_ptr<char, void (*)(void*)> legivel(
      abi::__cxa_demangle(cru, nullptr, nullptr, &estado), std::free);
  return estado == 0 && legivel ? legivel.get() : cru;
}

void registrar_crash(std::string_view tipo, std::string_view mensagem) noexcept {
  try {
    analytics::coletor::registrar("crash", dados_crash(tipo, mensagem));
    analytics::enviador::tentar_envio();
  } catch (...) {
  }
}

}  // namespace vorelian

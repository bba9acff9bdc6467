// Whole-character BackSpace and Delete; see apagar.h.
#include "plataforma/kit/apagar.h"

#include <string>

#include "plataforma/tk/comandos.h"

namespace vorelian::kit {
namespace {

enum class Sentido { para_tras, para_frente };

// The UTF-16 code unit of a one-unit Tcl text; 0 when empty.
long unidade(const tk::Obj& um) {
  // Tcl's "string index" gives an empty string outside the text. That becomes 0, which is no
  // surrogate, so callers may ask beyond either end and simply find no pair.
  if (tk::chamar("string", "length", um).inteiro() != 1) return 0;
  return static_cast<long>(tk::chamar("scan", um, "%c").inteiro());
}

// True for a high surrogate followed by a low one, in that order: U+1F600 is held as D83D DE00.
bool par(long alto, long baixo) {
  return alto >= 0xD800 && alto <= 0xDBFF && baixo >= 0xDC00 && baixo <= 0xDFFF;
}

// Removes the pair beside the cursor, if there is one; returns whether it did.
bool apagar_par_entrada(const tk::Widget& e, Sentido sentido) {
  if (e("selection", "present").booleano()) return false;
  const long cursor = static_cast<long>(e("index", "insert").inteiro());
  const tk::Obj texto = e("get");
  // With the cursor at 3 after "a" and an emoji, BackSpace looks at units 1 and 2. A cursor at 0
  // or 1 has no room for a pair before it and gives a negative start.
  const long inicio = sentido == Sentido::para_tras ? cursor - 2 : cursor;
  if (inicio < 0) return false;
  const auto em = [&](long k) { return unidade(tk::chamar("string", "index", texto, k)); };
  if (!par(em(inicio), em(inicio + 1))) return false;
  e("delete", inicio, inicio + 2);
  return true;
}

bool apagar_par_texto(const tk::Widget& caixa, Sentido sentido) {
  if (!caixa("tag", "ranges", "sel").itens().empty()) return false;
  const std::string inicio = sentido == Sentido::para_tras ? "insert-2c" : "insert";
  const std::string meio = inicio + "+1c", fim = inicio + "+2c";
  // Tk stops index arithmetic at the ends of the text. With one character or none before the
  // cursor, "insert-2c" and "insert-1c" therefore name the same place, and at the very end
  // "insert" equals "insert+1c".
  if (caixa("compare", inicio, "==", sentido == Sentido::para_tras ? "insert-1c" : "insert+1c")
          .booleano()) {
    return false;  // at the start or the end: no room for a pair
  }
  if (!par(unidade(caixa("get", inicio, meio)), unidade(caixa("get", meio, fim)))) return false;
  caixa("delete", inicio, fim);
  // Tk's own binding will not run after this one, so keeping the cursor in view falls to us.
  caixa("see", "insert");
  return true;
}

}  // namespace

// `interromper` keeps the class binding from deleting a second character after a pair is gone;
// `seguir` hands the key on to it. The handler captures the editor by value because it outlives
// this call.
void apagar_caracteres_inteiros(const tk::Widget& alvo, const tk::Widget& editor, Editor tipo,
                                const tk::Vida& dono) {
  for (const Sentido sentido : {Sentido::para_tras, Sentido::para_frente}) {
    tk::bind(
        alvo, sentido == Sentido::para_tras ? "<BackSpace>" : "<Delete>",
        [editor, tipo, sentido](const tk::Evento&) {
          // An editor that is disabled or read-only is left to Tk's own rules.
          if (editor("cget", "-state").texto() != "normal") return tk::Fluxo::seguir;
          const bool feito = tipo == Editor::entrada ? apagar_par_entrada(editor, sentido)
                                                     : apagar_par_texto(editor, sentido);
          return feito ? tk::Fluxo::interromper : tk::Fluxo::seguir;
        },
        dono);
  }
}

}  // namespace vorelian::kit

// How the experiment editor stores the record it built: the edited entry is
// replaced under its own id, a new experiment first gets an entry from the
// store. Kept across presses of the save button by the editor screen, so that
// an entry created by a press whose second write failed is reused by the next
// press instead of leaving a second one behind.
//
// The stored entry may hold keys the editor neither shows nor writes (the
// availability flag, keys brought by a package); they are read back from the
// entry and kept after the editor's own keys, so saving a hidden experiment
// never makes it visible again.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "dados/gerenciador.h"

namespace vorelian::telas::editor {

using Json = nlohmann::ordered_json;

struct ResultadoGravacao {
  std::optional<Json> registro;  // what was stored; empty when it failed
  std::string erro;              // the error box's text when it failed
};

class GravacaoEditor {
 public:
  // `experimento_aberto`: the record the editor was opened with, or null.
  GravacaoEditor(std::string ambiente, Json experimento_aberto);

  // Stores `registro` (the editor's 11 keys). A failure of the store is
  // caught and returned as a text; nothing is left half done that a further
  // call would repeat.
  ResultadoGravacao gravar(dados::Gerenciador& loja, Json registro);

 private:
  std::string ambiente_;
  Json aberto_;
  std::optional<Json> criado_;  // the entry a failed press made
};

}  // namespace vorelian::telas::editor

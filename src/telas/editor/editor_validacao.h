// The experiment editor's checks and the records it builds from the form.
//
// A save checks the name, then every phase in three passes (times and time
// limit; figures, criteria and schedule parameters; target figure) and lists
// every problem at once; the pre-test runs the name check and the first and
// third passes only. Problem texts come from the translation files, except
// the target-figure texts, which are fixed Portuguese.
//
// Both run the session's own check of values too large to run, so that what
// the editor accepts, the session runs.
//
// Single-valued and list parameters and the ending criteria must be whole
// numbers, because the session engine reads them so: a value the engine
// would replace by its default is refused here instead of being run as
// something else.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "telas/editor/editor_fase.h"

namespace vorelian::telas::editor {

// The form's header fields as their widgets hold them.
struct CamposExperimento {
  std::string nome;
  std::string nome_exibido;
  std::string descricao;   // the text box's whole text
  std::string instrucoes;  // the instruction gallery's text
};

enum class Verificacao { salvar, pre_teste };

// The text for the editor's error box: empty when the press may go on; the
// name problem alone; or every problem, each after "• ", one per line.
std::string verificar(const std::string& nome, const std::vector<PainelColetado>& paineis,
                      Verificacao tipo);

// The experiment record with its 11 keys in order; `id` and `criado_em` are
// null until the store gives them.
Json registro_experimento(const CamposExperimento& campos, const std::vector<Json>& fases);

// The trial record of a pre-test, 7 keys; `id` and `criado_em` come from the
// experiment the editor was opened with, null otherwise.
Json registro_pre_teste(const CamposExperimento& campos, const std::vector<Json>& fases,
                        const Json& experimento_aberto);

// Whether an opened experiment counts (not null, not an empty object).
bool experimento_presente(const Json& experimento);

}  // namespace vorelian::telas::editor

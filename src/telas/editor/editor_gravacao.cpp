// Saving of the experiment editor; see editor_gravacao.h.
#include "telas/editor/editor_gravacao.h"

#include <chrono>
#include <exception>

#include "comum/python.h"
#include "comum/tempo.h"
#include "sessao/valores.h"
#include "telas/editor/editor_validacao.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas::editor {

namespace {

// The stored entry of this id, or an empty object.
Json entrada_armazenada(dados::Gerenciador& loja, std::string_view ambiente, const Json& id) {
  // Ids are compared as JSON values, so the number 3 and the text "3" do not match, and the first
  // match wins when an id is listed twice.
  for (Json& entrada : loja.listar(ambiente)) {
    const Json* v = sessao::campo(entrada, "id");
    if (v && *v == id) return std::move(entrada);
  }
  return Json::object();
}

}  // namespace

GravacaoEditor::GravacaoEditor(std::string ambiente, Json experimento_aberto)
    : ambiente_(std::move(ambiente)), aberto_(std::move(experimento_aberto)) {}

ResultadoGravacao GravacaoEditor::gravar(dados::Gerenciador& loja, Json registro) {
  try {
    const Json* id_aberto = experimento_presente(aberto_) ? sessao::campo(aberto_, "id") : nullptr;
    Json origem;
    // An opened record whose id is missing or false by `py_verdadeiro`, such as null, takes the
    // new-experiment path.
    if (id_aberto && comum::py_verdadeiro(*id_aberto)) {
      origem = aberto_;
    } else {
      // When `criar` throws, `criado_` stays empty and the next press tries again; once set it is
      // kept after a successful save too, so later presses write to the same entry.
      if (!criado_) criado_ = loja.criar(ambiente_, registro["nome"].get<std::string>());
      origem = *criado_;
    }
    const Json id = origem["id"];
    const Json armazenada = entrada_armazenada(loja, ambiente_, id);

    // An imported record may lack its creation date: the stored one, else now.
    Json criado_em = nullptr;
    for (const Json* fonte : std::initializer_list<const Json*>{&origem, &armazenada})
      if (const Json* v = sessao::campo(*fonte, "criado_em"); v && criado_em.is_null()) criado_em = *v;
    if (criado_em.is_null())
      criado_em = comum::formatar_local(std::chrono::system_clock::now(), "%d/%m/%Y %H:%M");
    registro["id"] = id;
    registro["criado_em"] = criado_em;
    // Only absent keys are copied, so the editor's values win over the stored ones. A key holding
    // null counts as present and would not be filled in here.
    for (const auto& [chave, valor] : armazenada.items())
      if (!registro.contains(chave)) registro[chave] = valor;

    loja.salvar(ambiente_, registro);
    return {std::move(registro), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, t("editor.erro_salvar", {{"erro", e.what()}})};
  }
}

}  // namespace vorelian::telas::editor

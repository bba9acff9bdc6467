// The settings file "config.json" in the data folder: a handful of
// machine-wide preferences (window mode, results folder, language, start
// counter, example-import flag, usage-data choice). It is read anew at every
// use, never cached, so a value one part writes is what the next reader sees.
// Every writer reads the whole file, changes its own key and writes the whole
// object back, so members written by others (or by hand) survive; one
// process-wide lock holds each such read-modify-write whole, since the
// start-up example import writes from a thread of its own while the
// interface thread writes other keys.
//
// Keys, with the value a reader uses when the key is absent or the file is
// missing or damaged:
//   modo_janela              "tela_cheia" or "maximizado"          "tela_cheia"
//   sessoes_total            number of program starts               0
//   exemplos_importados      true once the examples were imported   false
//   pasta_csv                results folder; absent, null or ""     no folder
//   idioma                   "pt", "en" or "es"                     "pt"
//   analytics                usage events recorded and sent         true
//   analytics_consent_shown  the usage-data question was shown      false
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string_view>

namespace vorelian {

// PASTA_DADOS / "config.json".
std::filesystem::path caminho_config();

// The whole settings object; an empty object when the file is missing,
// unreadable, not UTF-8, not JSON or not a JSON object. A damaged file is
// kept aside first (comum/danificado.h: stderr names it, and the screen that
// asks the results folder again says so). Never throws.
nlohmann::ordered_json ler_config();

// Writes `cfg` (a JSON object) as the whole file, indented by 2 with
// non-ASCII characters kept, replacing the old file in one step. Creates the
// data folder when missing. Throws std::system_error when the write fails
// (a read-only file included) and std::runtime_error when the file holds
// valid JSON that is not an object, or is damaged and cannot be kept aside,
// leaving the old file as it was in these cases (a damaged file kept aside
// is replaced); std::invalid_argument when `cfg` is not an object.
void salvar_config(const nlohmann::ordered_json& cfg);

enum class CriarPasta { sim, nao };

// Read-modify-write of one key: reads the file by the reading rule above, sets
// `chave` (a new key goes last) and writes the whole object back. When the
// file was damaged, the result holds only this key. With
// CriarPasta::nao a missing data folder makes the write fail instead of being
// created. Throws as salvar_config.
void alterar_config(std::string_view chave, nlohmann::ordered_json valor,
                    CriarPasta criar = CriarPasta::sim);

// A read-modify-write of its own: `mudar` gets the object as read (by the
// reading rule above) and returns whether to write it back. Throws as
// salvar_config, and what `mudar` throws, writing nothing then.
void atualizar_config(const std::function<bool(nlohmann::ordered_json&)>& mudar,
                      CriarPasta criar = CriarPasta::sim);

}  // namespace vorelian

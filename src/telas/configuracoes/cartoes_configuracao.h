// The settings cards that the technician screen shows (and that the
// experiments screen's settings dialog shows too): what each card reads and
// stores, and what it shows for each state. No widgets here: the containers
// build their own and apply these values.
//
// The cards store at once, with no apply step. Their writes of the settings
// file never create the data folder; a failing write throws to the caller,
// which lets the action end there.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace vorelian::telas {

// What a stateful card shows: its state line and its switch button.
struct EstadoCartao {
  std::string texto;        // the state line
  std::string cor_texto;    // ... its colour
  std::string texto_botao;  // the switch button
  std::string cor_botao;
  std::string cor_hover;
  bool operator==(const EstadoCartao&) const = default;
};

// Results folder. The stored `pasta_csv`, or "" when none is stored (absent,
// null, false, 0, empty) or the settings cannot be read.
std::string ler_pasta_csv();
// Creates `pasta` when missing, then stores it as `pasta_csv`. Throws when
// the settings file cannot be written (the data folder is not created).
void salvar_pasta_csv(const std::string& pasta);

// Window mode. The stored `modo_janela`, "tela_cheia" when absent or when the
// settings cannot be read; any other stored value is passed on as it is.
nlohmann::ordered_json ler_modo();
// Stores `modo` as `modo_janela`. Throws as salvar_pasta_csv.
void salvar_modo(const std::string& modo);
// What the card shows for a stored mode: only "tela_cheia" is full screen.
EstadoCartao estado_modo(const nlohmann::ordered_json& modo);

// Usage data: what the card shows while it is on or off.
EstadoCartao estado_dados_uso(bool ativo);

// One press of the update card's check button, as the worker hands it over.
struct ResultadoUpdate {
  std::optional<nlohmann::ordered_json> linha;  // the backend's version row, if any
  bool erro = false;                           // the exchange failed
};
// Asks the backend for its version row. Blocks up to 8 s: worker threads only.
ResultadoUpdate consultar_update();

// What the update card's status box shows for a result.
struct StatusUpdate {
  std::string fundo;      // the box's fill
  std::string texto;
  std::string cor_texto;
  bool mais_nova = false;  // a newer version is offered
  std::string versao;      // the offered version (when mais_nova)
  std::string url;         // its installer address, "" when the row has none
};
StatusUpdate status_update(const ResultadoUpdate& resultado, const std::string& versao_atual);

}  // namespace vorelian::telas

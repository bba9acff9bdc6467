// The results file of a session: one CSV text file holding who ran what and
// when, the configuration of every phase and the three tables the engine
// recorded (per second of display, per second of blank screen, between-phase
// answers). Researchers open it in spreadsheets, so its form is fixed to the
// byte: UTF-8 with a byte-order mark, CR LF after every row, minimal quoting.
//
// Results are never lost or overwritten: the file is written whole to a
// temporary in the results folder and renamed into a name nobody holds yet.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sessao/motor.h"

namespace vorelian::sessao {

using RelogioParede = std::chrono::system_clock;

// What the file needs besides the engine's run state.
struct IdentificacaoSessao {
  Json experimento = Json::object();   // the experiment record (`nome_exibido`, `nome`)
  std::string participante{};          // the pseudonym as typed
  Json instalacao{};                   // the installation identity; null when none
  std::string host{};                  // the computer's host name
  RelogioParede::time_point inicio{};  // when the session screen was built
};

// The whole file written at `fim`; dates and times are local.
std::string gerar_csv(const IdentificacaoSessao& id, const MotorSessao& motor,
                      RelogioParede::time_point fim);

// The schedule parameter text of a phase record ("media=5s", "3resp/4s", "—").
std::string param_esquema(const Json& fase);

// The file name for a save at `fim`, without the ".csv" extension:
// "<pseudonym>_<YYYYmmdd_HHMMSS>", or "pre_teste_<experiment>_<...>" in a
// pre-test. Characters that folders refuse or that confuse other systems
// (\ / : " * ? < > | space, and control characters) become "_", and the
// name part is cut on a character boundary so that the name with a
// "_<n>.csv" ending stays within the file system's limit.
std::string nome_base_resultados(const IdentificacaoSessao& id, bool pre_teste,
                                 RelogioParede::time_point fim);

// True when `pasta` can be created (with its parents) and a fresh file made
// in it. The probe file has a name of its own and is created exclusively,
// so no file of the user's is ever opened or removed. Never throws.
bool pasta_gravavel(const std::filesystem::path& pasta);

// "Resultados_Vorelian" in the home folder's "Documents", or in the home
// folder itself when it has no such folder. Not created here.
std::filesystem::path pasta_padrao_resultados();

// The folder to save into: `configurada` (the settings' choice; empty for
// none) when it can be created and a fresh file can be made in it, else the
// default folder, created when missing. Throws std::filesystem::filesystem_error
// when the default folder cannot be created.
std::filesystem::path pasta_csv_valida(std::string_view configurada);

// Writes the results into `pasta` under the first free name of
// `nome_base` + ".csv", `nome_base` + "_2.csv", ... and returns its path. The
// folder must exist. Throws std::system_error; no partial file is left.
std::filesystem::path gravar_resultados(const std::filesystem::path& pasta,
                                        const std::string& nome_base, std::string_view conteudo);

// Where a results file went.
struct ArquivoSalvo {
  std::filesystem::path caminho;
  // The configured folder when it could not be written and the file went to
  // the default folder instead; empty otherwise.
  std::filesystem::path pasta_recusada{};
  bool operator==(const ArquivoSalvo&) const = default;
};

// Saves the session's results at the current time: into `escolhida` when
// given (created when missing), else into pasta_csv_valida(configurada),
// falling back to the default folder when writing there fails. Throws
// (std::system_error or filesystem_error) when nothing could be saved.
ArquivoSalvo salvar_csv(const IdentificacaoSessao& id, const MotorSessao& motor,
                        std::string_view configurada,
                        const std::optional<std::filesystem::path>& escolhida,
                        RelogioParede::time_point agora = RelogioParede::now());

}  // namespace vorelian::sessao

// The installation identity: who the installation belongs to (the
// institution name) and which machine it runs on (a fingerprint worked out
// from the hardware at every start, and the machine number). The institution
// name and the machine number live in "instalacao.json" in the data folder;
// the fingerprint is never stored.
//
// The laboratory group key comes from it: machines of one institution share
// the institution name and so see each other's experiments, while a machine
// without an institution forms a group of its own under its fingerprint.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "plataforma/sistema/hardware.h"

namespace vorelian {

// PASTA_DADOS / "instalacao.json".
std::filesystem::path caminho_instalacao();

// The machine fingerprint: 64 lower-case hexadecimal digits, the SHA-256 of
// the answers of the three hardware queries (a helper program among them is
// limited to 5 s). A failed query only empties its part; when all three fail,
// the host name and the user name take their place. Never throws on the
// queries' account.
std::string obter_fingerprint(const std::vector<sistema::ConsultaHardware>& consultas);
// This machine's fingerprint, worked out once per process (the hardware does
// not change under a running program); callers on other threads wait for
// the first.
std::string obter_fingerprint();

// The identity record {"instituicao", "fingerprint", "numero_maquina"}: the
// file's institution ("" when absent or null) and machine number (1 when
// absent or null) with the given fingerprint, this machine's by default. A
// missing or damaged file, or one that holds no object, counts as empty; a
// damaged one is kept aside (comum/danificado.h), and the screens that show
// the institution say so. Writes nothing else.
nlohmann::ordered_json carregar_instalacao(const std::string& fingerprint = obter_fingerprint());

// Sets "instituicao" in the file to `nova_inst`, keeping every other member
// in its place; a missing file is created (with the data folder) holding
// only that member, and so is a damaged one once it is kept aside (one that
// cannot be is left as it is). Returns whether the file was written; never
// throws.
bool atualizar_instituicao_no_cache(std::string_view nova_inst);

// The laboratory group key of an identity record: its institution when that
// is non-empty text, else its fingerprint, else "".
std::string grupo(const nlohmann::ordered_json& instalacao);

// The identity of this installation for the running program, the one place
// every screen and service asks for it: empty until start-up has loaded it,
// then changed only by a rename, made here or followed from another machine
// (sync/renomeacao.h). Safe on any thread; a reader sees the old name or the
// new one, never a mixture.
void definir_instalacao(nlohmann::ordered_json registro);
nlohmann::ordered_json instalacao_em_vigor();
// The institution in force ("" when none) and the group key it gives.
std::string instituicao_em_vigor();
std::string grupo_da_instalacao();
// Sets the institution in force (the file is the caller's).
void definir_instituicao_em_vigor(const std::string& nome);

// Where the damaged identity file of this run was kept, while no institution
// is in force: the machine is then out of its laboratory until the name is
// set again.
std::optional<std::filesystem::path> instalacao_danificada();

}  // namespace vorelian

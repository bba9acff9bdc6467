// The list of content packages this installation has installed: the file
// "pacotes_instalados.json" in the data folder, {"instalados": [keys]} with
// the keys sorted and without repeats, indented by 2. Keys are only ever
// added. Installations may finish at the same time, so every read-add-write
// runs under one lock of the process, and the file is rewritten through a
// temporary file, so a crash never leaves it truncated.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>

namespace vorelian::atualizacao::pacotes {

// PASTA_DADOS() / "pacotes_instalados.json".
std::filesystem::path caminho_instalados();

// The installed key of a catalogue row: its `id`, "-v" and its `versao`, each
// as Python's str() gives it (a text unchanged, a whole number as its
// digits): id 7 with versao "1.2" is "7-v1.2". Throws std::invalid_argument
// when the row is not an object or lacks either key.
std::string chave(const nlohmann::ordered_json& pacote);

// The installed keys; empty when the file is missing, damaged or not an
// object whose "instalados" is a list. Never throws.
std::set<std::string> ler_instalados();

// Adds `chave` to the list and rewrites the file (a damaged file is replaced
// by one holding only the new key). Throws std::system_error when the file
// cannot be written.
void gravar_instalado(const std::string& chave);

// The installed keys of the content packages whose experiments this
// installation holds (their `pacote_conteudo`, in the lists and recycle bins
// of both environments). A list that cannot be read counts for nothing.
std::set<std::string> chaves_presentes();

}  // namespace vorelian::atualizacao::pacotes

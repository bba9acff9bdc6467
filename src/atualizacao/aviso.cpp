// The update notice file (see aviso.h): its kind, its version and the
// process it is for, one line each. A process is named by its id and its
// start time, which execv keeps and a reused id does not share.
#include "atualizacao/aviso.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "atualizacao/versao_programa.h"
#include "comum/arquivo.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;
using Tipo = AvisoAtualizacao::Tipo;

constexpr std::array<std::pair<Tipo, std::string_view>, 5> NOMES_AVISO = {{
    {Tipo::aplicada, "aplicada"},
    {Tipo::desfeita, "desfeita"},
    {Tipo::pendente, "pendente"},
    {Tipo::recusada, "recusada"},
    {Tipo::descartada, "descartada"},
}};
constexpr std::uint64_t LIMITE_AVISO = 160;
constexpr std::uint64_t LIMITE_STAT = 4096;

// "<pid>:<start time>" of the running process `pid`, or "" when there is none.
std::string marca_processo(const std::string& pid) {
  std::string stat;
  try {
    stat = comum::ler_arquivo_regular("/proc/" + pid + "/stat", LIMITE_STAT);
  } catch (const std::system_error&) {
    return "";
  }
  // The command name, in brackets, may hold anything: fields count from its end.
  const size_t fim_nome = stat.rfind(')');
  if (fim_nome == std::string::npos) return "";
  std::vector<std::string_view> campos;
  std::string_view resto = std::string_view(stat).substr(fim_nome + 1);
  while (!resto.empty()) {
    const size_t inicio = resto.find_first_not_of(' ');
    if (inicio == std::string_view::npos) break;
    resto.remove_prefix(inicio);
    const size_t fim = std::min(resto.find(' '), resto.size());
    campos.push_back(resto.substr(0, fim));
    resto.remove_prefix(fim);
  }
  // The start time is field 22; the state, field 3, is the first after the name.
  if (campos.size() < 20 || campos[0] == "Z") return "";
  return pid + ":" + std::string(campos[19]);
}

std::string minha_marca() {
  return marca_processo(std::to_string(::getpid()));
}

std::vector<std::string_view> linhas(std::string_view texto) {
  std::vector<std::string_view> r;
  while (!texto.empty()) {
    const size_t fim = std::min(texto.find('\n'), texto.size());
    r.push_back(texto.substr(0, fim));
    texto.remove_prefix(std::min(fim + 1, texto.size()));
  }
  return r;
}

}  // namespace

void deixar_aviso(const fs::path& instalacao, const AvisoAtualizacao& aviso) {
  const auto nome = std::find_if(NOMES_AVISO.begin(), NOMES_AVISO.end(),
                                 [&](const auto& n) { return n.first == aviso.tipo; });
  comum::escrever_atomico(
      instalacao / ARQUIVO_AVISO,
      std::string(nome->second) + "\n" + aviso.versao + "\n" + minha_marca() + "\n");
}

void remover_temporarios_aviso(const fs::path& instalacao) {
  const std::string prefixo = std::string(ARQUIVO_AVISO) + ".tmp";
  std::error_code erro;
  for (fs::directory_iterator it(instalacao, erro), fim; !erro && it != fim; it.increment(erro))
    if (it->path().filename().string().starts_with(prefixo)) {
      std::error_code ignorado;
      fs::remove(it->path(), ignorado);  // a link itself, never what it names
    }
}

std::optional<AvisoAtualizacao> tomar_aviso(const fs::path& instalacao) {
  const fs::path arquivo = instalacao / ARQUIVO_AVISO;
  std::string texto;
  std::error_code ignorado;
  try {
    texto = comum::ler_arquivo_regular(arquivo, LIMITE_AVISO);
  } catch (const std::system_error& e) {
    if (e.code() != std::errc::no_such_file_or_directory) {
      std::cerr << "Vorelian: an update notice that is not ours was dropped: " << e.what() << '\n';
      fs::remove(arquivo, ignorado);  // a link itself, never what it names
    }
    return std::nullopt;
  }
  const std::vector<std::string_view> partes = linhas(texto);
  // An older program's notice names no process: it is anyone's.
  const std::string_view dono = partes.size() >= 3 ? partes[2] : std::string_view();
  const std::string_view pid = dono.substr(0, dono.find(':'));
  const bool pid_legivel =
      !pid.empty() && pid.size() < 12 &&
      std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (pid_legivel && dono != minha_marca() && marca_processo(std::string(pid)) == dono)
    return std::nullopt;  // for a program that runs
  fs::remove(arquivo, ignorado);
  if (partes.empty() || partes.size() > 3 || (!dono.empty() && !pid_legivel)) return std::nullopt;
  const std::string_view versao = partes.size() >= 2 ? partes[1] : std::string_view();
  const auto tipo = std::find_if(NOMES_AVISO.begin(), NOMES_AVISO.end(),
                                 [&](const auto& n) { return n.second == partes[0]; });
  if (tipo == NOMES_AVISO.end() || !versao_legivel(versao)) return std::nullopt;
  return AvisoAtualizacao{tipo->first, std::string(versao)};
}

}  // namespace vorelian::atualizacao

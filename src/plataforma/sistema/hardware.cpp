// Linux sources of the hardware identity. Disk serials come from the device
// database (readable by every user) through lsblk; the board serial from the
// firmware tables, which only an administrator may read, so for a normal
// user that query fails and counts as empty; the processor identity is its
// vendor, family, model and stepping, which stay put across microcode
// updates. Absolute program paths keep PATH out of the picture.
#include "plataforma/sistema/hardware.h"

#include <array>

#include "comum/arquivo.h"
#include "plataforma/sistema/processo.h"

namespace vorelian::sistema {
namespace {

std::optional<std::string> ler(const char* caminho) {
  try {
    return comum::ler_arquivo(caminho);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool eh_espaco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<std::string> identidade_processador(std::string_view cpuinfo) {
  constexpr std::array<std::string_view, 4> CHAVES = {"vendor_id", "cpu family", "model",
                                                      "stepping"};
  std::string linhas;
  int achadas = 0;
  size_t inicio = 0;
  while (achadas < 4 && inicio < cpuinfo.size()) {
    size_t fim = cpuinfo.find('\n', inicio);
    if (fim == std::string_view::npos) fim = cpuinfo.size();
    const std::string_view linha = cpuinfo.substr(inicio, fim - inicio);
    inicio = fim + 1;
    for (std::string_view chave : CHAVES) {
      if (!linha.starts_with(chave)) continue;
      size_t i = chave.size();
      while (i < linha.size() && eh_espaco(linha[i])) ++i;
      if (i < linha.size() && linha[i] == ':') {
        linhas.append(linha).push_back('\n');
        ++achadas;
        break;
      }
    }
  }
  if (achadas == 0) return std::nullopt;
  return linhas;
}

std::vector<ConsultaHardware> consultas_hardware() {
  return {
      [](std::chrono::milliseconds limite) -> std::optional<std::string> {
        ResultadoProcesso r = executar_processo(
            {"/usr/bin/lsblk", "--nodeps", "--noheadings", "--output", "SERIAL"}, limite);
        if (!r.sucesso()) return std::nullopt;
        return std::move(r.saida);
      },
      [](std::chrono::milliseconds) { return ler("/sys/class/dmi/id/board_serial"); },
      [](std::chrono::milliseconds) -> std::optional<std::string> {
        const auto cpuinfo = ler("/proc/cpuinfo");
        return cpuinfo ? identidade_processador(*cpuinfo) : std::nullopt;
      },
  };
}

}  // namespace vorelian::sistema

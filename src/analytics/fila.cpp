// The usage-event queue file under one process-wide lock. To remove exactly
// the lines a send read, the lock also guards a count of every line that has
// left the head of the queue in this process (dropped at the limit or removed
// after a send): a read notes that count, and at removal the difference tells
// how many of the lines read are already gone.
#include "analytics/fila.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/python.h"

namespace vorelian::analytics::fila {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

std::mutex trava;
std::uint64_t saidas_da_cabeca = 0;  // guarded by `trava`; only grows

using Linhas = std::vector<std::string>;

// Lines without their breaks; "\n", "\r\n" and a lone "\r" all end a line, and
// a last line without a break still counts.
Linhas separar_linhas(std::string_view texto) {
  Linhas linhas;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    const size_t fim = texto.find_first_of("\r\n", inicio);
    if (fim == std::string_view::npos) {
      linhas.emplace_back(texto.substr(inicio));
      break;
    }
    linhas.emplace_back(texto.substr(inicio, fim - inicio));
    const bool crlf = texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n';
    inicio = fim + (crlf ? 2 : 1);
  }
  return linhas;
}

// The queue's lines; none when there is no file. Throws when it cannot be read.
Linhas ler_linhas(const fs::path& caminho) {
  std::error_code erro;
  if (!fs::exists(caminho, erro) && !erro) return {};
  return separar_linhas(comum::ler_arquivo(caminho));
}

void escrever_linhas(const fs::path& caminho, const Linhas& linhas) {
  std::string conteudo;
  for (const std::string& linha : linhas) conteudo += linha + '\n';
  comum::escrever_atomico(caminho, conteudo);
}

std::optional<ordered_json> decodificar(const std::string& linha) {
  comum::LeituraJson leitura = comum::analisar_json(linha);
  if (leitura.estado != comum::EstadoLeitura::ok) return std::nullopt;
  return std::move(leitura.valor);
}

}  // namespace

fs::path ARQUIVO_FILA() {
  return PASTA_DADOS() / "analytics_queue.jsonl";
}

void registrar(const ordered_json& evento) {
  try {
    const std::string nova = comum::json_linha(evento);
    std::lock_guard bloqueio(trava);
    const fs::path caminho = ARQUIVO_FILA();
    Linhas linhas = ler_linhas(caminho);
    const size_t descartar = linhas.size() >= LIMITE ? linhas.size() - (LIMITE - 1) : 0;
    linhas.erase(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(descartar));
    linhas.push_back(nova);
    escrever_linhas(caminho, linhas);
    saidas_da_cabeca += descartar;
  } catch (const std::exception&) {
    // Recording never interrupts its caller; the event is lost.
  }
}

Leitura ler_todos() {
  try {
    std::lock_guard bloqueio(trava);
    const Linhas linhas = ler_linhas(ARQUIVO_FILA());
    Leitura leitura;
    for (const std::string& linha : linhas) {
      if (comum::py_strip(linha).empty()) continue;
      std::optional<ordered_json> registro = decodificar(linha);
      if (!registro) return {};
      leitura.registros.push_back(std::move(*registro));
    }
    if (leitura.registros.empty()) return {};
    leitura.primeira = saidas_da_cabeca;
    leitura.linhas = linhas.size();
    return leitura;
  } catch (const std::exception&) {
    return {};
  }
}

void limpar(const Leitura& lidos) {
  try {
    std::lock_guard bloqueio(trava);
    const std::uint64_t ja_saidas = saidas_da_cabeca - lidos.primeira;
    if (lidos.linhas <= ja_saidas) return;
    const fs::path caminho = ARQUIVO_FILA();
    Linhas linhas = ler_linhas(caminho);
    const size_t remover = std::min<size_t>(lidos.linhas - ja_saidas, linhas.size());
    linhas.erase(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(remover));
    if (linhas.empty()) {
      fs::remove(caminho);
    } else {
      escrever_linhas(caminho, linhas);
    }
    saidas_da_cabeca += remover;
  } catch (const std::exception&) {
    // The lines stay and travel again with the next send.
  }
}

}  // namespace vorelian::analytics::fila

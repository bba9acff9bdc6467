// The queue file under its lock; see fila_arquivo.h.
#include "comum/fila_arquivo.h"

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/python.h"

namespace vorelian::comum {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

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
  try {
    return separar_linhas(ler_arquivo_regular(caminho));
  } catch (const std::system_error& e) {
    if (erro_ausente(e)) return {};
    throw;
  }
}

void escrever_linhas(const fs::path& caminho, const Linhas& linhas) {
  std::string conteudo;
  for (const std::string& linha : linhas) conteudo += linha + '\n';
  escrever_atomico(caminho, conteudo);
}

std::optional<ordered_json> decodificar(const std::string& linha) {
  LeituraJson leitura = analisar_json(linha);
  if (leitura.estado != EstadoLeitura::ok) return std::nullopt;
  return std::move(leitura.valor);
}

// Drops the oldest of `linhas` so that at most `limite` - 1 remain, making
// room for one more; returns how many it dropped.
size_t abrir_espaco(Linhas& linhas, size_t limite) {
  const size_t descartar = linhas.size() >= limite ? linhas.size() - (limite - 1) : 0;
  linhas.erase(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(descartar));
  return descartar;
}

}  // namespace

FilaArquivo::Leitura FilaArquivo::Leitura::primeiros(std::size_t n) const {
  Leitura parte = *this;
  parte.registros.resize(n);
  parte.linhas_ate.resize(n);
  parte.linhas = linhas_ate.at(n - 1);
  return parte;
}

FilaArquivo::FilaArquivo(fs::path caminho, std::size_t limite)
    : caminho_(std::move(caminho)), limite_(limite) {}

FilaArquivo& fila_em(const fs::path& caminho, std::size_t limite) {
  static std::mutex trava;
  // Never freed: a sender thread may still hold one at exit.
  static auto* filas = new std::map<fs::path, std::unique_ptr<FilaArquivo>>();
  std::lock_guard bloqueio(trava);
  std::unique_ptr<FilaArquivo>& fila = (*filas)[caminho];
  if (!fila) fila = std::make_unique<FilaArquivo>(caminho, limite);
  return *fila;
}

void FilaArquivo::registrar(const ordered_json& registro) {
  try {
    const std::string nova = json_linha(registro);
    std::lock_guard bloqueio(trava_);
    const fs::path& caminho = caminho_;
    Linhas linhas = ler_linhas(caminho);
    const size_t descartar = abrir_espaco(linhas, limite_);
    linhas.push_back(nova);
    escrever_linhas(caminho, linhas);
    saidas_da_cabeca_ += descartar;
  } catch (const std::exception&) {
    // Recording never interrupts its caller; the record is lost.
  }
}

FilaArquivo::Leitura FilaArquivo::ler_todos() {
  return ler(Danificada::esvazia);
}

FilaArquivo::Leitura FilaArquivo::ler_validos() {
  return ler(Danificada::pulada);
}

FilaArquivo::Leitura FilaArquivo::ler(Danificada regra) {
  try {
    std::lock_guard bloqueio(trava_);
    const Linhas linhas = ler_linhas(caminho_);
    Leitura leitura;
    for (size_t i = 0; i < linhas.size(); ++i) {
      if (py_strip(linhas[i]).empty()) continue;
      std::optional<ordered_json> registro = decodificar(linhas[i]);
      if (!registro && regra == Danificada::esvazia) return {};
      if (!registro) continue;
      leitura.registros.push_back(std::move(*registro));
      leitura.linhas_ate.push_back(i + 1);
    }
    if (leitura.registros.empty()) return {};
    leitura.primeira = saidas_da_cabeca_;
    leitura.linhas = linhas.size();
    return leitura;
  } catch (const std::exception&) {
    return {};
  }
}

void FilaArquivo::limpar(const Leitura& lidos) { remover(lidos, false); }

void FilaArquivo::afastar(const Leitura& lidos) { remover(lidos, true); }

void FilaArquivo::remover(const Leitura& lidos, bool guardar_todas) {
  try {
    std::lock_guard bloqueio(trava_);
    const std::uint64_t ja_saidas = saidas_da_cabeca_ - lidos.primeira;
    if (lidos.linhas <= ja_saidas) return;
    const fs::path& caminho = caminho_;
    Linhas linhas = ler_linhas(caminho);
    const size_t remover = std::min<size_t>(lidos.linhas - ja_saidas, linhas.size());
    const auto fim_removidas = linhas.begin() + static_cast<std::ptrdiff_t>(remover);
    separar(Linhas(linhas.begin(), fim_removidas), guardar_todas);
    linhas.erase(linhas.begin(), fim_removidas);
    if (linhas.empty()) {
      fs::remove(caminho);
    } else {
      escrever_linhas(caminho, linhas);
    }
    saidas_da_cabeca_ += remover;
  } catch (const std::exception&) {
    // The lines stay and travel again with the next send.
  }
}

fs::path FilaArquivo::danificadas() const {
  fs::path caminho = caminho_;
  caminho += ".danificadas";
  return caminho;
}

void FilaArquivo::separar(const Linhas& linhas, bool todas) {
  Linhas achadas;
  for (const std::string& linha : linhas)
    if (!py_strip(linha).empty() && (todas || !decodificar(linha))) achadas.push_back(linha);
  if (achadas.empty()) return;
  const fs::path destino = danificadas();
  std::cerr << "Vorelian: " << achadas.size() << (todas ? " unsendable" : " damaged")
            << " line(s) of " << caminho_.string();
  try {
    Linhas guardadas = ler_linhas(destino);
    for (const std::string& linha : achadas) {
      abrir_espaco(guardadas, limite_);
      guardadas.push_back(linha);
    }
    escrever_linhas(destino, guardadas);
    std::cerr << " skipped and kept in " << destino.string() << "\n";
  } catch (const std::exception&) {
    std::cerr << " skipped and dropped: " << destino.string() << " cannot be written\n";
  }
}

}  // namespace vorelian::comum

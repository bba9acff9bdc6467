// Writes small PDF files byte by byte for tests: one page per given size
// (in points), each page white with a dark grey box over its middle half, so
// that a rendering can be told apart from a blank picture and its page from
// its size. A page marked `ciclo` is a page-tree node that lists itself: the
// file opens and counts it, but the page cannot be loaded.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vorelian::teste {

struct TamanhoPagina {
  int largura = 0, altura = 0;  // points (1/72 inch)
  bool ciclo = false;
};

inline std::string pdf_cru(const std::vector<TamanhoPagina>& paginas) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> posicoes;
  const auto objeto = [&](const std::string& corpo) {
    posicoes.push_back(pdf.size());
    pdf += std::to_string(posicoes.size()) + " 0 obj\n" + corpo + "\nendobj\n";
  };
  std::string filhos;
  for (size_t i = 0; i < paginas.size(); ++i) filhos += std::to_string(3 + 2 * i) + " 0 R ";
  objeto("<< /Type /Catalog /Pages 2 0 R >>");
  objeto("<< /Type /Pages /Kids [" + filhos + "] /Count " + std::to_string(paginas.size()) + " >>");
  for (size_t i = 0; i < paginas.size(); ++i) {
    const auto [l, a, ciclo] = paginas[i];
    if (ciclo) {
      objeto("<< /Type /Pages /Kids [" + std::to_string(3 + 2 * i) + " 0 R] /Count 1 >>");
      objeto("<< /Length 0 >>\nstream\nendstream");
      continue;
    }
    objeto("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(l) + " " +
           std::to_string(a) + "] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    const std::string conteudo = "0.2 g " + std::to_string(l / 4) + " " + std::to_string(a / 4) +
                                 " " + std::to_string(l / 2) + " " + std::to_string(a / 2) +
                                 " re f\n";
    objeto("<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo +
           "endstream");
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(posicoes.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t p : posicoes) {
    std::string n = std::to_string(p);
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(posicoes.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline void gravar_pdf(const std::filesystem::path& caminho, const std::string& bytes) {
  std::ofstream(caminho, std::ios::binary) << bytes;
}

}  // namespace vorelian::teste

// Small picture fixtures for the imaging tests: a picture of four known
// colour quadrants, written as PPM by hand and turned into any other format
// with the `convert` tool, so every fixture is made by the test itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plataforma/imagem/imagem.h"

namespace vorelian::imagem::teste {

inline constexpr Rgb VERMELHO{220, 20, 30};
inline constexpr Rgb VERDE{20, 200, 40};
inline constexpr Rgb AZUL{30, 40, 210};
inline constexpr Rgb AMARELO{230, 220, 20};

// Top-left red, top-right green, bottom-left blue, bottom-right yellow.
inline ImagemRgb quadrantes(Tamanho tamanho) {
  auto imagem = ImagemRgb::preenchida(tamanho, VERMELHO);
  const int meia_l = tamanho.largura / 2, meia_a = tamanho.altura / 2;
  const Tamanho resto{tamanho.largura - meia_l, tamanho.altura - meia_a};
  imagem.colar(ImagemRgb::preenchida({resto.largura, meia_a}, VERDE), meia_l, 0);
  imagem.colar(ImagemRgb::preenchida({meia_l, resto.altura}, AZUL), 0, meia_a);
  imagem.colar(ImagemRgb::preenchida(resto, AMARELO), meia_l, meia_a);
  return imagem;
}

inline void gravar_ppm(const std::filesystem::path& caminho, const ImagemRgb& imagem) {
  std::ofstream saida(caminho, std::ios::binary);
  saida << "P6\n" << imagem.largura() << " " << imagem.altura() << "\n255\n";
  saida.write(reinterpret_cast<const char*>(imagem.amostras().data()),
              static_cast<std::streamsize>(imagem.amostras().size()));
}

// Runs `convert <argumentos>`; the test fails if the tool does.
inline void converter(const std::string& argumentos) {
  const std::string comando = "convert " + argumentos + " 2>/dev/null";
  ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
}

// Channel-wise distance within `tolerancia` (lossy formats).
inline ::testing::AssertionResult perto(Rgb obtido, Rgb esperado, int tolerancia) {
  const int dr = std::abs(obtido.r - esperado.r), dg = std::abs(obtido.g - esperado.g),
            db = std::abs(obtido.b - esperado.b);
  if (dr <= tolerancia && dg <= tolerancia && db <= tolerancia)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << int(obtido.r) << "," << int(obtido.g) << "," << int(obtido.b)
         << "), expected (" << int(esperado.r) << "," << int(esperado.g) << "," << int(esperado.b)
         << ") within " << tolerancia;
}

}  // namespace vorelian::imagem::teste

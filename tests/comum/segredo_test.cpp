// Overwriting a password's buffers: what a move or a hand-over leaves behind,
// what is past a text's current end, and what a short text leaves inside a
// destroyed object, for texts short enough to live in the object and long
// enough to live on the heap.
#include "comum/segredo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string_view>

namespace vorelian::comum {
namespace {

const std::string CURTA = "s3nh4";  // inside the string object
const std::string LONGA = "uma senha longa de trinta letras";

// Whether the whole buffer of `texto`, up to its capacity, is zero.
bool zerado(const std::string& texto) {
  const std::string_view buffer(texto.data(), texto.capacity());
  return std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '\0'; });
}

TEST(Segredo, NothingOfTheTextStaysWhereItWas) {
  for (const std::string& senha : {CURTA, LONGA}) {
    SCOPED_TRACE(senha);
    std::string lida = senha;
    Segredo tomado(std::move(lida));
    EXPECT_EQ(tomado.texto(), senha);
    EXPECT_TRUE(zerado(lida));

    Segredo movido(std::move(tomado));
    EXPECT_EQ(movido.texto(), senha);
    EXPECT_TRUE(zerado(tomado.texto()));

    Segredo atribuido;
    atribuido = std::move(movido);
    EXPECT_TRUE(zerado(movido.texto()));
    Segredo copia = atribuido;
    copia = Segredo(std::string(CURTA));  // over the old text
    EXPECT_EQ(copia.texto(), CURTA);

    atribuido.apagar();
    EXPECT_TRUE(atribuido.vazio());
    EXPECT_TRUE(zerado(atribuido.texto()));
  }
}

TEST(Segredo, TheWholeCapacityIsOverwritten) {
  std::string texto = LONGA;
  texto.resize(3);  // the rest of the old text is still in the buffer
  apagar_memoria(texto);
  EXPECT_TRUE(texto.empty());
  EXPECT_TRUE(zerado(texto));
}

TEST(Segredo, ADestroyedSegredoLeavesNoShortTextInItsObject) {
  alignas(Segredo) unsigned char memoria[sizeof(Segredo)];
  auto* segredo = new (memoria) Segredo(std::string(CURTA));
  segredo->~Segredo();
  const std::string_view bytes(reinterpret_cast<const char*>(memoria), sizeof memoria);
  EXPECT_EQ(bytes.find(CURTA.substr(0, 3)), std::string_view::npos);
}

}  // namespace
}  // namespace vorelian::comum

// Percent-encoding of paths, forms and query strings.
#include "plataforma/http/codificacao.h"

#include <gtest/gtest.h>

namespace vorelian::http {
namespace {

// Pins the encoders by their exact output. Text is encoded byte by byte as UTF-8, so á becomes
// %C3%A1; the path form keeps the slash and writes a space as %20, while the form style writes %2F
// and a plus sign.
TEST(Codificacao, CaminhoKeepsSlashAndEncodesEverythingElseReserved) {
  EXPECT_EQ(codificar_caminho("Instituto Paraná"), "Instituto%20Paran%C3%A1");
  EXPECT_EQ(codificar_caminho("a/b_c.d-e~f"), "a/b_c.d-e~f");
  EXPECT_EQ(codificar_caminho("x+y&z=1?#%"), "x%2By%26z%3D1%3F%23%25");
}

TEST(Codificacao, FormularioWritesSpaceAsPlusAndEncodesSlash) {
  EXPECT_EQ(codificar_formulario("Escola X"), "Escola+X");
  EXPECT_EQ(codificar_formulario("*:+/"), "%2A%3A%2B%2F");
  EXPECT_EQ(codificar_formulario("São & Co"), "S%C3%A3o+%26+Co");
}

// Pairs come out in list order, unsorted, with values in form style: * becomes %2A and the space a
// plus sign. No pairs give an empty text, and the question mark is left to the caller.
TEST(Codificacao, ConsultaKeepsTheGivenOrder) {
  EXPECT_EQ(montar_consulta({{"select", "*"},
                             {"order", "iniciado_em.desc"},
                             {"limit", "300"},
                             {"iniciado_em", "gte.2025-03-14T17:05:09.520713+00:00"},
                             {"instituicao", "eq.Escola X"},
                             {"ambiente", "eq.aula"}}),
            "select=%2A&order=iniciado_em.desc&limit=300&iniciado_em=gte.2025-03-14T17%3A05%3A09."
            "520713%2B00%3A00&instituicao=eq.Escola+X&ambiente=eq.aula");
  EXPECT_EQ(montar_consulta({}), "");
}

}  // namespace
}  // namespace vorelian::http

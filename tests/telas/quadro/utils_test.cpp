// Keys made from shown texts: accents dropped, other characters as separators.
#include "telas/quadro/utils.h"

#include <gtest/gtest.h>

namespace vorelian::telas {
namespace {

TEST(NormalizarChave, Table) {
  const struct {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"Ação", "acao"},
      {"Straße", "stra_e"},
      {"Fase 2", "fase_2"},
      {" Olá, Mundo! ", "ola_mundo"},
      {"***", ""},
      {"", ""},
      {"Texto + caixa de resposta", "texto_caixa_de_resposta"},
      {"Só texto", "so_texto"},
      {"Manter da fase anterior", "manter_da_fase_anterior"},
      {"A\u0301GUA", "agua"},          // decomposed accent on a capital
      {"ÅNGSTRÖM ø", "angstrom"},      // ø has no ASCII base
      {"nota 🎉 final", "nota_final"},  // a symbol outside the BMP is a separator
      {"ﬁm", "m"},        // only canonical forms decompose: the ligature is a separator
      {"x\xFFy", "x_y"},  // invalid byte
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(normalizar_chave(caso.entrada), caso.esperado) << caso.entrada;
  }
}

}  // namespace
}  // namespace vorelian::telas

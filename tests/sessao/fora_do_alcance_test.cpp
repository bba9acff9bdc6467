// The pre-start check of stored numbers: which values stop a session, and
// which the engine still runs by its own rules.
#include "sessao/fora_do_alcance.h"

#include <gtest/gtest.h>

#include "falsos.h"

namespace vorelian::sessao {
namespace {

using teste::fase;

// Numbers too large, and reinforcer criteria below 1 (which would end the
// phase at its first point), are refused as stored, whatever wrote them; a
// blank criterion is none.
TEST(ForaDoAlcance, ValoresQueASessaoNaoRoda) {
  constexpr Motivo CRITERIO = Motivo::criterio_invalido;
  struct Caso {
    const char* esquema;
    Json params, extra;
    const char* campo;  // nullptr: the phase runs
    Motivo motivo = Motivo::acima_do_maximo;
  } casos[] = {
      {"FR", {{"fr_valor", "1000000000"}}, {}, nullptr},  // the maximum itself runs
      {"FR", {{"fr_valor", "1000000001"}}, {}, "fr_valor"},
      {"FR", {{"fr_valor", "9999999999999999999"}}, {}, "fr_valor"},  // 19 digits
      {"FR", {{"fr_valor", " +99_999_999_999_999_999_999 "}}, {}, "fr_valor"},
      {"FR", {{"fr_valor", 5000000000}}, {}, "fr_valor"},
      {"FR", {{"fr_valor", 18446744073709551615u}}, {}, "fr_valor"},
      {"FR", {{"fr_valor", "-99999999999999999999"}}, {}, nullptr},  // runs as 1
      {"FR", {{"fr_valor", "abc"}}, {}, nullptr},                     // runs as its default
      {"FR", {{"fr_valor", "1e20"}}, {}, nullptr},
      {"VR", {{"vr_media", "3"}, {"vr_lista", "1, 2,99999999999999999999"}}, {}, "vr_lista"},
      {"VR", {{"vr_media", "3"}, {"vr_lista", "1, 2, x"}}, {}, nullptr},
      {"VI", {{"vi_media", "12345678901234"}}, {}, "vi_media"},
      {"VT", {{"vt_lista", ",2000000000,"}}, {}, "vt_lista"},
      {"DRH", {{"drh_janela", "4"}, {"drh_respostas", "4000000000"}}, {}, "drh_respostas"},
      {"Ext", {{"ext_inatividade", "99999999999"}}, {}, "ext_inatividade"},
      {"LAG", {{"lag_n", "99999999999"}}, {}, nullptr},  // held at 8
      {"CRF", {{"fr_valor", "99999999999"}}, {}, nullptr},  // not its schedule's
      {"CRF", {}, {{"n_segundos", 1e12}}, "n_segundos"},
      {"CRF", {}, {{"x_segundos", "99999999999999999999"}}, "x_segundos"},
      {"CRF", {}, {{"criterio_reforcos", "5000000000"}}, "criterio_reforcos"},
      {"CRF", {}, {{"criterio_tempo_min", "10000000000"}}, "criterio_tempo_min"},
      {"CRF", {}, {{"criterio_tempo_min", ""}, {"x_segundos", -5}}, nullptr},
      {"CRF", {}, {{"criterio_reforcos", "0"}}, "criterio_reforcos", CRITERIO},
      {"CRF", {}, {{"criterio_reforcos", " 0 "}}, "criterio_reforcos", CRITERIO},
      {"CRF", {}, {{"criterio_reforcos", -3}}, "criterio_reforcos", CRITERIO},
      {"CRF", {}, {{"criterio_reforcos", "12x"}}, "criterio_reforcos", CRITERIO},
      {"CRF", {}, {{"criterio_reforcos", 2.5}}, "criterio_reforcos", CRITERIO},
      {"CRF", {}, {{"criterio_reforcos", " 1 "}}, nullptr},
      {"CRF", {}, {{"criterio_reforcos", 7}}, nullptr},
      {"CRF", {}, {{"criterio_reforcos", "  "}}, nullptr},
      {"CRF", {}, {{"criterio_reforcos", nullptr}}, nullptr},
      {"Ext", {}, {{"criterio_reforcos", "0"}}, nullptr},  // earns no point
      // A time criterion of 0 or below ends the phase at its first check; one
      // that is no whole number is none.
      {"CRF", {}, {{"criterio_tempo_min", "0"}}, nullptr},
      {"Ext", {}, {{"criterio_tempo_min", -1}}, nullptr},
      {"CRF", {}, {{"criterio_tempo_min", "1,5"}}, nullptr},
  };
  for (const Caso& c : casos) {
    Json f = fase(c.esquema, c.params, c.extra);
    SCOPED_TRACE(f.dump());
    const auto fora = valor_fora_do_alcance(Json::array({fase("CRF"), f}));
    if (!c.campo) {
      EXPECT_EQ(fora, std::nullopt);
      continue;
    }
    ASSERT_TRUE(fora);
    EXPECT_EQ(fora->fase, 2u);
    EXPECT_EQ(fora->esquema, c.esquema);
    EXPECT_EQ(fora->campo, c.campo);
    EXPECT_EQ(fora->motivo, c.motivo);
  }
}

TEST(ForaDoAlcance, NomeiaOValorComoGuardado) {
  const auto fora = valor_fora_do_alcance(
      Json::array({fase("VR", {{"vr_media", "3"}, {"vr_lista", "1,99999999999"}})}));
  ASSERT_TRUE(fora);
  EXPECT_EQ(*fora, (ValorForaDoAlcance{1, "VR", "vr_lista", "1,99999999999"}));
  EXPECT_EQ(valor_fora_do_alcance(Json::object()), std::nullopt);
}

}  // namespace
}  // namespace vorelian::sessao

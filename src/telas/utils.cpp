// Screen helpers. Key normalisation goes through ICU so that decomposition
// and character categories follow the Unicode tables, not a hand-made list.
#include "telas/utils.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <stdexcept>

#include "comum/python.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"

namespace vorelian::telas {

// Two labels are needed because each one is given a single font and colour. Both are packed to the
// left inside a transparent frame, so the halves read as one word and `pady` applies once, to the
// frame.
void criar_titulo_marca(kit::Widget& pai, int font_sz, std::optional<kit::Margem> pady) {
  static const std::string FAMILIA = "Source Serif 4";
  auto& quadro = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  quadro.pack({.pady = pady.value_or(kit::Margem{})});
  kit::criar<kit::Rotulo>(
      quadro, kit::OpcoesRotulo{.texto = "Vore",
                                .fonte = kit::Fonte{.familia = FAMILIA, .tamanho = font_sz},
                                .cor_texto = "#F8F4EC"})
      .pack({.lado = "left"});
  kit::criar<kit::Rotulo>(quadro, kit::OpcoesRotulo{.texto = "lian™",
                                                    .fonte = kit::Fonte{.familia = FAMILIA,
                                                                        .tamanho = font_sz,
                                                                        .peso = kit::Peso::negrito},
                                                    .cor_texto = "#B5894A"})
      .pack({.lado = "left"});
}

ScrollRapido::ScrollRapido(kit::Widget& pai, const kit::OpcoesQuadroRolavel& opcoes)
    : kit::QuadroRolavel(pai, opcoes) {}

void ScrollRapido::ao_rodar(const kit::EventoRoda& evento) {
  if (!contem(evento.widget)) return;
  // Dividing and truncating come before the multiplication, so the result is a multiple of
  // MULTIPLICADOR: a delta of -50 gives -8 and moves the view by 32, while a delta between -6 and
  // 6 gives 0.
  const int passo = -static_cast<int>(std::trunc(evento.delta / 6.0)) * MULTIPLICADOR;
  rolar(passo, evento.lateral || shift_pressionado());
}

imagem::ImagemRgb carregar_marca(const std::filesystem::path& caminho, imagem::Rgb bg_rgb) {
  return imagem::abrir_sobre_cor(caminho, bg_rgb);
}

std::string normalizar_chave(std::string_view chave) {
  UErrorCode erro = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(erro);
  // The instance may be used only after this check. The same `erro` then goes into normalize(),
  // and ICU calls do nothing when handed a code that already holds a failure.
  if (U_FAILURE(erro)) throw std::runtime_error(u_errorName(erro));
  // Lower-casing has to come before the loop, which keeps a-z only and would take a capital for a
  // separator.
  const icu::UnicodeString minusculo = icu::UnicodeString::fromUTF8(comum::py_lower(chave));
  const icu::UnicodeString decomposto = nfd->normalize(minusculo, erro);
  if (U_FAILURE(erro)) throw std::runtime_error(u_errorName(erro));

  std::string resultado;
  bool separar = false;  // a run of separators lies between the last kept character and the next
  // moveIndex32 steps by code point, so a surrogate pair is read once, as one character.
  for (int32_t i = 0; i < decomposto.length(); i = decomposto.moveIndex32(i, 1)) {
    const UChar32 c = decomposto.char32At(i);
    // A mark is skipped without setting `separar`, so "ação" gives "acao" and not "ac_a_o".
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // The "_" is written only when a kept character follows and one came before, so " Só
      // texto!" gives "so_texto" with nothing at either end.
      if (separar && !resultado.empty()) resultado += '_';
      separar = false;
      resultado += static_cast<char>(c);
    } else {
      separar = true;
    }
  }
  return resultado;
}

}  // namespace vorelian::telas

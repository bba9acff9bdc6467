// Screen helpers. Key normalisation goes through ICU so that decomposition
// and character categories follow the Unicode tables, not a hand-made list.
#include "telas/quadro/utils.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "comum/python.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

// Draws the brand title, speeds up wheel scrolling, and runs a drop-down that shows translations
// while storing Portuguese keys. The drop-down links two variables: a pick arrives as shown text,
// ao_mudar turns it back into a key, writes the key variable and calls the command; a key written
// from elsewhere reaches ao_escrever_chave, which updates only the shown text. Both directions
// rely on traduzir, which builds its lookup key with normalizar_chave.
void criar_titulo_marca(kit::Widget& pai, int font_sz, std::optional<kit::Margem> pady) {
  static const std::string FAMILIA = "Source Serif 4";
  auto& quadro = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  quadro.pack({.pady = pady.value_or(kit::Margem{})});
  kit::criar<kit::Rotulo>(
      quadro, kit::OpcoesRotulo{.texto = "Vore",
                                .fonte = kit::Fonte{.familia = FAMILIA, .tamanho = font_sz},
                                .cor_texto = kit::CORES.marca_creme})
      .pack({.lado = "left"});
  kit::criar<kit::Rotulo>(quadro, kit::OpcoesRotulo{.texto = "lian™",
                                                    .fonte = kit::Fonte{.familia = FAMILIA,
                                                                        .tamanho = font_sz,
                                                                        .peso = kit::Peso::negrito},
                                                    .cor_texto = kit::CORES.marca_dourado})
      .pack({.lado = "left"});
}

ScrollRapido::ScrollRapido(kit::Widget& pai, const kit::OpcoesQuadroRolavel& opcoes)
    : kit::QuadroRolavel(pai, opcoes) {}

// The division is cut toward zero before multiplying: a delta of 120 gives -80, one of 15 gives 2
// and so -8, and anything between -6 and 6 moves nothing.
void ScrollRapido::ao_rodar(const kit::EventoRoda& evento) {
  if (!contem(evento.widget)) return;
  const int passo = -static_cast<int>(std::trunc(evento.delta / 6.0)) * MULTIPLICADOR;
  rolar(passo, evento.lateral || shift_pressionado());
}

namespace {

// The drop-down falls back on chaves_.front(), which is undefined for an empty list, so both the
// constructor and configurar check here first.
void exigir_chaves(const std::vector<std::string>& chaves) {
  if (chaves.empty()) throw std::invalid_argument("a drop-down needs at least one key");
}

// The option menu's own options, without what the drop-down keeps for itself.
kit::OpcoesMenuOpcoes sem_valores_proprios(kit::OpcoesMenuOpcoes opcoes) {
  opcoes.valores.reset();
  opcoes.variavel.reset();
  opcoes.comando.reset();
  return opcoes;
}

}  // namespace

// The base menu is built without values, variable or command; they are connected at the end, once
// the members they use exist.
DropdownI18n::DropdownI18n(kit::Widget& pai, std::vector<std::string> chaves, std::string prefixo_t,
                           std::string var_chave, Comando comando, kit::OpcoesMenuOpcoes opcoes)
    : kit::MenuOpcoes(pai, sem_valores_proprios(opcoes)),
      chaves_((exigir_chaves(chaves), std::move(chaves))),
      prefixo_(std::move(prefixo_t)),
      cmd_ext_(std::move(comando)) {
  // Without a caller's variable the drop-down makes its own. It is declared before the observer,
  // so it is destroyed after it.
  if (var_chave.empty()) var_chave = var_propria_.emplace(chaves_.front()).nome();
  // Building never writes the key variable, so its trace may come first.
  var_chave_ = std::make_unique<tk::ObservadorVariavel>(var_chave, [this] { ao_escrever_chave(); });
  const std::string inicial = chave();
  var_display_.definir(traduzir(listada(inicial) ? inicial : chaves_.front()));
  // The base version is called by name because this class's configurar would drop the variable and
  // command and take the translated texts for keys.
  kit::MenuOpcoes::configurar(
      {.valores = traduzir_todos(),
       .variavel = var_display_.nome(),
       .comando = [this](const std::string& valor_display) { ao_mudar(valor_display); }});
}

void DropdownI18n::configurar(kit::OpcoesMenuOpcoes opcoes) {
  opcoes.variavel.reset();
  opcoes.comando.reset();
  if (opcoes.valores) {
    // Checked before the move, so a refused empty list leaves the old keys in place.
    exigir_chaves(*opcoes.valores);
    chaves_ = std::move(*opcoes.valores);
    opcoes.valores = traduzir_todos();
    // With "A" current and new keys "B" and "C", "B" is written; had "C" been current, it would
    // stay. The list must already be replaced, as listada searches the new one.
    if (!listada(chave())) var_chave_->escrever(chaves_.front());
    var_display_.definir(traduzir(chave()));
  }
  kit::MenuOpcoes::configurar(opcoes);
}

// The prefix is joined as it stands, so it must bring its own separator.
std::string DropdownI18n::traduzir(const std::string& chave) const {
  return t(prefixo_ + normalizar_chave(chave));
}

std::vector<std::string> DropdownI18n::traduzir_todos() const {
  std::vector<std::string> textos;
  textos.reserve(chaves_.size());
  for (const std::string& chave : chaves_) textos.push_back(traduzir(chave));
  return textos;
}

bool DropdownI18n::listada(const std::string& chave) const {
  return std::find(chaves_.begin(), chaves_.end(), chave) != chaves_.end();
}

void DropdownI18n::ao_mudar(const std::string& valor_display) {
  // Shown texts are computed anew: with equal texts the first key wins.
  const auto escolhida = std::find_if(chaves_.begin(), chaves_.end(), [&](const std::string& c) {
    return traduzir(c) == valor_display;
  });
  // A text that matches no key writes nothing, yet the command below still runs, with the key the
  // variable holds.
  if (escolhida != chaves_.end()) {
    // Keeps ao_escrever_chave from reacting to this write. The flag is cleared on an exception
    // too, or later writes from elsewhere would no longer be shown.
    atualizando_ = true;
    try {
      var_chave_->escrever(*escolhida);
    } catch (...) {
      atualizando_ = false;
      throw;
    }
    atualizando_ = false;
  }
  if (cmd_ext_) {
    const Comando comando = cmd_ext_;  // the command may destroy this drop-down
    // The key is read from the variable before the command starts, and no member is touched after
    // it.
    comando(chave());
  }
}

void DropdownI18n::ao_escrever_chave() {
  if (atualizando_) return;
  const std::string valor = chave();
  if (listada(valor)) var_display_.definir(traduzir(valor));
}

imagem::ImagemRgb carregar_marca(const std::filesystem::path& caminho, imagem::Rgb bg_rgb) {
  return imagem::abrir_sobre_cor(caminho, bg_rgb);
}

std::string normalizar_chave(std::string_view chave) {
  UErrorCode erro = U_ZERO_ERROR;
  // ICU owns this shared instance; it must not be deleted.
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(erro);
  if (U_FAILURE(erro)) throw std::runtime_error(u_errorName(erro));
  const icu::UnicodeString minusculo = icu::UnicodeString::fromUTF8(comum::py_lower(chave));
  const icu::UnicodeString decomposto = nfd->normalize(minusculo, erro);
  if (U_FAILURE(erro)) throw std::runtime_error(u_errorName(erro));

  std::string resultado;
  bool separar = false;  // a run of separators lies between the last kept character and the next
  // Steps by whole code points, so a character stored as a surrogate pair is seen once.
  for (int32_t i = 0; i < decomposto.length(); i = decomposto.moveIndex32(i, 1)) {
    const UChar32 c = decomposto.char32At(i);
    // Skipped without marking a separator, so the accent split from "ó" does not break the word:
    // "Só" becomes "so", not "so_".
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // The "_" is written only when another kept character follows and something precedes it, so
      // " Só texto! " gives "so_texto" with nothing to trim at either end.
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

// Pieces shared by the two screens where a person types something to get in
// (the staff password, the participant's pseudonym): a card centred on the
// screen in the profile's accent, the profile badge, a caption with a " ? "
// help badge that opens a help text, and the red flash of the entry's frame
// after a refused input.
#pragma once

#include <functional>
#include <string>

#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/participante/botoes_fluxo.h"

namespace vorelian::telas {

inline constexpr int MS_BORDA_ERRO = 2000;

// Places on `tela` a card ("gray17", corner radius 20, border 2 in
// `cor_borda`) centred on it whatever else it shows, and returns the
// transparent column inside it, `margem` pixels from each edge, into which
// the caller packs the card's items from the top.
kit::Quadro& criar_cartao(kit::Widget& tela, const std::string& cor_borda, int margem);

// Packs into `coluna` the profile badge: `texto` with two blanks on each
// side, bold, "gray10", on a rounded fill of `cor`; `espaco` pixels below.
void criar_selo_perfil(kit::Widget& coluna, const std::string& texto, const std::string& cor,
                       int tamanho_fonte, int espaco);

struct OpcoesRotuloAjuda {
  kit::OpcoesRotulo rotulo;  // the caption
  std::string ajuda;         // the help text
  int tamanho_fonte = 11;    // of the badge and of the help text
  int quebra = 0;            // wrap width of the help text; 0: none
};

// Packs into `coluna` a caption row: the caption and, 8 pixels right of it, a
// " ? " badge; and the help text, made hidden, that a left click on the badge
// shows under the row (aligned left, 4 pixels below it) or hides again.
struct RotuloAjuda {
  kit::Rotulo& selo;   // the " ? " badge
  kit::Rotulo& ajuda;  // the help text
};
RotuloAjuda criar_rotulo_com_ajuda(kit::Quadro& coluna, const OpcoesRotuloAjuda& opcoes);

// Packs into `coluna`, 6 pixels below the item before, the frame that holds
// the entry: "gray25", corner radius `raio`, a 1-pixel border in "gray35"
// (red while piscar_borda_erro says so).
kit::Quadro& criar_moldura_entrada(kit::Quadro& coluna, int raio);

struct OpcoesBotoesCartao {
  std::string texto_voltar;
  std::function<void()> voltar;
  std::string texto_seguir;
  std::string cor;  // the accent
  std::string cor_hover;
  std::function<void()> seguir;
};

struct BotoesCartao {
  kit::Botao& voltar;
  kit::Botao& seguir;
};

// Packs into `coluna`, `espaco` pixels below the item before, the row of the
// Back (or Cancel) button and, 16 pixels right of it, the bold button that
// goes on, in the accent with "gray10" text.
BotoesCartao criar_botoes_cartao(kit::Quadro& coluna, const MedidasBotao& m, int espaco,
                                 const OpcoesBotoesCartao& o);

// The error line of `coluna` in "#E53935", made hidden (see mostrar_linha_erro).
kit::Rotulo& criar_linha_erro(kit::Quadro& coluna, int tamanho_fonte);

// Turns the border of `moldura` red now and back to "gray35" MS_BORDA_ERRO
// later. Each call has its own timer, owned by `moldura`; none cancels an
// earlier one.
void piscar_borda_erro(kit::Quadro& moldura);

// Shows `lbl_erro` with `texto` as the last item of its column, 8 pixels
// below the item before it; a label already shown keeps its place.
void mostrar_linha_erro(kit::Rotulo& lbl_erro, const std::string& texto);

}  // namespace vorelian::telas

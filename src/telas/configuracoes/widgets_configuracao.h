// The widgets of the settings cards, built alike by the technician screen and
// by the experiments screen's settings dialog: a card with its title, its
// description, its neutral buttons, and the update card with the check that
// drives it. The two containers differ only in the sizes and margins given
// in EstiloCartoes.
#pragma once

#include <functional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/vida.h"
#include "telas/configuracoes/cartoes_configuracao.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

struct EstiloCartoes {
  int font_label, font_botao, font_small, btn_h, btn_w;
  int raio;            // the card's corners
  int margem_externa;  // side margins of the card in its column
  int margem;          // side margin of the card's content
  int topo_titulo;     // space above the title
  int abaixo;          // space below the card
};

// A "gray16" card packed to fill the width of `pai`, opening with its title.
kit::Quadro& criar_cartao(kit::Widget& pai, const std::string& titulo, const EstiloCartoes& e);
// The card's description, `abaixo` pixels above what follows.
kit::Rotulo& criar_descricao(kit::Quadro& cartao, const std::string& texto, const EstiloCartoes& e,
                             int abaixo);
// A value shown bold in "#5b9cf6" ("—" for an empty one), wrapped at
// `quebra` pixels (0: not wrapped).
kit::Rotulo& criar_valor(kit::Quadro& cartao, const std::string& valor, int fonte, int quebra,
                         const EstiloCartoes& e, int abaixo);
// Under the institution card's name: when this run found the identity file
// damaged and no name is set since, a red line saying where it was kept.
// nullptr when there is nothing to say.
kit::Rotulo* criar_aviso_instituicao(kit::Quadro& cartao, int quebra, const EstiloCartoes& e);
// A neutral "gray30" button, not packed.
kit::Botao& criar_botao_neutro(kit::Widget& pai, const std::string& texto, const EstiloCartoes& e,
                               std::function<void()> comando);
// A button left-aligned in the card, 12 pixels above what follows.
void empacotar_no_cartao(kit::Widget& w, const EstiloCartoes& e, kit::Margem pady = {0, 12});

// The update card's widgets below its title and description.
struct CartaoUpdate {
  kit::Quadro* frame_status_upd = nullptr;
  kit::Rotulo* lbl_status_upd = nullptr;
  kit::Botao* btn_verificar_upd = nullptr;
  kit::Botao* btn_baixar_upd = nullptr;  // hidden until a newer version is offered
};

// Builds them; the check button runs verificar_update, the download button
// `baixar`.
CartaoUpdate criar_cartao_update(kit::Quadro& cartao, const EstiloCartoes& e,
                                 std::function<void()> verificar, std::function<void()> baixar);

// One press of the check button: asks the backend on a worker and shows the
// outcome while `cartao` (a widget of the card) lives; on a newer version
// `oferta_nova` runs first, with the offer, and the download button shows.
void verificar_update(const CartaoUpdate& c, const kit::Widget& cartao,
                      std::function<void(const StatusUpdate& status)> oferta_nova);


// The results-folder card's change: the folder chooser, with the window
// beneath switched from topmost by `topo_abaixo(false)` and back by
// `topo_abaixo(true)` after it (after a cancel too, and whether or not
// `dono` still lives); then the writability
// probe (an error box when it fails) and the store. The folder stored, or ""
// when nothing was stored (an error box says why when the settings file could
// not be written) or `dono` died while the chooser was open.
std::string alterar_pasta_csv(const tk::Vida& dono, const std::function<void(bool)>& topo_abaixo);

// The window-mode card: shows the stored mode on `lbl` and `btn` and makes
// the button store the other mode, switch the root window to it and show
// the mode stored again. When the mode cannot be stored the window keeps its
// mode.
void atualizar_cartao_modo(Contexto& app, kit::Rotulo& lbl, kit::Botao& btn);
// The usage-data card, alike for the usage-data choice.
void atualizar_cartao_dados_uso(kit::Rotulo& lbl, kit::Botao& btn);

}  // namespace vorelian::telas

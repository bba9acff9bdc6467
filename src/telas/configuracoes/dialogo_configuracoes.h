// The experiments screen's settings dialog: under a heading, a scrolling
// column of five cards (program update, results folder, institution, window
// mode, usage data) and an OK button that only closes it. Built anew at each
// opening, so every value is read afresh; each card stores its change at
// once.
//
// Modal through its input grab (taken 100 ms after it opens), topmost, with
// the root window's topmost flag off while it is open and on again whenever
// it closes.
#pragma once

#include <functional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/vida.h"
#include "telas/configuracoes/widgets_configuracao.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

struct MedidasConfiguracoes {
  int font_label, font_botao, font_small, btn_h, btn_w, dlg_w, dlg_h;
  int acima_titulo, abaixo_titulo, abaixo_cartao, abaixo_ok;
  bool operator==(const MedidasConfiguracoes&) const = default;
};
MedidasConfiguracoes medidas_configuracoes(int sw, int sh);

// The offer of a newer version held by the screen behind the dialog.
struct OfertaUpdate {
  std::string url_download;
  std::string versao_update;
};

struct DialogoConfiguracoes {
  kit::JanelaDialogo& janela;
  kit::QuadroRolavel& scroll;
  kit::Quadro& frame_update;
  CartaoUpdate upd;
  kit::Rotulo& lbl_csv;
  kit::Botao& btn_csv;
  kit::Rotulo& lbl_inst_nome;
  kit::Botao& btn_inst;
  kit::Rotulo& lbl_modo_atual;
  kit::Botao& btn_modo;
  kit::Rotulo& lbl_status;
  kit::Botao& btn_toggle;
  kit::Botao& ok;
};

// Opens the dialog for a screen of height `sh` and returns once it is
// built. An update check that finds a newer version stores it in `oferta`
// while `tela` lives (the screen that holds `oferta`); the download button
// then closes the dialog and runs `confirmar_update`.
DialogoConfiguracoes abrir_dialogo_configuracoes(Contexto& app, int sh, const tk::Vida& tela,
                                                 OfertaUpdate& oferta,
                                                 std::function<void()> confirmar_update);

}  // namespace vorelian::telas

// The technician screen ("tecnico"), reached after the technician's login:
// the installation's settings as cards in two scrolling columns (program
// update, staff passwords, results folder, window mode, institution, usage
// data) and a way back to the profile screen. Every change is stored at once.
//
// The update check runs on a worker thread and posts its result to this
// screen, which drops it once the screen is gone; the download of an offered
// release is the update controller's (atualizacao_programa.h), which tries
// the backend's public copy when the offered address fails.
#pragma once

#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/rotulo.h"
#include "telas/configuracoes/atualizacao_programa.h"
#include "telas/configuracoes/cartoes_configuracao.h"
#include "telas/configuracoes/dialogo_instituicao.h"
#include "telas/configuracoes/widgets_configuracao.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

struct MedidasTecnico {
  int font_titulo, font_label, font_botao, font_small, btn_h, btn_w;
  bool operator==(const MedidasTecnico&) const = default;
};
MedidasTecnico medidas_tecnico(int sh);

class TelaTecnico : public Tela {
 public:
  explicit TelaTecnico(Contexto& app);

  // The card operations, as the buttons run them.
  void verificar_update();
  void alterar_pasta_csv();
  void alterar_senha(const std::string& perfil);
  DialogoInstituicao alterar_instituicao();
  // The download button: asks for confirmation, then downloads the offered
  // release (the backend's public copy when the offered address fails) and
  // starts the replacement of the running program 1.5 s after it verified.
  void confirmar_update();
  void iniciar_download();
  bool download_em_andamento() const { return controle_.em_andamento(); }

  kit::Botao& btn_verificar_upd() { return *upd_.btn_verificar_upd; }
  kit::Botao& btn_baixar_upd() { return *upd_.btn_baixar_upd; }
  const kit::Quadro& frame_status_upd() const { return *upd_.frame_status_upd; }
  const kit::Rotulo& lbl_status_upd() const { return *upd_.lbl_status_upd; }
  kit::Botao& btn_senha(const std::string& perfil);
  const kit::Rotulo& lbl_csv() const { return *lbl_csv_; }
  kit::Botao& btn_csv() { return *btn_csv_; }
  const kit::Rotulo& lbl_modo_atual() const { return *lbl_modo_atual_; }
  kit::Botao& btn_modo() { return *btn_modo_; }
  const kit::Rotulo& lbl_inst_nome() const { return *lbl_inst_nome_; }
  kit::Botao& btn_inst() { return *btn_inst_; }
  // The damaged identity file's notice; nullptr when there is none.
  const kit::Rotulo* lbl_inst_aviso() const { return lbl_inst_aviso_; }
  const kit::Rotulo& lbl_status_an() const { return *lbl_status_an_; }
  kit::Botao& btn_toggle() { return *btn_toggle_; }
  kit::Botao& btn_voltar() { return *btn_voltar_; }
  // The offer of the last check that found a newer version ("" before).
  const std::string& versao_update() const { return oferta_.versao_update; }
  const std::string& url_download() const { return oferta_.url_download; }

 private:
  void criar_update(kit::Widget& coluna);
  void criar_senhas(kit::Widget& coluna);
  void criar_pasta_csv(kit::Widget& coluna);
  void criar_modo(kit::Widget& coluna);
  void criar_instituicao(kit::Widget& coluna);
  void criar_dados_uso(kit::Widget& coluna);

  int sh_, sw_;
  MedidasTecnico m_;
  EstiloCartoes estilo_;
  OfertaUpdate oferta_;  // of the last check that found a newer version; empty before one
  CartaoUpdate upd_;
  ControleAtualizacao controle_;
  kit::Botao* btn_senhas_[3] = {};  // tecnico, professor, pesquisador
  kit::Rotulo* lbl_csv_ = nullptr;
  kit::Botao* btn_csv_ = nullptr;
  kit::Rotulo* lbl_modo_atual_ = nullptr;
  kit::Botao* btn_modo_ = nullptr;
  kit::Rotulo* lbl_inst_nome_ = nullptr;
  kit::Botao* btn_inst_ = nullptr;
  kit::Rotulo* lbl_inst_aviso_ = nullptr;
  kit::Rotulo* lbl_status_an_ = nullptr;
  kit::Botao* btn_toggle_ = nullptr;
  kit::Botao* btn_voltar_ = nullptr;
};

}  // namespace vorelian::telas

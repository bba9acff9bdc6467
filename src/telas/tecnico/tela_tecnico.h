// The technician screen ("tecnico"), reached after the technician's login:
// the installation's settings as cards in two scrolling columns (program
// update, staff passwords, results folder, window mode, institution, usage
// data) and a way back to the profile screen. Every change is stored at once.
//
// The update check and the download of an offered release run on worker
// threads and post their results to this screen, which drops them once the
// screen is gone; leaving the screen cancels a running download.
#pragma once

#include <memory>
#include <string>

#include "atualizacao/instalador.h"

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/tela.h"
#include "telas/tecnico/cartoes_configuracao.h"
#include "telas/tecnico/dialogo_instituicao.h"
#include "telas/tecnico/widgets_configuracao.h"

namespace vorelian::telas {

struct MedidasTecnico {
  int font_titulo, font_label, font_botao, font_small, btn_h, btn_w;
  bool operator==(const MedidasTecnico&) const = default;
};
MedidasTecnico medidas_tecnico(int sh);

class TelaTecnico : public Tela {
 public:
  explicit TelaTecnico(Contexto& app);
  ~TelaTecnico() override;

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
  bool download_em_andamento() const { return download_em_andamento_; }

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
  const kit::Rotulo& lbl_status_an() const { return *lbl_status_an_; }
  kit::Botao& btn_toggle() { return *btn_toggle_; }
  kit::Botao& btn_voltar() { return *btn_voltar_; }
  // The offer of the last check that found a newer version ("" before).
  const std::string& versao_update() const { return versao_update_; }
  const std::string& url_download() const { return url_download_; }

 private:
  void criar_update(kit::Widget& coluna);
  void criar_senhas(kit::Widget& coluna);
  void criar_pasta_csv(kit::Widget& coluna);
  void criar_modo(kit::Widget& coluna);
  void criar_instituicao(kit::Widget& coluna);
  void criar_dados_uso(kit::Widget& coluna);
  void download_concluido(const atualizacao::VersaoPreparada& versao);
  void download_erro(const std::string& erro);
  // The download button offers the download again.
  void restaurar_download();

  int sh_, sw_;
  MedidasTecnico m_;
  EstiloCartoes estilo_;
  std::string url_download_;   // installer address of the offer; "" before one
  std::string versao_update_;  // its version; "" before one
  bool download_em_andamento_ = false;
  std::shared_ptr<atualizacao::Download> download_;  // the last one started
  CartaoUpdate upd_;
  kit::Botao* btn_senhas_[3] = {};  // tecnico, professor, pesquisador
  kit::Rotulo* lbl_csv_ = nullptr;
  kit::Botao* btn_csv_ = nullptr;
  kit::Rotulo* lbl_modo_atual_ = nullptr;
  kit::Botao* btn_modo_ = nullptr;
  kit::Rotulo* lbl_inst_nome_ = nullptr;
  kit::Botao* btn_inst_ = nullptr;
  kit::Rotulo* lbl_status_an_ = nullptr;
  kit::Botao* btn_toggle_ = nullptr;
  kit::Botao* btn_voltar_ = nullptr;
};

}  // namespace vorelian::telas

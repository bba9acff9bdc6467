// The experiments screen's account dialogs: the password button's change of
// a staff password (with a choice of the profile first for "professor" and
// "tecnico") and the one-time question about usage data.
//
// The password dialog itself is the technician screen's (dialogo_senha.h).
// Belongs to its screen: the dialog it has open closes with it.
#pragma once

#include <optional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/janela.h"
#include "plataforma/tk/vida.h"
#include "telas/configuracoes/dialogo_senha.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

struct MedidasEscolhaPerfil {
  int font_label, font_botao, btn_h, btn_w, dlg_w, dlg_h;
  bool operator==(const MedidasEscolhaPerfil&) const = default;
};
MedidasEscolhaPerfil medidas_escolha_perfil(int sw, int sh);

struct MedidasConsent {
  int font_label, font_botao, btn_h, btn_w, dlg_w, dlg_h, texto_h;
  bool operator==(const MedidasConsent&) const = default;
};
MedidasConsent medidas_consent(int sw, int sh);

class ContaExperimentos {
 public:
  // `app`: the screen's context; `sh`: the screen height when it was built.
  ContaExperimentos(Contexto& app, int sh) : app_(app), sh_(sh) {}
  ~ContaExperimentos();
  ContaExperimentos(const ContaExperimentos&) = delete;
  ContaExperimentos& operator=(const ContaExperimentos&) = delete;

  // The password button: the profile choice for "professor" and "tecnico"
  // (a session without a profile counts as "professor"), else the password
  // dialog of "pesquisador", which asks for the current password.
  void alterar_senha();
  // The profile choice: shown 250 ms after it is made. Picking a profile
  // opens its password dialog, asking for the current password only when it
  // is the logged-in profile.
  void escolher_perfil_senha();
  void form_senha(const std::string& perfil_alvo, bool requer_senha_atual = true);
  // Marks the question as shown, then asks it. Accepting or closing the
  // window keeps usage data on; declining switches it off.
  void mostrar_consent();

  // The dialogs while they are open (empty / null otherwise).
  struct DialogoEscolhaPerfil {
    kit::JanelaDialogo* janela = nullptr;
    kit::Botao* perfis[3] = {};  // professor, pesquisador, tecnico
    kit::Botao* cancelar = nullptr;
  };
  DialogoEscolhaPerfil dialogo_escolha() const;
  const DialogoSenha* dialogo_senha() const;
  struct DialogoConsent {
    kit::JanelaDialogo* janela = nullptr;
    kit::CaixaTexto* texto = nullptr;
    kit::Botao* desativar = nullptr;
    kit::Botao* aceitar = nullptr;
  };
  DialogoConsent dialogo_consent() const;

 private:
  // An open dialog with its closing step (harmless once it is gone).
  struct Aberto {
    tk::Vida vida;
    std::function<void()> fechar;
  };
  std::string perfil_logado() const;

  Contexto& app_;
  int sh_;
  Aberto aberto_escolha_, aberto_senha_, aberto_consent_;
  DialogoEscolhaPerfil escolha_;
  std::optional<DialogoSenha> senha_;
  DialogoConsent consent_;
  tk::Sentinela sentinela_;  // for the choice's buttons, which call back here
};

}  // namespace vorelian::telas

// The staff login screen ("login"): asks for the password of the staff
// profile chosen on the profile screen (teacher, researcher or technician).
// A correct password starts the set-up of the laboratory group's key in the
// background and opens the profile's screen; when it was the installation's
// default password, a notice then asks for it to be changed. A wrong one
// clears the entry, flashes its border red and shows an error line. While the
// institution is asked, a line says so; when it has not answered within the
// check's time-out, this machine's own data decides.
#pragma once

#include "comum/segredo.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

inline constexpr int MS_AVISO_SENHA_PADRAO = 400;
// A check that takes longer than this says that it asks the institution.
inline constexpr int MS_AVISO_VERIFICANDO = 300;

class TelaLogin : public Tela {
 public:
  explicit TelaLogin(Contexto& app);

  kit::Entrada& entry_senha() const { return *entry_senha_; }
  kit::Quadro& entry_frame() const { return *entry_frame_; }
  kit::Rotulo& btn_olho() const { return *btn_olho_; }
  kit::Rotulo& lbl_erro() const { return *lbl_erro_; }
  // "Checking with the institution", shown under the buttons while it is asked.
  kit::Rotulo& lbl_verificando() const { return *lbl_verificando_; }
  kit::Rotulo& selo_ajuda() const { return *selo_ajuda_; }
  kit::Rotulo& texto_ajuda() const { return *texto_ajuda_; }
  kit::Botao& btn_cancelar() const { return *btn_cancelar_; }
  kit::Botao& btn_confirmar() const { return *btn_confirmar_; }
  // True while the typed password shows in plain text.
  bool mostrar_senha() const { return mostrar_senha_; }
  // True while a password check runs (Confirm is disabled meanwhile).
  bool verificando() const { return verificando_; }

 private:
  // Confirm and Return: checks the typed password, exactly as typed, on a
  // worker (the check may wait for the backend), at most for the check's
  // time-out, after which the local check answers; one check at a time.
  void confirmar();
  // The check's answer, back on the interface thread.
  void concluir(bool certa, const std::string& perfil, const comum::Segredo& senha, bool padrao);
  void toggle_senha();

  bool mostrar_senha_ = false;
  bool verificando_ = false;
  unsigned tentativa_ =
      0;  // the check running, or the last one; later answers of others are dropped
  // Widgets of this screen, alive as long as it is.
  kit::Entrada* entry_senha_ = nullptr;
  kit::Quadro* entry_frame_ = nullptr;
  kit::Rotulo* btn_olho_ = nullptr;
  kit::Rotulo* lbl_erro_ = nullptr;
  kit::Rotulo* lbl_verificando_ = nullptr;
  kit::Rotulo* selo_ajuda_ = nullptr;
  kit::Rotulo* texto_ajuda_ = nullptr;
  kit::Botao* btn_cancelar_ = nullptr;
  kit::Botao* btn_confirmar_ = nullptr;
};

struct AvisoSenhaPadrao {
  kit::JanelaDialogo& janela;
  kit::Botao& ok;
};

// Shows, above whatever `app` shows, the modal notice that the default staff
// password is in use (the password itself is never shown). The root window
// leaves the top while it is open; OK and the close button put it back as it
// was and close the notice.
AvisoSenhaPadrao avisar_senha_padrao(Contexto& app);

}  // namespace vorelian::telas

// The splash: the first window the user sees, above the root window while
// the profile screen is built beneath it. Cream-coloured, with the brand
// banner, the version, a notice line, the update notice and the Enter button;
// it leaves on Enter or 4 s after it was built. With the failure option it
// shows, in place of the Enter button, the choice between a normal window and
// another try at full screen, and waits for the user.
//
// The version check answers on its own thread; the answer is posted to the
// user-interface thread and dropped when the splash is gone by then.
#pragma once

#include <optional>
#include <string>

#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

inline constexpr const char* FONTE_MARCA = "Source Serif 4";

// Timers, in milliseconds from the end of the splash's construction.
inline constexpr int AVANCO_AUTOMATICO_MS = 4000;
inline constexpr int FALHA_FULLSCREEN_MS = 100;

struct GeometriaJanela {
  int largura, altura, x, y;
  bool operator==(const GeometriaJanela&) const = default;
};

// 70 % of the screen in each direction (truncated), centred.
GeometriaJanela geometria_splash(int sw, int sh);

// The size the splash shows a banner of size `banner` at: `largura` wide,
// its proportions kept (the height truncated).
imagem::Tamanho tamanho_banner(imagem::Tamanho banner, int largura);

class TelaSplash : public kit::Quadro {
 public:
  // Builds the content in `janela` (the splash window, `splash_w` wide),
  // starts the version check and the 4 s timer (or, with
  // `mostrar_erro_fullscreen`, the 100 ms timer of the failure panel).
  TelaSplash(kit::JanelaDialogo& janela, Contexto& app, bool mostrar_erro_fullscreen = false,
             int splash_w = 900);

  Contexto& app;

  // Leaves the splash once: later calls do nothing.
  void avancar();

  bool avancou() const { return avancou_; }
  const kit::Rotulo& aviso_update() const { return *lbl_update_; }
  kit::Botao& botao_entrar() { return *btn_entrar_; }
  const kit::Quadro& painel_acao() const { return *frame_acao_; }
  const kit::Quadro& painel_erro() const { return *frame_erro_; }
  kit::Botao& botao_continuar_janela() { return *btn_janela_; }
  kit::Botao& botao_tentar_novamente() { return *btn_tentar_; }

 private:
  void criar_banner(int splash_w);
  void mostrar_banner(const std::optional<imagem::ImagemRgb>& banner, int splash_w);
  void criar_marca();
  void criar_painel_erro();
  void on_falha_fullscreen();
  void mostrar_aviso_update(const std::string& versao);

  bool avancou_ = false;
  bool mostrar_erro_init_;
  kit::Quadro* topo_ = nullptr;  // holds the banner, or the title in its stead
  kit::Rotulo* lbl_update_ = nullptr;
  kit::Quadro* frame_acao_ = nullptr;
  kit::Botao* btn_entrar_ = nullptr;
  kit::Quadro* frame_erro_ = nullptr;
  kit::Botao* btn_janela_ = nullptr;
  kit::Botao* btn_tentar_ = nullptr;
  tk::IdTimer job_;
};

}  // namespace vorelian::telas

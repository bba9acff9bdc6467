// The splash window and its geometry; see tela_splash.h.
#include "telas/participante/tela_splash.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "atualizacao/verificar.h"
#include "comum/python.h"
#include "fundacao/versao.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/imagem.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/seletor.h"

namespace vorelian::telas {
namespace {

using kit::Peso;

// Fills the splash window and decides when it closes. The constructor packs the visible parts from
// top to bottom, builds the failure panel without packing it, then starts the version check and
// one timer. The banner and the version may arrive from other threads, so both are handed over
// together with this widget's lifetime token. The Enter button and the automatic timer meet in
// avancar(), which acts once. The failure timer instead swaps the button for the panel, whose two
// buttons close the splash through the context without passing through avancar().
kit::OpcoesQuadro quadro_creme() {
  return {.cor = kit::CORES.marca_creme, .raio = 0};
}

// The row's "versao_atual" as text; "" when the row has none.
std::string versao_da_oferta(const nlohmann::ordered_json& linha) {
  // The key is checked before it is read because operator[] on a const JSON object must not be
  // given a missing key. A string is taken as it stands; a value of another type is turned into
  // text by py_str().
  if (!linha.is_object() || !linha.contains("versao_atual")) return "";
  const auto& v = linha["versao_atual"];
  return v.is_string() ? v.get<std::string>() : comum::py_str(v);
}

}  // namespace

// Integer division puts an odd leftover pixel on the right or at the bottom. A 1366 by 768 screen
// gives a window of 956 by 537 at x = 205 and y = 115, since 231 / 2 is cut to 115.
GeometriaJanela geometria_splash(int sw, int sh) {
  const int w = static_cast<int>(sw * 0.7);
  const int h = static_cast<int>(sh * 0.7);
  return {w, h, (sw - w) / 2, (sh - h) / 2};
}

// The product is computed in double, so it can neither overflow an int nor lose the fraction
// before the division. A banner of 1200 by 400 shown 956 wide gets a height of 318, cut from
// 318.67.
imagem::Tamanho tamanho_banner(imagem::Tamanho banner, int largura) {
  return {largura, static_cast<int>(static_cast<double>(largura) * banner.altura / banner.largura)};
}

TelaSplash::TelaSplash(kit::JanelaDialogo& janela, Contexto& app, bool mostrar_erro_fullscreen,
                       int splash_w)
    : kit::Quadro(janela, quadro_creme()), app(app), mostrar_erro_init_(mostrar_erro_fullscreen) {
  // Comes first because packing order is screen order: the banner area must take the top before
  // anything else is packed.
  criar_banner(splash_w);
  kit::criar<kit::Quadro>(
      *this, kit::OpcoesQuadro{.cor = kit::CORES.marca_dourado, .raio = 0, .altura = 1})
      .pack({.preencher = "x"});

  auto& content = kit::criar<kit::Quadro>(*this, quadro_creme());
  content.pack({.preencher = "both", .expandir = true, .padx = 48, .pady = {20, 0}});
  kit::criar<kit::Rotulo>(
      content, kit::OpcoesRotulo{.texto = "", .cor = kit::CORES.marca_creme, .altura = 6})
      .pack();
  kit::criar<kit::Rotulo>(content, kit::OpcoesRotulo{.texto = "v" + std::string(VERSION),
                                                     .fonte = kit::fonte(11),
                                                     .cor = kit::CORES.marca_creme,
                                                     .cor_texto = kit::CORES.texto_apagado})
      .pack();
  kit::criar<kit::Rotulo>(content, kit::OpcoesRotulo{.texto = t("splash.copyright"),
                                                     .fonte = kit::fonte(11),
                                                     .cor = kit::CORES.marca_creme,
                                                     .cor_texto = kit::CORES.texto_apagado})
      .pack({.pady = {2, 10}});
  criar_seletor(*this, app, 11);

  // Packed while still empty, so that a later notice appears between the language selector and the
  // button. on_falha_fullscreen() also uses this label as the anchor for the failure panel.
  lbl_update_ =
      &kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = "",
                                                        .fonte = kit::fonte(11, Peso::negrito),
                                                        .cor = kit::CORES.marca_creme,
                                                        .cor_texto = kit::CORES.sucesso});
  lbl_update_->pack({.pady = {4, 0}});

  frame_acao_ = &kit::criar<kit::Quadro>(*this, quadro_creme());
  frame_acao_->pack({.pady = {8, 20}});
  btn_entrar_ = &kit::criar<kit::Botao>(
      *frame_acao_, kit::OpcoesBotao{.texto = t("splash.entrar"),
                                     .fonte = kit::fonte(14, Peso::negrito),
                                     .cor = kit::CORES.marca_marinho,
                                     .cor_hover = kit::CORES.marca_marinho_hover,
                                     .cor_texto = kit::CORES.marca_creme,
                                     .raio = 10,
                                     .largura = 180,
                                     .altura = 42,
                                     .comando = [this] { avancar(); }});
  btn_entrar_->pack();
  // The panel must exist before the timers start, since on_falha_fullscreen() packs it and the
  // accessors dereference its buttons.
  criar_painel_erro();

  // The answer comes on the check's thread: it only posts the version text.
  const tk::Vida vida_splash = vida();
  app.servicos().verificar_versao([vida_splash, this](const atualizacao::Oferta& oferta) {
    if (!oferta) return;
    // The version is extracted into a string owned by the posted function, because the offer is
    // only a reference passed to the callback.
    tk::post(vida_splash,
             [this, versao = versao_da_oferta(*oferta)] { mostrar_aviso_update(versao); });
  });

  // Only one of the two timers is started, and job_ keeps its id so that avancar() can cancel it.
  // In the failure case no automatic exit is set.
  if (mostrar_erro_init_) {
    job_ = after(FALHA_FULLSCREEN_MS, [this] { on_falha_fullscreen(); });
  } else {
    job_ = after(AVANCO_AUTOMATICO_MS, [this] { avancar(); });
  }
}

// The banner is decoded on a worker, normally already at the splash's width:
// the splash shows without waiting and takes it in its place at the top when
// it comes.
void TelaSplash::criar_banner(int splash_w) {
  topo_ = &kit::criar<kit::Quadro>(*this, quadro_creme());
  topo_->pack({.preencher = "x"});
  // topo_ is assigned and packed before this call because the service may answer at once on the
  // calling thread. The width is captured by value, as the answer may also come long after this
  // method has returned.
  app.servicos().abrir_banner(tk::na_interface<std::optional<imagem::ImagemRgb>>(
      vida(), [this, splash_w](std::optional<imagem::ImagemRgb> banner) {
        mostrar_banner(banner, splash_w);
      }));
}

// The banner spans the splash's width with its proportions kept; any
// failure shows the two-colour title instead.
void TelaSplash::mostrar_banner(const std::optional<imagem::ImagemRgb>& banner, int splash_w) {
  if (!banner) {
    criar_marca();
    return;
  }
  try {
    // The size is worked out from the image that actually arrived, so a banner delivered at
    // another width is still fitted to the splash.
    const imagem::Tamanho exibido = tamanho_banner(banner->tamanho(), splash_w);
    auto imagem = std::make_shared<kit::Imagem>(banner->amostras(), banner->largura(),
                                                banner->altura(), exibido.largura, exibido.altura);
    kit::criar<kit::Rotulo>(
        *topo_, kit::OpcoesRotulo{.texto = "", .imagem = imagem, .cor = kit::CORES.marca_creme})
        .pack({.preencher = "x"});
  } catch (const std::exception&) {
    criar_marca();
  }
}

// Fallback for a missing or unusable banner, placed in the same topo_ frame. The title is split
// into two labels because each part has its own colour and weight; packing both to the left makes
// them read as one word.
void TelaSplash::criar_marca() {
  auto& frame_marca = kit::criar<kit::Quadro>(*topo_, quadro_creme());
  frame_marca.pack({.pady = {32, 0}});
  kit::criar<kit::Rotulo>(
      frame_marca, kit::OpcoesRotulo{.texto = "Vore",
                                     .fonte = kit::Fonte{.familia = FONTE_MARCA, .tamanho = 64},
                                     .cor = kit::CORES.marca_creme,
                                     .cor_texto = kit::CORES.marca_marinho})
      .pack({.lado = "left"});
  kit::criar<kit::Rotulo>(frame_marca, kit::OpcoesRotulo{.texto = "lian™",
                                                         .fonte = kit::Fonte{.familia = FONTE_MARCA,
                                                                             .tamanho = 64,
                                                                             .peso = Peso::negrito},
                                                         .cor = kit::CORES.marca_creme,
                                                         .cor_texto = kit::CORES.marca_dourado})
      .pack({.lado = "left"});
}

// Built with the splash, shown only by on_falha_fullscreen().
void TelaSplash::criar_painel_erro() {
  frame_erro_ = &kit::criar<kit::Quadro>(*this, quadro_creme());
  kit::criar<kit::Rotulo>(*frame_erro_,
                          kit::OpcoesRotulo{.texto = t("splash.fullscreen_indisponivel"),
                                            .fonte = kit::fonte(13, Peso::negrito),
                                            .cor = kit::CORES.marca_creme,
                                            .cor_texto = kit::CORES.atencao})
      .pack({.pady = {0, 8}});
  auto& row_btns = kit::criar<kit::Quadro>(*frame_erro_, quadro_creme());
  row_btns.pack();
  // Both buttons differ only in text, width, colours and action, so this helper fixes the rest. It
  // captures by reference and must not be used after this method returns.
  auto botao = [&](const std::string& texto, int largura, const char* cor, const char* hover,
                   std::function<void()> comando) -> kit::Botao& {
    return kit::criar<kit::Botao>(row_btns, kit::OpcoesBotao{.texto = texto,
                                                             .fonte = kit::fonte(13),
                                                             .cor = cor,
                                                             .cor_hover = hover,
                                                             .cor_texto = kit::CORES.marca_creme,
                                                             .raio = 10,
                                                             .largura = largura,
                                                             .altura = 40,
                                                             .comando = std::move(comando)});
  };
  // The handlers capture the context and not this splash, because fechar_splash() destroys the
  // splash while they run.
  Contexto* raiz = &app;
  btn_janela_ = &botao(t("splash.continuar_janela"), 220, kit::CORES.sucesso,
                       kit::CORES.sucesso_hover, [raiz] {
                         // The mode is changed before closing: if storing it fails, the exception
                         // skips the next call and the splash stays open.
                         raiz->ativar_modo_maximizado();
                         raiz->fechar_splash();
                       });
  btn_janela_->pack({.lado = "left", .padx = {0, 8}});
  btn_tentar_ = &botao(t("splash.tentar_novamente"), 160, "gray60", "gray50",
                       [raiz] { raiz->fechar_splash(); });
  btn_tentar_->pack({.lado = "left"});
}

// Can be reached from the button and from the timer. The flag is set before anything else so that
// a second call returns at once and a late update notice is ignored.
void TelaSplash::avancar() {
  if (avancou_) return;
  avancou_ = true;
  // Needed when the user presses Enter before the timer is due; otherwise it would still be
  // pending for a splash that no longer exists.
  tk::cancelar(job_);
  app.fechar_splash();  // destroys this splash: nothing of it is touched afterwards
}

// Runs from the short timer, unless Enter was pressed first and avancar() cancelled it. It starts
// no new timer, so the panel stays until one of its buttons is used.
void TelaSplash::on_falha_fullscreen() {
  avancou_ = false;
  // pack_forget() only takes the row out of the layout; the widget lives on, so painel_acao() and
  // botao_entrar() remain valid.
  frame_acao_->pack_forget();
  // Placing the panel right after the notice label, with the same padding as the action row had,
  // puts it exactly where that row stood.
  frame_erro_->pack({.pady = {8, 20}, .depois = lbl_update_});
}

void TelaSplash::mostrar_aviso_update(const std::string& versao) {
  // The posted call may arrive while the splash is closing, so both the flag and the widget's
  // existence are checked before the label is touched.
  if (avancou_ || !existe()) return;
  lbl_update_->configurar({.texto = t("splash.update_disponivel", {{"versao", versao}})});
}

}  // namespace vorelian::telas

// The staff login screen and the default-password notice; see tela_login.h. The check
// waits for the backend on a worker, and only the latest check's answer counts.
#include "telas/participante/tela_login.h"

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "comum/segredo.h"
#include "dados/perfis.h"
#include "dados/senhas.h"
#include "fundacao/instalacao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "sync/renomeacao.h"
#include "telas/participante/botoes_fluxo.h"
#include "telas/participante/cartao_acesso.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/senhas_instalacao.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {


// What changes with the staff profile.
struct PerfilLogin {
  // The texts are translated copies made when the screen is built; the two colours are plain
  // pointers to the theme's strings.
  std::string titulo;
  std::string selo;
  const char* cor;  // the accent: card border, badge, Confirm
  const char* hover;
  std::string ajuda;
};

// Any profile other than the two tested here gets the teacher's texts and colours. The technician
// alone has a help text of its own.
PerfilLogin perfil_login(const std::string& perfil) {
  if (perfil == "tecnico") {
    return {t("login.titulo_tecnico"), t("perfil.tecnico"), kit::CORES.tecnico,
            kit::CORES.tecnico_hover, t("login.ajuda_tecnico")};
  }
  if (perfil == "pesquisador") {
    return {t("login.titulo_pesquisador"), t("perfil.pesquisador"), kit::CORES.pesquisador,
            kit::CORES.pesquisador_hover, t("login.ajuda")};
  }
  return {t("login.titulo_professor"), t("perfil.professor"), kit::CORES.destaque,
          kit::CORES.destaque_hover, t("login.ajuda")};
}

// Whether `senha` is the installation's default password of `perfil`.
bool senha_padrao(const dados::ConfigSenhas& config, const std::string& perfil,
                  const std::string& senha) {
  // The position in PERFIS_SENHA is also the position in senhas_padrao, so the two must keep the
  // same order. A profile without a default password never matches, not even when nothing was
  // typed, and a profile outside the list gives false.
  for (size_t i = 0; i < dados::PERFIS_SENHA.size(); ++i) {
    if (dados::PERFIS_SENHA[i] == perfil) {
      return !config.senhas_padrao[i].empty() && config.senhas_padrao[i] == senha;
    }
  }
  return false;
}

}  // namespace

// The session's profile must be set before this screen is built, as TelaPerfil::selecionar does,
// because the titles, colours and help are chosen from it once, here.
TelaLogin::TelaLogin(Contexto& app) : Tela(app) {
  const int sh = app.sh();
  const int font_titulo = std::max(18, sh / 42);
  const int font_label = std::max(14, sh / 60);
  const int entry_width = std::max(280, sh / 4);
  const int espaco_titulo = std::max(20, sh / 44);
  const int font_ajuda = std::max(11, font_label - 2);
  const MedidasBotao botao = medidas_botao(sh);
  const PerfilLogin p = perfil_login(app.sessao().perfil.value_or(""));

  criar_titulo_marca(*this, std::max(26, sh / 22), kit::Margem{sh / 25, 0});
  kit::Quadro& coluna = criar_cartao(*this, p.cor, std::max(32, sh / 24));
  kit::criar<kit::Rotulo>(
      coluna, kit::OpcoesRotulo{.texto = "🔒", .fonte = kit::fonte(std::max(36, sh / 18))})
      .pack({.pady = {0, std::max(6, sh / 100)}});
  criar_selo_perfil(coluna, p.selo, p.cor, std::max(12, sh / 68), std::max(10, sh / 70));
  kit::criar<kit::Rotulo>(coluna,
                          kit::OpcoesRotulo{.texto = p.titulo,
                                            .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto})
      .pack({.pady = {0, espaco_titulo}});

  const RotuloAjuda ajuda =
      criar_rotulo_com_ajuda(coluna, {.rotulo = {.texto = t("login.senha"),
                                                 .fonte = kit::fonte(font_label),
                                                 .cor_texto = kit::CORES.texto_suave},
                                      .ajuda = p.ajuda,
                                      .tamanho_fonte = font_ajuda,
                                      .quebra = entry_width});
  selo_ajuda_ = &ajuda.selo;
  texto_ajuda_ = &ajuda.ajuda;

  entry_frame_ = &criar_moldura_entrada(coluna, botao.raio());
  // The entry gives up one button height of its width to the eye beside it, so the two together
  // measure entry_width, the width at which the help text wraps.
  entry_senha_ = &kit::criar<kit::Entrada>(*entry_frame_,
                                           kit::OpcoesEntrada{.cor = "transparent",
                                                              .largura_borda = 0,
                                                              .placeholder = t("login.placeholder"),
                                                              .mostrar = "●",
                                                              .fonte = kit::fonte(font_label),
                                                              .largura = entry_width - botao.altura,
                                                              .altura = botao.altura});
  entry_senha_->pack({.lado = "left", .padx = {8, 0}});
  btn_olho_ = &kit::criar<kit::Rotulo>(*entry_frame_,
                                       kit::OpcoesRotulo{.texto = "👁",
                                                         .fonte = kit::fonte(std::max(16, sh / 55)),
                                                         .largura = botao.altura,
                                                         .altura = botao.altura,
                                                         .cursor = "hand2"});
  btn_olho_->pack({.lado = "left", .padx = {0, 4}});
  // The eye is a label, which has no command of its own, so the click is bound by hand.
  btn_olho_->bind("<Button-1>", [this](const tk::Evento&) { toggle_senha(); });

  Contexto* raiz = &app;
  const BotoesCartao botoes = criar_botoes_cartao(coluna, botao, espaco_titulo,
                                                  {.texto_voltar = t("comum.cancelar"),
                                                   .voltar = [raiz] { raiz->navegar("perfil"); },
                                                   .texto_seguir = t("comum.confirmar"),
                                                   .cor = p.cor,
                                                   .cor_hover = p.hover,
                                                   .seguir = [this] { confirmar(); }});
  btn_cancelar_ = &botoes.voltar;
  btn_confirmar_ = &botoes.seguir;
  // Shown under the buttons by the first failed attempt.
  lbl_erro_ = &criar_linha_erro(coluna, font_label);
  // Created but not packed, so it stays invisible until the timer in confirmar packs it; concluir
  // takes it out again.
  lbl_verificando_ =
      &kit::criar<kit::Rotulo>(coluna, kit::OpcoesRotulo{.texto = t("login.verificando"),
                                                         .fonte = kit::fonte(font_ajuda),
                                                         .cor_texto = kit::CORES.texto_suave});

  // Return calls confirmar directly and so works even while the Confirm button is disabled; the
  // test at the top of confirmar is what stops a second check.
  entry_senha_->bind("<Return>", [this](const tk::Evento&) { confirmar(); });
  entry_senha_->focar();
}

void TelaLogin::toggle_senha() {
  mostrar_senha_ = !mostrar_senha_;
  entry_senha_->configurar({.mostrar = mostrar_senha_ ? "" : "●"});
}

// Three paths can end a check: the worker's answer, the deadline's local check, or a check made
// right here when no thread starts. The first to reach concluir clears verificando_, which makes
// the others drop their answer.
void TelaLogin::confirmar() {
  if (verificando_) return;
  const std::string perfil = app.sessao().perfil.value_or("");
  // One copy of the typed password, shared by the check's closures and
  // overwritten when the last of them is done.
  const auto senha = std::make_shared<const comum::Segredo>(entry_senha_->obter());
  // Read once, so that the worker and the deadline's local check use the same settings.
  const dados::ConfigSenhas config = config_senhas();
  const bool padrao = senha_padrao(config, perfil, senha->texto());
  // Holds copies and no pointer to the screen, so it can finish on the worker after the screen is
  // gone. An exception becomes a refusal here, since one that escaped a thread's function would
  // end the program.
  auto verificar = [config, perfil, senha] {
    try {
      return dados::Senhas(config).verificar_senha(perfil, senha->texto());
    } catch (const std::exception&) {
      return false;
    }
  };
  verificando_ = true;
  // Say check 1 is settled by its deadline and the user tries again as check 2. A late answer from
  // 1 then finds verificando_ true, but 1 differs from 2 and it is dropped. Without a second try
  // the number still matches, and verificando_ being false drops it.
  const unsigned tentativa = ++tentativa_;
  btn_confirmar_->configurar({.estado = kit::Estado::desabilitado});
  // Answers of this check only: a later check, or none, drops them.
  const auto desta = [this, tentativa] { return verificando_ && tentativa == tentativa_; };
  // An answer that comes sooner leaves the line unshown, so a quick check does not make it
  // flicker.
  after(MS_AVISO_VERIFICANDO, [this, desta] {
    if (desta()) lbl_verificando_->pack({.pady = {8, 0}});
  });
  // However the network behaves, the answer comes within the check's
  // time-out: then this machine's own data decides.
  after(static_cast<int>(config.prazo_leitura.count()),
        [this, desta, config, perfil, senha, padrao] {
          if (!desta()) return;
          // Starts as a refusal, which stands if the local check throws.
          bool certa = false;
          try {
            certa = dados::Senhas(config).verificar_senha_local(perfil, senha->texto());
          } catch (const std::exception&) {
          }
          concluir(certa, perfil, *senha, padrao);
        });
  try {
    // The worker runs verificar and nothing else; this and desta are used inside the posted
    // closure, on the interface thread. vida() is taken before the thread starts and ties the post
    // to the screen's life. Being detached, the thread is not waited for when the user cancels.
    std::thread([verificar, vida = vida(), this, desta, perfil, senha, padrao] {
      const bool certa = verificar();
      tk::post(vida, [this, desta, certa, perfil, senha, padrao] {
        if (desta()) concluir(certa, perfil, *senha, padrao);
      });
    }).detach();
  } catch (const std::system_error&) {
    // The thread got a copy of verificar, so the original is still usable. This call holds up the
    // interface until the check answers. The timers set above find verificando_ false afterwards
    // and do nothing.
    concluir(verificar(), perfil, *senha, padrao);  // no thread to be had: check here
  }
}

// Runs on the interface thread for all three endings. The waiting state is undone first, whatever
// the answer, so that a refused user can try again at once.
void TelaLogin::concluir(bool certa, const std::string& perfil, const comum::Segredo& senha,
                         bool padrao) {
  verificando_ = false;
  lbl_verificando_->pack_forget();
  btn_confirmar_->configurar({.estado = kit::Estado::normal});
  if (!certa) {
    entry_senha_->apagar(0);
    piscar_borda_erro(*entry_frame_);
    mostrar_linha_erro(*lbl_erro_, t("login.erro"));
    return;
  }
  // An installation without a group key skips the set-up, and the login goes on.
  const std::string chave = grupo_da_instalacao();
  if (!chave.empty()) sync::setup_k1_seguindo(senha.texto(), chave);
  // Stays in the session after this screen is gone, until a profile is chosen again:
  // TelaPerfil::selecionar erases it.
  app.sessao().senha_login = senha;

  // navegar destroys this screen: from here on only the root window and
  // locals are touched. The notice's timer belongs to the root window.
  Contexto& raiz = app;
  // The destination is looked up from perfil before navegar runs, and padrao is a copy, so neither
  // depends on the destroyed screen.
  raiz.navegar(dados::regras_do_perfil(perfil).destino_login);
  if (padrao) raiz.janela().after(MS_AVISO_SENHA_PADRAO, [&raiz] { avisar_senha_padrao(raiz); });
}

// Returns as soon as the notice is built, without waiting for an answer. The references it returns
// hold until the notice is closed.
AvisoSenhaPadrao avisar_senha_padrao(Contexto& app) {
  const int sh = app.sh();
  const int sw = app.sw();
  const int font_sz = std::max(13, sh / 65);
  const int btn_h = std::max(36, sh / 24);
  const int dlg_w = std::max(400, sh / 2);
  const int dlg_h = std::max(180, sh / 5);

  // Put back as found: a maximised window was never on top.
  const bool no_topo = app.sempre_no_topo();
  app.sempre_no_topo(false);
  auto& janela = kit::criar<kit::JanelaDialogo>(app.janela());
  janela.titulo("");
  janela.redimensionavel(false, false);
  janela.sempre_no_topo(true);
  // Centred on the screen: at 1920 by 1080 the notice is 540 by 216 and its corner lands at 690,
  // 432.
  janela.geometria(dlg_w, dlg_h, (sw - dlg_w) / 2, (sh - dlg_h) / 2);
  kit::JanelaDialogo* dialogo = &janela;
  janela.capturar();

  kit::criar<kit::Rotulo>(janela,
                          kit::OpcoesRotulo{.texto = "⚠️  Senha padrão em uso\n\n"
                                                     "Você está usando a senha padrão.\n"
                                                     "Recomendamos trocá-la em Alterar Senha.",
                                            .fonte = kit::fonte(font_sz),
                                            .justificar = "center",
                                            .quebra = dlg_w - 48})
      .pack({.expandir = true, .padx = 24, .pady = {20, 12}});
  Contexto* raiz = &app;
  // Used by both OK and the close button. It captures by value because it runs long after this
  // function has returned. Destroying comes last, as it also removes the button whose command may
  // be running.
  auto fechar = [raiz, dialogo, no_topo] {
    raiz->sempre_no_topo(no_topo);
    dialogo->destroy();
  };
  auto& ok = kit::criar<kit::Botao>(
      janela, kit::OpcoesBotao{.texto = "OK",
                               .fonte = kit::fonte(font_sz, kit::Peso::negrito),
                               .cor = kit::CORES.primario,
                               .cor_hover = kit::CORES.primario_hover,
                               .raio = btn_h / 4,
                               .largura = std::max(90, sh / 10),
                               .altura = btn_h,
                               .comando = fechar});
  ok.pack({.pady = {0, 20}});
  // Without this handler the window manager's close would destroy the notice and leave the root
  // window's on-top state changed.
  janela.protocolo("WM_DELETE_WINDOW", fechar);
  return {janela, ok};
}

}  // namespace vorelian::telas

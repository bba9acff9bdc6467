// The profile screen; see tela_perfil.h.
#include "telas/participante/tela_perfil.h"

#include <algorithm>
#include <array>
#include <vector>

#include "atualizacao/verificar.h"
#include "comum/python.h"
#include "dados/perfis.h"
#include "fundacao/instalacao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "sync/sincronizador.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/seletor.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// perfil is the identifier handed to selecionar and the key of the button in botoes_; texto is the
// translated label and plays no part in the choice.
struct BotaoPerfil {
  std::string texto;
  const char* perfil;
  const char* cor;
  const char* hover;
};

// One panel of the screen: a heading, its background and border colours, and exactly two profile
// buttons, stacked in the order given.
struct Ambiente {
  std::string titulo;
  const char* cor_cab;
  const char* cor_glow;
  std::array<BotaoPerfil, 2> perfis;
};

// Built at each screen build, so the headings follow the current language.
std::array<Ambiente, 2> ambientes() {
  // The order here is the order on screen, first panel at the left. The technician is not in this
  // table, because its button belongs to the language selector's row. The extra braces are for
  // std::array, which wraps a plain array.
  return {{
      {t("perfil.aula"),
       kit::CORES.aula,
       kit::CORES.aula_borda,
       {{{t("perfil.aluno"), "aluno", kit::CORES.aluno, kit::CORES.aluno_hover},
         {t("perfil.professor"), "professor", kit::CORES.professor, kit::CORES.professor_hover}}}},
      {t("perfil.pesquisa"),
       kit::CORES.pesquisa,
       kit::CORES.pesquisa_borda,
       {{{t("perfil.participante"), "participante", kit::CORES.participante,
          kit::CORES.participante_hover},
         {t("perfil.pesquisador"), "pesquisador", kit::CORES.pesquisador,
          kit::CORES.pesquisador_hover}}}},
  }};
}

}  // namespace

// A missing or null version still gives the notice, with the version left blank. A string is taken
// as it is, without the quotes JSON would put round it; other values go through py_str.
std::string texto_atualizacao(const Json& info) {
  const auto versao = info.find("versao_atual");
  std::string texto;
  if (versao != info.end() && !versao->is_null()) {
    texto = versao->is_string() ? versao->get<std::string>() : comum::py_str(*versao);
  }
  return t("perfil.update_disponivel", {{"versao", texto}});
}

// Sizes follow the screen with a lower limit each: at a height of 1080 a profile button is 360 by
// 108, while at 600 it stops at 280 by 70. The footer is packed first, at the bottom, so that it
// keeps its room when the panels need more than the screen has.
TelaPerfil::TelaPerfil(Contexto& app) : Tela(app) {
  const int sh = app.sh();
  const int sw = app.sw();
  const int font_titulo = std::max(20, sh / 38);
  const int font_amb = std::max(15, sh / 52);
  const int font_botao = std::max(18, sh / 40);
  const int btn_height = std::max(70, sh / 10);
  const int btn_width = std::max(280, sh / 3);
  const int pad_botoes = std::max(12, sh / 80);
  const int painel_pad = std::max(24, sh / 35);
  const int sep_w = std::max(2, sw / 500);
  const int font_tec = std::max(11, sh / 75);
  const int h_tec = std::max(26, 2 * font_tec);

  auto& rodape = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "transparent"});
  rodape.pack({.lado = "bottom",
               .preencher = "x",
               .padx = std::max(20, sh / 40),
               .pady = std::max(12, sh / 60)});
  const int altura_sair = std::max(48, sh / 20);
  // The command needs only the root window, so it captures that and not the screen.
  Contexto* raiz = &app;
  btn_encerrar_ =
      &kit::criar<kit::Botao>(rodape, kit::OpcoesBotao{.texto = t("perfil.encerrar"),
                                                       .fonte = kit::fonte(std::max(19, sh / 47)),
                                                       .cor = kit::CORES.sair,
                                                       .cor_hover = kit::CORES.perigo,
                                                       .raio = altura_sair / 4,
                                                       .largura = std::max(180, sh * 3 / 20),
                                                       .altura = altura_sair,
                                                       .comando = [raiz] { raiz->destroy(); }});
  btn_encerrar_->pack({.lado = "left"});

  criar_titulo_marca(*this, std::max(26, sh / 22), kit::Margem{sh / 25, 0});
  kit::criar<kit::Rotulo>(*this,
                          kit::OpcoesRotulo{.texto = t("perfil.titulo"),
                                            .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto})
      .pack({.pady = {sh / 25, sh / 20}});

  auto& container = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "transparent"});
  container.pack();
  bool primeiro = true;
  // The table is a temporary that lives as long as this loop, while the buttons stay. Whatever a
  // button's command needs later has to be copied out of it.
  for (const Ambiente& amb : ambientes()) {
    auto& painel = kit::criar<kit::Quadro>(
        container,
        kit::OpcoesQuadro{
            .cor = amb.cor_cab, .cor_borda = amb.cor_glow, .raio = 20, .largura_borda = 2});
    painel.pack({.lado = "left"});
    kit::criar<kit::Rotulo>(painel,
                            kit::OpcoesRotulo{.texto = amb.titulo,
                                              .fonte = kit::fonte(font_amb, kit::Peso::negrito),
                                              .cor_texto = kit::CORES.texto_forte})
        .pack({.pady = {std::max(10, sh / 80), std::max(8, sh / 90)}});
    auto& caixa =
        kit::criar<kit::Quadro>(painel, kit::OpcoesQuadro{.cor = kit::CORES.caixa, .raio = 14});
    caixa.pack({.padx = std::max(8, sh / 96), .pady = {0, std::max(8, sh / 96)}});
    for (const BotaoPerfil& p : amb.perfis) {
      // Own copy of the identifier, captured by value by the command below.
      const std::string perfil = p.perfil;
      auto& botao = kit::criar<kit::Botao>(
          caixa, kit::OpcoesBotao{.texto = p.texto,
                                  .fonte = kit::fonte(font_botao, kit::Peso::negrito),
                                  .cor = p.cor,
                                  .cor_hover = p.hover,
                                  .cor_texto = kit::CORES.texto_sobre_cor,
                                  .raio = btn_height / 4,
                                  .largura = btn_width,
                                  .altura = btn_height,
                                  .comando = [this, perfil] { selecionar(perfil); }});
      botao.pack({.padx = painel_pad, .pady = pad_botoes});
      // The map does not own the button; it gives access to it by profile.
      botoes_[perfil] = &botao;
    }
    // The rule is packed after the first panel and before the second, so it falls between them.
    // Its height of 1 is only the requested one: filling along y stretches it to the height of the
    // row. At a width of 1920 it is 3 wide with 68 free at each side.
    if (primeiro) {
      kit::criar<kit::Quadro>(
          container,
          kit::OpcoesQuadro{.cor = kit::CORES.regra, .raio = 0, .largura = sep_w, .altura = 1})
          .pack({.lado = "left", .preencher = "y", .padx = std::max(48, sw / 28)});
      primeiro = false;
    }
  }

  // The badge and the technician button go into the selector's row, before
  // its first language button.
  kit::Quadro& seletor = criar_seletor(*this, app, font_tec);
  // Read before the badge and the technician button are packed, so that the front of the list is a
  // language button and not one of these two.
  const std::vector<tk::Obj> idiomas =
      tk::chamar("pack", "slaves", seletor.destino_filhos()).itens();
  auto& btn_tec = kit::criar<kit::Botao>(
      seletor, kit::OpcoesBotao{.texto = t("perfil.tecnico"),
                                .fonte = kit::fonte(font_tec),
                                .cor = kit::CORES.tecnico,
                                .cor_hover = kit::CORES.tecnico_hover,
                                .raio = h_tec / 4,
                                .largura = std::max(150, sh / 6),
                                .altura = h_tec,
                                .comando = [this] { selecionar("tecnico"); }});
  botoes_["tecnico"] = &btn_tec;
  // The row grows to the left from the screen's corner: the badge goes left
  // of the technician button, so that its text, which may come late, never
  // moves the button under a pointer on its way to it.
  lbl_upd_ = &kit::criar<kit::Rotulo>(
      seletor, kit::OpcoesRotulo{.texto = "",
                                 .fonte = kit::fonte(font_tec, kit::Peso::negrito),
                                 .cor_texto = kit::CORES.atencao});
  lbl_upd_->pack({.lado = "left", .padx = {0, 8}});
  btn_tec.pack({.lado = "left", .padx = {0, 10}});
  // Each widget is moved to just before the first language button. With languages A and B the row
  // goes from A, B, badge, technician to badge, A, B, technician and then to badge, technician, A,
  // B. Taking the two in the other order would swap them. The side and padding given above are
  // kept, since pack retains options that are not named again. Without languages the packing order
  // is already right.
  if (!idiomas.empty()) {
    for (const kit::Widget* w :
         {static_cast<const kit::Widget*>(lbl_upd_), static_cast<const kit::Widget*>(&btn_tec)}) {
      tk::chamar("pack", "configure", w->caminho(), "-before", idiomas.front());
    }
  }

  // Comes last because it writes to the badge, which must exist by then.
  mostrar_atualizacao();
}

// An offer already remembered is shown at once and no new check is started, so coming back to this
// screen does not repeat it. Otherwise the badge stays blank until an answer arrives.
void TelaPerfil::mostrar_atualizacao() {
  if (const atualizacao::Oferta lembrada = atualizacao::obter_info()) {
    lbl_upd_->configurar({.texto = texto_atualizacao(*lembrada)});
    return;
  }
  // The check answers on its own thread; the text reaches the badge on the
  // interface thread, and only while the badge exists.
  const tk::Vida vida = lbl_upd_->vida();
  kit::Rotulo* badge = lbl_upd_;
  // The callback holds the badge and its life token, not the screen, because the user may have
  // left before the answer comes. An answer without an offer changes nothing.
  atualizacao::verificar_async([vida, badge](const atualizacao::Oferta& info) {
    if (!info) return;
    // The text is finished before posting, so the closure carries its own string and does not
    // depend on info, a reference lent to the callback.
    tk::post(vida,
             [badge, texto = texto_atualizacao(*info)] { badge->configurar({.texto = texto}); });
  });
}

// The session is filled in before navegar, since the login screen reads the profile while it is
// being built. navegar stays last because it replaces this screen.
void TelaPerfil::selecionar(const std::string& perfil) {
  const dados::RegrasPerfil regras = dados::regras_do_perfil(perfil);
  const std::string ambiente(regras.ambiente);
  app.sessao().perfil = perfil;
  app.sessao().ambiente = ambiente;
  // Drops the password of an earlier login, so that it does not carry over to the profile chosen
  // now.
  app.sessao().senha_login.apagar();
  const std::string chave = grupo_da_instalacao();
  // Started at the choice of profile, before any password is asked, and for that profile's
  // environment. Without a group key there is nothing to synchronise with and the step is skipped.
  if (!chave.empty()) sync::sincronizar_em_background(chave, ambiente);
  // Profiles whose rules ask for a password go to the login; the others go on to type a pseudonym.
  app.navegar(regras.senha ? "login" : "identificacao");
}

}  // namespace vorelian::telas

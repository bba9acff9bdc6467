// The experiments screen's profile choice, password dialog and usage-data question.
#include "telas/experimentos/conta_experimentos.h"

#include <algorithm>

#include "analytics/coletor.h"
#include "dados/perfis.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/dialogo_modal.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

// Builds three modal dialogs: a choice of staff profile, a password form for one profile, and the
// usage-data question. alterar_senha reads the session's profile and goes either to the choice,
// whose buttons lead on to form_senha, or straight to form_senha. For each dialog the object keeps
// its widget pointers and, beside them, a life token with a closing step. The token decides
// whether the pointers may still be used, so both are set together. The delay below is how long
// the choice stays hidden after it is built.
constexpr int MS_MOSTRAR_ESCOLHA = 250;

}  // namespace

// Sizes grow with the screen but stop at a floor. At 1920 by 1080 the dialog is 480 by 270 with
// buttons of 216 by 45; at a height of 768 the button height would be 768 / 24 = 32, so the floor
// of 40 applies.
MedidasEscolhaPerfil medidas_escolha_perfil(int sw, int sh) {
  return {.font_label = std::max(14, sh / 60),
          .font_botao = std::max(13, sh / 65),
          .btn_h = std::max(40, sh / 24),
          .btn_w = std::max(200, sh / 5),
          .dlg_w = std::max(360, sw / 4),
          .dlg_h = std::max(220, sh / 4)};
}

MedidasConsent medidas_consent(int sw, int sh) {
  // The window floor leaves room for both answers side by side: two buttons of 180 and the gap of
  // 16 take 376 of at least 520. At 1920 by 1080 the dialog is 640 by 540 and the text box starts
  // at 216.
  return {.font_label = std::max(14, sh / 60),
          .font_botao = std::max(13, sh / 65),
          .btn_h = std::max(40, sh / 24),
          .btn_w = std::max(180, sh / 7),
          .dlg_w = std::max(520, sw / 3),
          .dlg_h = std::max(400, sh / 2),
          .texto_h = std::max(180, sh / 5)};
}

ContaExperimentos::~ContaExperimentos() {
  for (Aberto* a : {&aberto_escolha_, &aberto_senha_, &aberto_consent_})
    if (a->vida.viva()) a->fechar();
}

std::string ContaExperimentos::perfil_logado() const {
  return app_.sessao().perfil.value_or("professor");
}

void ContaExperimentos::alterar_senha() {
  const std::string perfil = perfil_logado();
  if (dados::regras_do_perfil(perfil).escolhe_senha) {
    escolher_perfil_senha();
  } else {
    form_senha("pesquisador");
  }
}

void ContaExperimentos::escolher_perfil_senha() {
  // It stays hidden for a moment: a quick second press must not stack another.
  if (aberto_escolha_.vida.viva()) return;
  // The width is read now, while the height is the one saved when the screen was built.
  const int sw = app_.sw();
  const MedidasEscolhaPerfil m = medidas_escolha_perfil(sw, sh_);
  const DialogoModal modal = criar_dialogo_modal(app_, t("senha.titulo"), m.dlg_w, m.dlg_h, sw, sh_);
  kit::JanelaDialogo& dlg = modal.janela;
  dlg.ocultar();
  kit::JanelaDialogo* d = &dlg;
  // The order matters: the window is shown before it asks for the grab, because Tk refuses a grab
  // on a window that is not viewable.
  dlg.after(MS_MOSTRAR_ESCOLHA, [d] {
    d->mostrar();
    d->sempre_no_topo(true);
    d->levantar();
    d->forcar_foco();
    d->capturar();
  });

  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = t("senha.escolher_perfil"),
                                                 .fonte = kit::fonte(m.font_label + 1, kit::Peso::negrito),
                                                 .justificar = "center",
                                                 .cor_texto = kit::CORES.texto})
      .pack({.pady = {std::max(24, sh_ / 40), std::max(16, sh_ / 55)}});
  // The button comes back unpacked, so that each caller sets its own margins. The captures by
  // reference are good only while this function runs.
  auto botao = [&](const std::string& texto, const char* cor, const char* hover,
                   std::function<void()> comando) -> kit::Botao& {
    return kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = texto,
                                                        .fonte = kit::fonte(m.font_botao),
                                                        .cor = cor,
                                                        .cor_hover = hover,
                                                        .raio = m.btn_h / 4,
                                                        .largura = m.btn_w,
                                                        .altura = m.btn_h,
                                                        .comando = std::move(comando)});
  };
  escolha_ = {.janela = &dlg};
  // Lets a button's callback find out, after its dialog is gone, whether this object still exists.
  const tk::Vida viva = sentinela_.vida();
  // The record has room for three profile buttons, so PERFIS_SENHA must not grow past that without
  // it.
  for (std::size_t i = 0; i < dados::PERFIS_SENHA.size(); ++i) {
    const std::string perfil(dados::PERFIS_SENHA[i]);
    // The password dialog takes over: the root window stays not topmost.
    auto abrir = [this, viva, d, perfil] {
      const std::string alvo = perfil;  // the button goes with its dialog
      const tk::Vida conta = viva;
      d->destroy();
      // Only the local copies and, once the token says so, this object may be used here. With
      // "professor" logged in, picking "professor" asks for the current password and picking
      // "pesquisador" does not.
      if (conta.viva()) form_senha(alvo, alvo == perfil_logado());
    };
    escolha_.perfis[i] =
        &botao(nome_perfil(perfil), kit::CORES.primario, kit::CORES.primario_hover, abrir);
    escolha_.perfis[i]->pack({.pady = {0, 8}});
  }
  escolha_.cancelar =
      &botao(t("comum.cancelar"), kit::CORES.neutro, kit::CORES.neutro_hover, modal.fechar);
  escolha_.cancelar->pack({.pady = {0, 16}});
  dlg.botao_cancelar(*escolha_.cancelar);
  dlg.protocolo("WM_DELETE_WINDOW", modal.fechar);
  // From here on a second press returns early, until this dialog is closed.
  aberto_escolha_ = {dlg.vida(), modal.fechar};
}

void ContaExperimentos::form_senha(const std::string& perfil_alvo, bool requer_senha_atual) {
  // emplace drops the record of an earlier password dialog. The record outlives its window, so the
  // token stored next tells whether it is current.
  senha_.emplace(abrir_dialogo_senha(app_, perfil_alvo, requer_senha_atual, app_.sw(), sh_));
  aberto_senha_ = {senha_->janela.vida(), senha_->fechar};
}

void ContaExperimentos::mostrar_consent() {
  // First: the question counts as asked whatever happens next.
  analytics::coletor::marcar_consent_mostrado();
  const int sw = app_.sw();
  const MedidasConsent m = medidas_consent(sw, sh_);
  const DialogoModal modal =
      criar_dialogo_modal(app_, t("analytics.titulo_consent"), m.dlg_w, m.dlg_h, sw, sh_);
  kit::JanelaDialogo& top = modal.janela;

  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("analytics.titulo_consent"),
                                                 .fonte = kit::fonte(m.font_label + 3, kit::Peso::negrito),
                                                 .cor_texto = kit::CORES.texto})
      .pack({.pady = {std::max(24, sh_ / 40), std::max(12, sh_ / 60)}});
  auto& texto =
      kit::criar<kit::CaixaTexto>(top, kit::OpcoesCaixaTexto{.cor = kit::CORES.area,
                                                             .cor_texto = kit::CORES.texto_claro,
                                                             .fonte = kit::fonte(m.font_label),
                                                             .largura = m.dlg_w - 60,
                                                             .altura = m.texto_h,
                                                             .quebra = "word"});
  texto.pack({.padx = 30});
  const std::string questao = t("analytics.texto_consent");
  // The text goes in while the box is still enabled, since a disabled Tk text widget ignores
  // insertions.
  texto.inserir("1.0", questao);
  // The whole question shows, never a line cut at the box's foot.
  texto.configurar({.altura = std::max(m.texto_h, texto.altura_para(questao)),
                    .estado = kit::Estado::desabilitado});

  auto& linha = kit::criar<kit::Quadro>(top, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = std::max(20, sh_ / 40)});
  const std::function<void()> fechar = modal.fechar;
  // Makes one callback per answer. It holds its own copy of the closing step because `modal` is
  // gone when the user answers, and it stores the answer before it closes the dialog.
  auto escolher = [fechar](bool ativo) {
    return [fechar, ativo] {
      analytics::coletor::definir_ativo(ativo);
      fechar();
    };
  };
  // Declining takes the cancel place and accepting the save place; the two callbacks and the two
  // returned buttons follow that same order.
  auto [desativar, aceitar] =
      criar_botoes_modal(linha, {.fonte = m.font_botao, .largura = m.btn_w, .altura = m.btn_h, .vao = 16},
                         escolher(false), escolher(true),
                         {.cancelar = t("analytics.desativar_agora"), .salvar = t("analytics.aceitar")});
  top.protocolo("WM_DELETE_WINDOW", escolher(true));
  // Comes after everything is packed, because the text box may have grown past the height the
  // dialog was planned with.
  ajustar_altura_modal(top, m.dlg_w, m.dlg_h, sw, sh_);
  consent_ = {.janela = &top, .texto = &texto, .desativar = &desativar, .aceitar = &aceitar};
  aberto_consent_ = {top.vida(), fechar};
}

ContaExperimentos::DialogoEscolhaPerfil ContaExperimentos::dialogo_escolha() const {
  return aberto_escolha_.vida.viva() ? escolha_ : DialogoEscolhaPerfil{};
}

const DialogoSenha* ContaExperimentos::dialogo_senha() const {
  // The pointer leads into senha_, so it holds only until the next form_senha replaces the record.
  return aberto_senha_.vida.viva() ? &*senha_ : nullptr;
}

ContaExperimentos::DialogoConsent ContaExperimentos::dialogo_consent() const {
  return aberto_consent_.vida.viva() ? consent_ : DialogoConsent{};
}

}  // namespace vorelian::telas

/*
 * Builds the staff password dialog and handles its Save button entirely inside the event handler.
 * A press reads the entries, checks the current password if the dialog has that field, validates
 * the new one, stores it and writes the outcome on the message label. A refusal leaves the dialog
 * open for another try, while a successful store schedules its closing. Sizes come from the screen
 * height alone; the screen width only goes to the modal window's creation. The handlers keep
 * pointers to widgets owned by the dialog, so they must not run after it is gone.
 */
#include "telas/dialogo_senha.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "comum/python.h"
#include "plataforma/kit/quadro.h"
#include "senhas_instalacao.h"
#include "telas/dialogo_modal.h"
#include "telas/i18n.h"

namespace vorelian::telas {
namespace {

constexpr const char* VERMELHO = "#E53935";
constexpr const char* VERDE = "#43A047";
// In milliseconds, counted from the moment the success message is written.
constexpr int MS_FECHAR_APOS_SUCESSO = 1800;

std::string nome_perfil(const std::string& perfil) {
  if (perfil == "professor") return t("perfil.professor");
  if (perfil == "tecnico") return t("perfil.tecnico");
  // "pesquisador" and any unknown or empty profile end here, so there is always a name to show in
  // the heading.
  return t("perfil.pesquisador");
}

}  // namespace

ErroSenhaNova validar_senha_nova(const std::string& nova, const std::string& confirmacao) {
  // Tested before the comparison, so a short password is reported as short even when the
  // confirmation differs too: "abc" with "xyz" gives curta. Characters are counted, not bytes, so
  // four accented letters are enough.
  if (comum::py_len(nova) < 4) return ErroSenhaNova::curta;
  if (nova != confirmacao) return ErroSenhaNova::diferente;
  return ErroSenhaNova::nenhum;
}

// Each size is a share of the screen height with a floor for small screens, in integer division.
// At 1080 the fonts are 18 and 16, the buttons 135 by 45 and the dialog 580 high, while the
// entries (270) and the dialog width (360) fall under their floors and become 280 and 420.
MedidasDialogoSenha medidas_dialogo_senha(int sh) {
  return {.font_label = std::max(14, sh / 60),
          .font_botao = std::max(13, sh / 65),
          .entry_w = std::max(280, sh / 4),
          .btn_h = std::max(40, sh / 24),
          .btn_w = std::max(130, sh / 8),
          .dlg_w = std::max(420, sh / 3),
          .dlg_h = std::max(380, sh / 2 + 40)};
}

DialogoSenha abrir_dialogo_senha(Contexto& app, const std::string& perfil_alvo,
                                 bool requer_senha_atual, int sw, int sh) {
  const MedidasDialogoSenha m = medidas_dialogo_senha(sh);
  const DialogoModal modal = criar_dialogo_modal(app, t("senha.titulo"), m.dlg_w, m.dlg_h, sw, sh);
  kit::JanelaDialogo& top = modal.janela;
  // A pointer, because the save handler captures by copy and outlives this function; copying the
  // reference would copy the window object.
  kit::JanelaDialogo* janela = &top;

  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{
                                   .texto = t("senha.titulo") + " — " + nome_perfil(perfil_alvo),
                                   .fonte = kit::fonte(m.font_label + 2, kit::Peso::negrito),
                                   .justificar = "center",
                                   .cor_texto = "gray85"})
      .pack({.pady = {std::max(20, sh / 40), std::max(16, sh / 50)}});
  // Packs a label with its entry below it. Captures by reference, so it must not be kept beyond
  // this function; the calls below set the order of the fields on screen.
  auto campo = [&](const std::string& rotulo) -> kit::Entrada& {
    kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = rotulo,
                                                   .fonte = kit::fonte(m.font_label),
                                                   .cor_texto = "gray60"})
        .pack();
    auto& entrada = kit::criar<kit::Entrada>(top, kit::OpcoesEntrada{.placeholder = "",
                                                                     .mostrar = "●",
                                                                     .fonte = kit::fonte(m.font_label),
                                                                     .largura = m.entry_w,
                                                                     .altura = m.btn_h});
    entrada.pack({.pady = {4, std::max(10, sh / 70)}});
    return entrada;
  };
  // A null pointer stands for a dialog without this field; the handler, the key binding and the
  // initial focus each test it.
  kit::Entrada* atual = requer_senha_atual ? &campo(t("senha.atual")) : nullptr;
  kit::Entrada& nova = campo(t("senha.nova"));
  kit::Entrada& confirmar = campo(t("senha.confirmar"));
  // Created empty between the fields and the buttons, so later messages have their place. Long
  // texts wrap 40 pixels short of the dialog width, at 380 for the narrowest dialog.
  auto& mensagem = kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = "",
                                                                  .fonte = kit::fonte(m.font_label),
                                                                  .justificar = "center",
                                                                  .quebra = m.dlg_w - 40,
                                                                  .cor_texto = VERMELHO});
  mensagem.pack({.pady = {0, std::max(8, sh / 80)}});

  auto& botoes = kit::criar<kit::Quadro>(top, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  botoes.pack({.pady = {0, std::max(16, sh / 50)}});
  const std::function<void()> fechar = modal.fechar;
  kit::Entrada* p_atual = atual;
  kit::Entrada* p_nova = &nova;
  kit::Entrada* p_confirmar = &confirmar;
  kit::Rotulo* p_mensagem = &mensagem;
  auto mostrar = [p_mensagem](const std::string& texto, const char* cor) {
    p_mensagem->configurar({.texto = texto, .cor_texto = cor});
  };
  // Every widget it touches lives inside the dialog, as the handlers that run it.
  auto salvar = [=] {
    // Built anew at each press, so the configuration is asked for again every time.
    const dados::Senhas senhas(config_senhas());
    // Comes first: with a wrong current password nothing is said about the new one, and only the
    // wrong entry is emptied.
    if (p_atual && !senhas.verificar_senha(perfil_alvo, p_atual->obter())) {
      mostrar(t("senha.erro_atual"), VERMELHO);
      p_atual->apagar(0);
      return;
    }
    // Both refusals return, so the store below is reached only with a password that passed. After
    // a mismatch only the confirmation is emptied.
    switch (validar_senha_nova(p_nova->obter(), p_confirmar->obter())) {
      case ErroSenhaNova::curta:
        return mostrar(t("senha.erro_curta"), VERMELHO);
      case ErroSenhaNova::diferente:
        mostrar(t("senha.erro_confirmar"), VERMELHO);
        p_confirmar->apagar(0);
        return;
      case ErroSenhaNova::nenhum:
        break;
    }
    switch (senhas.salvar_senha(perfil_alvo, p_nova->obter())) {
      case dados::SenhaSalva::na_instituicao:
        mostrar(t("senha.sucesso_inst"), VERDE);
        break;
      case dados::SenhaSalva::so_nesta_maquina:
        mostrar(t("senha.sucesso"), VERDE);
        break;
      // Nothing was stored, so this returns before the closing timer and the typed passwords stay
      // for another press.
      case dados::SenhaSalva::em_lugar_nenhum:
        return mostrar(t("senha.erro_salvar"), VERMELHO);
    }
    // Reached only after a successful store, in either place.
    janela->after(MS_FECHAR_APOS_SUCESSO, fechar);
  };
  // Made after the handler because Save takes it as its command here; both buttons still land in
  // the row packed earlier.
  auto [cancelar, salvar_btn] =
      criar_botoes_modal(botoes, {m.font_botao, m.btn_w, m.btn_h}, fechar, salvar);

  // Return goes to the next field, and in the confirmation it does the same as Save.
  if (atual) atual->bind("<Return>", [p_nova](const tk::Evento&) { p_nova->focar(); });
  nova.bind("<Return>", [p_confirmar](const tk::Evento&) { p_confirmar->focar(); });
  confirmar.bind("<Return>", [salvar](const tk::Evento&) { salvar(); });
  // Closing the window from its frame does the same as Cancel.
  top.protocolo("WM_DELETE_WINDOW", fechar);
  (atual ? atual : &nova)->focar();
  return {top, atual, nova, confirmar, mensagem, cancelar, salvar_btn};
}

}  // namespace vorelian::telas

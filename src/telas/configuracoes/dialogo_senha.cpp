// The staff password change dialog and its checks; see dialogo_senha.h.
#include "telas/configuracoes/dialogo_senha.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "comum/python.h"
#include "comum/segredo.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "telas/quadro/dialogo_modal.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/senhas_instalacao.h"

namespace vorelian::telas {
namespace {

// In milliseconds: the success message stays readable for 1.8 s before the dialog closes by
// itself.
constexpr int MS_FECHAR_APOS_SUCESSO = 1800;

// What one press of Save came to.
enum class Desfecho { atual_errada, curta, diferente, na_instituicao, so_nesta_maquina, em_lugar_nenhum };

// The checks and the store, in their order; blocks on the backend.
Desfecho trocar_senha(const std::string& perfil, std::optional<std::string_view> atual,
                      const std::string& nova, const std::string& confirmacao) {
  // Whatever throws while the store is opened, asked or written ends as em_lugar_nenhum. The
  // function runs on a bare thread, where an escaping exception would terminate the program, and
  // the dialog needs an outcome to leave its waiting state.
  try {
    const dados::Senhas senhas(config_senhas());
    // An empty optional means that no current password was asked for. A field left blank arrives
    // as an empty text instead and is still checked.
    if (atual && !senhas.verificar_senha(perfil, *atual)) return Desfecho::atual_errada;
    switch (validar_senha_nova(nova, confirmacao)) {
      case ErroSenhaNova::curta:
        return Desfecho::curta;
      case ErroSenhaNova::diferente:
        return Desfecho::diferente;
      case ErroSenhaNova::nenhum:
        break;
    }
    // em_lugar_nenhum only leaves the switch, so a store that reports failure and one that throws
    // share the return at the end.
    switch (senhas.salvar_senha(perfil, nova)) {
      case dados::SenhaSalva::na_instituicao:
        return Desfecho::na_instituicao;
      case dados::SenhaSalva::so_nesta_maquina:
        return Desfecho::so_nesta_maquina;
      case dados::SenhaSalva::em_lugar_nenhum:
        break;
    }
  } catch (...) {
  }
  return Desfecho::em_lugar_nenhum;
}

}  // namespace

std::string nome_perfil(const std::string& perfil) {
  if (perfil == "professor") return t("perfil.professor");
  if (perfil == "tecnico") return t("perfil.tecnico");
  return t("perfil.pesquisador");
}

ErroSenhaNova validar_senha_nova(const std::string& nova, const std::string& confirmacao) {
  // Length is tested before equality, so "abc" against "abd" gives curta, not diferente. Code
  // points are counted, not bytes: "ação" takes 6 bytes in UTF-8 but counts as 4 and passes.
  if (comum::py_len(nova) < 4) return ErroSenhaNova::curta;
  if (nova != confirmacao) return ErroSenhaNova::diferente;
  return ErroSenhaNova::nenhum;
}

DialogoSenha abrir_dialogo_senha(Contexto& app, const std::string& perfil_alvo,
                                 bool requer_senha_atual, int sw, int sh) {
  // The second argument is the dialog height, with a floor of 380: a screen 1080 high gives 580,
  // one 600 high would give 340 and gets 380.
  const MedidasDialogoCampos m = medidas_dialogo_campos(sh, std::max(380, sh / 2 + 40));
  const DialogoModal modal = criar_dialogo_modal(app, t("senha.titulo"), m.dlg_w, m.dlg_h, sw, sh);
  kit::JanelaDialogo& top = modal.janela;
  // The handlers below capture by copy and run after this function has returned. Capturing a
  // reference that way would copy the widget itself, so they are given pointers.
  kit::JanelaDialogo* janela = &top;

  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{
                                   .texto = t("senha.titulo") + " — " + nome_perfil(perfil_alvo),
                                   .fonte = kit::fonte(m.font_label + 2, kit::Peso::negrito),
                                   .justificar = "center",
                                   .cor_texto = kit::CORES.texto})
      .pack({.pady = {std::max(20, sh / 40), std::max(16, sh / 50)}});
  // Captures by reference, which holds only because it is called within this function. Fields are
  // packed as they are made, so the order of the calls is the order on screen.
  auto campo = [&](const std::string& rotulo) -> kit::Entrada& {
    return criar_campo_modal(top, rotulo, m.font_label, m.entry_w, m.btn_h, std::max(10, sh / 70), "●");
  };
  kit::Entrada* atual = requer_senha_atual ? &campo(t("senha.atual")) : nullptr;
  kit::Entrada& nova = campo(t("senha.nova"));
  kit::Entrada& confirmar = campo(t("senha.confirmar"));
  auto& mensagem = criar_mensagem_modal(top, m.font_label, m.dlg_w - 40, std::max(8, sh / 80));

  auto& botoes = kit::criar<kit::Quadro>(top, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  botoes.pack({.pady = {0, std::max(16, sh / 50)}});
  const std::function<void()> fechar = modal.fechar;
  // Save starts without a command: its handler needs a pointer to this very button, so the command
  // is set further down, once the handler exists.
  auto [cancelar, salvar_btn] = criar_botoes_modal(botoes, {m.font_botao, m.btn_w, m.btn_h}, fechar, {});
  kit::Botao* p_salvar = &salvar_btn;
  kit::Entrada* p_atual = atual;
  kit::Entrada* p_nova = &nova;
  kit::Entrada* p_confirmar = &confirmar;
  kit::Rotulo* p_mensagem = &mensagem;
  auto mostrar = [p_mensagem](const std::string& texto, const char* cor) {
    p_mensagem->configurar({.texto = texto, .cor_texto = cor});
  };
  // The worker's answer reaches these only while the dialog lives; every
  // widget it touches is inside the dialog.
  auto concluir = [=](Desfecho d) {
    // Save is enabled again whatever the outcome, so a refused attempt can be corrected and sent
    // again.
    p_salvar->configurar({.estado = kit::Estado::normal});
    switch (d) {
      case Desfecho::atual_errada:
        mostrar(t("senha.erro_atual"), kit::CORES.erro);
        // p_atual needs no null test here: atual_errada can only come from a press that sent a
        // current password, which requires the field.
        p_atual->apagar(0);
        return;
      case Desfecho::curta:
        return mostrar(t("senha.erro_curta"), kit::CORES.erro);
      case Desfecho::diferente:
        mostrar(t("senha.erro_confirmar"), kit::CORES.erro);
        // Only the confirmation is emptied; the new password stays as typed.
        p_confirmar->apagar(0);
        return;
      case Desfecho::em_lugar_nenhum:
        return mostrar(t("senha.erro_salvar"), kit::CORES.erro);
      case Desfecho::na_instituicao:
        mostrar(t("senha.sucesso_inst"), kit::CORES.ativo);
        break;
      case Desfecho::so_nesta_maquina:
        mostrar(t("senha.sucesso"), kit::CORES.ativo);
        break;
    }
    // Only the two stored outcomes break out of the switch and get here. Each refusal returns
    // earlier and leaves the dialog open.
    janela->after(MS_FECHAR_APOS_SUCESSO, fechar);
  };
  // The check and the store wait for the backend: they run on a worker, in
  // the same order, with the texts as typed at the press.
  // The typed passwords are overwritten once the worker is done with them.
  auto salvar = [=] {
    // Return in the confirmation field calls this handler directly, without going through the
    // button, so the button's state has to be tested here as well.
    if (p_salvar->estado() == kit::Estado::desabilitado) return;  // one at a time
    // Stays empty when the dialog has no current-password field, which is what tells trocar_senha
    // to skip that check.
    std::optional<comum::Segredo> senha_atual;
    if (p_atual) senha_atual.emplace(p_atual->obter());
    comum::Segredo nova_senha(p_nova->obter());
    comum::Segredo confirmacao(p_confirmar->obter());
    p_salvar->configurar({.estado = kit::Estado::desabilitado});
    mostrar("...", kit::CORES.texto_suave);
    // The entries are read and the dialog's life is taken before the thread starts, so the worker
    // itself has no need to touch a widget.
    const tk::Vida viva = janela->vida();
    std::thread([=, senha_atual = std::move(senha_atual), nova_senha = std::move(nova_senha),
                 confirmacao = std::move(confirmacao)] {
      const Desfecho d = trocar_senha(
          perfil_alvo,
          senha_atual ? std::optional<std::string_view>(senha_atual->texto()) : std::nullopt,
          nova_senha.texto(), confirmacao.texto());
      // The outcome goes back through the post, tied to the dialog's life; the pointers inside
      // concluir are followed only there, not on the worker.
      tk::post(viva, [concluir, d] { concluir(d); });
    }).detach();
  };
  salvar_btn.configurar({.comando = salvar});

  // Return moves down the fields one by one and submits from the last.
  if (atual) atual->bind("<Return>", [p_nova](const tk::Evento&) { p_nova->focar(); });
  nova.bind("<Return>", [p_confirmar](const tk::Evento&) { p_confirmar->focar(); });
  confirmar.bind("<Return>", [salvar](const tk::Evento&) { salvar(); });
  // The window's own close button takes the same path as Cancel.
  top.protocolo("WM_DELETE_WINDOW", fechar);
  (atual ? atual : &nova)->focar();
  return {top, atual, nova, confirmar, mensagem, cancelar, salvar_btn, fechar};
}

}  // namespace vorelian::telas

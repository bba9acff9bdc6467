// The institution rename dialog and its name check; see dialogo_instituicao.h.
#include "telas/configuracoes/dialogo_instituicao.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "comum/python.h"
#include "comum/segredo.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "sync/renomeacao.h"
#include "telas/quadro/dialogo_modal.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

// How long the success message stays readable before the dialog closes by itself.
constexpr int MS_FECHAR_APOS_SUCESSO = 1800;

// Removes every "✏  " (the pencil and two blanks) from the button's text.
std::string sem_lapis(std::string texto) {
  const std::string lapis = "✏  ";
  // The search starts again after each removal and the text shrinks every time, so the loop ends.
  // "✏  Nome" becomes "Nome"; a text without the pencil comes back unchanged.
  for (size_t i; (i = texto.find(lapis)) != std::string::npos;) texto.erase(i, lapis.size());
  return texto;
}

// The message line after a rename: its text and colour.
std::pair<std::string, const char*> mensagem_do_resultado(const sync::ResultadoRenomeacao& r) {
  // An internal failure leaves the switch for the last return, the one message that carries
  // r.detalhe as an explanation.
  switch (r.falha) {
    case sync::FalhaRenomeacao::nenhuma:
      return {t("configuracoes.inst_sucesso"), kit::CORES.ativo};
    case sync::FalhaRenomeacao::arquivo:
      return {t("configuracoes.inst_sucesso_so_sessao"), kit::CORES.aviso};
    case sync::FalhaRenomeacao::nome_em_uso:
      return {t("configuracoes.inst_erro_em_uso"), kit::CORES.erro};
    case sync::FalhaRenomeacao::renomeada:
      return {t("configuracoes.inst_erro_renomeada"), kit::CORES.erro};
    case sync::FalhaRenomeacao::recusada:
      return {t("configuracoes.inst_erro_recusada"), kit::CORES.erro};
    case sync::FalhaRenomeacao::sem_conexao:
      return {t("configuracoes.inst_erro_conexao"), kit::CORES.erro};
    case sync::FalhaRenomeacao::interna:
      break;
  }
  return {t("configuracoes.inst_erro_interno", {{"detalhe", r.detalhe}}), kit::CORES.erro};
}

}  // namespace

// The order decides which message the user gets: an empty name is reported as empty, not as short.
// Length counts code points, so "São" passes with 3 although it takes 4 bytes, and "ab" is too
// short. The comparison is exact, so a change of case alone is a new name.
ErroNomeInstituicao validar_nome_instituicao(const std::string& novo, const std::string& atual) {
  if (novo.empty()) return ErroNomeInstituicao::vazio;
  if (comum::py_len(novo) < 3) return ErroNomeInstituicao::curto;
  if (novo == atual) return ErroNomeInstituicao::igual;
  return ErroNomeInstituicao::nenhum;
}

DialogoInstituicao abrir_dialogo_instituicao(Contexto& app, const std::string& inst_atual,
                                             kit::Rotulo* cartao, int sw, int sh,
                                             kit::Rotulo* aviso) {
  // The field is a third of the screen height plus 40, at least 300 wide: 400 at a height of 1080,
  // 300 at 600.
  const MedidasDialogoCampos m = medidas_dialogo_campos(sh, std::max(300, sh / 3 + 40));
  const DialogoModal modal =
      criar_dialogo_modal(app, t("configuracoes.inst_titulo"), m.dlg_w, m.dlg_h, sw, sh);
  kit::JanelaDialogo& top = modal.janela;

  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("configuracoes.inst_titulo"),
                                                 .fonte = kit::fonte(m.font_label + 2,
                                                                     kit::Peso::negrito),
                                                 .cor_texto = kit::CORES.texto})
      .pack({.pady = {std::max(20, sh / 40), std::max(4, sh / 100)}});
  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = inst_atual,
                                                 .fonte = kit::fonte(m.font_label),
                                                 .cor_texto = kit::CORES.destaque})
      .pack({.pady = {0, std::max(10, sh / 70)}});
  auto& entrada = criar_campo_modal(top, sem_lapis(t("configuracoes.inst_alterar")), m.font_label,
                                    m.entry_w, m.btn_h, std::max(10, sh / 70));
  entrada.inserir(0, inst_atual);
  // The current name is filled in and selected, so typing replaces it and a small correction needs
  // no retyping.
  tk::chamar(entrada.entrada(), "selection", "range", 0, "end");
  auto& mensagem = criar_mensagem_modal(top, m.font_label, m.dlg_w - 40, std::max(8, sh / 80));
  auto& botoes = kit::criar<kit::Quadro>(top, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  botoes.pack({.pady = {0, std::max(16, sh / 50)}});

  const std::function<void()> fechar = modal.fechar;
  kit::JanelaDialogo* janela = &top;
  kit::Entrada* p_entrada = &entrada;
  kit::Rotulo* p_mensagem = &mensagem;
  const tk::Vida vida_dialogo = top.vida();
  // A null pointer gets a default Vida, and concluir asks the Vida, not the pointer, before it
  // touches the widget.
  const tk::Vida vida_cartao = cartao ? cartao->vida() : tk::Vida();
  const tk::Vida vida_aviso = aviso ? aviso->vida() : tk::Vida();
  const tk::Vida vida_raiz = app.janela().vida();
  Contexto* raiz = &app;
  // A rename in progress takes no second Save (button or Return).
  struct EmCurso {
    bool rodando = false;
    kit::Botao* salvar = nullptr;
  };
  // Shared because the lambdas below are copied into the button, the key binding and the worker;
  // all copies must see the same flag.
  auto em_curso = std::make_shared<EmCurso>();
  auto mostrar = [p_mensagem](const std::string& texto, const char* cor) {
    p_mensagem->configurar({.texto = texto, .cor_texto = cor});
  };
  // Runs on the user-interface thread once the worker is done; the rename
  // itself (backend, file, identity in force) is the worker's.
  auto concluir = [=](const std::string& novo, const sync::ResultadoRenomeacao& r) {
    // Refused because it was renamed elsewhere: the name followed is in force.
    const bool seguida = r.falha == sync::FalhaRenomeacao::renomeada && !r.detalhe.empty();
    // The card and the notice are handled before the test of the dialog's life, since a rename
    // also counts when the dialog was closed meanwhile.
    if ((r.aceita() || seguida) && vida_cartao.viva())
      cartao->configurar({.texto = seguida ? r.detalhe : novo});
    if (r.aceita() && vida_aviso.viva()) aviso->pack_forget();
    if (!vida_dialogo.viva()) return;
    const auto [texto, cor] = mensagem_do_resultado(r);
    mostrar(texto, cor);
    // `rodando` stays true and Save stays disabled here, so no second rename can start from the
    // old name while the dialog waits to close.
    if (r.aceita()) {
      janela->after(MS_FECHAR_APOS_SUCESSO, fechar);
      return;
    }
    em_curso->rodando = false;
    em_curso->salvar->configurar({.estado = kit::Estado::normal});
  };
  auto salvar = [=] {
    if (em_curso->rodando) return;
    // Trimming comes before the checks, so a name of blanks alone is reported as empty.
    const std::string novo = comum::py_strip(p_entrada->obter());
    switch (validar_nome_instituicao(novo, inst_atual)) {
      case ErroNomeInstituicao::vazio:
        return mostrar(t("configuracoes.inst_erro_vazio"), kit::CORES.erro);
      case ErroNomeInstituicao::curto:
        return mostrar(t("configuracoes.inst_erro_curto"), kit::CORES.erro);
      case ErroNomeInstituicao::igual:
        return mostrar(t("configuracoes.inst_erro_igual"), kit::CORES.aviso);
      case ErroNomeInstituicao::nenhum:
        break;
    }
    // The password is copied on this thread, so the worker never reads the session. The worker's
    // other values, inst_atual among them, are copies as well.
    const comum::Segredo senha = raiz->sessao().senha_login;
    try {
      std::thread([=] {
        const sync::ResultadoRenomeacao r = sync::renomear_instituicao(inst_atual, novo, senha);
        // Posted under the root window's life, not the dialog's: with the dialog's, closing it
        // early would lose the result and the card would keep the old name.
        tk::post(vida_raiz, [concluir, novo, r] { concluir(novo, r); });
      }).detach();
    } catch (const std::system_error& e) {
      // std::thread throws when no thread can be started. The flag is not yet set at that point,
      // so Save stays usable for another try.
      return mostrar(t("configuracoes.inst_erro_interno", {{"detalhe", e.what()}}),
                     kit::CORES.erro);
    }
    // Setting this after the start is early enough: concluir runs on the user-interface thread,
    // which is still busy here.
    em_curso->rodando = true;
    em_curso->salvar->configurar({.estado = kit::Estado::desabilitado});
    mostrar("...", kit::CORES.texto_suave);
  };

  auto [cancelar, salvar_btn] =
      criar_botoes_modal(botoes, {m.font_botao, m.btn_w, m.btn_h}, fechar, salvar);
  // The button can only be stored now, because creating it needed the `salvar` action that refers
  // to it.
  em_curso->salvar = &salvar_btn;
  // Return does not pass through the button, so disabling Save would not stop it; the `rodando`
  // test in `salvar` does.
  entrada.bind("<Return>", [salvar](const tk::Evento&) { salvar(); });
  top.protocolo("WM_DELETE_WINDOW", fechar);
  entrada.focar();
  return {top, entrada, mensagem, cancelar, salvar_btn};
}

}  // namespace vorelian::telas

// The institution rename dialog and its name check; see dialogo_instituicao.h.
#include "telas/configuracoes/dialogo_instituicao.h"

#include <algorithm>
#include <functional>
#include <thread>

#include "comum/python.h"
#include "comum/segredo.h"
#include "dados/senhas.h"
#include "fundacao/config_backend.h"
#include "fundacao/instalacao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "sync/cripto.h"
#include "telas/quadro/dialogo_modal.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

constexpr int MS_FECHAR_APOS_SUCESSO = 1800;

// What one rename did, handed from the worker to the user-interface thread.
struct Renomeacao {
  bool aceita = false;          // the backend accepted it
  bool arquivo_gravado = false;  // the identity file holds the new name
};

std::string texto_de(const Json& registro, const char* chave) {
  const Json valor = registro.is_object() ? registro.value(chave, Json("")) : Json("");
  return valor.is_string() ? valor.get<std::string>() : "";
}

// Removes every "✏  " (the pencil and two blanks) from the button's text.
std::string sem_lapis(std::string texto) {
  const std::string lapis = "✏  ";
  for (size_t i; (i = texto.find(lapis)) != std::string::npos;) texto.erase(i, lapis.size());
  return texto;
}

}  // namespace

ErroNomeInstituicao validar_nome_instituicao(const std::string& novo, const std::string& atual) {
  if (novo.empty()) return ErroNomeInstituicao::vazio;
  if (comum::py_len(novo) < 3) return ErroNomeInstituicao::curto;
  if (novo == atual) return ErroNomeInstituicao::igual;
  return ErroNomeInstituicao::nenhum;
}

DialogoInstituicao abrir_dialogo_instituicao(Contexto& app, const std::string& inst_atual,
                                             kit::Rotulo* cartao, int sw, int sh) {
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
  tk::chamar(entrada.entrada(), "selection", "range", 0, "end");
  auto& mensagem = criar_mensagem_modal(top, m.font_label, m.dlg_w - 40, std::max(8, sh / 80));
  auto& botoes = kit::criar<kit::Quadro>(top, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  botoes.pack({.pady = {0, std::max(16, sh / 50)}});

  const std::function<void()> fechar = modal.fechar;
  kit::JanelaDialogo* janela = &top;
  kit::Entrada* p_entrada = &entrada;
  kit::Rotulo* p_mensagem = &mensagem;
  const tk::Vida vida_dialogo = top.vida();
  const tk::Vida vida_cartao = cartao ? cartao->vida() : tk::Vida();
  const tk::Vida vida_raiz = app.janela().vida();
  Contexto* raiz = &app;
  auto mostrar = [p_mensagem](const std::string& texto, const char* cor) {
    p_mensagem->configurar({.texto = texto, .cor_texto = cor});
  };
  // Runs on the user-interface thread once the worker is done.
  auto concluir = [=](const std::string& novo, Renomeacao r) {
    if (r.aceita) {
      Json& instalacao = raiz->sessao().instalacao;
      if (!instalacao.is_object()) instalacao = Json::object();
      instalacao["instituicao"] = novo;
      if (vida_cartao.viva()) cartao->configurar({.texto = novo});
    }
    if (!vida_dialogo.viva()) return;
    if (!r.aceita) return mostrar(t("configuracoes.inst_erro_conexao"), kit::CORES.erro);
    if (r.arquivo_gravado) {
      mostrar(t("configuracoes.inst_sucesso"), kit::CORES.ativo);
    } else {
      mostrar(t("configuracoes.inst_sucesso_so_sessao"), kit::CORES.aviso);
    }
    janela->after(MS_FECHAR_APOS_SUCESSO, fechar);
  };
  auto salvar = [=] {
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
    const std::string fingerprint = texto_de(raiz->sessao().instalacao, "fingerprint");
    const std::string grupo_anterior = grupo(raiz->sessao().instalacao);
    const comum::Segredo senha = raiz->sessao().senha_login;
    mostrar("...", kit::CORES.texto_suave);
    std::thread([=] {
      Renomeacao r;
      try {
        r.aceita = dados::alterar_instituicao(config_backend(), inst_atual, novo, fingerprint);
        if (r.aceita) r.arquivo_gravado = atualizar_instituicao_no_cache(novo);
      } catch (...) {
      }
      // The group now goes by the new name: its key backup is sealed under it,
      // and a machine joining an institution takes the institution's key.
      if (r.aceita && !senha.vazio())
        sync::setup_k1_em_segundo_plano(senha.texto(), novo, grupo_anterior);
      tk::post(vida_raiz, [concluir, novo, r] { concluir(novo, r); });
    }).detach();
  };

  auto [cancelar, salvar_btn] =
      criar_botoes_modal(botoes, {m.font_botao, m.btn_w, m.btn_h}, fechar, salvar);
  entrada.bind("<Return>", [salvar](const tk::Evento&) { salvar(); });
  top.protocolo("WM_DELETE_WINDOW", fechar);
  entrada.focar();
  return {top, entrada, mensagem, cancelar, salvar_btn};
}

}  // namespace vorelian::telas

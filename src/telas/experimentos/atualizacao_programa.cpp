// The confirmation dialog, the download's hand-over to the user-interface
// thread, and the replacement step's notices.
#include "telas/experimentos/atualizacao_programa.h"

#include <filesystem>
#include <utility>

#include "atualizacao/substituicao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/post.h"
#include "shell/base.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

namespace {

constexpr int LARGURA = 440;
constexpr int ALTURA = 250;
constexpr int MARGEM = 24;

// Takes its title from the caller, unlike the two-argument caixa of caixas_experimentos.h.
void caixa(const std::string& titulo, const std::string& texto, tk::Icone icone) {
  tk::dialogos().mensagem(
      {.titulo = titulo, .mensagem = texto, .icone = icone, .botoes = tk::Botoes::ok, .pai = {}});
}

}  // namespace

// Builds the dialog and returns at once; the answer arrives later through the buttons' commands.
// The references in the result hold only until the dialog is closed.
ConfirmacaoUpdate abrir_confirmacao_update(Contexto& app, const tk::Vida& dono,
                                           const std::string& versao,
                                           std::function<void()> ao_confirmar) {
  auto& top = kit::criar<kit::JanelaDialogo>(app.janela());
  top.titulo(t("atualizacao.confirmar_titulo"));
  top.redimensionavel(false, false);
  top.sempre_no_topo(true);
  // On a 1920 x 1080 screen this gives x = (1920 - 440) / 2 = 740 and y = (1080 - 250) / 2 = 415.
  top.geometria(LARGURA, ALTURA, (app.sw() - LARGURA) / 2, (app.sh() - ALTURA) / 2);
  kit::JanelaDialogo* janela = &top;
  // Tk refuses a grab on a window that is not yet viewable, so the grab waits for the window to be
  // drawn.
  top.after(100, [janela] { janela->capturar(); });

  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("atualizacao.confirmar_titulo"),
                                                 .fonte = kit::fonte(15, kit::Peso::negrito),
                                                 .cor_texto = "gray85"})
      .pack({.padx = MARGEM, .pady = {20, 4}, .ancora = "w"});
  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("atualizacao.confirmar_versao",
                                                            {{"versao", versao}}),
                                                 .fonte = kit::fonte(12),
                                                 .cor_texto = "#A5D6A7"})
      .pack({.padx = MARGEM, .pady = {0, 12}, .ancora = "w"});
  // The text wraps at 440 - 2 * 24 = 392 px, which keeps the same margin on both sides.
  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("atualizacao.confirmar_descricao"),
                                                 .fonte = kit::fonte(12),
                                                 .justificar = "left",
                                                 .quebra = LARGURA - 2 * MARGEM,
                                                 .cor_texto = "gray65"})
      .pack({.padx = MARGEM, .ancora = "w"});
  auto& linha = kit::criar<kit::Quadro>(top, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = {20, 0}});

  // Shared by OK, cancel and the close box. The life check makes a call after the window is gone
  // do nothing instead of using a dead pointer.
  auto fechar = [janela, vida = top.vida()] {
    if (vida.viva()) janela->destroy();
  };
  auto& ok = kit::criar<kit::Botao>(
      linha, kit::OpcoesBotao{.texto = t("atualizacao.confirmar_ok"),
                              .fonte = kit::fonte(13, kit::Peso::negrito),
                              .cor = "#2E7D32",
                              .cor_hover = "#1B5E20",
                              .raio = 8,
                              .largura = 150,
                              .altura = 34,
                              .comando = [fechar, dono, ao_confirmar = std::move(ao_confirmar)] {
                                // The dialog goes first, so its grab no longer holds the input
                                // when the action starts. The owner is checked at the click, since
                                // its screen may have been closed while the question was open.
                                fechar();
                                if (dono.viva() && ao_confirmar) ao_confirmar();
                              }});
  ok.pack({.lado = "left", .padx = {0, 10}});
  auto& cancelar = kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                                  .fonte = kit::fonte(13),
                                                                  .cor = "gray30",
                                                                  .cor_hover = "gray20",
                                                                  .raio = 8,
                                                                  .largura = 100,
                                                                  .altura = 34,
                                                                  .comando = fechar});
  cancelar.pack({.lado = "left"});
  top.protocolo("WM_DELETE_WINDOW", fechar);
  return {top, ok, cancelar};
}

// Fills the request, then wraps each callback so that the worker only posts and the caller's
// functions run on the user-interface thread. Any of the three callbacks may be left empty.
std::shared_ptr<atualizacao::Download> iniciar_download_update(
    const tk::Vida& dono, std::vector<std::string> enderecos, const std::string& nome_padrao,
    RetornosUpdate retornos) {
  atualizacao::PedidoDownload pedido{
      .enderecos = std::move(enderecos),
      .nome_arquivo = "",
      .chave_publica = atualizacao::chave_publica_atualizacao(),
      .instalacao = PASTA_BASE()};
  // The list has already been moved into the request, so the first address must be read from
  // there. An empty list passes "" and leaves the name to `nome_padrao`.
  pedido.nome_arquivo = atualizacao::nome_arquivo_download(
      pedido.enderecos.empty() ? "" : pedido.enderecos.front(), nome_padrao);
  // One shared copy serves the three callbacks and each posted call, so it lives until the last of
  // them is gone, even after this function has returned.
  auto r = std::make_shared<RetornosUpdate>(std::move(retornos));
  // The posted functions capture the text, the prepared version and the error by value, because
  // the references given to the callbacks need not outlive the worker's call.
  return atualizacao::baixar_instalador(
      std::move(pedido),
      {.progresso = [dono, r](const std::string& texto) {
         tk::post(dono, [r, texto] {
           if (r->progresso) r->progresso(texto);
         });
       },
       .concluido = [dono, r](const atualizacao::VersaoPreparada& versao) {
         tk::post(dono, [r, versao] {
           if (r->concluido) r->concluido(versao);
         });
       },
       .erro = [dono, r](const atualizacao::ErroAtualizacao& erro) {
         // Translated here, on the user-interface thread.
         tk::post(dono, [r, erro] {
           if (r->erro) r->erro(texto_erro_update(erro));
         });
       }});
}

// For a disk failure described as "No space left", the result is the translated disk text followed
// by " (No space left)". With an empty description the brackets are left out.
std::string texto_erro_update(const atualizacao::ErroAtualizacao& erro) {
  using atualizacao::FalhaAtualizacao;
  // The connection text is also the fallback for a value that matches no case, so the key is never
  // unset.
  const char* chave = "atualizacao.falha_conexao";
  switch (erro.falha()) {
    // A cancelled download has no text of its own and shares the connection failure's.
    case FalhaAtualizacao::cancelada:
    case FalhaAtualizacao::conexao: chave = "atualizacao.falha_conexao"; break;
    case FalhaAtualizacao::sem_chave: chave = "atualizacao.falha_sem_chave"; break;
    case FalhaAtualizacao::chave_invalida: chave = "atualizacao.falha_chave_invalida"; break;
    case FalhaAtualizacao::sem_assinatura: chave = "atualizacao.falha_sem_assinatura"; break;
    case FalhaAtualizacao::grande_demais: chave = "atualizacao.falha_grande_demais"; break;
    case FalhaAtualizacao::assinatura_invalida: chave = "atualizacao.falha_assinatura"; break;
    case FalhaAtualizacao::pacote_invalido: chave = "atualizacao.falha_pacote"; break;
    case FalhaAtualizacao::disco: chave = "atualizacao.falha_disco"; break;
  }
  const std::string detalhe = erro.what();
  return t(chave) + (detalhe.empty() ? "" : " (" + detalhe + ")");
}

// The order matters: the folder is checked, the replacement is started, the user is told, and only
// then does the program close. The failing paths return before app.destroy(), which keeps the
// program usable.
bool executar_instalador(Contexto& app, const atualizacao::VersaoPreparada& versao) {
  std::error_code erro;
  // The overload with an error code does not throw; a path that cannot be examined gives false and
  // is treated like a missing folder.
  if (!std::filesystem::is_directory(versao.pasta(), erro)) {
    caixa("Vorelian™", t("atualizacao.erro_download"), tk::Icone::erro);
    return false;
  }
  const atualizacao::Substituicao s = atualizacao::substituir_programa(versao, PASTA_BASE());
  const std::string log = s.log.string();
  switch (s.fim) {
    // Both failure cases show the step's own error and the path of the log, then return false with
    // the program still open.
    case atualizacao::Substituicao::Fim::erro_script:
      caixa("Vorelian™", "Erro ao criar script de update:\n" + s.erro + "\n\nLog: " + log,
            tk::Icone::erro);
      return false;
    case atualizacao::Substituicao::Fim::erro_inicio:
      caixa("Vorelian™", "Erro ao executar script:\n" + s.erro + "\n\nLog: " + log,
            tk::Icone::erro);
      return false;
    // Only a started replacement leaves the switch and goes on to close the program.
    case atualizacao::Substituicao::Fim::iniciada:
      break;
  }
  // s.aviso_fim stays open: the script goes on when this process ends.
  caixa("Vorelian", "Atualização em andamento.\nO app será reaberto em instantes.\n\nLog: " + log,
        tk::Icone::info);
  // Runs after the user has dismissed the notice. A caller that receives true must treat the
  // window and its widgets as gone.
  app.destroy();
  return true;
}

}  // namespace vorelian::telas

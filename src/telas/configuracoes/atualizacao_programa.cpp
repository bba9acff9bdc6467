// The confirmation dialog, the replacement step's notices and the controller
// of the update flow (see atualizacao_programa.h).
#include "telas/configuracoes/atualizacao_programa.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "atualizacao/partida.h"
#include "atualizacao/registro.h"
#include "atualizacao/substituicao.h"
#include "comum/python.h"
#include "fundacao/base.h"
#include "fundacao/configuracao.h"
#include "fundacao/versao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/post.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/seletor.h"

namespace vorelian::telas {

namespace {

// The confirmation dialog's size in pixels and its side margin. MARGEM also sets the description's
// wrap width, 440 - 2 * 24 = 392, so a change to the width or the margin moves the line breaks
// with it.
constexpr int LARGURA = 440;
constexpr int ALTURA = 250;
constexpr int MARGEM = 24;
constexpr int ESPERA_INICIO_MS = 1500;  // from a verified release to its start

// What the user reads of each failure: what happened (the download did not
// come, it came and was refused, or it could not be installed) and why, as
// translation keys; and whether the client's or file system's own words add
// to it.
struct TextosFalha {
  atualizacao::FalhaAtualizacao falha;
  const char* oque;
  const char* razao;
  // Has no effect when the error carries a motivo with a key: its text is then appended in place
  // of what().
  bool detalhe;
};
using atualizacao::FalhaAtualizacao;
// texto_erro_update searches this table by `falha`, so the order of the rows is free. A value
// without a row falls back to the plain download message. A cancelled download reads the same as a
// lost connection.
constexpr TextosFalha TEXTOS_FALHA[] = {
    {FalhaAtualizacao::cancelada, "atualizacao.erro_download", "atualizacao.falha_conexao", true},
    {FalhaAtualizacao::conexao, "atualizacao.erro_download", "atualizacao.falha_conexao", true},
    {FalhaAtualizacao::sem_assinatura, "atualizacao.erro_download",
     "atualizacao.falha_sem_assinatura", true},
    {FalhaAtualizacao::grande_demais, "atualizacao.erro_download",
     "atualizacao.falha_grande_demais", true},
    {FalhaAtualizacao::assinatura_invalida, "atualizacao.erro_recusada",
     "atualizacao.falha_assinatura", false},
    {FalhaAtualizacao::pacote_invalido, "atualizacao.erro_recusada", "atualizacao.falha_pacote",
     false},
    {FalhaAtualizacao::versao_recusada, "atualizacao.erro_recusada", "atualizacao.falha_versao",
     false},
    {FalhaAtualizacao::sem_chave, "atualizacao.erro_instalar", "atualizacao.falha_sem_chave",
     false},
    {FalhaAtualizacao::chave_invalida, "atualizacao.erro_instalar",
     "atualizacao.falha_chave_invalida", false},
    {FalhaAtualizacao::disco, "atualizacao.erro_instalar", "atualizacao.falha_disco", true},
};

// Shows one box with a single OK button and no parent window, so it also serves the notices that
// are given without a Contexto.
void caixa(const std::string& titulo, const std::string& texto, tk::Icone icone) {
  tk::dialogos().mensagem(
      {.titulo = titulo, .mensagem = texto, .icone = icone, .botoes = tk::Botoes::ok, .pai = {}});
}

// `chave` with the values of a refusal, each shortened for the box.
std::string com_valores(const atualizacao::MotivoRecusa& motivo) {
  // The values keep their names, since the translation places them by name; only their text is cut
  // by encurtar_para_caixa.
  ValoresNomeados valores;
  for (const auto& [nome, valor] : motivo.valores)
    valores.emplace_back(nome, encurtar_para_caixa(valor));
  return t(motivo.chave, valores);
}

// The notice of a start, by kind: its translation key and icon.
struct TextoAviso {
  atualizacao::AvisoAtualizacao::Tipo tipo;
  const char* chave;
  tk::Icone icone;
};
using TipoAviso = atualizacao::AvisoAtualizacao::Tipo;
// Searched by `tipo`, not by position. Unlike TEXTOS_FALHA there is no fallback text, so each Tipo
// that can reach avisar_atualizacao_da_partida needs its row here.
constexpr TextoAviso TEXTOS_AVISO[] = {
    {TipoAviso::aplicada, "atualizacao.aviso_aplicada", tk::Icone::info},
    {TipoAviso::desfeita, "atualizacao.aviso_desfeita", tk::Icone::aviso},
    {TipoAviso::pendente, "atualizacao.aviso_pendente", tk::Icone::erro},
    {TipoAviso::recusada, "atualizacao.aviso_recusada", tk::Icone::aviso},
    {TipoAviso::descartada, "atualizacao.aviso_descartada", tk::Icone::aviso},
};

}  // namespace

// Builds the dialog and returns its window and both buttons. The answer comes later through the
// button commands: confirming closes the window and calls `ao_confirmar`, while cancelling or
// closing the window only destroys it.
ConfirmacaoUpdate abrir_confirmacao_update(Contexto& app, const tk::Vida& dono,
                                           const std::string& versao,
                                           std::function<void()> ao_confirmar) {
  auto& top = kit::criar<kit::JanelaDialogo>(app.janela());
  top.titulo(t("atualizacao.confirmar_titulo"));
  top.redimensionavel(false, false);
  top.sempre_no_topo(true);
  // Centres the window: with app.sw() at 1920 and app.sh() at 1080 its corner lands at (1920 -
  // 440) / 2 = 740 and (1080 - 250) / 2 = 415.
  top.geometria(LARGURA, ALTURA, (app.sw() - LARGURA) / 2, (app.sh() - ALTURA) / 2);
  kit::JanelaDialogo* janela = &top;
  top.capturar();

  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("atualizacao.confirmar_titulo"),
                                                 .fonte = kit::fonte(15, kit::Peso::negrito),
                                                 .cor_texto = kit::CORES.texto})
      .pack({.padx = MARGEM, .pady = {20, 4}, .ancora = "w"});
  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("atualizacao.confirmar_versao",
                                                            {{"versao", versao}}),
                                                 .fonte = kit::fonte(12),
                                                 .cor_texto = kit::CORES.texto_sucesso})
      .pack({.padx = MARGEM, .pady = {0, 12}, .ancora = "w"});
  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("atualizacao.confirmar_descricao"),
                                                 .fonte = kit::fonte(12),
                                                 .justificar = "left",
                                                 .quebra = LARGURA - 2 * MARGEM,
                                                 .cor_texto = "gray65"})
      .pack({.padx = MARGEM, .ancora = "w"});
  auto& linha = kit::criar<kit::Quadro>(top, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = {20, 0}});

  // Shared by both buttons and the window's close request. The life token is captured beside the
  // pointer, so a call that comes after the window is gone does nothing instead of reaching
  // through a dangling pointer.
  auto fechar = [janela, vida = top.vida()] {
    if (vida.viva()) janela->destroy();
  };
  auto& ok = kit::criar<kit::Botao>(
      linha, kit::OpcoesBotao{.texto = t("atualizacao.confirmar_ok"),
                              .fonte = kit::fonte(13, kit::Peso::negrito),
                              .cor = kit::CORES.sucesso,
                              .cor_hover = kit::CORES.sucesso_hover,
                              .raio = 8,
                              .largura = 150,
                              .altura = 34,
                              .comando = [fechar, dono, ao_confirmar = std::move(ao_confirmar)] {
                                fechar();
                                // The screen that asked may have been destroyed while the dialog
                                // was open, and the function confirmar passes holds a `this` of
                                // that screen's controller; hence the check of `dono` first.
                                if (dono.viva() && ao_confirmar) ao_confirmar();
                              }});
  ok.pack({.lado = "left", .padx = {0, 10}});
  auto& cancelar =
      kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                     .fonte = kit::fonte(13),
                                                     .cor = kit::CORES.neutro,
                                                     .cor_hover = kit::CORES.neutro_hover,
                                                     .raio = 8,
                                                     .largura = 100,
                                                     .altura = 34,
                                                     .comando = fechar});
  cancelar.pack({.lado = "left"});
  top.botao_padrao(ok);
  top.botao_cancelar(cancelar);
  // Closing by the title bar counts as cancelling: `ao_confirmar` is not called.
  top.protocolo("WM_DELETE_WINDOW", fechar);
  return {top, ok, cancelar};
}

// Puts what happened on the first line and why on the second. A connection failure whose what() is
// "timeout" ends in " (timeout)"; an invalid signature with the same what() shows no such ending,
// because its row has `detalhe` false.
std::string texto_erro_update(const atualizacao::ErroAtualizacao& erro) {
  const auto textos = std::find_if(std::begin(TEXTOS_FALHA), std::end(TEXTOS_FALHA),
                                   [&](const TextosFalha& f) { return f.falha == erro.falha(); });
  if (textos == std::end(TEXTOS_FALHA)) return t("atualizacao.erro_download");
  std::string texto = t(textos->oque) + ":\n" + t(textos->razao);
  const atualizacao::MotivoRecusa& motivo = erro.motivo();
  // A reason with its own key wins over what(): it is translated and goes on a third line, and the
  // raw words are left out.
  if (!motivo.chave.empty()) return texto + "\n" + com_valores(motivo);
  const std::string detalhe = erro.what();
  return texto + (textos->detalhe && !detalhe.empty() ? " (" + detalhe + ")" : "");
}

// Returns true only once the replacement has been started and the application destroyed, so the
// caller must not touch the screen after that. Each false return has already shown its own box,
// and the caller only has to give the controls back.
bool executar_instalador(Contexto& app, const atualizacao::VersaoPreparada& versao) {
  std::error_code erro;
  // The overload taking an error code does not throw on a file system error: a folder that is
  // missing or cannot be examined gives false and ends in the same box.
  if (!std::filesystem::is_directory(versao.pasta(), erro)) {
    caixa("Vorelian™", t("atualizacao.erro_download"), tk::Icone::erro);
    return false;
  }
  const atualizacao::Substituicao s = atualizacao::substituir_programa(versao, PASTA_BASE());
  const std::string log = s.log.string();
  if (s.fim != atualizacao::Substituicao::Fim::iniciada) {
    // The raw reason stays in the log; the user reads what to do.
    const std::string porque = s.motivo.chave.empty() ? "" : "\n" + com_valores(s.motivo);
    caixa("Vorelian™",
          t("atualizacao.erro_entrega") + ":\n" + t("atualizacao.falha_entrega", {{"log", log}}) +
              porque,
          tk::Icone::erro);
    return false;
  }
  // Added only when other instances were found, to tell the user that the replacement waits for
  // them.
  const std::string outras =
      s.outras_instancias ? "\n\n" + t("atualizacao.aguarda_instancias") : "";
  caixa("Vorelian",
        t("atualizacao.em_andamento") + outras + "\n\nLog: " + log,
        tk::Icone::info);
  // Comes last, after the notice, because the window and its controls cannot be used from here on.
  app.destroy();
  return true;
}

// Cuts a long value in the middle, keeping both ends. If the limit were 10, "abcdefghijklmn" (14
// letters) would become "abcde…jklmn": five letters from each end and the ellipsis. A value
// exactly at the limit is returned whole.
std::string encurtar_para_caixa(const std::string& valor) {
  if (comum::py_len(valor) <= LIMITE_VALOR_CAIXA) return valor;
  const size_t metade = LIMITE_VALOR_CAIXA / 2;
  // The tail is taken from UTF-32 so that a letter of several bytes is not split. The early return
  // above leaves only values longer than the limit, so size() - metade cannot wrap below zero.
  const std::u32string letras = comum::para_u32(valor);
  return comum::py_cortar(valor, metade) + "…" +
         comum::para_utf8(std::u32string_view(letras).substr(letras.size() - metade));
}

void avisar_atualizacao_da_partida() {
  // Without a pending notice the start stays silent.
  const auto aviso = atualizacao::tomar_aviso(PASTA_BASE());
  if (!aviso) return;
  const auto texto = std::find_if(std::begin(TEXTOS_AVISO), std::end(TEXTOS_AVISO),
                                  [&](const TextoAviso& a) { return a.tipo == aviso->tipo; });
  // An empty version is shown as "?" so the sentence keeps something in its place; `atual` is the
  // version now running.
  caixa("Vorelian",
        t(texto->chave, {{"versao", aviso->versao.empty() ? "?" : aviso->versao},
                         {"atual", VERSION},
                         {"log", atualizacao::log_programa().string()}}),
        texto->icone);
}

void avisar_instalacao_ocupada(bool atualizando) {
  // The language is loaded here, before the first t(), so this notice does not depend on the
  // application having been set up.
  carregar(idioma_guardado(ler_config()));
  aplicar_idioma_dialogos();
  tk::chamar("wm", "withdraw", ".");  // the box alone, centred on the screen
  caixa("Vorelian",
        t(atualizando ? "atualizacao.instalacao_ocupada" : "atualizacao.instalacao_bloqueada"),
        tk::Icone::aviso);
}

// --- The controller --------------------------------------------------------

ControleAtualizacao::~ControleAtualizacao() {
  if (download_) download_->cancelar();  // nothing is left to receive it
}

// Gives nullopt when the offer has no download address, and no dialog opens. The offer is captured
// by value because the button may be pressed long after the caller's reference has ended.
std::optional<ConfirmacaoUpdate> ControleAtualizacao::confirmar(const OfertaUpdate& oferta) {
  if (oferta.url_download.empty()) return std::nullopt;
  return abrir_confirmacao_update(tela_.app, tela_.vida(), oferta.versao_update,
                                  [this, oferta] { iniciar(oferta); });
}

void ControleAtualizacao::configurar(const kit::OpcoesBotao& opcoes) {
  // The button is asked for at each call instead of being stored, so a missing accessor or a
  // button that no longer exists turns the call into a no-op.
  if (kit::Botao* b = face_.botao ? face_.botao() : nullptr) b->configurar(opcoes);
}

void ControleAtualizacao::iniciar(const OfertaUpdate& oferta) {
  // A second start while a download runs is dropped here, even if it comes from another dialog.
  // The flag is cleared by concluido or falhou, whichever ends the download.
  if (oferta.url_download.empty() || em_andamento_) return;
  em_andamento_ = true;
  if (face_.travar) face_.travar(true);
  // Its neighbours in the bar stay where they are while its text changes.
  configurar({.texto = t("atualizacao.baixando"),
              .manter_largura = true,
              .estado = kit::Estado::desabilitado});
  // The worker's calls reach the screen on its thread, and only while it lives.
  const tk::Vida dono = tela_.vida();
  // The callbacks capture `this` but are guarded by the life of `tela_`, so this controller must
  // live at least as long as its screen. Each one copies its argument into the posted function,
  // which runs after the worker's call may have returned.
  download_ = atualizacao::baixar_instalador(
      atualizacao::pedido_atualizacao(oferta.url_download, oferta.versao_update, origem_),
      {.progresso =
           [this, dono](const std::string& texto) {
             tk::post(dono, [this, texto] { configurar({.texto = texto}); });
           },
       .concluido =
           [this, dono](const atualizacao::VersaoPreparada& versao) {
             tk::post(dono, [this, versao] { concluido(versao); });
           },
       .erro =
           [this, dono](const atualizacao::ErroAtualizacao& erro) {
             tk::post(dono, [this, erro] { falhou(erro); });
           }});
}

// The button stays disabled and the navigation locked until the start.
void ControleAtualizacao::concluido(const atualizacao::VersaoPreparada& versao) {
  em_andamento_ = false;
  // With no ready text set, the button keeps the last progress text.
  if (!face_.texto_pronto.empty()) configurar({.texto = t(face_.texto_pronto)});
  // The prepared version is copied into the timer's function, since the parameter is gone when it
  // fires. devolver runs only after a refused start; after a successful one the application is
  // already destroyed.
  tela_.after(ESPERA_INICIO_MS, [this, versao] {
    // A start that was refused has said why in its own box.
    if (!executar_instalador(tela_.app, versao)) devolver();
  });
}

void ControleAtualizacao::falhou(const atualizacao::ErroAtualizacao& erro) {
  em_andamento_ = false;
  // The controls are given back before the box, so the screen is already in its normal state when
  // the message appears.
  devolver();
  caixa("Vorelian™", texto_erro_update(erro), tk::Icone::erro);
}

// Undoes what iniciar did to the screen, for a failed download and a refused start alike.
// Navigation is unlocked first, so it is released even when the button no longer exists.
void ControleAtualizacao::devolver() {
  if (face_.travar) face_.travar(false);
  kit::Botao* b = face_.botao ? face_.botao() : nullptr;
  if (b == nullptr) return;
  // The width held during the download is released before `restaurar` runs, so the button is not
  // kept at the old width when its usual look returns.
  b->configurar({.manter_largura = false});
  if (face_.restaurar) face_.restaurar(*b);
}

}  // namespace vorelian::telas

// The program-update notice of the experiments screen (see atualizacao_experimentos.h).
#include "telas/experimentos/atualizacao_experimentos.h"

#include "atualizacao/verificar.h"
#include "comum/python.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

namespace {

using Json = nlohmann::ordered_json;

// A light and a dark step make one full blink, so the cycle lasts 1200 ms.
constexpr int PASSO_PISCAR_MS = 600;

// A field of the offered row as text; "" when it is missing or null.
std::string campo(const Json& linha, const char* nome) {
  const auto it = linha.find(nome);
  return it == linha.end() || it->is_null() ? "" : comum::py_str(*it);
}

}  // namespace

// The controller asks for the settings button through a callback each time, since the screen may
// have none. Locking stops the blinking first, because a pending tick would repaint the button
// while it shows the download's progress. Unlocking does not start the blinking again.
AtualizacaoExperimentos::AtualizacaoExperimentos(TelaExperimentos& tela)
    : tela_(tela),
      controle_(tela, atualizacao::TelaOferta::experimentos,
                {.botao = [&tela] { return tela.btn_cfg(); },
                 .travar =
                     [this](bool travar) {
                       if (travar) parar_piscar();
                       travar_nav(travar);
                     },
                 .restaurar = [this](kit::Botao& botao) { restaurar(botao); },
                 .texto_pronto = "atualizacao.pronto"}) {}

// The result is posted with the screen's life, so marcar() runs on the user-interface thread. A
// check that gives nothing, or an empty row, leaves the screen as it was.
void AtualizacaoExperimentos::verificar() {
  atualizacao::verificar_async([vida = tela_.vida(), this](const atualizacao::Oferta& oferta) {
    if (!oferta || oferta->empty()) return;
    tk::post(vida, [this, linha = *oferta] { marcar(linha); });
  });
}

void AtualizacaoExperimentos::marcar(const Json& oferta) {
  // The offer is stored before the button is looked up, so confirmar() also works when the screen
  // has no settings button.
  tela_.oferta_update() = {.url_download = campo(oferta, "url_download"),
                           .versao_update = campo(oferta, "versao_atual")};
  kit::Botao* botao = tela_.btn_cfg();
  if (botao == nullptr) return;
  botao->configurar({.texto = t("experimentos.configuracoes_update"),
                     .cor = kit::CORES.sucesso,
                     .cor_hover = kit::CORES.sucesso_hover,
                     .comando = [this] { confirmar(); }});
  // A second offer would otherwise leave two timer chains running, and only the newer id could be
  // cancelled.
  parar_piscar();
  piscar();
}

void AtualizacaoExperimentos::piscar() {
  // The state flips before painting, so the first call after construction shows the light green.
  piscar_estado_ = !piscar_estado_;
  tela_.btn_cfg()->configurar({.cor = piscar_estado_ ? kit::CORES.feito : kit::CORES.sucesso});
  piscar_job_ = tela_.after(PASSO_PISCAR_MS, [this] { piscar(); });
}

void AtualizacaoExperimentos::parar_piscar() {
  tk::cancelar(piscar_job_);
  piscar_job_ = {};
}

std::optional<ConfirmacaoUpdate> AtualizacaoExperimentos::confirmar() {
  if (tela_.oferta_update().url_download.empty()) return std::nullopt;
  parar_piscar();
  return controle_.confirmar(tela_.oferta_update());
}

// The settings button is left out, because the download's progress is shown on it.
void AtualizacaoExperimentos::travar_nav(bool travar) {
  const kit::Estado estado = travar ? kit::Estado::desabilitado : kit::Estado::normal;
  for (kit::Botao* b : {&tela_.btn_voltar(), &tela_.btn_lixeira(), &tela_.btn_novo(),
                        &tela_.btn_opcoes()})
    b->configurar({.estado = estado});
}

void AtualizacaoExperimentos::restaurar(kit::Botao& botao) {
  // Without a stored version there is no update button to show again, and the button keeps its
  // present look.
  if (tela_.oferta_update().versao_update.empty()) return;
  botao.configurar({.texto = t("experimentos.configuracoes_update"),
                    .cor = kit::CORES.sucesso,
                    .cor_hover = kit::CORES.sucesso_hover,
                    .estado = kit::Estado::normal});
}

}  // namespace vorelian::telas

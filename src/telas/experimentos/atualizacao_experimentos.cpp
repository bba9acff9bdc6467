// The program-update notice of the experiments screen (see atualizacao_experimentos.h).
#include "telas/experimentos/atualizacao_experimentos.h"

#include "atualizacao/verificar.h"
#include "comum/python.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/post.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* VERDE = "#2E7D32";
constexpr const char* VERDE_HOVER = "#1B5E20";
constexpr const char* VERDE_CLARO = "#66BB6A";
constexpr int PASSO_PISCAR_MS = 600;
constexpr int ESPERA_INICIO_MS = 1500;

// A field of the offered row as text; "" when it is missing or null.
std::string campo(const Json& linha, const char* nome) {
  const auto it = linha.find(nome);
  return it == linha.end() || it->is_null() ? "" : comum::py_str(*it);
}

}  // namespace

AtualizacaoExperimentos::~AtualizacaoExperimentos() {
  if (download_) download_->cancelar();  // nothing is left to receive it
}

void AtualizacaoExperimentos::verificar() {
  atualizacao::verificar_async([vida = tela_.vida(), this](const atualizacao::Oferta& oferta) {
    if (!oferta || oferta->empty()) return;
    tk::post(vida, [this, linha = *oferta] { marcar(linha); });
  });
}

void AtualizacaoExperimentos::marcar(const Json& oferta) {
  tela_.oferta_update() = {.url_download = campo(oferta, "url_download"),
                           .versao_update = campo(oferta, "versao_atual")};
  kit::Botao* botao = tela_.btn_cfg();
  if (botao == nullptr) return;
  botao->configurar({.texto = t("experimentos.configuracoes_update"),
                     .cor = VERDE,
                     .cor_hover = VERDE_HOVER,
                     .comando = [this] { confirmar(); }});
  parar_piscar();
  piscar();
}

void AtualizacaoExperimentos::piscar() {
  piscar_estado_ = !piscar_estado_;
  tela_.btn_cfg()->configurar({.cor = piscar_estado_ ? VERDE_CLARO : VERDE});
  piscar_job_ = tela_.after(PASSO_PISCAR_MS, [this] { piscar(); });
}

void AtualizacaoExperimentos::parar_piscar() {
  tk::cancelar(piscar_job_);
  piscar_job_ = {};
}

std::optional<ConfirmacaoUpdate> AtualizacaoExperimentos::confirmar() {
  const OfertaUpdate& oferta = tela_.oferta_update();
  if (oferta.url_download.empty()) return std::nullopt;
  parar_piscar();
  return abrir_confirmacao_update(tela_.app, tela_.vida(), oferta.versao_update,
                                  [this] { iniciar_download(); });
}

void AtualizacaoExperimentos::travar_nav(bool travar) {
  const kit::Estado estado = travar ? kit::Estado::desabilitado : kit::Estado::normal;
  for (kit::Botao* b : {&tela_.btn_voltar(), &tela_.btn_lixeira(), &tela_.btn_novo(),
                        &tela_.btn_opcoes()})
    b->configurar({.estado = estado});
}

void AtualizacaoExperimentos::iniciar_download() {
  const std::string url = tela_.oferta_update().url_download;
  if (url.empty() || download_em_andamento_) return;
  download_em_andamento_ = true;
  parar_piscar();
  travar_nav(true);
  if (kit::Botao* b = tela_.btn_cfg())
    b->configurar({.texto = t("atualizacao.baixando"), .estado = kit::Estado::desabilitado});
  download_ = iniciar_download_update(
      tela_.vida(), {url}, "Instalador_Vorelian.exe",
      {.progresso = [this](const std::string& texto) {
         if (kit::Botao* b = tela_.btn_cfg()) b->configurar({.texto = texto});
       },
       .concluido = [this](const atualizacao::VersaoPreparada& v) { download_concluido(v); },
       .erro = [this](const std::string& erro) { download_erro(erro); }});
}

// The button stays disabled and the navigation locked until the start.
void AtualizacaoExperimentos::download_concluido(const atualizacao::VersaoPreparada& versao) {
  download_em_andamento_ = false;
  if (kit::Botao* b = tela_.btn_cfg()) b->configurar({.texto = t("atualizacao.pronto")});
  tela_.after(ESPERA_INICIO_MS, [this, versao] {
    // A start that was refused has said why in its own box.
    if (!executar_instalador(tela_.app, versao)) restaurar();
  });
}

void AtualizacaoExperimentos::download_erro(const std::string& erro) {
  download_em_andamento_ = false;
  restaurar();
  tk::dialogos().mensagem({.titulo = "Vorelian™",
                           .mensagem = t("atualizacao.erro_download") + ":\n" + erro,
                           .icone = tk::Icone::erro,
                           .botoes = tk::Botoes::ok,
                           .pai = {}});
}

void AtualizacaoExperimentos::restaurar() {
  travar_nav(false);
  kit::Botao* b = tela_.btn_cfg();
  if (b == nullptr || tela_.oferta_update().versao_update.empty()) return;
  b->configurar({.texto = t("experimentos.configuracoes_update"),
                 .cor = VERDE,
                 .cor_hover = VERDE_HOVER,
                 .estado = kit::Estado::normal});
}

}  // namespace vorelian::telas

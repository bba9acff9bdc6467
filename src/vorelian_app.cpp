#include "vorelian_app.h"

#include <chrono>
#include <cmath>

#include "analytics/coletor.h"
#include "configuracao.h"
#include "instalacao.h"
#include "plataforma/tk/janela.h"
#include "telas/i18n.h"
#include "telas/tabela_telas.h"

namespace vorelian {
namespace {

using Json = nlohmann::ordered_json;

double segundos_parede() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

Json sessao_inicial() {
  return Json{{"perfil", nullptr},
              {"ambiente", nullptr},
              {"nome_ficticio", nullptr},
              {"experimento", nullptr},
              {"instalacao", Json::object()}};
}

}  // namespace

VorelianApp::VorelianApp() {
  cor_fundo("black");
  sw_ = largura_tela();
  sh_ = altura_tela();
  const Json cfg = ler_config();
  if (cfg.value("modo_janela", Json("tela_cheia")) == "tela_cheia") {
    sem_moldura(true);
    tk::wm_geometry(tk(), std::to_string(sw_) + "x" + std::to_string(sh_) + "+0+0");
    sempre_no_topo(true);
    modo_atual_ = "tela_cheia";
  } else {
    redimensionavel(true, true);
    maximizar();
    modo_atual_ = "maximizado";
  }
  titulo("Vorelian™");
  protocolo("WM_DELETE_WINDOW", [this] { ao_fechar(); });
  telas::carregar();
  sessao = sessao_inicial();
  sessao["instalacao"] = carregar_instalacao();
  t_inicio_ = segundos_parede();
  navegar("perfil");
}

VorelianApp::~VorelianApp() = default;

telas::Tela* VorelianApp::frame_atual() const {
  return vida_frame_.viva() ? frame_atual_ : nullptr;
}

void VorelianApp::navegar(std::string_view nome_tela, const ArgumentosTela& argumentos) {
  if (telas::Tela* antiga = frame_atual()) antiga->destroy();
  frame_atual_ = nullptr;
  vida_frame_ = {};
  if (!telas::tela_existe(nome_tela)) {
    throw std::out_of_range("no screen named \"" + std::string(nome_tela) + "\"");
  }
  tela_atual_ = nome_tela;
  telas::Tela& nova = telas::construir_tela(nome_tela, *this, argumentos);
  frame_atual_ = &nova;
  vida_frame_ = nova.vida();
  nova.pack({.preencher = "both", .expandir = true});
}

void VorelianApp::ao_fechar() {
  if (tela_atual_ == "execucao") {
    if (auto* tela = dynamic_cast<telas::TelaEncerravel*>(frame_atual())) {
      tela->solicitar_encerramento(true);
      return;
    }
  }
  destroy();
}

void VorelianApp::destroy() {
  if (!sessao_encerrada_) {
    sessao_encerrada_ = true;
    const double duracao = t_inicio_ > 0 ? segundos_parede() - t_inicio_ : 0;
    analytics::coletor::registrar(
        "app_fechado", Json{{"duracao_segundos", static_cast<long long>(std::trunc(duracao))}});
  }
  kit::Janela::destroy();
}

}  // namespace vorelian

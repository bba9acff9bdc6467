/*
 * Runs the program's start-up, switches the root window between its two modes and records the
 * closing. The standard services begin slow work on worker threads, and the constructor, on its
 * own thread, collects each result when a step needs it. The steps depend on their order: the
 * installation record is loaded before the presence report reads it, and the start time is taken
 * before the first screen is built. Usage counting and the icon are guarded, so their failure does
 * not stop start-up, while other exceptions leave the constructor.
 */
#include "vorelian_app.h"

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

#include "analytics/coletor.h"
#include "analytics/enviador.h"
#include "base.h"
#include "configuracao.h"
#include "dados/gerenciador.h"
#include "exemplos.h"
#include "instalacao.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/foto.h"
#include "plataforma/tk/janela.h"
#include "sync/maquina.h"
#include "telas/dialogo_pasta_csv.h"
#include "telas/i18n.h"

namespace vorelian {
namespace {

using Json = nlohmann::ordered_json;

// The dialog icon follows the dialog's own set-up, as on the other platforms
// where a dialog applies a default icon of its own 200 ms after it is built.
constexpr int ATRASO_ICONE_DIALOGO_MS = 201;
constexpr int ATRASO_VERIFICAR_PASTA_MS = 1500;

double segundos_parede() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Tk's "WxH+X+Y" form with the top-left corner at the origin: 1920 and 1080 give "1920x1080+0+0".
std::string geometria_tela_cheia(int sw, int sh) {
  return std::to_string(sw) + "x" + std::to_string(sh) + "+0+0";
}

std::shared_ptr<tk::Foto> foto_de(const imagem::ImagemRgb& icone) {
  return std::make_shared<tk::Foto>(
      tk::Foto::de_rgb(icone.amostras().data(), icone.largura(), icone.altura()));
}

}  // namespace

ServicosPartida servicos_padrao() {
  imagem::preparar_ambiente();  // before the workers below decode and spawn at once
  // Each task starts at once on its own thread. The future is shared because std::function needs
  // copyable lambdas and get() may be called more than once; an exception in the task is rethrown
  // by every get(). The last copy to go waits for its task to end.
  auto adiantar = [](auto tarefa) { return std::async(std::launch::async, tarefa).share(); };
  auto banner = adiantar([] { return imagem::abrir_rgb(PASTA_BASE() / "marca-horizontal.jpg"); });
  auto icone = adiantar([] { return imagem::abrir_rgb(PASTA_BASE() / "icone.png"); });
  auto instalacao = adiantar([] { return carregar_instalacao(); });
  // The usage events' installation tag comes from the same fingerprint.
  auto tag = adiantar([] { return analytics::coletor::fingerprint_anonimo(); });
  return ServicosPartida{
      .abrir_banner = [banner] { return banner.get(); },
      .abrir_icone = [icone] { return icone.get(); },
      .importar_exemplos =
          [] {
            dados::Gerenciador loja({.dados = PASTA_DADOS(), .figuras = PASTA_FIGURAS()});
            importar_exemplos_na_partida(loja, PASTA_BASE() / "exemplos");
          },
      .carregar_instalacao = [instalacao] { return instalacao.get(); },
      .registrar =
          [tag](std::string_view evento, Json dados) {
            // Holds the event back until the tag task has ended. Unlike get(), wait() does not
            // rethrow what that task threw.
            tag.wait();
            analytics::coletor::registrar(evento, std::move(dados));
          },
      .tentar_envio = [] { analytics::enviador::tentar_envio(); },
      .relatar_presenca =
          [](std::string grupo) {
            // The thread owns its copy of the key, since it is detached and may outlast the
            // caller.
            std::thread([grupo = std::move(grupo)] { sync::registrar_ativa(grupo); }).detach();
          },
      .verificar_versao =
          [](atualizacao::RetornoVerificacao retorno) {
            atualizacao::verificar_async(std::move(retorno));
          },
  };
}

VorelianApp::VorelianApp(ServicosPartida servicos) : servicos_(std::move(servicos)) {
  cor_fundo("black");
  alfa(0.0);  // invisible until the splash covers it
  sw_ = largura_tela();
  sh_ = altura_tela();
  // A missing setting counts as full screen; any stored value other than "tela_cheia" gives the
  // maximized window.
  if (ler_config().value("modo_janela", Json("tela_cheia")) == "tela_cheia") {
    sem_moldura(true);
    tk::wm_geometry(tk(), geometria_tela_cheia(sw_, sh_));
    sempre_no_topo(true);
    modo_atual_ = "tela_cheia";
  } else {
    redimensionavel(true, true);
    maximizar();
    modo_atual_ = "maximizado";
  }
  titulo("Vorelian™");
  protocolo("WM_DELETE_WINDOW", [this] { navegador_.ao_fechar(); });
  aplicar_icone();
  telas::carregar();
  servicos_.importar_exemplos();
  // With the standard services this blocks until the worker has finished, and rethrows its
  // failure. relatar_presenca() below takes its group key from this record.
  sessao_.instalacao = servicos_.carregar_instalacao();
  t_inicio_ = segundos_parede();
  contar_partida();
  navegar("perfil");
  mostrar_splash();
  servicos_.tentar_envio();
  relatar_presenca();
  // The timer fires from the event loop, so the folder check does not hold up the constructor.
  after(ATRASO_VERIFICAR_PASTA_MS, [this] { telas::verificar_pasta_csv(*this); });
}

VorelianApp::~VorelianApp() {
  // The dialog hook is set only together with icone_, so it is cleared only in that case.
  if (icone_) kit::definir_gancho_dialogo({});
}

// The icon of every window, and of every dialog 201 ms after it is built.
// Best effort: without the file, or when it cannot be read, the windows keep
// the toolkit's icon.
void VorelianApp::aplicar_icone() {
  const std::filesystem::path caminho = PASTA_BASE() / "icone.png";
  std::error_code erro;
  // The error_code overload does not throw, so a path that cannot be examined is treated like a
  // missing file.
  if (!std::filesystem::is_regular_file(caminho, erro)) return;
  try {
    auto icone = foto_de(servicos_.abrir_icone());
    tk::wm_iconphoto_default(*icone);
    // This is the lasting owner of the image. The hook and its timers hold weak pointers, so a
    // timer that fires after the window is gone finds no image and does nothing.
    icone_ = icone;
    std::weak_ptr<tk::Foto> fraco = icone;
    kit::definir_gancho_dialogo([fraco](kit::JanelaDialogo& dlg) {
      const tk::Widget janela = dlg.tk();
      // Captures the Tk widget by value rather than `dlg`, a reference that the delayed call must
      // not rely on.
      dlg.after(ATRASO_ICONE_DIALOGO_MS, [janela, fraco] {
        if (auto foto = fraco.lock()) tk::chamar("wm", "iconphoto", janela, foto->nome());
      });
    });
  } catch (const std::exception&) {
  }
}

// Records the start and counts it in the settings. Best effort: a failure
// skips the rest, and start-up goes on.
void VorelianApp::contar_partida() {
  try {
    servicos_.registrar("app_aberto", Json::object());
    Json cfg = ler_config();
    const Json anterior = cfg.value("sessoes_total", Json(0));
    // A missing count starts from 0 and becomes 1, and 41 becomes 42. A value that is not an
    // integer, such as "7" in quotes, is left as it is and nothing is saved.
    if (!anterior.is_number_integer()) return;
    cfg["sessoes_total"] = anterior.get<int64_t>() + 1;
    salvar_config(cfg);
  } catch (const std::exception&) {
  }
}

void VorelianApp::relatar_presenca() {
  std::string chave = grupo(sessao_.instalacao);
  // An empty group key means there is nothing to report.
  if (!chave.empty()) servicos_.relatar_presenca(std::move(chave));
}

void VorelianApp::navegar(std::string_view nome_tela, const ArgumentosTela& argumentos) {
  navegador_.navegar(nome_tela, argumentos);
}

void VorelianApp::ativar_modo_fullscreen() {
  alterar_config("modo_janela", "tela_cheia");
  modo_atual_ = "tela_cheia";
  // Window managers take notice of a changed border flag when a window is mapped, so the window is
  // hidden while it changes and then shown again.
  ocultar();
  sem_moldura(true);
  tk::wm_geometry(tk(), geometria_tela_cheia(sw_, sh_));
  mostrar();
}

void VorelianApp::ativar_modo_maximizado() {
  alterar_config("modo_janela", "maximizado");
  modo_atual_ = "maximizado";
  // Hidden for the same reason as in full-screen mode. Maximizing comes last, once the window is
  // shown again with its frame.
  ocultar();
  sempre_no_topo(false);
  sem_moldura(false);
  redimensionavel(true, true);
  mostrar();
  maximizar();
}

void VorelianApp::destroy() {
  if (!sessao_encerrada_) {
    // Set before recording, so a repeated call adds no second event even if the first attempt
    // threw. The base destroy() below runs on every call.
    sessao_encerrada_ = true;
    // Stays 0 when start-up never took its time. The event stores whole seconds, so 61.9 is
    // recorded as 61.
    const double duracao = t_inicio_ > 0 ? segundos_parede() - t_inicio_ : 0;
    try {
      servicos_.registrar("app_fechado",
                          Json{{"duracao_segundos", static_cast<long long>(std::trunc(duracao))}});
    } catch (const std::exception&) {
    }
  }
  kit::Janela::destroy();
}

}  // namespace vorelian

// The root window and its start-up services; see vorelian_app.h. The first screen is
// laid out before anything shows: a full-screen window maps beside the screen and moves
// on whole, a maximised one stays transparent until its screen is mapped.
#include "shell/vorelian_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "analytics/coletor.h"
#include "analytics/enviador.h"
#include "atualizacao/verificar.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "fundacao/instalacao.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/foto.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/post.h"
#include "plataforma/tk/timers.h"
#include "shell/adiantado.h"
#include "shell/exemplos.h"
#include "shell/figuras_partida.h"
#include "shell/geometria_janela.h"
#include "shell/telas_programa.h"
#include "sync/cripto.h"
#include "sync/maquina.h"
#include "sync/renomeacao.h"
#include "telas/configuracoes/atualizacao_programa.h"
#include "telas/participante/dialogo_pasta_csv.h"
#include "telas/participante/tela_splash.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"
#include "telas/quadro/seletor.h"
#include "telas/quadro/senhas_instalacao.h"

namespace vorelian {
namespace {

using Json = nlohmann::ordered_json;

// The dialog icon follows the dialog's own set-up, as on the other platforms
// where a dialog applies a default icon of its own 200 ms after it is built.
constexpr int ATRASO_ICONE_DIALOGO_MS = 201;
constexpr int ATRASO_VERIFICAR_PASTA_MS = 1500;
constexpr int ATRASO_REGISTRAR_PARTIDA_MS = 100;

double segundos_parede() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string geometria_tela_cheia(int sw, int sh, int x = 0) {
  return std::to_string(sw) + "x" + std::to_string(sh) + "+" + std::to_string(x) + "+0";
}

std::shared_ptr<tk::Foto> foto_de(const imagem::ImagemRgb& icone) {
  return std::make_shared<tk::Foto>(
      tk::Foto::de_rgb(icone.amostras().data(), icone.largura(), icone.altura()));
}

// How much wider than they ask to be the lists under `w` that scroll only
// up and down must be to hold their content: such a list cuts at its right
// what does not fit, and no scrolling reaches it.
int64_t falta_nas_listas(const std::string& w) {
  const auto pedida = [](const std::string& janela) {
    return tk::chamar("winfo", "reqwidth", janela).inteiro();
  };
  const bool lista = tk::chamar("winfo", "class", w).texto() == "Canvas" &&
                     tk::chamar(w, "cget", "-xscrollcommand").texto().empty();
  int64_t falta = 0;
  for (const tk::Obj& filho : tk::chamar("winfo", "children", w).itens()) {
    if (lista) falta = std::max(falta, pedida(filho.texto()) - pedida(w));
    falta = std::max(falta, falta_nas_listas(filho.texto()));
  }
  return falta;
}

}  // namespace

ServicosPartida servicos_padrao() {
  imagem::preparar_ambiente();  // before the workers below decode and spawn at once
  // The interface thread never waits for the banner or the icon: each is
  // shown when it comes. The banner comes at the splash's width, scaled on
  // its worker when the screen asks for another size (the toolkit has
  // started, so the screen is known).
  const auto decodificar = [](std::function<imagem::ImagemRgb()> abrir) {
    return std::make_shared<Adiantado<std::optional<imagem::ImagemRgb>>>(
        [abrir = std::move(abrir)]() -> std::optional<imagem::ImagemRgb> {
          try {
            return abrir();
          } catch (const std::exception&) {
            return std::nullopt;  // no file, or not a picture
          }
        });
  };
  const tk::Widget raiz(".");
  const int largura_splash =
      telas::geometria_splash(tk::winfo_screenwidth(raiz), tk::winfo_screenheight(raiz)).largura;
  auto banner = decodificar([largura_splash] {
    imagem::ImagemRgb decodificado = abrir_figura_partida(PASTA_BASE() / "marca-horizontal.jpg");
    const imagem::Tamanho exibido = telas::tamanho_banner(decodificado.tamanho(), largura_splash);
    if (exibido == decodificado.tamanho()) return decodificado;
    return escalar_figura_partida(decodificado, exibido);
  });
  auto icone = decodificar([] { return abrir_figura_partida(PASTA_BASE() / "icone.png"); });
  // The fingerprint's queries start child processes: nothing waits for them.
  auto instalacao = std::make_shared<Adiantado<Json>>([] { return carregar_instalacao(); });
  // The usage events' installation tag comes from the same fingerprint.
  auto tag = std::make_shared<Adiantado<std::string>>(
      [] { return analytics::coletor::fingerprint_anonimo(); });
  return ServicosPartida{
      .abrir_banner =
          [banner](std::function<void(std::optional<imagem::ImagemRgb>)> entregar) {
            banner->quando_pronto(std::move(entregar));
          },
      .abrir_icone =
          [icone](std::function<void(imagem::ImagemRgb)> entregar) {
            icone->quando_pronto([entregar](const std::optional<imagem::ImagemRgb>& decodificado) {
              if (decodificado) entregar(*decodificado);
            });
          },
      // On a thread of its own, so that the window shows while the
      // examples' pictures are written. The services go with the window:
      // the import then stops after the picture or package in hand, and is
      // waited for.
      .importar_exemplos =
          [importacao = std::make_shared<std::jthread>()] {
            const auto importar = [](std::stop_token parar) {
              dados::Gerenciador loja({.dados = PASTA_DADOS(), .figuras = PASTA_FIGURAS()});
              importar_exemplos_na_partida(loja, PASTA_BASE() / "exemplos", std::move(parar));
            };
            try {
              *importacao = std::jthread(importar);
            } catch (const std::system_error&) {
              importar({});  // no thread to be had: here, then
            }
          },
      .carregar_instalacao =
          [instalacao](std::function<void(Json)> entregar) {
            instalacao->quando_pronto([entregar](const Json& registro) { entregar(registro); });
          },
      .registrar =
          [tag](std::string_view evento, Json dados) {
            tag->quando_pronto(
                [evento = std::string(evento), dados = std::move(dados)](const std::string&) {
                  analytics::coletor::registrar(evento, dados);
                });
          },
      .tentar_envio =
          [] {
            analytics::enviador::tentar_envio();
            dados::tentar_envio_pendentes(config_backend(), PASTA_DADOS());
          },
      .relatar_presenca =
          [](std::string grupo) {
            // A rename made on another machine is followed first: a row
            // written under the old name would make that group anew.
            std::thread([grupo = std::move(grupo)] {
              sync::registrar_ativa(sync::seguir_renomeacao(grupo));
            }).detach();
          },
      .verificar_versao =
          [](atualizacao::RetornoVerificacao retorno) {
            atualizacao::verificar_async(std::move(retorno));
          },
      // On the background pictures' pool, once the window stands: loading
      // the library while the first screen was built held up every thread
      // the interface thread started (a new thread waits for the dynamic
      // loader), and took the CPU it needed.
      .preparar_imagens =
          [] {
            telas::THUMB_EXECUTOR().submeter([] {
              try {
                imagem::iniciar_biblioteca();
              } catch (const std::exception&) {
                // shows at the first picture, which tries again
              }
            });
          },
  };
}

VorelianApp::VorelianApp(ServicosPartida servicos) : servicos_(std::move(servicos)) {
  cor_fundo("black");
  alfa(0.0);  // invisible until the splash covers it
  sw_ = largura_tela();
  sh_ = altura_tela();
  const Json cfg = ler_config();
  const bool tela_cheia = cfg.value("modo_janela", Json("tela_cheia")) == "tela_cheia";
  if (tela_cheia) {
    sem_moldura(true);
    entrar_na_tela_montada();
    sempre_no_topo(true);
    modo_atual_ = "tela_cheia";
  } else {
    redimensionavel(true, true);
    maximizar_montada();
    modo_atual_ = "maximizado";
  }
  titulo("Vorelian™");
  protocolo("WM_DELETE_WINDOW", [this] { navegador_.ao_fechar(); });
  tk::bind(
      tk(), "<Configure>",
      [this](const tk::Evento& evento) {
        if (evento.widget != caminho()) return;
        conter_na_tela();
        pedir_tamanho_minimo();
      },
      sentinela_);
  aplicar_icone();
  telas::carregar(telas::idioma_guardado(cfg));
  telas::aplicar_idioma_dialogos();
  servicos_.importar_exemplos();
  t_inicio_ = segundos_parede();
  registrar_telas();
  // A password change that reached the backend re-seals the institution key.
  definir_atualizacao_chave(sync::atualizar_k1_supabase);
  navegar("perfil");
  mostrar_splash();
  if (!tela_cheia) alfa(0.0);  // still: opaque once its first screen is laid out
  receber_instalacao();
  // What the start did about an update is told then too, once the splash
  // is gone, unless the question is asked (it is told at a later start).
  after(ATRASO_VERIFICAR_PASTA_MS, [this] {
    if (telas::verificar_pasta_csv(*this).dlg == nullptr)
      splash_.quando_fechada([] { telas::avisar_atualizacao_da_partida(); });
  });
}

VorelianApp::~VorelianApp() {
  contar_partida();  // closed before its window stood
  if (icone_) kit::definir_gancho_dialogo({});
}

// The icon of every window, and of every dialog 201 ms after it is built,
// from the moment its decoding on a worker is done, but not before the window
// stands: it is no part of the first screen. Best effort: without the file, or
// when it cannot be read, the windows keep the toolkit's icon.
void VorelianApp::aplicar_icone() {
  servicos_.abrir_icone(
      tk::na_interface<imagem::ImagemRgb>(sentinela_.vida(), [this](imagem::ImagemRgb icone) {
        if (de_pe_) {
          instalar_icone(icone);
        } else {
          icone_pendente_ = std::move(icone);
        }
      }));
}

void VorelianApp::instalar_icone(const imagem::ImagemRgb& decodificado) {
  try {
    auto icone = foto_de(decodificado);
    tk::wm_iconphoto_default(*icone);
    icone_ = icone;
    std::weak_ptr<tk::Foto> fraco = icone;
    kit::definir_gancho_dialogo([fraco](kit::JanelaDialogo& dlg) {
      const tk::Widget janela = dlg.tk();
      dlg.after(ATRASO_ICONE_DIALOGO_MS, [janela, fraco] {
        if (auto foto = fraco.lock()) tk::chamar("wm", "iconphoto", janela, foto->nome());
      });
    });
  } catch (const std::exception&) {
  }
}

// A window gets its size only when it maps, and only then are the screens in
// it laid out and their windows mapped, level by level. So the borderless
// window first maps just beside the screen, where the first screen is laid
// out and mapped unseen, and then moves onto the screen whole. The move waits
// for an idle moment: during the <Map> binding Tk is still mapping the window
// and drops a new geometry.
void VorelianApp::entrar_na_tela_montada() {
  if (tk::chamar("winfo", "ismapped", tk()).booleano()) {  // already on screen
    tk::wm_geometry(tk(), geometria_tela_cheia(sw_, sh_));
    tk::after_idle(sentinela_, [this] { de_pe(); });
    return;
  }
  tk::wm_geometry(tk(), geometria_tela_cheia(sw_, sh_, sw_));
  ao_mapear([this] { tk::wm_geometry(tk(), geometria_tela_cheia(sw_, sh_)); });
}

// A managed window cannot be laid out unseen (unmapping it unmaps its
// screens), so it maps as large as the screen it is maximised to, transparent
// until its first screen is laid out and mapped.
void VorelianApp::maximizar_montada() {
  tk::wm_geometry(tk(), geometria_tela_cheia(sw_, sh_));
  maximizar();
  if (tk::chamar("winfo", "ismapped", tk()).booleano()) {
    tk::after_idle(sentinela_, [this] {
      alfa(1.0);
      de_pe();
    });
    return;
  }
  ao_mapear([this] { alfa(1.0); });
}

// Once the root window first maps: lays its screens out, runs `mostrar`,
// and the window stands.
void VorelianApp::ao_mapear(std::function<void()> mostrar) {
  tk::bind(
      tk(), "<Map>",
      [this, mostrar = std::move(mostrar)](const tk::Evento& evento) {
        if (evento.widget != caminho() || mapeada_) return;
        mapeada_ = true;
        tk::after_idle(sentinela_, [this, mostrar] {
          tk::update_idletasks();
          mostrar();
          de_pe();
        });
      },
      sentinela_);
}

// The window stands with its first screen: the icon and what start-up
// records wait for its first paint, so that nothing comes before it.
void VorelianApp::de_pe() {
  tk::after(sentinela_, ATRASO_REGISTRAR_PARTIDA_MS, [this] {
    de_pe_ = true;
    if (icone_pendente_) instalar_icone(*std::exchange(icone_pendente_, std::nullopt));
    contar_partida();
    servicos_.tentar_envio();
    servicos_.preparar_imagens();
  });
}

// Records the start and counts it in the settings, once: when the window
// stands, or at the closing when that comes first. Best effort: a failure
// skips the rest, and start-up goes on.
void VorelianApp::contar_partida() {
  if (partida_contada_) return;
  partida_contada_ = true;
  try {
    servicos_.registrar("app_aberto", Json::object());
    atualizar_config([](Json& cfg) {
      const Json anterior = cfg.value("sessoes_total", Json(0));
      if (!anterior.is_number_integer()) return false;
      cfg["sessoes_total"] = anterior.get<int64_t>() + 1;
      return true;
    });
  } catch (const std::exception&) {
  }
}

// The identity comes from a worker while the first screen is up (the splash
// covers it); the presence report follows it.
void VorelianApp::receber_instalacao() {
  auto aplicar = [this](Json instalacao) {
    definir_instalacao(std::move(instalacao));
    std::string chave = grupo_da_instalacao();
    if (!chave.empty()) servicos_.relatar_presenca(std::move(chave));
  };
  servicos_.carregar_instalacao(tk::na_interface<Json>(sentinela_.vida(), aplicar));
}

void VorelianApp::navegar(std::string_view nome_tela, const ArgumentosTela& argumentos) {
  navegador_.navegar(nome_tela, argumentos);
  pedir_tamanho_minimo();
}

// A screen may grow after it is built (the editor builds its phase panels
// later): the minimum is worked out again whenever the window changes size.
void VorelianApp::pedir_tamanho_minimo() {
  if (minimo_pendente_) return;
  minimo_pendente_ = true;
  tk::after_idle(sentinela_, [this] {
    minimo_pendente_ = false;
    ajustar_tamanho_minimo();
  });
}

void VorelianApp::ajustar_tamanho_minimo() {
  tk::update_idletasks();
  const auto pedido = [this](const char* opcao) {
    return static_cast<int>(tk::chamar("winfo", opcao, tk()).inteiro());
  };
  const int largura = pedido("reqwidth") + static_cast<int>(falta_nas_listas(caminho()));
  tk::wm_minsize(tk(), std::min(largura, sw_), std::min(pedido("reqheight"), sh_));
}

void VorelianApp::conter_na_tela() {
  if (modo_atual_ != "maximizado") return;
  if (tk::chamar("wm", "attributes", tk(), "-zoomed").booleano()) {
    foi_maximizada_ = true;
    return;
  }
  if (!foi_maximizada_ || (largura_atual() < sw_ && altura_atual() < sh_)) return;
  foi_maximizada_ = false;
  const auto minimo = tk::chamar("wm", "minsize", tk()).itens();
  tk::wm_geometry(tk(), geometria_normal(sw_, sh_, static_cast<int>(minimo.at(0).inteiro()),
                                         static_cast<int>(minimo.at(1).inteiro())));
}

// The dialogs open over the window change with it, so that they stay above
// it (see kit::Janela::mudar_moldura).
void VorelianApp::ativar_modo_fullscreen() {
  alterar_config("modo_janela", "tela_cheia");
  modo_atual_ = "tela_cheia";
  mudar_moldura(true, [this] {
    tk::wm_geometry(tk(), geometria_tela_cheia(sw_, sh_));
    mostrar();
  });
}

void VorelianApp::ativar_modo_maximizado() {
  alterar_config("modo_janela", "maximizado");
  modo_atual_ = "maximizado";
  sempre_no_topo(false);
  mudar_moldura(false, [this] {
    redimensionavel(true, true);
    mostrar();
    maximizar();
  });
}

void VorelianApp::destroy() {
  contar_partida();  // the start before the closing
  if (!sessao_encerrada_) {
    sessao_encerrada_ = true;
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

// Whole roads through the real program as its users walk them: the staged
// executable on an X server of its own, bare and under a window manager,
// every screen found by the colours a user sees, every step taken with real
// X clicks and key presses, and the road's result read back from what the
// program stored. Nothing in these tests raises, maps or focuses a window,
// or reads the program's widgets.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "atualizacao/processo_teste.h"
#include "atualizacao/registro.h"
#include "atualizacao/troca.h"
#include "atualizacao/versao_programa.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/python.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "dados/senhas.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "fundacao/versao.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/zip/zip.h"
#include "suporte/programa_x.h"
#include "suporte/servidor_teste.h"
#include "sync/cripto.h"
#include "sync/maquina.h"
#include "sync/publicador.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// A button's colour, and the colour it takes under the pointer: the pointer
// stays where the last click left it, often over the next screen's button.
struct Cor {
  Rgb8 normal, sob_ponteiro;
};

constexpr Cor VERDE_PARTICIPANTE{{0x4A, 0x8C, 0x4A}, {0x2E, 0x6B, 0x2E}};  // and its Continue
constexpr Cor VERDE_PESQUISADOR{{0x1B, 0x5E, 0x20}, {0x0F, 0x3D, 0x13}};   // and its Confirm
constexpr Cor CINZA_TECNICO{{0x54, 0x6E, 0x7A}, {0x37, 0x47, 0x4F}};       // and its Confirm
constexpr Cor AZUL_PROFESSOR{{0x1A, 0x4F, 0xA8}, {0x0F, 0x32, 0x72}};
constexpr Cor AZUL_CLARO{{0x5B, 0x9C, 0xF6}, {0x3A, 0x7D, 0xE0}};  // the professor's Confirm
constexpr Cor AZUL{{0x2B, 0x5E, 0xA7}, {0x1E, 0x45, 0x80}};  // Continue, Finish, New, Save
constexpr Cor VERDE_INICIAR{{0x2E, 0x7D, 0x32}, {0x1B, 0x5E, 0x20}};  // Start; window-mode switch
constexpr Cor CINZA_BOTAO{{0x4D, 0x4D, 0x4D}, {0x33, 0x33, 0x33}};    // gray30 buttons
constexpr Rgb8 CINZA_LISTA{0x24, 0x24, 0x24};   // gray14: lists and cards
constexpr Rgb8 CINZA_CARTAO{0x33, 0x33, 0x33};  // gray20: an experiment's card
constexpr Rgb8 CINZA_SENHAS{0x37, 0x47, 0x4F};  // the technician's password buttons

// The session's pictures: plain colours far from every colour of the screens.
struct Figura {
  const char* nome;
  Rgb8 cor;
};
constexpr Figura ALVO{"vermelha.jpg", {220, 40, 40}};
constexpr Figura OUTRA{"azul.jpg", {40, 70, 225}};
constexpr Figura TERCEIRA{"amarela.jpg", {230, 200, 30}};
constexpr int TOLERANCIA_FIGURA = 12;  // a JPEG and its scaling move a plain colour a little

// A user's patience with each step; the program starts under sanitizers on a
// busy machine, so the start gets more.
constexpr auto PARTIDA = 120s;
constexpr auto PASSO = 30s;

// The window manager the road runs under; empty: a bare X server.
class Caminho : public ::testing::TestWithParam<const char*> {
 protected:
  Caminho() : x(pastas, 1920, 1080, GetParam()), pasta_base_anterior_(PASTA_BASE()) {
    // The test seeds the staged installation through the program's own stores.
    definir_pasta_base(pastas.instalacao());
    recarregar_configuracao_instalacao();
    alterar_config("pasta_csv", resultados().string());
    alterar_config("exemplos_importados", true);
    alterar_config("analytics_consent_shown", true);  // no usage-data question
  }
  ~Caminho() override {
    if (HasFailure()) {
      std::string nome = nome_do_teste();
      std::replace(nome.begin(), nome.end(), '/', '_');  // a parameterized test's name
      x.fotografar("caminho_falhou_" + nome);
    }
    definir_pasta_base(pasta_base_anterior_);
    recarregar_configuracao_instalacao();
  }

  // "Suite_Test_openbox": a file name.
  static std::string nome_do_teste() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nome = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(nome.begin(), nome.end(), '/', '_');
    return nome;
  }
  fs::path resultados() const { return pastas.home() / "resultados"; }

  void senha(const char* perfil, const std::string& valor) {
    dados::ConfigSenhas config;
    config.pasta_dados = PASTA_DADOS();
    ASSERT_EQ(dados::Senhas(config).salvar_senha(perfil, valor),
              dados::SenhaSalva::so_nesta_maquina);
  }

  // Adds `valor` under `chave` to the installation's settings.
  void configurar_instalacao(const std::string& chave, const Json& valor) {
    Json cfg = Json::object();
    if (fs::exists(caminho_configuracao_instalacao()))
      cfg = Json::parse(comum::ler_arquivo(caminho_configuracao_instalacao()));
    cfg[chave] = valor;
    comum::escrever_atomico(caminho_configuracao_instalacao(), comum::json_indentado(cfg));
  }
  void usar_backend(const BackendTeste& backend) {
    configurar_instalacao("supabase_url", backend.url());
    configurar_instalacao("supabase_key", BackendTeste::CHAVE_ANONIMA);
  }

  // A message box on top titled "Vorelian" (the update's notices): waited
  // for, photographed as `foto` and closed by its one button, OK, the
  // default one, which the toolkit frames in black.
  void fechar_aviso(const std::string& foto) {
    const auto aviso = x.esperar_janela("Vorelian", PASSO);
    ASSERT_TRUE(aviso) << "no notice";
    ASSERT_TRUE(esperar_ate(
        [&] {
          const auto pilha = x.pilha();
          return !pilha.empty() && pilha.back().titulo == "Vorelian" &&
                 pilha.back().classe == "Dialog";
        },
        PASSO))
        << "the notice is not the message box on top";
    std::optional<Retangulo> ok;
    const Retangulo baixo{aviso->x, aviso->y + aviso->altura / 2, aviso->largura, aviso->altura / 2};
    ASSERT_TRUE(esperar_ate(
        [&] {
          ok = x.procurar_cor(baixo, {0, 0, 0});
          return ok && ok->largura > 40 && ok->altura > 15;
        },
        PASSO))
        << "the notice has no OK";
    x.fotografar(foto);
    x.clicar(*ok);
  }

  // Starts the program and waits for the profile screen, the splash gone.
  void iniciar() {
    x.iniciar();
    ASSERT_TRUE(x.esperar_janela("Vorelian™", PARTIDA)) << "the main window never appeared";
    ASSERT_TRUE(esperar_ate([&] { return x.dialogos_visiveis() == 0; }, PARTIDA))
        << "the splash never closed";
    ASSERT_TRUE(esperar_botao(x.tela(), VERDE_PARTICIPANTE, 5000))
        << "the profile screen never showed";
  }

  // The largest patch of a button of colour `cor` in `area`, hovered or not.
  std::vector<Retangulo> botoes(const Retangulo& area, Cor cor, int minimo) {
    std::vector<Retangulo> r = x.manchas(area, cor.normal, minimo);
    for (const Retangulo& b : x.manchas(area, cor.sob_ponteiro, minimo)) r.push_back(b);
    return r;
  }
  std::optional<Retangulo> esperar_botao(const Retangulo& area, Cor cor, int minimo = 3000) {
    std::optional<Retangulo> achado;
    esperar_ate(
        [&] {
          for (const Retangulo& b : botoes(area, cor, minimo))
            if (!achado || b.largura * b.altura > achado->largura * achado->altura) achado = b;
          return achado.has_value();
        },
        PASSO);
    return achado;
  }
  // The screen has moved on once the button of colour `cor` is gone from
  // `area` (the whole screen by default).
  void esperar_sumir(Cor cor, int minimo = 2000, std::optional<Retangulo> area = {}) {
    ASSERT_TRUE(
        esperar_ate([&] { return botoes(area.value_or(x.tela()), cor, minimo).empty(); }, PASSO))
        << "the screen did not change";
  }

  // A staff login from the profile screen: the profile's button, then the
  // password typed and sent with Return on the login screen, whose Confirm
  // has the colour `confirmar` (the profile's own by default).
  void entrar(Cor perfil, const std::string& senha_digitada, std::optional<Cor> confirmar = {}) {
    const auto botao = esperar_botao(x.tela(), perfil);
    ASSERT_TRUE(botao);
    x.clicar(*botao);
    ASSERT_NO_FATAL_FAILURE(esperar_sumir(VERDE_PARTICIPANTE));
    ASSERT_TRUE(esperar_botao(x.tela(), confirmar.value_or(perfil))) << "no login screen";
    x.digitar(senha_digitada);
    x.tecla("Return");
  }

  // The default password's warning, on top with its blue OK, answered.
  void responder_aviso_senha_padrao() {
    std::optional<Retangulo> ok;
    ASSERT_TRUE(esperar_ate(
        [&] {
          const auto abertos = x.dialogos();
          if (abertos.size() != 1) return false;
          const auto azuis = botoes(abertos[0], AZUL, 1500);
          if (!azuis.empty()) ok = azuis.front();
          return ok.has_value();
        },
        PASSO))
        << "the default password's warning is not on top";
    x.clicar(*ok);
    ASSERT_TRUE(esperar_ate([&] { return x.dialogos().empty(); }, PASSO))
        << "the warning's OK did not answer";
  }

  // The experiments screen's options menu, opened by a click on Options (the
  // plain button just left of New): the menu's rectangle.
  std::optional<Retangulo> abrir_menu_opcoes() {
    const auto novo = esperar_botao(rodape(), AZUL);
    EXPECT_TRUE(novo) << "not on the experiments screen";
    if (!novo) return std::nullopt;
    std::optional<Retangulo> opcoes;
    for (const Retangulo& b : botoes(rodape(), CINZA_BOTAO, 2000)) {
      const bool na_linha = std::abs((b.y + b.altura / 2) - (novo->y + novo->altura / 2)) < 8;
      if (na_linha && b.direita() <= novo->x && (!opcoes || b.x > opcoes->x)) opcoes = b;
    }
    EXPECT_TRUE(opcoes) << "no Options button left of New";
    if (!opcoes) return std::nullopt;
    x.clicar(*opcoes);
    // The menu opens just above the button, at least as wide (a window is
    // mapped before it takes its place: only then is it looked at).
    std::optional<Retangulo> menu;
    EXPECT_TRUE(esperar_ate(
        [&] {
          const auto abertos = x.dialogos();
          if (abertos.size() != 1) return false;
          const Retangulo& m = abertos[0];
          if (m.largura >= opcoes->largura && m.baixo() <= opcoes->y && m.baixo() > opcoes->y - 12)
            menu = m;
          return menu.has_value();
        },
        PASSO))
        << "the options menu did not open above its button";
    return menu;
  }

  // The bottom strip of the screen, where the screens keep their buttons.
  Retangulo rodape() {
    const Retangulo t = x.tela();
    return {0, t.altura - t.altura / 7, t.largura, t.altura / 7};
  }

  PastasTeste pastas;
  ProgramaX x;

 private:
  fs::path pasta_base_anterior_;
};

// --- The participant's road ----------------------------------------------------

std::vector<std::string> campos(const std::string& linha) {
  std::vector<std::string> r;
  std::stringstream s(linha);
  std::string campo;
  while (std::getline(s, campo, ',')) r.push_back(campo);
  if (!linha.empty() && linha.back() == ',') r.emplace_back();
  return r;
}

// The rows of the table that follows the line `titulo`: its header first,
// up to the first empty line.
std::vector<std::vector<std::string>> tabela(const std::vector<std::string>& linhas,
                                             const std::string& titulo) {
  std::vector<std::vector<std::string>> r;
  auto it = std::find(linhas.begin(), linhas.end(), titulo);
  if (it == linhas.end()) return r;
  for (++it; it != linhas.end() && !it->empty(); ++it) r.push_back(campos(*it));
  return r;
}

int segundos_do_dia(const std::string& hhmmss) {
  return std::stoi(hhmmss.substr(0, 2)) * 3600 + std::stoi(hhmmss.substr(3, 2)) * 60 +
         std::stoi(hhmmss.substr(6, 2));
}

class CaminhoParticipante : public Caminho {
 protected:
  CaminhoParticipante() {
    fs::create_directories(PASTA_FIGURAS());
    Json estimulos = Json::array();
    for (const Figura& f : {ALVO, OUTRA, TERCEIRA}) {
      const fs::path p = PASTA_FIGURAS() / f.nome;
      imagem::gravar_jpeg(
          imagem::ImagemRgb::preenchida({400, 300}, imagem::Rgb{static_cast<uint8_t>(f.cor.r),
                                                                static_cast<uint8_t>(f.cor.g),
                                                                static_cast<uint8_t>(f.cor.b)}),
          p, 95);
      estimulos.push_back(p.string());
    }
    // One phase that ends on its third point; the target is fixed, so a user
    // who knows it can earn the points.
    dados::Gerenciador loja({PASTA_DADOS(), PASTA_FIGURAS()});
    Json exp = loja.criar("pesquisa", "Caminho");
    exp["nome_exibido"] = "Caminho do participante";
    exp["instrucoes"] = "Clique na figura vermelha.";
    exp["fases"] = Json::array({{{"esquema", "CRF"},
                                 {"n_segundos", 12},
                                 {"x_segundos", 1},
                                 {"criterio_reforcos", "3"},
                                 {"criterio_tempo_min", ""},
                                 {"figura_alvo", "Fixa"},
                                 {"figura_fixa", ALVO.nome},
                                 {"num_figuras", 3},
                                 {"estimulos", estimulos}}});
    loja.salvar("pesquisa", exp);
  }

  std::vector<Retangulo> figura(const Figura& f) {
    return x.manchas(x.tela(), f.cor, 2000, TOLERANCIA_FIGURA);
  }

  // From the profile screen, as the participant "Zoë-7", through the
  // experiment list and the instructions to the start of the session.
  void ate_a_sessao() {
    ASSERT_NO_FATAL_FAILURE(iniciar());

    const auto participante = esperar_botao(x.tela(), VERDE_PARTICIPANTE, 5000);
    ASSERT_TRUE(participante);
    x.clicar(*participante);
    // The identification card: its Continue is the participant's green.
    ASSERT_NO_FATAL_FAILURE(esperar_sumir(VERDE_PESQUISADOR));
    ASSERT_TRUE(esperar_botao(x.tela(), VERDE_PARTICIPANTE));
    // Shift for the capital, a character the keymap lacks, a correction.
    x.digitar("Zoë-7x");
    x.tecla("BackSpace");
    x.tecla("Return");

    // The experiment list: the one card, then Start.
    std::optional<Retangulo> cartao;
    ASSERT_TRUE(esperar_ate([&] { return (cartao = cartao_da_lista()).has_value(); }, PASSO))
        << "the identification did not lead to the experiment list";
    x.clicar(*cartao);
    const auto iniciar_sessao = esperar_botao(rodape(), VERDE_INICIAR);
    ASSERT_TRUE(iniciar_sessao) << "choosing the card did not enable Start";
    x.clicar(*iniciar_sessao);

    // The instructions, then the session.
    ASSERT_NO_FATAL_FAILURE(esperar_sumir(VERDE_INICIAR, 3000));
    const auto continuar = esperar_botao(rodape(), AZUL);
    ASSERT_TRUE(continuar) << "no instructions screen";
    x.clicar(*continuar);
    ASSERT_NO_FATAL_FAILURE(esperar_sumir(AZUL, 3000));
  }

  // The experiment list's one card, once the list shows.
  std::optional<Retangulo> cartao_da_lista() {
    const auto lista = x.manchas(x.tela(), CINZA_LISTA, 20000);
    if (lista.empty()) return std::nullopt;
    const auto cartoes = x.manchas(lista.front(), CINZA_CARTAO, 5000);
    if (cartoes.empty()) return std::nullopt;
    return cartoes.front();
  }
};

TEST_P(CaminhoParticipante, FromTheProfileScreenThroughASessionToItsResults) {
  ASSERT_NO_FATAL_FAILURE(ate_a_sessao());

  // Each display: a press on another picture (until one is seen to come
  // while the grid was up), then one on the target, then the blank screen.
  // The closing screen's Finish ends the loop.
  int alvos = 0, outras = 0;
  bool outra_na_grade = false;
  bool encerrou = false;
  // The session runs at least from the first grid seen to the last press
  // sent (the press that ends it), however late the test looks: a lower
  // bound of its length that a busy machine cannot stretch.
  std::optional<std::chrono::steady_clock::time_point> primeira_grade;
  std::chrono::steady_clock::time_point ultima_pressao;
  const auto limite = std::chrono::steady_clock::now() + 180s;
  while (!encerrou && std::chrono::steady_clock::now() < limite) {
    const auto alvo = figura(ALVO);
    if (alvo.empty()) {
      encerrou = !botoes(rodape(), AZUL, 3000).empty();
      continue;  // the blank screen; each look at the screen takes a while
    }
    if (!primeira_grade) primeira_grade = std::chrono::steady_clock::now();
    if (!outra_na_grade) {
      if (const auto outra = figura(OUTRA); !outra.empty()) {
        x.clicar(outra.front());
        ++outras;
        outra_na_grade = !figura(ALVO).empty();
      }
    }
    x.clicar(alvo.front());
    ultima_pressao = std::chrono::steady_clock::now();
    ++alvos;
    // The grid stays up for its twelve seconds, then goes blank for one. A
    // look at the screen on a busy machine may take longer than the blank:
    // a grid still seen past its display is the next one, pressed again. A
    // grid that never goes leaves the session short of its points, and the
    // loop's limit catches that.
    esperar_ate([&] { return figura(ALVO).empty(); }, 15s);
  }
  ASSERT_TRUE(primeira_grade) << "the session never showed its grid";
  const double segundos_vistos =
      std::chrono::duration<double>(ultima_pressao - *primeira_grade).count();
  x.fotografar("caminho_participante_fim_" + nome_do_teste());
  ASSERT_TRUE(encerrou) << "the session never reached the closing screen";
  // A press that came as the grid went blank earns nothing, so a slow test
  // may press more than three times; a phase that ended before its third
  // point would leave it fewer, one that did not end would never get here.
  EXPECT_GE(alvos, 3);
  EXPECT_TRUE(outra_na_grade);

  // One results file, named after the pseudonym as typed.
  std::vector<fs::path> arquivos;
  ASSERT_TRUE(esperar_ate(
      [&] {
        arquivos.clear();
        if (fs::exists(resultados()))
          for (const auto& e : fs::directory_iterator(resultados())) arquivos.push_back(e.path());
        return !arquivos.empty();
      },
      PASSO));
  ASSERT_EQ(arquivos.size(), 1u);
  EXPECT_EQ(arquivos[0].filename().string().rfind("Zoë-7_", 0), 0u) << arquivos[0];
  EXPECT_EQ(arquivos[0].extension(), ".csv");

  // Kept beside the screenshots for a person to look at.
  fs::copy_file(arquivos[0], pasta_artefatos() / ("caminho_participante_" + nome_do_teste() + ".csv"),
                fs::copy_options::overwrite_existing);

  // Well formed: a byte-order mark, CR LF after every row.
  const std::string texto = comum::ler_arquivo(arquivos[0]);
  ASSERT_EQ(texto.rfind("\xEF\xBB\xBF", 0), 0u);
  std::vector<std::string> linhas;
  for (size_t i = 3; i < texto.size();) {
    const size_t fim = texto.find("\r\n", i);
    ASSERT_NE(fim, std::string::npos) << "a row without CR LF at byte " << i;
    const std::string linha = texto.substr(i, fim - i);
    EXPECT_EQ(linha.find('\n'), std::string::npos);
    linhas.push_back(linha);
    i = fim + 2;
  }
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Participante,Zoë-7"), linhas.end());

  // One row per second of the session: the display seconds counted 1, 2, 3...
  // in the first table, the blank seconds in the second, together the time
  // between the file's start and end.
  const auto exibicao = tabela(linhas, "Respostas durante exibicao das figuras");
  const auto vazia = tabela(linhas, "Respostas durante tela vazia");
  ASSERT_GE(exibicao.size(), 4u);
  ASSERT_GE(vazia.size(), 2u);
  const std::vector<std::string>& cabecalho = exibicao[0];
  const auto coluna = [&](const std::string& nome) {
    return static_cast<size_t>(std::find(cabecalho.begin(), cabecalho.end(), nome) -
                               cabecalho.begin());
  };
  ASSERT_LT(coluna("Pontos"), cabecalho.size());
  ASSERT_LT(coluna(std::string("Cliques_") + OUTRA.nome), cabecalho.size());
  int anterior = 0;
  for (size_t i = 1; i < exibicao.size(); ++i) {
    const auto& l = exibicao[i];
    ASSERT_EQ(l.size(), cabecalho.size()) << "row " << i;
    EXPECT_EQ(l[0], std::to_string(i)) << "display seconds must count up by one";
    EXPECT_EQ(l[1], "1");
    EXPECT_EQ(l[coluna("Figura_alvo")], ALVO.nome);
    const int pontos = std::stoi(l[coluna("Pontos")]);
    EXPECT_GE(pontos, anterior);
    EXPECT_LE(pontos, 3);
    anterior = pontos;
  }
  const int cliques_outra = std::stoi(exibicao.back()[coluna(std::string("Cliques_") + OUTRA.nome)]);
  EXPECT_GE(cliques_outra, 1) << "a press on another picture went unrecorded";
  EXPECT_LE(cliques_outra, outras);
  EXPECT_GE(anterior, 2) << "the last second filed lacks the points before the last";
  for (size_t i = 1; i < vazia.size(); ++i) EXPECT_EQ(vazia[i].size(), vazia[0].size());

  const auto valor = [&](const std::string& chave) {
    for (const std::string& l : linhas)
      if (l.rfind(chave + ",", 0) == 0) return l.substr(chave.size() + 1);
    return std::string();
  };
  const int duracao =
      (segundos_do_dia(valor("Hora_fim")) - segundos_do_dia(valor("Hora_inicio")) + 86400) % 86400;
  const int segundos = static_cast<int>(exibicao.size() - 1 + vazia.size() - 1);
  // The file's start is the screen's, a little before the first second is
  // counted; the session's last second may end short of a row.
  EXPECT_LE(segundos, duracao + 1) << "more rows than seconds went by";
  EXPECT_GE(segundos, segundos_vistos - 3) << "fewer rows than seconds went by";
  EXPECT_TRUE(x.programa_vivo());
}

// A picture gone from the disk is named over the session screen before the
// session starts; the question takes the keyboard, and its default answer
// leads back to the experiment list with nothing recorded.
TEST_P(CaminhoParticipante, AMissingPictureIsNamedBeforeTheSessionAndReturnGoesBack) {
  fs::remove(PASTA_FIGURAS() / TERCEIRA.nome);
  ASSERT_NO_FATAL_FAILURE(ate_a_sessao());
  ASSERT_TRUE(esperar_ate([&] { return x.dialogos().size() == 1; }, PASSO))
      << "no question about the missing picture";
  x.fotografar("caminho_figura_ausente");
  EXPECT_TRUE(figura(ALVO).empty()) << "the session started before the answer";
  x.tecla("Return");
  ASSERT_TRUE(esperar_ate([&] { return x.dialogos().empty(); }, PASSO))
      << "the question did not take the key";
  EXPECT_TRUE(esperar_ate([&] { return cartao_da_lista().has_value(); }, PASSO))
      << "the answer did not lead back to the experiment list";
  EXPECT_FALSE(fs::exists(resultados()) && !fs::is_empty(resultados()));
}

// --- The technician's road ------------------------------------------------------

// A staff road into a new installation: its default password, typed into the
// login of the full-screen window, and the warning that follows it.
TEST_P(Caminho, TechnicianLogsInWithTheDefaultPasswordAndSwitchesTheWindowMode) {
  configurar_instalacao("senha_padrao_perfis", "2957");
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(CINZA_TECNICO, "2957"));
  ASSERT_NO_FATAL_FAILURE(responder_aviso_senha_padrao());

  // The technician's screen: its three password buttons.
  const auto senhas = [&] { return botoes(x.tela(), {CINZA_SENHAS, {0x26, 0x32, 0x38}}, 3000); };
  ASSERT_TRUE(esperar_ate([&] { return senhas().size() == 3; }, PASSO))
      << "the password did not open the technician's screen";
  x.fotografar("caminho_tecnico_" + nome_do_teste());

  // The window-mode card, in the right-hand column: full screen now.
  const Retangulo t = x.tela();
  const Retangulo direita{t.largura / 2, 0, t.largura / 2, t.altura};
  const auto trocar = esperar_botao(direita, VERDE_INICIAR);
  ASSERT_TRUE(trocar) << "no window-mode switch";
  ASSERT_EQ(ler_config().value("modo_janela", Json("tela_cheia")), "tela_cheia");
  x.clicar(*trocar);

  ASSERT_TRUE(esperar_ate([] { return ler_config().value("modo_janela", Json()) == "maximizado"; },
                          PASSO))
      << "the click stored nothing";
  // The card now offers the way back, and the screen is still the technician's.
  const auto voltar = esperar_botao(direita, AZUL);
  ASSERT_TRUE(voltar);
  EXPECT_TRUE(botoes(direita, VERDE_INICIAR, 3000).empty());
  EXPECT_EQ(senhas().size(), 3u);
  x.fotografar("caminho_tecnico_maximizado_" + nome_do_teste());
  x.clicar(*voltar);
  ASSERT_TRUE(esperar_ate([] { return ler_config().value("modo_janela", Json()) == "tela_cheia"; },
                          PASSO));
  EXPECT_TRUE(esperar_botao(direita, VERDE_INICIAR)) << "the window did not come back";
  EXPECT_TRUE(esperar_ate([&] { return senhas().size() == 3; }, PASSO));
  EXPECT_TRUE(x.programa_vivo());
}

// --- A professor's first login -------------------------------------------------

// The default password's warning and the usage-data question open together:
// each in turn is on top and answers, and then so does the screen beneath.
TEST_P(Caminho, FirstProfessorLoginAnswersBothQuestionsAndTheScreenStillAnswers) {
  configurar_instalacao("senha_padrao_perfis", "2957");
  alterar_config("analytics_consent_shown", false);
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(AZUL_PROFESSOR, "2957", AZUL_CLARO));

  // The question is the taller of the two; it opens last, so it is on top.
  std::vector<Retangulo> abertos;
  ASSERT_TRUE(esperar_ate([&] { return (abertos = x.dialogos()).size() == 2; }, PASSO))
      << "the warning and the question did not both open";
  const Retangulo pergunta = abertos[0].altura > abertos[1].altura ? abertos[0] : abertos[1];
  const auto aceitar = esperar_botao(pergunta, AZUL);
  ASSERT_TRUE(aceitar) << "the question is not on top";
  x.fotografar("caminho_primeiro_login_" + nome_do_teste());
  x.clicar(*aceitar);
  ASSERT_TRUE(esperar_ate([] { return ler_config().value("analytics", Json()) == true; }, PASSO))
      << "the click on Accept was lost";

  // The warning is back on top, and its OK answers.
  ASSERT_NO_FATAL_FAILURE(responder_aviso_senha_padrao());
  ASSERT_NO_FATAL_FAILURE(abrir_menu_opcoes());
  EXPECT_TRUE(x.programa_vivo());
}

// --- The window restored from maximised ---------------------------------------------

// Started in a window, then restored (a double click on the title bar of a
// window manager's frame): the window fits the screen, its frame and the
// profile screen's buttons on it, never left at the whole screen's size.
TEST_P(Caminho, RestoredFromMaximisedTheWindowFitsTheScreen) {
  alterar_config("modo_janela", "maximizado");
  ASSERT_NO_FATAL_FAILURE(iniciar());
  const auto janela = x.esperar_janela("Vorelian™", PASSO);
  ASSERT_TRUE(janela);
  x.clicar_duas_vezes(janela->x + janela->largura / 2, std::max(2, janela->y - 6));
  const Retangulo t = x.tela();
  std::optional<Retangulo> agora;
  EXPECT_TRUE(esperar_ate(
      [&] {
        agora = x.esperar_janela("Vorelian™", PASSO);
        return agora && agora->x >= 0 && agora->y >= 0 && agora->direita() <= t.largura &&
               agora->baixo() <= t.altura && (!GetParam()[0] || agora->largura < t.largura);
      },
      PASSO))
      << (agora ? std::to_string(agora->largura) + "x" + std::to_string(agora->altura) + "+" +
                      std::to_string(agora->x) + "+" + std::to_string(agora->y)
                : "no window");
  EXPECT_TRUE(esperar_botao(*agora, VERDE_PARTICIPANTE, 5000)) << "the profile screen is not in it";
  x.fotografar("caminho_restaurada_" + nome_do_teste());
  EXPECT_TRUE(x.programa_vivo());
}

// --- The settings dialog's window mode --------------------------------------------

// Started in a window: the settings dialog switches to full screen and back,
// staying open and on top with its card showing the mode, and then closes.
TEST_P(Caminho, SettingsDialogSwitchesToFullScreenAndBackAndStillCloses) {
  alterar_config("modo_janela", "maximizado");
  ASSERT_NO_FATAL_FAILURE(senha("professor", "Prof 7"));
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(AZUL_PROFESSOR, "Prof 7", AZUL_CLARO));

  // Settings: the plain button right of New.
  const auto novo = esperar_botao(rodape(), AZUL);
  ASSERT_TRUE(novo) << "the password did not open the experiments screen";
  std::optional<Retangulo> cfg;
  for (const Retangulo& b : botoes(rodape(), CINZA_BOTAO, 2000)) {
    const bool na_linha = std::abs((b.y + b.altura / 2) - (novo->y + novo->altura / 2)) < 8;
    if (na_linha && b.x >= novo->direita() && (!cfg || b.x < cfg->x)) cfg = b;
  }
  ASSERT_TRUE(cfg) << "no Settings button right of New";
  x.clicar(*cfg);

  std::vector<Retangulo> abertos;
  ASSERT_TRUE(esperar_ate([&] { return (abertos = x.dialogos()).size() == 1; }, PASSO))
      << "the settings dialog did not open";
  // Down the dialog to the window-mode card: its switch is the only green
  // button, or, in full screen, the blue one above the blue OK.
  const auto card = [&](Cor cor) -> std::optional<Retangulo> {
    for (int giro = 0; giro < 20; ++giro) {
      const auto d = x.dialogos();
      if (d.size() != 1) return std::nullopt;
      auto achados = botoes(d[0], cor, 2000);
      if (cor.normal.g == AZUL.normal.g && achados.size() >= 2) return achados.front();
      if (cor.normal.g != AZUL.normal.g && !achados.empty()) return achados.front();
      x.rolar(d[0].x + d[0].largura / 2, d[0].y + d[0].altura / 2, 2);
      std::this_thread::sleep_for(300ms);
    }
    return std::nullopt;
  };
  // The experiments screen stands below the dialog: its New button.
  const auto tela_sob_o_dialogo = [&] {
    const auto d = x.dialogos();
    if (d.size() != 1) return false;
    const Retangulo t = x.tela();
    return !botoes({0, d[0].baixo() + 1, t.largura, t.altura - d[0].baixo() - 1}, AZUL, 3000)
                .empty();
  };
  std::optional<Retangulo> usar_tela_cheia;
  ASSERT_TRUE(esperar_ate([&] { return (usar_tela_cheia = card(AZUL)).has_value(); }, PASSO))
      << "no switch to full screen in the settings";
  x.clicar(*usar_tela_cheia);
  ASSERT_TRUE(esperar_ate([] { return ler_config().value("modo_janela", Json()) == "tela_cheia"; },
                          PASSO));
  // The dialog is still open, on top, its card offering the way back.
  std::optional<Retangulo> usar_janela;
  ASSERT_TRUE(esperar_ate([&] { return (usar_janela = card(VERDE_INICIAR)).has_value(); }, PASSO))
      << "the settings dialog is not on top after the switch to full screen";
  EXPECT_TRUE(esperar_ate(tela_sob_o_dialogo, PASSO)) << "the window is gone in full screen";
  x.fotografar("caminho_configuracoes_tela_cheia_" + nome_do_teste());
  x.clicar(*usar_janela);
  ASSERT_TRUE(esperar_ate([] { return ler_config().value("modo_janela", Json()) == "maximizado"; },
                          PASSO));
  ASSERT_TRUE(esperar_ate([&] { return card(AZUL).has_value(); }, PASSO))
      << "the settings dialog is not on top after the switch back";
  EXPECT_TRUE(esperar_ate(tela_sob_o_dialogo, PASSO)) << "the window is gone in a window";

  // Its OK, the lowest blue button, closes it, and the screen answers.
  std::optional<Retangulo> ok;
  ASSERT_TRUE(esperar_ate(
      [&] {
        const auto d = x.dialogos();
        if (d.size() != 1) return false;
        const auto azuis = botoes(d[0], AZUL, 2000);
        for (const Retangulo& b : azuis)
          if (!ok || b.y > ok->y) ok = b;
        return ok.has_value();
      },
      PASSO));
  x.clicar(*ok);
  ASSERT_TRUE(esperar_ate([&] { return x.dialogos().empty(); }, PASSO)) << "OK did not close it";
  ASSERT_NO_FATAL_FAILURE(abrir_menu_opcoes());
  EXPECT_TRUE(x.programa_vivo());
}

// A modal dialog without an entry holds the keys: over the duplication
// dialog, Tab, Tab and Return go round its two buttons and press
// "Duplicar" (whether or not it had taken the focus yet); nothing beneath it
// acts and no second dialog opens.
TEST_P(Caminho, TabTabReturnOverTheDuplicationDialogActsInItAlone) {
  constexpr Cor ROXO_DUPLICAR{{0x5D, 0x4E, 0x8A}, {0x3E, 0x2F, 0x6A}};
  dados::Gerenciador loja({PASTA_DADOS(), PASTA_FIGURAS()});
  loja.salvar("aula", loja.criar("aula", "Treino"));
  ASSERT_NO_FATAL_FAILURE(senha("professor", "Prof 7"));
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(AZUL_PROFESSOR, "Prof 7", AZUL_CLARO));
  ASSERT_TRUE(esperar_botao(rodape(), AZUL)) << "the password did not open the experiments screen";
  const auto no_cartao = esperar_botao(x.tela(), ROXO_DUPLICAR, 800);
  ASSERT_TRUE(no_cartao) << "the card has no Duplicate button";
  x.clicar(*no_cartao);
  std::optional<Retangulo> no_dialogo;
  ASSERT_TRUE(esperar_ate(
      [&] {
        const auto d = x.dialogos();
        if (d.size() != 1) return false;
        const auto roxos = botoes(d[0], ROXO_DUPLICAR, 800);
        if (!roxos.empty()) no_dialogo = roxos.front();
        return no_dialogo.has_value();
      },
      PASSO))
      << "the duplication dialog did not open";

  x.tecla("Tab");
  x.tecla("Tab");
  x.tecla("Return");
  std::size_t mais_abertos = 1;
  const bool fechou = esperar_ate(
      [&] {
        const std::size_t abertos = x.dialogos().size();
        mais_abertos = std::max(mais_abertos, abertos);
        return abertos == 0;
      },
      PASSO);
  EXPECT_EQ(mais_abertos, 1u) << "a second dialog opened";
  ASSERT_TRUE(fechou) << "Return did not press the dialog's Duplicar";
  EXPECT_TRUE(esperar_ate([&] { return loja.listar("aula").size() == 2; }, PASSO))
      << "the copy was not stored";
  // Still the list, not its recycle bin: its New button.
  EXPECT_TRUE(esperar_botao(rodape(), AZUL));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(x.dialogos().empty()) << "a dialog opened after the duplication";
  EXPECT_TRUE(x.programa_vivo());
}

// --- The researcher's road to the history -----------------------------------

class CaminhoComBackend : public Caminho {
 protected:
  CaminhoComBackend() { usar_backend(backend); }

  // A finished session of this machine, started `dias` days ago.
  void semear(const std::string& sujeito, int dias, bool concluido) {
    dados::RegistroHistorico r;
    r.machine_id = sync::obter_machine_id();  // the program reads the same per-user file
    r.hostname = "lab-1";
    r.experimento_nome = "Treino";
    r.ambiente = "pesquisa";
    r.sujeito = sujeito;
    r.iniciado_em = dados::RelogioParede::now() - std::chrono::hours(24 * dias);
    r.finalizado_em = r.iniciado_em + 125s;
    r.total_respostas = 40;
    r.concluido = concluido;
    const Json argumentos = dados::payload_historico(r);
    Json linha;
    for (const auto& [chave, valor] : argumentos.items())
      linha[chave.substr(2)] = valor;  // the procedure's "p_" arguments are the table's columns
    backend.inserir("historico_experimentos", linha);
  }

  BackendTeste backend;
};

TEST_P(CaminhoComBackend, ResearcherReachesTheHistoryThroughTheOptionsMenuAndSeesTheSessions) {
  semear("P01", 1, true);
  semear("P02", 2, true);
  semear("P03", 3, false);
  ASSERT_NO_FATAL_FAILURE(senha("pesquisador", "Pesq 42"));
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(VERDE_PESQUISADOR, "Pesq 42"));

  // The options menu; the history is its last entry. Its entries share the
  // height above a bottom margin of two 6-pixel gaps.
  const std::optional<Retangulo> menu = abrir_menu_opcoes();
  ASSERT_TRUE(menu);
  constexpr int ENTRADAS = 5, VAO = 6;
  const int faixa = (menu->altura - 2 * VAO) / ENTRADAS;
  // A user clicks the entry once its label shows: the window stands on the
  // screen before its entries are drawn.
  const Retangulo ultima{menu->x, menu->baixo() - VAO - faixa, menu->largura, faixa};
  ASSERT_TRUE(esperar_ate(
      [&] {
        return x.contar(ultima, [](Rgb8 c) { return std::min({c.r, c.g, c.b}) > 0xB0; }) >= 20;
      },
      PASSO))
      << "the history entry never showed its label";
  x.fotografar("caminho_historico_menu_" + nome_do_teste());
  x.clicar(menu->x + menu->largura / 2, menu->baixo() - 2 * VAO - faixa / 2 + VAO / 2);
  ASSERT_TRUE(esperar_ate([&] { return x.dialogos().empty(); }, PASSO))
      << "the click on the history entry left the menu open";

  // The table: one full-width band per session, alternating gray12 and
  // gray11 from the top; a finished session shows its green tick.
  const Retangulo t = x.tela();
  const auto faixas = [&](Rgb8 cor) {
    std::vector<Retangulo> r;
    for (const Retangulo& m : x.manchas(t, cor, 5000))
      if (m.largura > t.largura * 8 / 10 && m.altura < 80) r.push_back(m);
    return r;
  };
  constexpr Rgb8 GRAY12{0x1F, 0x1F, 0x1F}, GRAY11{0x1C, 0x1C, 0x1C};
  std::vector<Retangulo> linhas;
  const bool mostrou = esperar_ate(
      [&] {
        linhas = faixas(GRAY12);
        const auto impares = faixas(GRAY11);
        if (linhas.size() != 2 || impares.size() != 1) return false;
        linhas.insert(linhas.begin() + 1, impares[0]);
        return true;
      },
      PASSO);
  if (!mostrou) x.fotografar("caminho_historico_falhou_" + nome_do_teste());
  ASSERT_TRUE(mostrou) << "the history did not show the three seeded sessions";
  x.fotografar("caminho_historico_" + nome_do_teste());
  ASSERT_LT(linhas[0].y, linhas[1].y);
  ASSERT_LT(linhas[1].y, linhas[2].y);
  // Newest first: P01 and P02 finished, P03 did not. The tick is thin green
  // text smoothed into the row, every other cell grey.
  const auto tiques = [&](const Retangulo& linha) {
    return x.contar(linha, [](Rgb8 c) { return c.g - std::max(c.r, c.b) > 40; });
  };
  EXPECT_GE(tiques(linhas[0]), 3);
  EXPECT_GE(tiques(linhas[1]), 3);
  EXPECT_EQ(tiques(linhas[2]), 0);
  EXPECT_TRUE(x.programa_vivo());
}

// --- A machine joining the laboratory later ------------------------------------

// Another machine of the institution published an experiment long before,
// and every machine then active holds it; this one logs in as a professor
// for the first time and receives it: the green banner, the card in the list
// and the record in its store.
TEST_P(CaminhoComBackend, ProfessorOnAMachineJoiningTheLaboratoryLaterReceivesWhatWasPublished) {
  const std::string grupo = "Escola do Caminho";
  comum::escrever_atomico(PASTA_DADOS() / "instalacao.json",
                          comum::json_indentado({{"instituicao", grupo}}));
  ASSERT_NO_FATAL_FAILURE(senha("professor", "Prof 42"));
  recarregar_configuracao_instalacao();
  const std::string id = "5d1c7e9a-3b2f-4c8d-9e1a-0f2b3c4d5e6f";
  {
    // The other machine: its own per-user folder, the institution's key and its publication.
    const char* anterior = std::getenv("APPDATA");
    const std::string appdata = anterior ? anterior : "";
    setenv("APPDATA", (pastas.raiz() / "outra-maquina").c_str(), 1);
    sync::setup_k1("Prof 42", grupo);
    const sync::ResultadoPublicacao r =
        sync::publicar(Json{{"id", id},
                            {"nome", "Publicado antes"},
                            {"modificado_em", "2025-03-01T10:00:00+00:00"},
                            {"fases", Json::array()}},
                       "aula", grupo);
    setenv("APPDATA", appdata.c_str(), 1);
    ASSERT_TRUE(r.sucesso) << r.mensagem;
  }
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(AZUL_PROFESSOR, "Prof 42", AZUL_CLARO));

  constexpr Rgb8 VERDE_RECEBIDOS{0x1A, 0x33, 0x20};  // the received banner
  const Retangulo t = x.tela();
  ASSERT_TRUE(esperar_ate(
      [&] {
        for (const Retangulo& m : x.manchas(t, VERDE_RECEBIDOS, 20000))
          if (m.largura > t.largura * 8 / 10) return true;
        return false;
      },
      PARTIDA))
      << "no banner of what arrived";
  x.fotografar("caminho_laboratorio_recebido_" + nome_do_teste());
  const auto recebido = [&] {
    for (const Json& r : dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}).listar("aula"))
      if (r.value("id", "") == id) return true;
    return false;
  };
  EXPECT_TRUE(recebido());
  EXPECT_TRUE(x.programa_vivo());
}

// --- The researcher's road to a new experiment --------------------------------

TEST_P(Caminho, ResearcherCreatesAnExperimentInTheEditorAndItIsStored) {
  // One picture in the library for the phase to show.
  constexpr Rgb8 MAGENTA{200, 40, 200};
  fs::create_directories(PASTA_FIGURAS());
  imagem::gravar_jpeg(imagem::ImagemRgb::preenchida({300, 300}, imagem::Rgb{200, 40, 200}),
                      PASTA_FIGURAS() / "magenta.jpg", 95);
  ASSERT_NO_FATAL_FAILURE(senha("pesquisador", "Pesq 42"));
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(VERDE_PESQUISADOR, "Pesq 42"));
  const auto novo = esperar_botao(rodape(), AZUL);
  ASSERT_TRUE(novo) << "the password did not open the experiments screen";
  x.clicar(*novo);

  // The editor, once its loading cover is gone: its footer holds Pre-test.
  constexpr Cor AMARELO_PRE_TESTE{{0xF9, 0xA8, 0x25}, {0xF5, 0x7F, 0x17}};
  ASSERT_TRUE(esperar_botao(rodape(), AMARELO_PRE_TESTE)) << "New did not open the editor";
  ASSERT_TRUE(esperar_ate([&] { return x.manchas(x.tela(), {0x0A, 0x0A, 0x0A}, 20000).empty(); },
                          PASSO))
      << "the editor never finished loading";

  // The name: the first entry of the form (gray20, one line high).
  std::optional<Retangulo> nome;
  for (const Retangulo& m : x.manchas(x.tela(), CINZA_CARTAO, 3000))
    if (m.largura >= 300 && m.altura < 60) {
      nome = m;
      break;
    }
  ASSERT_TRUE(nome) << "no name entry";
  x.clicar(*nome);
  x.digitar("Ensaio à noite");

  // The phase's picture: down the form to the gallery, a click on the
  // thumbnail adds it to the phase's strip below the grid. A thumbnail is
  // made once its row comes into view: each turn of the wheel gives it time.
  const Retangulo t = x.tela();
  std::vector<Retangulo> figuras;
  const auto a_vista = [&] {
    figuras = x.manchas(t, MAGENTA, 2000, TOLERANCIA_FIGURA);
    return !figuras.empty() && figuras.front().baixo() < rodape().y - 200;
  };
  for (int giro = 0; giro < 40 && !a_vista(); ++giro) {
    x.rolar(t.largura / 2, t.altura / 2, 2);
    esperar_ate(a_vista, 5s);
  }
  ASSERT_TRUE(a_vista()) << "no thumbnail of the library's picture";
  x.clicar(figuras.front());
  ASSERT_TRUE(esperar_ate([&] { return x.manchas(t, MAGENTA, 1000, TOLERANCIA_FIGURA).size() == 2; },
                          PASSO))
      << "the click did not add the picture to the phase";
  x.fotografar("caminho_editor_" + nome_do_teste());

  const auto salvar = esperar_botao(rodape(), AZUL);
  ASSERT_TRUE(salvar);
  x.clicar(*salvar);
  // Saving leaves the editor for the experiments screen, where the new
  // experiment's card has a Test button of the same yellow.
  ASSERT_NO_FATAL_FAILURE(esperar_sumir(AMARELO_PRE_TESTE, 2000, rodape()));
  x.fotografar("caminho_editor_salvo_" + nome_do_teste());
  dados::Gerenciador loja({PASTA_DADOS(), PASTA_FIGURAS()});
  const auto lista = loja.listar("pesquisa");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["nome"], "Ensaio à noite");
  ASSERT_EQ(lista[0]["fases"].size(), 1u);
  EXPECT_EQ(lista[0]["fases"][0]["estimulos"],
            Json::array({(PASTA_FIGURAS() / "magenta.jpg").string()}));
  EXPECT_TRUE(x.programa_vivo());
}

// --- The technician's road to a new version ----------------------------------

// A throw-away release key, made before the installation is staged so that
// the staging writes its public half into the installation settings.
class ChaveVersao {
 protected:
  ChaveVersao() {
    std::string modelo = (fs::temp_directory_path() / "vorelian-chave-XXXXXX").string();
    if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    pasta_ = modelo;
    if (!rodar_programa({"openssl", "genpkey", "-algorithm", "ed25519", "-out", privada().string()}) ||
        !rodar_programa({"openssl", "pkey", "-in", privada().string(), "-pubout", "-out",
                         publica().string()}))
      throw std::runtime_error("no release key");
    setenv("VORELIAN_CHAVE_ATUALIZACAO", publica().c_str(), 1);
  }
  ~ChaveVersao() {
    unsetenv("VORELIAN_CHAVE_ATUALIZACAO");
    std::error_code ignorado;
    fs::remove_all(pasta_, ignorado);
  }
  fs::path privada() const { return pasta_ / "versao.pem"; }
  fs::path publica() const { return pasta_ / "versao.pub"; }

 private:
  fs::path pasta_;
};

// A version above `atual` of the same length, so that the executable's text
// can be changed in place: its last digit below 9, plus one ("1.4.2" gives
// "1.4.3", "1.4.9" gives "1.5.9").
std::string versao_seguinte(std::string atual) {
  for (auto c = atual.rbegin(); c != atual.rend(); ++c)
    if (*c >= '0' && *c < '9') {
      ++*c;
      return atual;
    }
  throw std::runtime_error("no version of the same length above " + atual);
}

// The new version: this build with its version text changed, as a build of
// the next version would differ, made into a signed release by the release
// script.
class CaminhoAtualizacao : private ChaveVersao, public Caminho {
 protected:
  const std::string atual{VERSION};
  const std::string nova = versao_seguinte(atual);

  // The release archive's path.
  fs::path publicar_versao() {
    const fs::path build = fs::path(std::getenv("VORELIAN_TESTE_BUILD")) / "src";
    const fs::path pasta_nova = pastas.raiz() / "nova";
    fs::create_directories(pasta_nova);
    std::string programa = comum::ler_arquivo(build / "vorelian");
    const std::string de(atual + '\0'), para(nova + '\0');
    int trocas = 0;
    for (size_t i = programa.find(de); i != std::string::npos; i = programa.find(de, i + 1)) {
      programa.replace(i, de.size(), para);
      ++trocas;
    }
    EXPECT_GT(trocas, 0) << "no version text in the executable";
    comum::escrever_atomico(pasta_nova / "vorelian", programa);
    fs::permissions(pasta_nova / "vorelian", static_cast<fs::perms>(0755));
    // Without its debugging sections, as a release is built; the test build
    // would not fit the stand-in's upload cap otherwise.
    EXPECT_TRUE(rodar_programa({"strip", "--strip-debug", (pasta_nova / "vorelian").string()}));
    for (const auto& e : fs::directory_iterator(build))
      if (e.path().extension() == ".so") fs::copy_file(e.path(), pasta_nova / e.path().filename());
    const fs::path saida = pastas.raiz() / "versao";
    EXPECT_TRUE(rodar_programa(
        {(pasta_fontes() / "scripts" / "publicar-versao").string(), privada().string(),
         saida.string(), (pasta_nova / "vorelian").string(), nova},
        pastas.raiz() / "publicar.log"));
    return saida / ("Vorelian-" + nova + ".zip");
  }

  // Events of the usage data that carry `versao`, sent or still queued.
  bool evento_da_versao(const std::string& versao) {
    for (const auto& e : backend.ler("eventos_uso"))
      if (e.value("versao", "") == versao && e.value("evento", "") == "app_aberto") return true;
    const fs::path fila = PASTA_DADOS() / "analytics_queue.jsonl";
    std::error_code erro;
    if (!fs::exists(fila, erro)) return false;
    return comum::ler_arquivo(fila).find("\"versao\": \"" + versao + "\"") != std::string::npos ||
           comum::ler_arquivo(fila).find("\"versao\":\"" + versao + "\"") != std::string::npos;
  }

  // Whether a program runs from the installed executable file, not from
  // one replaced under it.
  bool nova_rodando() {
    const fs::path exe = pastas.instalacao() / "vorelian";
    for (const auto& p : fs::directory_iterator("/proc")) {
      std::error_code erro;
      if (fs::read_symlink(p.path() / "exe", erro) == exe && !erro) return true;
    }
    return false;
  }

  // Ends the program the update started (not a child of the test), found
  // by its executable.
  void encerrar_nova() {
    const fs::path exe = pastas.instalacao() / "vorelian";
    for (const auto& p : fs::directory_iterator("/proc")) {
      std::error_code erro;
      const fs::path alvo = fs::read_symlink(p.path() / "exe", erro);
      if (!erro && alvo == exe) kill(std::stoi(p.path().filename().string()), SIGKILL);
    }
  }

  BackendTeste backend;
};

TEST_P(CaminhoAtualizacao, TechnicianInstallsTheOfferedVersionAndItStartsWithTheUsersDataIntact) {
  // The staging wrote the release key's public half; the backend joins it.
  Json ajustes = Json::parse(comum::ler_arquivo(caminho_configuracao_instalacao()));
  ASSERT_TRUE(ajustes.contains("chave_publica_atualizacao")) << ajustes.dump();
  ajustes["supabase_url"] = backend.url();
  ajustes["supabase_key"] = BackendTeste::CHAVE_ANONIMA;
  comum::escrever_atomico(caminho_configuracao_instalacao(), comum::json_indentado(ajustes));

  const fs::path arquivo = publicar_versao();
  ASSERT_TRUE(fs::exists(arquivo)) << comum::ler_arquivo(pastas.raiz() / "publicar.log");
  const std::string objeto = "releases/Vorelian-" + nova + ".zip";
  backend.enviar_objeto(objeto, comum::ler_arquivo(arquivo));
  backend.enviar_objeto(objeto + ".sig", comum::ler_arquivo(arquivo.string() + ".sig"));
  backend.inserir("config_sistema",
                  {{"id", 1},
                   {"versao_atual", nova},
                   {"url_download", backend.url() + "/storage/v1/object/public/" + objeto}});

  // The user's data, which the update must leave as it is.
  alterar_config("marca_do_teste", "mantida");
  const std::map<std::string, std::string> dados_usuario = {
      {"figuras/propria.jpg", "jpeg do usuário"},
      {"instrucoes/propria.txt", "instrução"},
      {"textos_entre_fases/proprio.txt", "texto"},
      {"servidor/banco.sqlite", "banco"},
      {"dados/experimentos/aula/proprio.json", "{}"},
  };
  for (const auto& [nome, conteudo] : dados_usuario) {
    fs::create_directories((pastas.instalacao() / nome).parent_path());
    comum::escrever_atomico(pastas.instalacao() / nome, conteudo);
  }
  ASSERT_NO_FATAL_FAILURE(senha("tecnico", "Tec#2026"));
  ASSERT_NO_FATAL_FAILURE(iniciar());
  ASSERT_NO_FATAL_FAILURE(entrar(CINZA_TECNICO, "Tec#2026"));
  ASSERT_TRUE(esperar_ate(
      [&] { return botoes(x.tela(), {CINZA_SENHAS, {0x26, 0x32, 0x38}}, 3000).size() == 3; }, PASSO))
      << "the password did not open the technician's screen";

  // The update card leads the left-hand column: "Check now", then the
  // download button once the newer version is found.
  const Retangulo t = x.tela();
  const Retangulo esquerda{0, 0, t.largura / 2, t.altura};
  std::optional<Retangulo> verificar;
  ASSERT_TRUE(esperar_ate(
      [&] {
        for (const Retangulo& b : x.manchas(esquerda, CINZA_BOTAO.normal, 2000))
          if (!verificar || b.y < verificar->y) verificar = b;
        return verificar.has_value();
      },
      PASSO))
      << "no Check now button";
  x.clicar(*verificar);
  const auto baixar = esperar_botao(esquerda, VERDE_INICIAR, 2000);
  ASSERT_TRUE(baixar) << "the newer version was not offered";
  x.fotografar(std::string("atualizacao_oferta_") + (GetParam()[0] ? "openbox" : "nu"));
  x.clicar(*baixar);

  // The confirmation: its green button.
  std::optional<Retangulo> confirmar;
  ASSERT_TRUE(esperar_ate(
      [&] {
        for (const Retangulo& d : x.dialogos())
          if (d.largura == 440 && d.altura == 250)
            for (const Retangulo& b : x.manchas(d, VERDE_INICIAR.normal, 1500)) confirmar = b;
        return confirmar.has_value();
      },
      PASSO))
      << "no confirmation";
  x.clicar(*confirmar);

  // The download, its check and its unpacking beside the installation;
  // then the notice, a message box on top titled "Vorelian", whose OK
  // closes the program.
  const auto preparada = [&] {
    for (const auto& e : fs::directory_iterator(pastas.instalacao()))
      if (e.path().filename().string().starts_with(".vorelian-atualizacao")) return true;
    return false;
  };
  ASSERT_TRUE(esperar_ate(preparada, PASSO)) << "the release was not prepared";
  ASSERT_NO_FATAL_FAILURE(fechar_aviso(std::string("atualizacao_aviso_") + (GetParam()[0] ? "openbox" : "nu")));
  ASSERT_TRUE(esperar_ate([&] { return !x.programa_vivo(); }, PASSO))
      << "the program did not close for the update";
  const fs::path programa = pastas.instalacao() / "vorelian";

  // The new version starts from the installation and reports its version.
  ASSERT_TRUE(esperar_ate([&] { return evento_da_versao(nova); }, PARTIDA))
      << "the new version did not start";
  EXPECT_TRUE(x.esperar_janela("Vorelian™", PARTIDA));
  EXPECT_EQ(comum::ler_arquivo(programa), comum::ler_arquivo(pastas.raiz() / "nova" / "vorelian"));
  EXPECT_TRUE(esperar_ate([&] { return nova_rodando(); }, PASSO))
      << "the program running is not the installed one";
  for (const auto& [nome, conteudo] : dados_usuario)
    EXPECT_EQ(comum::ler_arquivo(pastas.instalacao() / nome), conteudo) << nome;
  EXPECT_EQ(ler_config().value("marca_do_teste", Json()), "mantida");
  EXPECT_EQ(Json::parse(comum::ler_arquivo(caminho_configuracao_instalacao()))["supabase_url"],
            backend.url());
  for (const auto& e : fs::directory_iterator(pastas.instalacao()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".vorelian-atualizacao")) << e.path();
  EXPECT_EQ(comum::ler_arquivo(pastas.instalacao() / "versao.txt"), nova + "\n");
  const std::string log = comum::ler_arquivo(pastas.dados_usuario() / "Vorelian" / "vorelian.log");
  EXPECT_NE(log.find("substituição OK"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;
  x.fotografar(std::string("atualizacao_nova_") + (GetParam()[0] ? "openbox" : "nu"));
  encerrar_nova();
}

// A replacement cut short (a power cut, a logout's SIGKILL) half-way through
// the program files: the next start finishes it before it reads any of
// them, and the program that runs is the new version, whole.
TEST_P(CaminhoAtualizacao, AReplacementKilledHalfWayIsFinishedByTheNextStart) {
  const fs::path arquivo = publicar_versao();
  ASSERT_TRUE(fs::exists(arquivo)) << comum::ler_arquivo(pastas.raiz() / "publicar.log");
  const fs::path preparada = atualizacao::desempacotar_versao(arquivo, pastas.instalacao(), nova);
  atualizacao::marcar_devida(preparada);
  const auto lista =
      comum::py_splitlines(comum::ler_arquivo(preparada / atualizacao::ARQUIVO_LISTA));
  const pid_t filho = fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    size_t passos = 0;
    atualizacao::concluir_substituicoes(pastas.instalacao(), atualizacao::Registro({}), [&] {
      if (++passos == lista.size()) raise(SIGKILL);
    });
    _exit(0);
  }
  const std::optional<int> estado = esperar_filho(filho, PASSO);
  ASSERT_TRUE(estado) << "the replacement did not end";
  ASSERT_TRUE(WIFSIGNALED(*estado)) << "the replacement was not cut short";

  // The start that finished it says so once the window stands.
  x.iniciar();
  ASSERT_TRUE(x.esperar_janela("Vorelian™", PARTIDA)) << "the main window never appeared";
  ASSERT_NO_FATAL_FAILURE(
      fechar_aviso(std::string("atualizacao_retomada_") + (GetParam()[0] ? "openbox" : "nu")));
  EXPECT_TRUE(esperar_ate([&] { return x.dialogos_visiveis() == 0; }, PASSO));
  EXPECT_TRUE(esperar_ate([&] { return nova_rodando(); }, PASSO))
      << "the program running is not the installed one";
  EXPECT_TRUE(esperar_ate([&] { return evento_da_versao(nova); }, PASSO)) << "not the new version";
  const plataforma::zip::LeitorZip zip(arquivo);
  for (const std::string& rel : lista)
    EXPECT_EQ(comum::ler_arquivo(pastas.instalacao() / rel),
              zip.ler(*zip.localizar(rel), 1ull << 30))
        << rel;
  for (const auto& e : fs::directory_iterator(pastas.instalacao()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".vorelian-atualizacao")) << e.path();
  encerrar_nova();
}

std::string nome_do_gerenciador(const ::testing::TestParamInfo<const char*>& info) {
  return info.param[0] ? info.param : "nu";
}
#define EM_CADA_SERVIDOR(suite) \
  INSTANTIATE_TEST_SUITE_P(X, suite, ::testing::Values("", "openbox"), nome_do_gerenciador)
EM_CADA_SERVIDOR(Caminho);
EM_CADA_SERVIDOR(CaminhoParticipante);
EM_CADA_SERVIDOR(CaminhoComBackend);
EM_CADA_SERVIDOR(CaminhoAtualizacao);

}  // namespace
}  // namespace vorelian::teste

// The keys of every dialog the program opens, on real widgets: it opens with
// the focus (its first entry, else its default button, else itself), a key
// aimed at the window beneath goes into the dialog instead, and Return and
// Escape press the buttons it names for them (or nothing, for the questions
// that bind no keys).
#include <gtest/gtest.h>

#include <algorithm>

#include "comum/arquivo.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "plataforma/kit/botao.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/janela.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/configuracoes/atualizacao_programa.h"
#include "telas/configuracoes/dialogo_configuracoes.h"
#include "telas/configuracoes/dialogo_instituicao.h"
#include "telas/configuracoes/dialogo_senha.h"
#include "telas/execucao/tela_execucao_dialogos.h"
#include "telas/experimentos/conta_experimentos.h"
#include "telas/experimentos/importacao_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/galerias/galeria_comum.h"
#include "telas/galerias/mover_figura.h"
#include "telas/manual/janela_manual.h"
#include "telas/participante/dialogo_pasta_csv.h"
#include "telas/participante/tela_login.h"
#include "telas/quadro/dialogo_fechar.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Caso {
  const char* nome;
  std::function<void()> abrir;  // may wait for the dialog's answer
  bool entrada = false;         // it opens in an entry
  // The texts of the buttons Return and Escape press; empty: none.
  std::string padrao{}, cancelar{};
};

// Every text the canvas `c` draws.
std::vector<std::string> textos_do_canvas(const std::string& c) {
  std::vector<std::string> textos;
  if (tk::chamar("winfo", "class", c).texto() != "Canvas") return textos;
  for (const tk::Obj& item : tk::chamar(c, "find", "all").itens())
    if (tk::chamar(c, "type", item).texto() == "text")
      textos.push_back(tk::chamar(c, "itemcget", item, "-text").texto());
  return textos;
}

bool desenha(const std::string& c, const std::string& texto) {
  const auto t = textos_do_canvas(c);
  return std::find(t.begin(), t.end(), texto) != t.end();
}

// A key pressed and released while the focus is on `w` (the press may close
// its window).
void gerar_tecla(const std::string w, const char* keysym) {
  for (const char* tipo : {"<KeyPress>", "<KeyRelease>"})
    if (tk::chamar("winfo", "exists", w).booleano())
      tk::chamar("event", "generate", w, tipo, "-keysym", keysym);
}

class TeclasDialogos : public TesteComTk {
 protected:
  TeclasDialogos() : base_anterior_(PASTA_BASE()) {
    definir_pasta_base(pastas.instalacao());
    recarregar_configuracao_instalacao();
    alterar_config("analytics_consent_shown", true);
    fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas",
             PASTA_DADOS() / "idiomas", fs::copy_options::recursive);
    telas::carregar("pt");
    ctx.estado.perfil = "professor";
    ctx.estado.ambiente = "aula";
    ctx.raiz.geometria(1920, 1080, 0, 0);
    tela = &kit::criar<telas::TelaExperimentos>(ctx);
    tela->pack({.preencher = "both", .expandir = true});
    abaixo = &kit::criar<kit::Botao>(ctx.raiz, kit::OpcoesBotao{.texto = "Alterar senha",
                                                                .comando = [this] { ++pressoes; }});
    abaixo->place({.x = 10, .y = 10});
    tk::bind(abaixo->desenho(), "<KeyPress>", [this](const tk::Evento&) { ++pressoes; },
             abaixo->vida());
    mostrar(tela->tk());
  }
  ~TeclasDialogos() override {
    tela->destroy();
    definir_pasta_base(base_anterior_);
    recarregar_configuracao_instalacao();
  }

  static dados::Gerenciador loja() { return dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}); }

  // The dialog holding the grab once it has the focus, for 5 s at most.
  std::string dialogo_com_foco() {
    std::string dlg;
    rodar_ate([&] {
      dlg = tk::grab_current();
      const std::string foco = tk::chamar("focus").texto();
      return !dlg.empty() && tk::winfo_viewable(tk::Widget(dlg)) &&
             (foco == dlg || foco.starts_with(dlg + "."));
    });
    return dlg;
  }

  // Opens the dialog of `c` and, while it is up, checks what `tecla` does
  // there ("Return" or "Escape"); with `abaixo_tambem` first the focus as it
  // opened and a key aimed at the window beneath.
  void verificar(const Caso& c, const char* tecla, bool abaixo_tambem) {
    SCOPED_TRACE(std::string(c.nome) + ", " + tecla);
    bool visto = false;
    tk::after(ctx.raiz.vida(), 0, [&] {
      visto = true;
      const std::string dlg = dialogo_com_foco();
      ASSERT_FALSE(dlg.empty()) << "no dialog took the grab and the focus; the focus is on "
                                << tk::chamar("focus").texto();
      const tk::Widget janela(dlg);
      if (abaixo_tambem) {
        // Where the focus settles once the dialog has opened.
        const auto no_lugar = [&] {
          const std::string foco = tk::chamar("focus").texto();
          if (c.entrada) return tk::chamar("winfo", "class", foco).texto() == "Entry";
          if (!c.padrao.empty()) return desenha(foco, c.padrao);
          return foco == dlg;
        };
        EXPECT_TRUE(rodar_ate(no_lugar, 2s)) << "the focus is on " << tk::chamar("focus").texto();
        // As a window manager's click on the window beneath would leave it.
        tk::focus_force(abaixo->desenho());
        gerar_tecla(abaixo->desenho().caminho(), "Tab");
        rodar_por(20ms);
        EXPECT_EQ(pressoes, 0) << "a key reached the window beneath";
        const std::string agora = tk::chamar("focus").texto();
        EXPECT_TRUE(agora == dlg || agora.starts_with(dlg + ".")) << "the focus is on " << agora;
      }
      gerar_tecla(tk::chamar("focus").texto(), tecla);
      const std::string& esperado = std::string(tecla) == "Return" ? c.padrao : c.cancelar;
      if (esperado.empty()) {
        rodar_por(50ms);
        EXPECT_TRUE(janela.exists()) << tecla << " closed a dialog that binds no keys";
        if (janela.exists()) janela.destroy();
      } else {
        EXPECT_TRUE(rodar_ate([&] { return !janela.exists(); }, 2s))
            << tecla << " did not press " << esperado;
        if (janela.exists()) janela.destroy();
      }
    });
    c.abrir();
    ASSERT_TRUE(rodar_ate([&] { return visto; }));
    rodar_por(20ms);
    // Whatever the dialog left open over it (a chooser's script answers
    // nothing here) goes too.
    for (const tk::Obj& f : tk::chamar("winfo", "children", ".").itens())
      if (tk::chamar("winfo", "class", f).texto() == "Toplevel") tk::chamar("destroy", f);
    rodar_por(20ms);
  }

  ContextoFalso ctx{1920, 1080};
  telas::TelaExperimentos* tela = nullptr;
  kit::Botao* abaixo = nullptr;
  int pressoes = 0;
  telas::OfertaUpdate oferta;

 private:
  fs::path base_anterior_;
};

TEST_F(TeclasDialogos, EveryDialogOpensWithTheKeysAndKeepsThemFromTheWindowBeneath) {
  const Json exp = loja().criar("aula", "Treino");
  loja().salvar("aula", exp);
  const Json lixo = loja().criar("aula", "Velho");
  loja().salvar("aula", lixo);
  loja().excluir("aula", lixo.value("id", ""));
  const tk::Vida viva = tela->vida();
  auto& painel = kit::criar<kit::Quadro>(ctx.raiz);
  telas::ContaExperimentos conta(ctx, 1080);
  telas::ImportacaoExperimentos importacao(*tela);
  const std::string cancelar = telas::t("comum.cancelar");
  const std::string salvar = telas::t("comum.salvar");

  const Caso casos[] = {
      {"settings",
       [&] { telas::abrir_dialogo_configuracoes(ctx, 1080, viva, oferta, {}); },
       false, telas::t("comum.ok"), telas::t("comum.ok")},
      {"institution", [&] { telas::abrir_dialogo_instituicao(ctx, "Lab", nullptr, 1920, 1080); },
       true, salvar, cancelar},
      {"password", [&] { telas::abrir_dialogo_senha(ctx, "professor", true, 1920, 1080); }, true,
       salvar, cancelar},
      {"update", [&] { telas::abrir_confirmacao_update(ctx, viva, "9.9.9", {}); }, false,
       telas::t("atualizacao.confirmar_ok"), cancelar},
      {"usage data", [&] { conta.mostrar_consent(); }, false, telas::t("analytics.aceitar"),
       telas::t("analytics.desativar_agora")},
      {"whose password", [&] { conta.escolher_perfil_senha(); }, false, "", cancelar},
      {"duplicate", [&] { tela->duplicar(exp); }, false, "Duplicar", cancelar},
      {"imported", [&] { importacao.mostrar_resultado(); }, false, "OK", "OK"},
      {"empty the bin", [&] { tela->confirmar_limpar_lixeira(); }, false, cancelar, cancelar},
      {"notice", [&] { tela->dlg_aviso("Aviso"); }, false, "OK", "OK"},
      {"gallery", [&] { tela->abrir_galeria(); }, false, telas::t("comum.fechar"),
       telas::t("comum.fechar")},
      {"new folder name", [&] { telas::pedir_nome(painel, "Nova pasta", "Nome:"); }, true, "",
       cancelar},
      {"move picture", [&] { telas::escolher_destino(painel, {"Animais"}, [](const std::string&) {}); },
       false, "", cancelar},
      {"no place to move to", [&] { telas::escolher_destino(painel, {}, [](const std::string&) {}); },
       false, "OK", "OK"},
      {"missing manual", [&] { telas::abrir_manual(ctx); }, false, "OK", "OK"},
      {"results folder",
       [&] {
         alterar_config("pasta_csv", "");
         telas::verificar_pasta_csv(ctx);
       },
       false, "✔  Confirmar",
       "✔  Confirmar"},
      // The program's own questions and notices bind no keys.
      {"closing question", [&] { telas::abrir_dialogo_fechar(ctx); }},
      {"default password", [&] { telas::avisar_senha_padrao(ctx); }},
      {"session's escape", [&] { telas::abrir_dialogo_esc(ctx.raiz, [](bool) {}); }},
      {"pre-test's save", [&] { telas::abrir_pergunta_salvar(ctx.raiz, [](bool) {}); }},
      {"saved data", [&] { telas::abrir_aviso_salvo(ctx.raiz, {}, [] {}); }},
  };
  for (const Caso& c : casos) {
    verificar(c, "Escape", true);
    // An entry's own Return confirms or moves on, as its dialog says.
    if (!c.entrada) verificar(c, "Return", false);
  }
}

// The options menu closes on Escape.
TEST_F(TeclasDialogos, TheOptionsMenuClosesOnEscape) {
  telas::TelaExperimentos::MenuOpcoes menu = tela->abrir_opcoes();
  const tk::Vida aberto = menu.janela.vida();
  ASSERT_TRUE(rodar_ate([&] { return tk::winfo_viewable(menu.janela.tk()); }));
  tk::focus_force(menu.janela.tk());
  gerar_tecla(menu.janela.caminho(), "Escape");
  EXPECT_TRUE(rodar_ate([&] { return !aberto.viva(); }));
}

}  // namespace
}  // namespace vorelian::teste

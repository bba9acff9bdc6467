// The root window as a window: at its smallest size every control of each
// staff screen stays within reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fundacao/instalacao.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/janela.h"
#include "telas/apoio/app_teste.h"
#include "telas/editor/tela_editor.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;

// The windows under `w` outside the `largura` x `altura` window at the
// screen's corner, or given less room than they ask for; of what a canvas
// holds (a scrolled list, reached by scrolling) only the width counts.
void fora_da_janela(const std::string& w, int largura, int altura, std::vector<std::string>& fora) {
  const auto winfo = [&](const char* o) { return tk::chamar("winfo", o, w).inteiro(); };
  if (!tk::chamar("winfo", "ismapped", w).booleano()) return;
  const int64_t x = winfo("rootx"), y = winfo("rooty"), l = winfo("width"), a = winfo("height");
  if (x < 0 || y < 0 || x + l > largura || y + a > altura || l < winfo("reqwidth") ||
      a < winfo("reqheight"))
    fora.push_back(w + " " + std::to_string(l) + "x" + std::to_string(a) + "+" + std::to_string(x) +
                   "+" + std::to_string(y));
  if (tk::chamar("winfo", "class", w).texto() == "Canvas") {
    // A list that scrolls only up and down must hold its content's width.
    if (tk::chamar(w, "cget", "-xscrollcommand").texto().empty())
      for (const tk::Obj& filho : tk::chamar("winfo", "children", w).itens())
        if (tk::chamar("winfo", "reqwidth", filho).inteiro() > l)
          fora.push_back(filho.texto() + " wider than its list");
    return;
  }
  for (const tk::Obj& filho : tk::chamar("winfo", "children", w).itens())
    fora_da_janela(filho.texto(), largura, altura, fora);
}

class Janela : public TesteComApp {
 protected:
  Janela() { definir_instalacao(Json::object()); }

  std::pair<int, int> minimo() {
    const auto m = tk::chamar("wm", "minsize", ".").itens();
    return {static_cast<int>(m.at(0).inteiro()), static_cast<int>(m.at(1).inteiro())};
  }
};

TEST_F(Janela, AtItsSmallestSizeEveryStaffScreenKeepsItsControlsInReach) {
  iniciar_app();
  app->ativar_modo_maximizado();
  struct Caso {
    const char* tela;
    const char* perfil;
    const char* ambiente;
  };
  for (const Caso& c : {Caso{"experimentos", "professor", "aula"},
                        Caso{"experimentos", "pesquisador", "pesquisa"}, Caso{"editor", "professor", "aula"},
                        Caso{"historico", "pesquisador", "pesquisa"}, Caso{"tecnico", "tecnico", "aula"},
                        Caso{"perfil", nullptr, nullptr}}) {
    SCOPED_TRACE(std::string(c.tela) + " " + (c.perfil ? c.perfil : ""));
    if (c.perfil) app->sessao().perfil = c.perfil;
    if (c.ambiente) app->sessao().ambiente = c.ambiente;
    app->navegar(c.tela);
    if (auto* editor = dynamic_cast<telas::TelaEditor*>(app->frame_atual()))
      ASSERT_TRUE(rodar_ate([&] { return editor->carregado(); }, 30s));
    rodar_por(300ms);
    // The user drags the window as small as it goes.
    tk::chamar("wm", "attributes", ".", "-zoomed", 0);
    for (const char* geometria : {"700x500+0+0", "400x300+0+0"}) {
      tk::wm_geometry(app->tk(), geometria);
      rodar_por(300ms);
    }
    const auto [largura, altura] = minimo();
    EXPECT_LE(largura, app->sw());
    EXPECT_LE(altura, app->sh());
    EXPECT_EQ(app->largura_atual(), largura);
    EXPECT_EQ(app->altura_atual(), altura);
    std::vector<std::string> fora;
    fora_da_janela(app->frame_atual()->caminho(), largura, altura, fora);
    EXPECT_EQ(fora, std::vector<std::string>{});
    capturar_tela(app->tk(), std::string("janela_minima_") + c.tela + "_" + (c.perfil ? c.perfil : ""));
    tk::chamar("wm", "attributes", ".", "-zoomed", 1);
  }
}

}  // namespace
}  // namespace vorelian::teste

// The language selector; see seletor.h.
#include "telas/seletor.h"

#include <algorithm>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/tema.h"
#include "telas/i18n.h"
#include "telas/tabela_telas.h"
#include "telas/widgets_configuracao.h"

namespace vorelian::telas {

// Builds the bar inside `pai` and hands it back; the widget tree holds it, so the reference is not
// for the caller to delete. The highlighted button is chosen once, while building, from the
// language in force at that moment.
kit::Quadro& criar_seletor(kit::Widget& pai, Contexto& app, int font_size) {
  auto& quadro = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  // With the "se" anchor at 1.0, 1.0 the offsets must be negative to pull the bar inwards from the
  // bottom right corner. A font size of 8 gives -12 and -10, one of 20 gives -20 for both.
  quadro.place({.x = -std::max(12, font_size),
                .y = -std::max(10, font_size),
                .relx = 1.0,
                .rely = 1.0,
                .ancora = "se"});
  // Font size 16 gives buttons of 48 by 32; at 10 the minimums of 36 and 26 take over.
  const int largura = std::max(36, 3 * font_size);
  const int altura = std::max(26, 2 * font_size);
  const std::string atual = idioma_atual();
  for (const auto& [codigo, rotulo] : IDIOMAS) {
    const bool escolhido = codigo == atual;
    // The command owns a copy of the language code but refers to `app`, which must outlive the
    // button.
    kit::criar<kit::Botao>(quadro,
                           kit::OpcoesBotao{.texto = std::string(rotulo),
                                            .fonte = kit::fonte(font_size, kit::Peso::negrito),
                                            .cor = escolhido ? "#5b9cf6" : "gray25",
                                            .cor_hover = escolhido ? "#3a7de0" : "gray35",
                                            .cor_texto = escolhido ? "white" : "gray60",
                                            .raio = altura / 4,
                                            .largura = largura,
                                            .altura = altura,
                                            .comando = [codigo = std::string(codigo),
                                                        &app] { trocar_idioma(codigo, app); }})
        .pack({.lado = "left", .padx = 2});
  }
  return quadro;
}

void trocar_idioma(std::string_view idioma, Contexto& app) {
  // A false result ends the change here, so the user stays on the current screen.
  if (!gravar_config_ou_avisar([idioma] { definir_idioma(idioma); })) return;
  // Before the first screen the window is on its splash, which the table
  // cannot rebuild.
  const std::string nome = tela_existe(app.tela_atual()) ? app.tela_atual() : "perfil";
  app.navegar(nome);
}

}  // namespace vorelian::telas

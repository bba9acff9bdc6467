// The language selector; see seletor.h.
#include "telas/quadro/seletor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "telas/quadro/gravar_config.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/tabela_telas.h"

namespace vorelian::telas {

// Draws the language buttons and carries out a language change. Each button calls trocar_idioma,
// which stores the language, translates the dialog texts again and navigates to the current
// screen, whose rebuild picks up the new texts. The order matters, because t() and idioma_atual()
// answer for the language in force when they are called.
kit::Quadro& criar_seletor(kit::Widget& pai, Contexto& app, int font_size) {
  auto& quadro = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  // Negative offsets from the parent's far corner, so the frame follows that corner on a resize.
  // Size 13 gives 13 px both ways; size 8 falls back to the minimums, 12 px across and 10 px up.
  quadro.place({.x = -std::max(12, font_size),
                .y = -std::max(10, font_size),
                .relx = 1.0,
                .rely = 1.0,
                .ancora = "se"});
  // Size 13 gives buttons of 39 by 26 px with a corner radius of 6 (26 / 4, rounded down); size 10
  // stops at the minimums, 36 by 26.
  const int largura = std::max(36, 3 * font_size);
  const int altura = std::max(26, 2 * font_size);
  const std::string atual = idioma_atual();
  for (const auto& [codigo, rotulo] : IDIOMAS) {
    const bool escolhido = codigo == atual;
    // The command owns a copy of its language code but holds `app` by reference, so the context
    // must outlive the buttons.
    kit::criar<kit::Botao>(
        quadro,
        kit::OpcoesBotao{
            .texto = std::string(rotulo),
            .fonte = kit::fonte(font_size, kit::Peso::negrito),
            .cor = escolhido ? kit::CORES.destaque : kit::CORES.opcao,
            .cor_hover = escolhido ? kit::CORES.destaque_hover : kit::CORES.opcao_hover,
            .cor_texto = escolhido ? kit::CORES.texto_sobre_cor : "gray60",
            .raio = altura / 4,
            .largura = largura,
            .altura = altura,
            .comando = [codigo = std::string(codigo), &app] { trocar_idioma(codigo, app); }})
        .pack({.lado = "left", .padx = 2});
  }
  return quadro;
}

// Translates the table below at the moment of the call, so it has to run again after each language
// change; the dialogs get finished texts, not keys.
void aplicar_idioma_dialogos() {
  // The chooser's own texts and our keys for them.
  static constexpr std::pair<const char*, const char*> TEXTOS[] = {
      {"Location", "escolhedor.local"},
      {"Filter", "escolhedor.filtro"},
      {"Name", "escolhedor.nome"},
      {"Size", "escolhedor.tamanho"},
      {"Date", "escolhedor.data"},
      {"Permissions", "escolhedor.permissoes"},
      {"Owner", "escolhedor.dono"},
      {"Group", "escolhedor.grupo"},
      {"Folder", "escolhedor.pasta"},
      {"Sorting", "escolhedor.ordenar"},
      {"Reverse", "escolhedor.inverter"},
      {"Short View", "escolhedor.vista_curta"},
      {"Detailed View", "escolhedor.vista_detalhada"},
      {"Show Hidden Files", "escolhedor.mostrar_ocultos"},
      {"Separate Folders", "escolhedor.separar_pastas"},
      {"By Name", "escolhedor.por_nome"},
      {"By Date", "escolhedor.por_data"},
      {"By Size", "escolhedor.por_tamanho"},
      {"Folders First", "escolhedor.pastas_primeiro"},
      {"New Folder", "escolhedor.nova_pasta"},
      {"Create new folder in", "escolhedor.criar_pasta_em"},
      {"Cancel", "escolhedor.cancelar"},
      {"OK", "escolhedor.ok"},
      {"Open", "escolhedor.abrir"},
      {"Save", "escolhedor.salvar"},
      {"Save As", "escolhedor.salvar_como"},
      {"All files", "escolhedor.todos_arquivos"},
  };
  tk::TextosEscolhedor textos;
  for (const auto& [original, chave] : TEXTOS) textos.emplace_back(original, t(chave));
  tk::idioma_dialogos(idioma_atual(), std::move(textos));
}

void trocar_idioma(std::string_view idioma, Contexto& app) {
  // Pressing the language already in force is not special: it is stored again and the screen is
  // rebuilt. A failed write returns here, before dialogs or screen are touched.
  if (!gravar_config_ou_avisar([idioma] { definir_idioma(idioma); })) return;
  aplicar_idioma_dialogos();
  // Before the first screen the window is on its splash, which the table
  // cannot rebuild.
  const std::string nome = tela_existe(app.tela_atual()) ? app.tela_atual() : "perfil";
  // `nome` is a copy of its own, since navigating replaces the stored screen name.
  app.navegar(nome);
}

}  // namespace vorelian::telas

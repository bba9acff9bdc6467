// Rules of the experiments screen's actions; see acoes_experimentos.h.
#include "telas/experimentos/acoes_experimentos.h"

#include <algorithm>

#include "comum/python.h"
#include "dados/biblioteca_pastas.h"
#include "dados/perfis.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// Holds a multi-byte UTF-8 dash between spaces. The byte-wise replacements below can change its
// spaces but never break the dash, whose bytes all lie outside ASCII.
constexpr std::string_view SEPARADOR = " — ";
constexpr std::string_view EXTENSAO = ".vorx";

// A record's field as text: "" when missing or null, a value that is not
// text as Python prints it.
std::string texto_de(const Json& experimento, const char* chave) {
  // On a JSON value that is not an object, find() gives end(), so such a record reads as empty
  // text.
  const auto it = experimento.find(chave);
  if (it == experimento.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : comum::py_str(*it);
}

// `nome`, then the display name when it says something the name does not.
std::string nome_com_exibido(std::string nome, const Json& experimento) {
  // The display name is trimmed before it is compared: "Teste" with " Teste " stays "Teste", while
  // "Teste" with "Grupo A" gives "Teste — Grupo A". The comparison uses the record's own name, not
  // the argument, which may be a placeholder.
  const std::string exibido = comum::py_strip(texto_de(experimento, "nome_exibido"));
  if (!exibido.empty() && exibido != texto_de(experimento, "nome")) {
    nome += SEPARADOR;
    nome += exibido;
  }
  return nome;
}

// Half of `a`, rounded down also when negative (a dialog wider than the
// screen starts left of it).
int metade(int a) {
  // For a dialog 5 wider than the screen, -5 gives -3, where plain integer division would give -2.
  return static_cast<int>(comum::div_piso(int64_t{a}, int64_t{2}));
}

}  // namespace

// Only a proposal for the save dialog, so no uniqueness is sought. "Teste 1" shown as "Fase A/B"
// becomes "Teste_1_—_Fase_A_B.vorx".
std::string nome_sugerido_exportacao(const Json& experimento) {
  std::string nome = nome_com_exibido(texto_de(experimento, "nome"), experimento);
  // A "/" would name a folder on this system.
  std::replace_if(
      nome.begin(), nome.end(), [](char c) { return c == ' ' || c == '/'; }, '_');
  return nome + std::string(EXTENSAO);
}

std::string nome_seguro(std::string_view nome) {
  std::string limpo(nome);
  std::replace_if(
      limpo.begin(), limpo.end(),
      [](char c) { return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos; },
      '_');
  limpo = comum::py_strip(limpo);
  return limpo.empty() ? "experimento" : limpo;
}

// A missing name becomes "sem_nome", but a null one is empty text and, with no display name
// either, ends as "experimento".
std::string NomesExportacao::proximo(const Json& experimento) {
  const auto it = experimento.find("nome");
  std::string nome = it == experimento.end() ? "sem_nome" : texto_de(experimento, "nome");
  const std::string base = nome_seguro(nome_com_exibido(std::move(nome), experimento));
  // The insertion both tests and reserves a name, so one object must serve a whole export. Keys
  // are lowercased: after "Teste", "teste" counts as taken, as on file systems that ignore case.
  return dados::usar_nome_livre(base, EXTENSAO, [this](const std::string& candidato) {
    return usados_.insert(comum::py_lower(candidato)).second;
  });
}

// Anything other than "aula" is treated as "pesquisa".
TextosDuplicacao textos_duplicacao(std::string_view ambiente) {
  const bool aula = ambiente == "aula";
  const std::string este_label = aula ? "Aula" : "Pesquisa";
  const std::string outro = aula ? "pesquisa" : "aula";
  const std::string outro_label = outro == "pesquisa" ? "Pesquisa" : "Aula";
  return {.outro = outro,
          .radio_este = "Neste ambiente (" + este_label + ")",
          .radio_outro = "No outro ambiente (" + outro_label + ")",
          .toast = "Copiado para o ambiente de " + outro_label + "."};
}

std::string titulo_duplicacao(const Json& experimento) {
  return "Duplicar  “" + texto_de(experimento, "nome") + "”";
}

std::string mensagem_limpar_lixeira(std::size_t n) {
  return "Excluir permanentemente " + std::to_string(n) + " experimento" + (n > 1 ? "s" : "") +
         "?\nEsta ação não pode ser desfeita.";
}

// Sizes follow the screen but never drop below a readable minimum. At 1920x1080 the width is 384,
// the height 170 (1080 / 7 is only 154), and the corner lands at 768, 455.
MedidasLimparLixeira medidas_limpar_lixeira(int sw, int sh) {
  const int largura = std::max(340, sw / 5);
  const int altura = std::max(170, sh / 7);
  return {.largura = largura,
          .altura = altura,
          .x = metade(sw - largura),
          .y = metade(sh - altura),
          .fonte = std::max(12, sh / 68),
          .largura_excluir = std::max(120, largura / 3),
          .largura_cancelar = std::max(90, largura / 4),
          .altura_botao = std::max(32, sh / 26)};
}

// Width follows the screen's height, not its width: 1080 gives 540, and text wraps at 492, which
// leaves 48 for the side margins.
MedidasAviso medidas_aviso(int sw, int sh) {
  const int altura_botao = std::max(36, sh / 24);
  const int largura = std::max(400, sh / 2);
  const int altura = std::max(160, sh / 5);
  return {.fonte = std::max(13, sh / 65),
          .altura_botao = altura_botao,
          .largura = largura,
          .altura = altura,
          .x = metade(sw - largura),
          .y = metade(sh - altura),
          .largura_ok = std::max(90, sh / 10),
          .raio = altura_botao / 4,
          .quebra = largura - 48};
}

// The order here is the order on screen, and the number of entries sets the menu's height through
// geometria_menu().
std::vector<AcaoOpcoes> entradas_opcoes(std::string_view perfil) {
  std::vector<AcaoOpcoes> entradas{AcaoOpcoes::importar, AcaoOpcoes::importar_imagens,
                                   AcaoOpcoes::galeria, AcaoOpcoes::exportar_todos};
  const dados::RegrasPerfil regras = dados::regras_do_perfil(perfil);
  if (regras.historico) entradas.push_back(AcaoOpcoes::historico);
  if (regras.manual) entradas.push_back(AcaoOpcoes::manual);
  return entradas;
}

std::string rotulo_opcao(AcaoOpcoes acao) {
  switch (acao) {
    case AcaoOpcoes::importar:
      return t("experimentos.importar");
    case AcaoOpcoes::importar_imagens:
      return t("experimentos.importar_imagens");
    case AcaoOpcoes::galeria:
      return t("experimentos.galeria_btn");
    case AcaoOpcoes::exportar_todos:
      return t("experimentos.exportar_todos");
    case AcaoOpcoes::historico:
      return "Histórico";
    case AcaoOpcoes::manual:
      return t("experimentos.manual_btn");
  }
  // Reached only by a value outside the enumeration; with no default case, compilers can warn
  // about an entry left without a label.
  return {};
}

// The menu opens upwards, its right edge on the button's and its bottom 4 above it. With sh = 1080
// and 6 entries, each item is 45 high and the menu 12 + 6 * 51 = 318; a button at y = 700 puts its
// top at 378.
GeometriaMenu geometria_menu(int sh, std::size_t n, int bx, int by, int bw) {
  const int altura_item = std::max(36, sh / 24);
  const int pad = 6;
  const int largura = std::max(280, bw);
  const int altura = 2 * pad + static_cast<int>(n) * (altura_item + pad);
  return {.altura_item = altura_item,
          .pad = pad,
          .fonte = std::max(12, sh / 65),
          .largura = largura,
          .altura = altura,
          .x = bx + bw - largura,
          .y = by - altura - 4};
}

// The cap is applied before the minimum, so the minimum wins: a width of 1366 gives 1161, 1920 is
// capped at 1200, and 900 is raised from 765 to 820.
MedidasJanelaGaleria medidas_janela_galeria(int sw, int sh) {
  const int btn_h = std::max(32, sh / 26);
  return {.largura = std::max(std::min(static_cast<int>(0.85 * sw), 1200), 820),
          .altura = std::max(std::min(static_cast<int>(0.85 * sh), 800), 600),
          .font_label = std::max(13, sh / 58),
          .font_ajuda = std::max(11, sh / 70),
          .btn_h = btn_h,
          .raio = btn_h / 4};
}

}  // namespace vorelian::telas

// The identification screen and the pseudonym rules; see tela_identificacao.h.
#include "telas/participante/tela_identificacao.h"

#include <algorithm>

#include "comum/python.h"
#include "plataforma/kit/tema.h"
#include "telas/participante/botoes_fluxo.h"
#include "telas/participante/cartao_acesso.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// Asks for a pseudonym and lets the user go on only once it is valid. The constructor builds the
// card in the colours of the session's profile, fills in a pseudonym stored earlier and wires the
// button and the Return key to the same handler. That handler trims and checks the entry; a
// refusal shows an error line and flashes the entry's frame, while a valid name is written to the
// session before the selection screen opens. The check itself is a free function that touches no
// widget.
constexpr std::string_view PROIBIDOS = "\\/:*?\"<>|";

struct Destaque {
  const char* cor;
  const char* hover;
};

// An empty optional compares unequal to the text, so a session without a profile gets the `aluno`
// colours, as does every value other than "participante".
Destaque destaque(const std::optional<std::string>& perfil) {
  if (perfil == "participante") return {kit::CORES.participante, kit::CORES.participante_hover};
  return {kit::CORES.aluno, kit::CORES.aluno_hover};
}

}  // namespace

// Trims first and judges the result, so "   " counts as empty and " Ana " comes back as "Ana". For
// "a/b" the error is set but `nome` still holds "a/b", so callers must look at `erro` before using
// the name.
Pseudonimo validar_pseudonimo(std::string_view digitado) {
  Pseudonimo p{comum::py_strip(digitado)};
  if (p.nome.empty()) {
    p.erro = ErroPseudonimo::vazio;
  } else if (p.nome.find_first_of(PROIBIDOS) != std::string::npos) {
    p.erro = ErroPseudonimo::caractere_proibido;
  }
  return p;
}

TelaIdentificacao::TelaIdentificacao(Contexto& app) : Tela(app) {
  const int H = app.sh();
  const int font_titulo = std::max(18, H / 42);
  const int font_label = std::max(14, H / 60);
  const int font_info = std::max(12, H / 72);
  const int font_ajuda = std::max(11, H / 80);
  // One set of measures serves the buttons and the entry: at H = 1080 both are 54 pixels high, and
  // the entry's frame takes the buttons' radius of 13.
  const MedidasBotao botao = medidas_botao(H);
  // Also the wrap width of the texts in the card, so a long translation grows downwards instead of
  // widening the card. At H = 1080 it is 360.
  const int entry_width = std::max(320, H / 3);

  const std::optional<std::string> perfil = app.sessao().perfil;
  const Destaque cores = destaque(perfil);

  criar_titulo_marca(*this, std::max(26, H / 22), kit::Margem{H / 25, 0});
  // From here on items go into the column inside the card, in the order they are to appear; only
  // the brand title above sits on the screen itself.
  kit::Quadro& coluna = criar_cartao(*this, cores.cor, std::max(28, H / 28));

  kit::criar<kit::Rotulo>(
      coluna, kit::OpcoesRotulo{.texto = "👤", .fonte = kit::fonte(std::max(36, H / 18))})
      .pack({.pady = {0, std::max(6, H / 100)}});
  criar_selo_perfil(coluna,
                    perfil == "aluno" ? t("identificacao.aluno") : t("identificacao.participante"),
                    cores.cor, std::max(12, H / 68), std::max(10, H / 70));
  kit::criar<kit::Rotulo>(coluna,
                          kit::OpcoesRotulo{.texto = t("identificacao.titulo"),
                                            .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto})
      .pack({.pady = {0, std::max(6, H / 90)}});
  kit::criar<kit::Rotulo>(coluna, kit::OpcoesRotulo{.texto = t("identificacao.info"),
                                                    .fonte = kit::fonte(font_info),
                                                    .justificar = "center",
                                                    .quebra = entry_width,
                                                    .cor_texto = kit::CORES.texto_secundario})
      .pack({.pady = {0, std::max(4, H / 120)}});
  kit::criar<kit::Rotulo>(coluna, kit::OpcoesRotulo{.texto = t("identificacao.dica"),
                                                    .fonte = kit::fonte(font_ajuda),
                                                    .justificar = "center",
                                                    .quebra = entry_width,
                                                    .cor_texto = "#78909C"})
      .pack({.pady = {0, std::max(16, H / 55)}});

  // The returned references are kept below as pointers, since these widgets do not exist yet when
  // the members are initialised.
  const RotuloAjuda ajuda = criar_rotulo_com_ajuda(
      coluna, {.rotulo = {.texto = t("identificacao.label_nome"),
                          .fonte = kit::fonte(font_label, kit::Peso::negrito),
                          .cor_texto = kit::CORES.texto_rotulo},
               .ajuda = t("identificacao.ajuda"),
               .tamanho_fonte = font_ajuda,
               .quebra = entry_width});
  selo_ajuda_ = &ajuda.selo;
  texto_ajuda_ = &ajuda.ajuda;

  entry_frame_ = &criar_moldura_entrada(coluna, botao.raio());
  // The entry has no fill or border of its own; the visible outline belongs to `entry_frame_`,
  // which is the widget `piscar_borda_erro` recolours.
  entry_nome_ = &kit::criar<kit::Entrada>(
      *entry_frame_, kit::OpcoesEntrada{.cor = "transparent",
                                        .largura_borda = 0,
                                        .placeholder = t("identificacao.placeholder"),
                                        .fonte = kit::fonte(font_label),
                                        .largura = entry_width,
                                        .altura = botao.altura});
  entry_nome_->pack({.padx = 8});

  Contexto* raiz = &app;
  const BotoesCartao botoes = criar_botoes_cartao(coluna, botao, std::max(20, H / 44),
                                                  {.texto_voltar = t("comum.voltar"),
                                                   .voltar = [raiz] { raiz->navegar("perfil"); },
                                                   .texto_seguir = t("comum.continuar"),
                                                   .cor = cores.cor,
                                                   .cor_hover = cores.hover,
                                                   .seguir = [this] { continuar(); }});
  btn_voltar_ = &botoes.voltar;
  btn_continuar_ = &botoes.seguir;
  // Shown under the buttons by the first error.
  lbl_erro_ = &criar_linha_erro(coluna, font_label);
  // Return runs the same check as the button, so neither way can bypass the validation.
  entry_nome_->bind("<Return>", [this](const tk::Evento&) { continuar(); });

  // Coming back to this screen shows the pseudonym given before, ready to edit; the entry is still
  // empty here, so inserting at 0 sets its whole text.
  const std::optional<std::string>& guardado = app.sessao().nome_ficticio;
  if (guardado && !guardado->empty()) entry_nome_->inserir(0, *guardado);
  entry_nome_->focar();
}

// Validates what is typed now. Either error returns early, leaving the session and the screen in
// place so the user can correct the text.
void TelaIdentificacao::continuar() {
  const Pseudonimo p = validar_pseudonimo(entry_nome_->obter());
  switch (p.erro) {
    case ErroPseudonimo::vazio:
      mostrar_erro(t("identificacao.erro_vazio"));
      return;
    case ErroPseudonimo::caractere_proibido:
      mostrar_erro(t("identificacao.erro_chars"));
      return;
    case ErroPseudonimo::nenhum:
      break;
  }
  // Hides the line left by an earlier refusal; this has no effect on the layout if none was shown.
  lbl_erro_->pack_forget();
  // The trimmed name is stored before navigating, so the next screen can already read it from the
  // session. Navigation stays last, because this screen may not be used once it is being replaced.
  app.sessao().nome_ficticio = p.nome;
  app.navegar("selecao");
}

// The two signals last differently: the border goes back after MS_BORDA_ERRO, while the text stays
// until a valid name is submitted or another error replaces it.
void TelaIdentificacao::mostrar_erro(const std::string& texto) {
  mostrar_linha_erro(*lbl_erro_, texto);
  piscar_borda_erro(*entry_frame_);
}

}  // namespace vorelian::telas

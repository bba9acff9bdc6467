// The pre-test live monitor; see painel_monitor.h.
#include "telas/execucao/painel_monitor.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/imagem.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "telas/execucao/painel_comum.h"
#include "telas/execucao/tela_execucao_figuras.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {

namespace {

// Builds the operator's live monitor once and then refreshes its labels in place. linha_valor
// files each value label in mon_ under a key, and atualizar writes the model's texts through
// definir with those same keys, so both sides must agree on them. Three sections can be hidden;
// each stores its pack options, tied to a neighbour that stays packed, so it returns to its own
// place. The target thumbnail takes a separate path: a worker decodes it, and the result is posted
// back and shown if no newer request has been made.
const std::string TRACO = "—";

struct CoresMini {
  const char* fundo;
  const char* texto;
};

// The colours of a cell of each miniature grid by what it stands for.
CoresMini cores_posicao(sessao::SentidoCelula sentido) {
  // Hidden, empty and target cells have colours of their own; any other meaning takes the default
  // greys.
  switch (sentido) {
    case sessao::SentidoCelula::oculta: return {"gray10", "gray22"};
    case sessao::SentidoCelula::vazia: return {"gray15", "gray35"};
    case sessao::SentidoCelula::alvo: return {kit::CORES.sucesso_hover, kit::CORES.texto_sobre_cor};
    default: return {"gray30", "gray70"};
  }
}

// There is no case for oculta here, unlike in cores_posicao: a hidden cell would take the default
// greys.
CoresMini cores_clique(sessao::SentidoCelula sentido) {
  switch (sentido) {
    case sessao::SentidoCelula::vazia: return {"gray18", "gray35"};
    case sessao::SentidoCelula::alvo: return {"#1a3a1a", kit::CORES.alvo};
    default: return {"gray22", "gray70"};
  }
}

kit::OpcoesRotulo titulo_secao(const std::string& texto, int fonte) {
  return {
      .texto = texto, .fonte = kit::fonte(fonte), .ancora = "w", .cor_texto = kit::CORES.legenda};
}

}  // namespace

// The order matters, since later sizes derive from earlier ones: cell_sz gives clq_sz, and each
// gives its font. For sh 1080, cell_sz is 1080 // 38 = 28, clq_sz 24, and the fonts 9 and 8. For
// sh 768 they are 20, 18 (16 raised to the minimum), 8 and 8.
MedidasMonitor medidas_monitor(int sh, int painel_w) {
  MedidasMonitor m;
  m.f_hdr = no_minimo(11, sh, 70);
  m.f_tit = no_minimo(10, sh, 78);
  m.f_val = no_minimo(10, sh, 82);
  m.f_big = no_minimo(12, sh, 65);
  m.cell_sz = no_minimo(20, sh, 38);
  m.clq_sz = std::max(18, m.cell_sz - 4);
  m.tam_mini = no_minimo(46, sh, 15);
  m.largura_legenda = no_minimo(72, painel_w, 3);
  m.fonte_celula = no_minimo(8, m.cell_sz, 3);
  m.fonte_clique = no_minimo(8, m.clq_sz, 3);
  m.espaco_sep = no_minimo(2, sh, 280);
  m.espaco_titulo = no_minimo(6, sh, 90);
  m.espaco_miniatura = no_minimo(2, sh, 180);
  m.espaco_estado = no_minimo(2, sh, 220);
  m.espaco_grade = no_minimo(4, sh, 150);
  return m;
}

PainelMonitor::PainelMonitor(kit::Widget& pai, int sh, int painel_w)
    : kit::Quadro(pai, opcoes_quadro_painel(painel_w)), m_(medidas_monitor(sh, painel_w)) {
  fixar_na_borda(*this, Borda::direita);
  lista_ = &kit::criar<ScrollRapido>(*this, opcoes_lista_painel(sh));
  lista_->pack({.preencher = "both", .expandir = true});
  ScrollRapido& col = *lista_;
  // Creates a label directly in the scrolling column and packs it at once, so the order of the
  // calls below is the order on screen.
  auto rotulo = [&](const kit::OpcoesRotulo& o, const kit::OpcoesPack& p) -> kit::Rotulo& {
    auto& r = kit::criar<kit::Rotulo>(col, o);
    r.pack(p);
    return r;
  };
  auto linha = [&](const std::string& legenda, const char* chave,
                   const char* cor = kit::CORES.texto_claro) -> kit::Quadro& {
    return linha_valor(col, legenda, chave, cor, kit::CORES.legenda);
  };
  auto sep = [&]() -> kit::Quadro& {
    return separador(col, kit::CORES.regra_painel, 8, m_.espaco_sep);
  };

  rotulo({.texto = t("execucao.monitor"),
          .fonte = kit::fonte(m_.f_hdr, kit::Peso::negrito),
          .cor_texto = "red"},
         {.pady = {m_.espaco_titulo, 2}});
  sep();
  linha("Fase:", "fase", kit::CORES.fase_atual);
  linha(t("execucao.esquema") + ":", "esquema", kit::CORES.valor_destacado);
  linha("Grade visível:", "n_visivel");
  linha("Intervalo:", "x_intervalo");
  linha(t("execucao.criterio") + ":", "criterio");
  // Kept because the target section is packed after this separator, which itself is never hidden.
  kit::Quadro& antes_alvo = sep();

  // Target section and its own separator.
  auto& alvo = kit::criar<kit::Quadro>(col, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .raio = 0});
  // Starts without text or picture; mostrar_alvo_mini fills it, and the set size reserves the
  // space until then.
  mini_ = &kit::criar<kit::Rotulo>(
      alvo, kit::OpcoesRotulo{.texto = "", .largura = m_.tam_mini, .altura = m_.tam_mini});
  mini_->pack({.pady = {m_.espaco_miniatura, 1}});
  kit::criar<kit::Rotulo>(alvo, kit::OpcoesRotulo{.texto = "Figura-alvo",
                                                  .fonte = kit::fonte(m_.f_val),
                                                  .cor_texto = kit::CORES.alvo})
      .pack();
  linha_valor(alvo, "Arquivo:", "alvo_nome", "gray75", "gray55");
  linha_valor(alvo, "Tipo:", "alvo_tipo", "gray75", "gray55");
  kit::Quadro& sep_alvo = separador(col, kit::CORES.regra, 8, 4);
  // The frame comes first because the separator is packed after it, and Tk refuses to pack a
  // widget after one that is not packed itself. Both parts belong to the section, so hiding it
  // leaves no doubled separator behind.
  secoes_[static_cast<int>(Secao::alvo)].partes = {
      {&alvo, {.preencher = "x", .depois = &antes_alvo}},
      {&sep_alvo, {.preencher = "x", .padx = 8, .pady = 4, .depois = &alvo}}};

  rotulo(titulo_secao("Progresso do esquema", m_.f_tit),
         {.padx = 8, .pady = {2, 0}, .ancora = "w"});
  progresso_ = &rotulo({.texto = TRACO,
                        .fonte = kit::fonte(m_.f_big, kit::Peso::negrito),
                        .cor_texto = kit::CORES.valor_destacado},
                       {.pady = {1, 0}});
  status_ =
      &rotulo({.texto = "", .fonte = kit::fonte(m_.f_val), .cor_texto = "gray"}, {.pady = {0, 3}});
  sep();
  // The anchor for the lag section, which is packed right after it.
  kit::Quadro& antes_lag = sep();

  auto& lag = kit::criar<kit::Quadro>(col, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .raio = 0});
  linha_valor(lag, "LAG apresentado:", "lag_apresentado", kit::CORES.ajuda, "gray55");
  auto& reforcos =
      kit::criar<kit::Quadro>(col, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .raio = 0});
  linha_valor(reforcos, t("execucao.reforcos") + ":", "reforcos", "#FFD700", "gray55");
  // The reinforcement section is packed before this row, so the row's frame is kept as its anchor.
  // The elapsed time is always shown, which keeps that anchor valid while the section comes and
  // goes.
  kit::Quadro& tempo = linha(t("execucao.tempo") + " fase:", "tempo_fase");
  secoes_[static_cast<int>(Secao::lag)].partes = {{&lag, {.preencher = "x", .depois = &antes_lag}}};
  secoes_[static_cast<int>(Secao::reforcos)].partes = {
      {&reforcos, {.preencher = "x", .antes = &tempo}}};

  sep();
  linha(t("execucao.cliques_alvo") + ":", "cl_alvo");
  linha(t("execucao.cliques_outros") + ":", "cl_outros");
  linha(t("execucao.cliques_vazia") + ":", "cl_vazia");
  sep();
  // Registered by hand because this label has no caption beside it and so does not come from
  // linha_valor; mostrar_estado_grade looks it up by this key.
  mon_["estado_grade"] = &rotulo({.texto = t("execucao.grade_visivel"),
                                  .fonte = kit::fonte(m_.f_big, kit::Peso::negrito),
                                  .cor_texto = kit::CORES.grade_visivel},
                                 {.pady = m_.espaco_estado});
  sep();
  rotulo(titulo_secao(t("execucao.grade_mini"), m_.f_tit),
         {.padx = 8, .pady = {2, 4}, .ancora = "w"});
  // Passing nullptr as the text numbers the cells 1 to 9 until the first refresh; the click grid
  // below starts with dashes instead.
  grade_mini(celulas_posicao_, m_.cell_sz, m_.fonte_celula, nullptr, "gray20", "gray50");
  rotulo(titulo_secao("Cliques por figura", m_.f_tit),
         {.padx = 8, .pady = {m_.espaco_grade, 4}, .ancora = "w"});
  grade_mini(celulas_cliques_, m_.clq_sz, m_.fonte_clique, TRACO.c_str(), "gray18", "gray35");

  // Packed last, when all the anchors named in the options are in place. mostrar_secao acts only
  // on a change, so this starting layout has to agree with the initial visivel flags.
  for (SecaoOcultavel& s : secoes_)
    for (ParteSecao& p : s.partes) p.widget->pack(p.pack);
}

kit::Quadro& PainelMonitor::linha_valor(kit::Widget& pai, const std::string& legenda,
                                        const std::string& chave, const std::string& cor,
                                        const std::string& cor_legenda) {
  // Rows inside a hideable section keep 1 pixel above and below.
  const bool em_secao = &pai != lista_;
  auto& linha =
      kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .raio = 0});
  linha.pack({.preencher = "x", .padx = 8, .pady = em_secao ? 1 : 0});
  // The caption width is the same for every row, which lines the values up in a column.
  kit::criar<kit::Rotulo>(linha, kit::OpcoesRotulo{.texto = legenda,
                                                   .fonte = kit::fonte(m_.f_val),
                                                   .ancora = "w",
                                                   .cor_texto = cor_legenda,
                                                   .largura = m_.largura_legenda})
      .pack({.lado = "left"});
  auto& valor = kit::criar<kit::Rotulo>(
      linha, kit::OpcoesRotulo{.texto = TRACO,
                               .fonte = kit::fonte(m_.f_val, kit::Peso::negrito),
                               .ancora = "w",
                               .cor_texto = cor});
  valor.pack({.lado = "left", .preencher = "x", .expandir = true, .padx = {4, 0}});
  // A key used twice would point to the newer label, and the older one would no longer be
  // refreshed.
  mon_[chave] = &valor;
  return linha;
}

kit::Quadro& PainelMonitor::separador(kit::Widget& pai, const char* cor, int padx, int pady) {
  auto& linha = kit::criar<kit::Quadro>(
      pai, kit::OpcoesQuadro{.cor = cor, .raio = 0, .largura = 1, .altura = 1});
  linha.pack({.preencher = "x", .padx = padx, .pady = pady});
  return linha;
}

// Fills `celulas` in reading order, the order in which atualizar later walks the model's cells.
void PainelMonitor::grade_mini(std::array<kit::Rotulo*, 9>& celulas, int lado, int fonte,
                               const char* texto, const char* cor, const char* cor_texto) {
  auto& grade = kit::criar<kit::Quadro>(*lista_, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  grade.pack({.pady = {0, m_.espaco_grade}});
  for (int i = 0; i < 9; ++i) {
    celulas[i] = &kit::criar<kit::Rotulo>(
        grade, kit::OpcoesRotulo{.texto = texto ? texto : std::to_string(i + 1),
                                 .fonte = kit::fonte(fonte, kit::Peso::negrito),
                                 .cor = cor,
                                 .cor_texto = cor_texto,
                                 .raio = 4,
                                 .largura = lado,
                                 .altura = lado});
    // Row by row in threes: index 5 lands in row 1, column 2.
    celulas[i]->grid({.linha = i / 3, .coluna = i % 3, .padx = 1, .pady = 1});
  }
}

// Takes a complete model each time; unchanged texts cost little because the labels compare before
// drawing. The progress, status and grid state labels are not touched here, as they have their own
// methods.
void PainelMonitor::atualizar(const sessao::ModeloMonitor& m) {
  definir("fase", m.fase);
  definir("esquema", m.esquema);
  definir("n_visivel", m.n_visivel);
  definir("x_intervalo", m.x_intervalo);
  definir("criterio", m.criterio);
  mostrar_secao(Secao::alvo, m.secao_alvo);
  // The rows of a hidden section keep their old texts. They are rewritten in the same call that
  // shows the section again, so nothing stale is left on display.
  if (m.secao_alvo) {
    definir("alvo_nome", m.alvo_nome);
    definir("alvo_tipo", m.alvo_tipo);
  }
  mostrar_secao(Secao::lag, m.secao_lag);
  if (m.secao_lag) definir("lag_apresentado", m.lag_apresentado);
  mostrar_secao(Secao::reforcos, m.secao_reforcos);
  if (m.secao_reforcos) definir("reforcos", m.reforcos);
  definir("tempo_fase", m.tempo_fase);
  definir("cl_alvo", m.cl_alvo);
  definir("cl_outros", m.cl_outros);
  definir("cl_vazia", m.cl_vazia);
  // One index serves both grids: cell i of the positions and cell i of the clicks, each coloured
  // by its own meaning.
  for (int i = 0; i < 9; ++i) {
    const sessao::CelulaMini& p = m.posicoes[i];
    const CoresMini cp = cores_posicao(p.sentido);
    celulas_posicao_[i]->atualizar(p.texto, cp.texto, cp.fundo);
    const sessao::CelulaMini& c = m.cliques[i];
    const CoresMini cc = cores_clique(c.sentido);
    celulas_cliques_[i]->atualizar(c.texto, cc.texto, cc.fundo);
  }
}

void PainelMonitor::mostrar_progresso(std::string_view texto) {
  progresso_->atualizar(texto);
}

void PainelMonitor::mostrar_status(std::string_view texto, std::string_view cor) {
  status_->atualizar(texto, cor);
}

void PainelMonitor::mostrar_estado_grade(bool visivel) {
  // The key is registered in the constructor; at() would throw if it were missing.
  mon_.at("estado_grade")
      ->atualizar(t(visivel ? "execucao.grade_visivel" : "execucao.grade_oculta"),
                  visivel ? kit::CORES.grade_visivel : kit::CORES.grade_oculta);
}

void PainelMonitor::mostrar_alvo_mini(const std::string& caminho) {
  // Called from a timed phase start: the picture is decoded on a thumbnail
  // worker, and only the answer to the latest request is shown.
  const uint64_t pedido = ++pedido_mini_;
  // Decoding works in real pixels, while the image is shown at tam_mini kit pixels, so the scaled
  // side is computed here and carried along to both steps.
  const int lado = kit::escalar(m_.tam_mini);
  // The worker only passes `this` on and does not use it: widgets and pedido_mini_ are touched in
  // the posted function, which is tied to the panel's life through `dono`.
  THUMB_EXECUTOR().submeter([this, dono = vida(), caminho, lado, pedido] {
    auto rgb = decodificar_figura(caminho, {lado, lado});
    if (!rgb) return;  // not a readable picture: the thumbnail stays as it was
    tk::post(dono, [this, rgb = std::move(rgb), lado, pedido] {
      // If requests 4 and 5 overlap and 4 finishes last, its number no longer equals pedido_mini_
      // and its picture is dropped.
      if (pedido != pedido_mini_) return;
      const auto amostras = rgb->amostras();
      mini_->configurar({.texto = "",
                         .imagem = std::make_shared<kit::Imagem>(
                             std::vector<uint8_t>(amostras.begin(), amostras.end()), lado, lado,
                             m_.tam_mini, m_.tam_mini)});
    });
  });
}

// Lets a caller read a value label by its key; an unknown key throws out_of_range with the key in
// the message.
const kit::Rotulo& PainelMonitor::valor(std::string_view chave) const {
  auto it = mon_.find(chave);
  if (it == mon_.end()) throw std::out_of_range("no monitor value " + std::string(chave));
  return *it->second;
}

const kit::Quadro& PainelMonitor::secao(Secao s) const {
  // Relies on the first part of each section being its frame, as the constructor lists them; the
  // cast is not checked.
  return static_cast<const kit::Quadro&>(*secoes_[static_cast<int>(s)].partes.front().widget);
}

void PainelMonitor::mostrar_secao(Secao s, bool visivel) {
  SecaoOcultavel& secao = secoes_[static_cast<int>(s)];
  // Refreshes come several times a second, and without this test each would pack the section again
  // and disturb the layout.
  if (secao.visivel == visivel) return;
  secao.visivel = visivel;
  // Parts are packed in list order, since a later one may be anchored to an earlier one.
  // pack_forget discards the options, so the stored ones are given again in full.
  for (ParteSecao& p : secao.partes) {
    if (visivel)
      p.widget->pack(p.pack);
    else
      p.widget->pack_forget();
  }
}

void PainelMonitor::definir(std::string_view chave, std::string_view texto) {
  // The key must be one the constructor registered: the lookup result is used directly, whereas
  // valor tests it.
  mon_.find(chave)->second->atualizar(texto);
}

}  // namespace vorelian::telas

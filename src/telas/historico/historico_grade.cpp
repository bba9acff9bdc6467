// The history table; see historico_grade.h.
#include "telas/historico/historico_grade.h"

#include <algorithm>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"

namespace vorelian::telas {
namespace {

using kit::Peso;

constexpr int MARGEM_ESQUERDA = 10;  // before the first column
constexpr int LINHAS_POR_PASSO = 3;  // one notch of the wheel
constexpr size_t LINHAS_POR_FATIA = 4;  // rows made or filled per turn of the loop

// Places `celulas` side by side from the left, each as wide as its column
// whatever its text asks for, so that long texts are cut, not shifted.
template <class Celulas>
void dispor(const Celulas& celulas, const std::array<int, historico::COLUNAS.size()>& larguras) {
  int x = MARGEM_ESQUERDA;
  for (size_t c = 0; c < celulas.size(); ++c) {
    celulas[c]->place({.x = x, .y = 0, .largura = larguras[c], .relaltura = 1.0});
    // x advances in scaled pixels, while the width given to place is unscaled, as the row height
    // is in criar_linha. If escalar turned 100 into 150, columns of 100 would start at 10, 160 and
    // 310.
    x += kit::escalar(larguras[c]);
  }
}

// The two marks carry their own colours whatever the state of the record; other texts take the
// colour of their row.
std::string cor_celula(const std::string& texto, const std::string& cor_txt) {
  if (texto == "✓") return "#4caf50";
  if (texto == "✗") return "gray40";
  return cor_txt;
}

}  // namespace

// Builds the fixed parts but leaves the header and the body unpacked: mostrar brings them up and
// limpar takes them away. No row is made here, because how many are needed depends on a height
// known only after layout; pintar_de makes them when they are first painted.
GradeHistorico::GradeHistorico(kit::Widget& pai, int sh, int sw, AoSelecionar ao_selecionar)
    : kit::Quadro(pai, kit::OpcoesQuadro{.cor = kit::CORES.fundo, .raio = 0}),
      lh_(std::max(32, sh / 27)),
      fonte_celula_(std::max(11, sh / 90)),
      larguras_(historico::larguras_colunas(sw)),
      ao_selecionar_(std::move(ao_selecionar)),
      registros_(std::make_shared<const std::vector<Json>>()) {
  cabecalho_ = &kit::criar<kit::Quadro>(
      *this, kit::OpcoesQuadro{.cor = "gray18", .raio = 0, .altura = std::max(30, sh / 30)});
  cabecalho_->pack_propagate(false);
  criar_cabecalho(sh);

  corpo_ = &kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .raio = 0});
  // Keeps the packed children from resizing the body, so the space its parent gives it decides how
  // many rows fit.
  corpo_->pack_propagate(false);
  barra_ = &kit::criar<kit::BarraRolagem>(*corpo_, kit::OpcoesBarraRolagem{.cor = kit::TRANSPARENTE});
  barra_->definir_comando([this](const std::vector<tk::Obj>& a) { pedido_barra(a); });
  barra_->pack({.lado = "right", .preencher = "y"});
  grade_ = &kit::criar<kit::Quadro>(*corpo_, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .raio = 0});
  vazio_ = &kit::criar<kit::Rotulo>(*corpo_, kit::OpcoesRotulo{.texto = "Nenhuma sessão encontrada.",
                                                              .fonte = kit::fonte(fonte_celula_),
                                                              .cor_texto = kit::CORES.texto_dica});
  grade_->bind("<Configure>", [this](const tk::Evento& e) { ajustar_linhas(e.altura); });
  // X11 reports the wheel as buttons 4 and 5; they are turned into the delta of one notch, so that
  // rodar handles both kinds of event.
  grade_->bind("<Button-4>", [this](const tk::Evento&) { rodar(120); });
  grade_->bind("<Button-5>", [this](const tk::Evento&) { rodar(-120); });
  grade_->bind("<MouseWheel>", [this](const tk::Evento& e) { rodar(e.delta); });
}

void GradeHistorico::criar_cabecalho(int sh) {
  std::array<kit::Rotulo*, historico::COLUNAS.size()> titulos{};
  for (size_t c = 0; c < titulos.size(); ++c) {
    titulos[c] = &kit::criar<kit::Rotulo>(
        *cabecalho_, kit::OpcoesRotulo{.texto = std::string(historico::COLUNAS[c].titulo),
                                       .fonte = kit::fonte(std::max(10, sh / 95), Peso::negrito),
                                       .ancora = "w",
                                       .cor = kit::TRANSPARENTE,
                                       .cor_texto = kit::CORES.texto_secundario});
  }
  // The same widths as the rows use, which is what keeps titles and cells aligned.
  dispor(titulos, larguras_);
}

void GradeHistorico::mostrar(Registros registros) {
  // Must not be null, as it is dereferenced below; no records is an empty list. The position and
  // the selection are indices into the old list, so both are reset with it.
  registros_ = std::move(registros);
  primeira_ = 0;
  selecionado_.reset();
  cabecalho_->pack({.preencher = "x"});
  corpo_->pack({.preencher = "both", .expandir = true});
  if (registros_->empty()) {
    grade_->pack_forget();
    vazio_->pack({.pady = 50});
  } else {
    vazio_->pack_forget();
    grade_->pack({.lado = "left", .preencher = "both", .expandir = true});
  }
  pintar();
}

void GradeHistorico::limpar() {
  // An empty list rather than null, since the other methods dereference registros_ unchecked. A
  // paint still under way finds no records and blanks its remaining rows.
  registros_ = std::make_shared<const std::vector<Json>>();
  primeira_ = 0;
  selecionado_.reset();
  cabecalho_->pack_forget();
  corpo_->pack_forget();
}

void GradeHistorico::ajustar_linhas(int altura_px) {
  altura_corpo_ = altura_px;
  medida_ = true;
  const int lh = kit::escalar(lh_);
  // Rounded up, so a row cut by the bottom edge is filled too: 410 px with rows of 40 gives 11
  // here, while linhas_cheias gives 10.
  linhas_alvo_ = static_cast<size_t>((altura_px + lh - 1) / lh);
  // A taller view may show records below the last one: keep the bottom full.
  rolar(0);
}

void GradeHistorico::criar_linha() {
  // The row's place on screen, fixed for good: scrolling changes the records shown in the rows and
  // never moves the widgets.
  const size_t k = linhas_.size();
  Linha linha;
  linha.fundo =
      &kit::criar<kit::Quadro>(*grade_, kit::OpcoesQuadro{.cor = kit::CORES.fundo, .raio = 0});
  linha.fundo->place({.x = 0, .y = static_cast<int>(k) * kit::escalar(lh_), .altura = lh_,
                      .rellargura = 1.0});
  for (auto& celula : linha.celulas) {
    celula = &kit::criar<kit::Rotulo>(*linha.fundo, kit::OpcoesRotulo{.texto = "",
                                                                      .fonte = kit::fonte(fonte_celula_),
                                                                      .ancora = "w",
                                                                      .cor = kit::TRANSPARENTE});
  }
  dispor(linha.celulas, larguras_);
  const auto ligar = [this, k](kit::Widget& w) {
    w.bind("<Button-1>", [this, k](const tk::Evento&) {
      // primeira_ is read at the click, not when the row is made: row 3 with primeira_ at 20
      // selects record 23. Rows that are blank or past the visible count ignore the click.
      if (k < linhas_alvo_ && primeira_ + k < registros_->size()) selecionar(primeira_ + k);
    });
    w.bind("<Button-4>", [this](const tk::Evento&) { rodar(120); });
    w.bind("<Button-5>", [this](const tk::Evento&) { rodar(-120); });
    w.bind("<MouseWheel>", [this](const tk::Evento& e) { rodar(e.delta); });
  };
  ligar(*linha.fundo);
  // Tk delivers these events to the widget under the pointer and not to its parent, so each cell
  // needs the bindings as well as the row.
  for (kit::Rotulo* celula : linha.celulas) ligar(*celula);
  linhas_.push_back(linha);
}

size_t GradeHistorico::linhas_cheias() const {
  // At least 1, so that a page step still moves when the view is lower than one row or not yet
  // measured.
  return std::max<size_t>(1, static_cast<size_t>(altura_corpo_ / kit::escalar(lh_)));
}

size_t GradeHistorico::linhas_mostradas() const {
  // Also guards the subtraction below, which is unsigned and would wrap around.
  if (primeira_ >= registros_->size()) return 0;
  return std::min(std::min(linhas_.size(), linhas_alvo_), registros_->size() - primeira_);
}

void GradeHistorico::rolar(int linhas) {
  const size_t cheias = linhas_cheias();
  // The furthest the view may go while its last full row still holds a record: 100 records with 10
  // full rows stop at 90, and a list that fits stays at 0.
  const size_t ultima_primeira = registros_->size() > cheias ? registros_->size() - cheias : 0;
  // Signed, because linhas is negative when scrolling up and unsigned arithmetic would wrap below
  // zero.
  const long long alvo = static_cast<long long>(primeira_) + linhas;
  primeira_ = static_cast<size_t>(std::clamp<long long>(alvo, 0, static_cast<long long>(ultima_primeira)));
  // Paints even when primeira_ has not moved; ajustar_linhas relies on this when it calls with 0.
  pintar();
}

void GradeHistorico::rodar(int delta) {
  // Each notch (a delta of 120) moves LINHAS_POR_PASSO records; finer
  // wheels add up to the same.
  const int linhas = -delta * LINHAS_POR_PASSO / 120;
  if (linhas != 0) rolar(linhas);
}

void GradeHistorico::pedido_barra(const std::vector<tk::Obj>& a) {
  if (a.empty() || registros_->empty()) return;
  const std::string acao = a[0].texto();
  if (acao == "moveto" && a.size() >= 2) {
    // The bar sends a fraction of the whole list: 0.25 of 200 records is record 50. It is handed
    // on as a distance from the current first record, so that rolar does the clamping.
    const auto alvo = static_cast<long long>(a[1].real() * static_cast<double>(registros_->size()));
    rolar(static_cast<int>(alvo - static_cast<long long>(primeira_)));
  } else if (acao == "scroll" && a.size() >= 3) {
    const int n = static_cast<int>(a[1].inteiro());
    rolar(a[2].texto() == "pages" ? n * static_cast<int>(linhas_cheias()) : n);
  }
}

void GradeHistorico::selecionar(size_t indice) {
  if (indice >= registros_->size()) return;
  const std::optional<size_t> antes = selecionado_;
  selecionado_ = indice;
  // Only the two rows whose colour changes; a paint under way uses the new choice.
  for (const std::optional<size_t>& i : {antes, selecionado_}) {
    // The first comparison must come before the subtraction, which would wrap for a record above
    // the view.
    if (i && *i >= primeira_ && *i - primeira_ < linhas_.size()) pintar_linha(*i - primeira_);
  }
  // The callback may rebuild what holds this table: read nothing after it.
  const Json registro = (*registros_)[indice];
  // registro is a local copy, so it stays valid even when the callback replaces registros_.
  ao_selecionar_(registro);
}

void GradeHistorico::pintar() {
  pintura_pendente_ = true;
  // A new number makes every slice still queued for an earlier paint return without touching a
  // row.
  const uint64_t pintura = ++pinturas_;
  // Before the rows' area is first laid out its height is unknown: the
  // <Configure> that brings it paints.
  if (!medida_ && !registros_->empty()) return;
  pintar_de(0, pintura);
}

void GradeHistorico::pintar_de(size_t k0, uint64_t pintura) {
  if (pintura != pinturas_) return;  // a newer paint took over
  // Rows made for a taller view are kept, and they must be visited to be blanked: with 11 wanted
  // and 15 made, the slices cover 0-3, 4-7, 8-11 and 12-14.
  const size_t total = std::max(linhas_alvo_, linhas_.size());
  const size_t k1 = std::min(total, k0 + LINHAS_POR_FATIA);
  for (size_t k = k0; k < k1; ++k) {
    // Each paint starts at row 0 and goes up one by one, so k is never past the end of linhas_ and
    // one new row is enough.
    if (k == linhas_.size()) criar_linha();
    pintar_linha(k);
  }
  if (k1 < total) {
    // Events can run between slices, so a scroll or a selection does not wait for the whole table.
    tk::after_idle(vida(), [this, k1, pintura] { pintar_de(k1, pintura); });
    return;
  }
  pintura_pendente_ = false;
  atualizar_barra();
}

void GradeHistorico::pintar_linha(size_t k) {
  Linha& linha = linhas_[k];
  const size_t i = primeira_ + k;
  if (i >= registros_->size() || k >= linhas_alvo_) {
    linha.fundo->configurar({.cor = kit::CORES.fundo});
    for (kit::Rotulo* celula : linha.celulas) celula->configurar({.texto = ""});
    return;
  }
  const Json& registro = (*registros_)[i];
  // The stripe follows the record's index and not the row's, so a record keeps its shade while it
  // scrolls. With nothing selected the comparison is false for every record.
  const std::string fundo = selecionado_ == i ? "gray25" : (i % 2 == 0 ? "gray12" : "gray11");
  linha.fundo->configurar({.cor = fundo});
  const std::string cor_txt = historico::concluido(registro) ? kit::CORES.texto_claro : "gray52";
  const auto textos = historico::celulas(registro);
  for (size_t c = 0; c < textos.size(); ++c) {
    linha.celulas[c]->configurar({.texto = textos[c], .cor_texto = cor_celula(textos[c], cor_txt)});
  }
}

void GradeHistorico::atualizar_barra() {
  // Shows a full bar and avoids dividing by zero records.
  if (registros_->empty()) {
    barra_->definir(0.0, 1.0);
    return;
  }
  const double total = static_cast<double>(registros_->size());
  // The thumb's two ends: 200 records from 50 on with 10 full rows give 0.25 and 0.30. The cap
  // matters when there are fewer records than rows.
  barra_->definir(primeira_ / total, std::min(1.0, (primeira_ + linhas_cheias()) / total));
}

}  // namespace vorelian::telas

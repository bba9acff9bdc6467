// Text layout and drawing; see texto.h.
//
// A line is cut into atoms: words (each with the blanks that follow it) and
// glyph pictures. Wrapping is greedy over atoms; a word wider than the wrap
// length is broken into pieces that fit, after whole characters. Glyph
// pictures are RGBA Tk photos, cached for the life of the process by
// (character, size, colour, line height), which is a few dozen pictures at
// most.
#include "plataforma/kit/texto.h"

#include <map>
#include <tuple>

#include "comum/utf8.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/glifos.h"
#include "plataforma/kit/simbolos.h"
#include "plataforma/kit/widget.h"
#include "plataforma/tk/foto.h"

namespace vorelian::kit {
namespace {

struct Glifo {
  std::string foto;  // photo name; empty when the character could not be rendered
  int largura = 0;
};

// The glyph picture of `simbolo` in `estilo`, made on first use.
Glifo glifo(char32_t simbolo, const EstiloTexto& estilo, const MetricasFonte& m) {
  using Chave = std::tuple<char32_t, int, std::string, int>;
  static auto* cache = new std::map<Chave, std::pair<tk::Foto, int>>;
  const int px = std::max(1, escalar(estilo.fonte.tamanho));
  const Chave chave{simbolo, px, estilo.cor, m.altura_linha};
  // Photos die with their interpreter (tests make many), and their names
  // come back in the next one: a marker variable tells a new interpreter,
  // whose cache starts empty. Old handles are set aside unreleased.
  if (!tk::chamar("info", "exists", "::kit_glifos").booleano()) {
    static auto* antigas = new std::vector<tk::Foto>;
    for (auto& [c, v] : *cache) antigas->push_back(std::move(v.first));
    cache->clear();
    tk::chamar("set", "::kit_glifos", 1);
  }
  if (auto it = cache->find(chave); it != cache->end()) {
    return {it->second.first.nome(), it->second.second};
  }
  tk::Foto foto;
  int largura = 0;
  if (auto img =
          renderizar_simbolo(simbolo, px, rgb_de(estilo.cor), m.altura_linha, m.ascendente)) {
    foto = tk::Foto::de_rgba(img->rgba.data(), img->largura, img->altura);
    largura = img->largura;
  }
  auto& [guardada, l] = cache->emplace(chave, std::pair{std::move(foto), largura}).first->second;
  return {guardada.nome(), l};
}

}  // namespace

tk::Obj fonte_tk(const Fonte& f) {
  const auto d = descricao_tk(f);
  return tk::Obj::lista(std::vector<tk::Obj>(d.begin(), d.end()));
}

std::string texto_fonte_tk(const Fonte& f) {
  return fonte_tk(f).texto();
}

std::vector<std::string> BlocoTexto::partir_palavra(std::string palavra) const {
  std::vector<std::string> partes;
  if (estilo_.quebra_px <= 0) {
    partes.push_back(std::move(palavra));
    return partes;
  }
  // Breaks after whole characters, as Tk breaks a word longer than a line;
  // the blanks that end the word stay on its last piece.
  for (;;) {
    const size_t fim_letras = palavra.find_last_not_of(' ') + 1;  // 0 for blanks only
    if (tk::largura_texto(fonte_, palavra.substr(0, fim_letras)) <= estilo_.quebra_px) break;
    std::vector<size_t> fins;
    for (size_t i = 0; i < fim_letras;) {
      comum::proximo_codigo(palavra, i);
      fins.push_back(i);
    }
    if (fins.size() < 2) break;
    // The most characters that fit, at least one.
    size_t cabem = 1, acima = fins.size();
    while (cabem + 1 < acima) {
      const size_t meio = (cabem + acima) / 2;
      if (tk::largura_texto(fonte_, palavra.substr(0, fins[meio - 1])) <= estilo_.quebra_px)
        cabem = meio;
      else
        acima = meio;
    }
    // The rest keeps at least one character: `cabem` < fins.size().
    partes.push_back(palavra.substr(0, fins[cabem - 1]));
    palavra.erase(0, fins[cabem - 1]);
  }
  partes.push_back(std::move(palavra));
  return partes;
}

BlocoTexto::BlocoTexto(std::string_view texto, const EstiloTexto& estilo)
    : estilo_(estilo), fonte_(texto_fonte_tk(estilo.fonte)), metricas_(tk::metricas_fonte(fonte_)) {
  if (texto.empty()) return;

  struct Atomo {
    std::string texto;
    Glifo glifo;
  };
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    // Atoms of this source line.
    std::vector<Atomo> atomos;
    for (Trecho& t : separar_simbolos(texto.substr(inicio, fim - inicio))) {
      if (t.simbolo) {
        Glifo g = glifo(t.simbolo, estilo_, metricas_);
        // Not renderable: Tk draws it (as its replacement box).
        if (g.foto.empty()) {
          std::string s;
          comum::anexar_utf8(s, t.simbolo);
          atomos.push_back({std::move(s), {}});
        } else {
          atomos.push_back({"", g});
        }
        continue;
      }
      // Words keep their trailing blanks.
      size_t i = 0;
      while (i < t.texto.size()) {
        size_t j = t.texto.find(' ', i);
        j = j == std::string::npos ? t.texto.size() : t.texto.find_first_not_of(' ', j);
        if (j == std::string::npos) j = t.texto.size();
        for (std::string& parte : partir_palavra(t.texto.substr(i, j - i)))
          atomos.push_back({std::move(parte), {}});
        i = j;
      }
    }

    // Greedy wrapping; adjacent text atoms on a line merge into one piece.
    Linha linha;
    auto largura_peca = [&](const Peca& p) {
      return p.foto.empty() ? tk::largura_texto(fonte_, p.texto) : p.largura;
    };
    for (Atomo& a : atomos) {
      const bool texto_atomo = a.glifo.foto.empty();
      Peca candidata;
      int largura_nova;
      const bool junta = texto_atomo && !linha.pecas.empty() && linha.pecas.back().foto.empty();
      if (junta) {
        candidata = linha.pecas.back();
        candidata.texto += a.texto;
        candidata.largura = largura_peca(candidata);
        largura_nova = candidata.x + candidata.largura;
      } else {
        candidata = texto_atomo ? Peca{a.texto, "", linha.largura, 0}
                                : Peca{"", a.glifo.foto, linha.largura, a.glifo.largura};
        if (texto_atomo) candidata.largura = largura_peca(candidata);
        largura_nova = linha.largura + candidata.largura;
      }
      if (estilo_.quebra_px > 0 && largura_nova > estilo_.quebra_px && !linha.pecas.empty()) {
        linhas_.push_back(std::move(linha));
        linha = {};
        candidata.x = 0;
        if (junta) candidata.texto = a.texto;
        if (texto_atomo) candidata.largura = largura_peca(candidata);
        linha.pecas.push_back(candidata);
        linha.largura = candidata.largura;
        continue;
      }
      if (junta)
        linha.pecas.back() = candidata;
      else
        linha.pecas.push_back(candidata);
      linha.largura = largura_nova;
    }
    linhas_.push_back(std::move(linha));
    if (fim == texto.size()) break;
    inicio = fim + 1;
  }
  for (Linha& l : linhas_) {
    // Trailing blanks of a wrapped line take no room.
    if (!l.pecas.empty() && l.pecas.back().foto.empty()) {
      Peca& p = l.pecas.back();
      const size_t ultimo = p.texto.find_last_not_of(' ');
      if (ultimo != std::string::npos && ultimo + 1 < p.texto.size()) {
        p.texto.resize(ultimo + 1);
        p.largura = tk::largura_texto(fonte_, p.texto);
        l.largura = p.x + p.largura;
      }
    }
    largura_ = std::max(largura_, l.largura);
  }
  altura_ = static_cast<int>(linhas_.size()) * metricas_.altura_linha;
}

void BlocoTexto::itens(double x, double y, std::vector<ItemCanvas>& itens) const {
  double topo = y;
  for (const Linha& l : linhas_) {
    double inicio = x;
    if (estilo_.justificar == "center")
      inicio += (largura_ - l.largura) / 2.0;
    else if (estilo_.justificar == "right")
      inicio += largura_ - l.largura;
    for (const Peca& p : l.pecas) {
      if (p.foto.empty()) {
        itens.push_back(
            {"text",
             {inicio + p.x, topo},
             {{"-text", p.texto}, {"-font", fonte_}, {"-fill", estilo_.cor}, {"-anchor", "nw"}}});
      } else {
        itens.push_back({"image", {inicio + p.x, topo}, {{"-image", p.foto}, {"-anchor", "nw"}}});
      }
    }
    topo += metricas_.altura_linha;
  }
}

}  // namespace vorelian::kit

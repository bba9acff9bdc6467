// Test doubles of the session engine's ports: virtual time (a clock and a
// scheduler that runs equal deadlines in the order they were scheduled), a
// picture source, a view that records what it was told, and a harness that
// runs an experiment on them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sessao/motor.h"

namespace vorelian::sessao::teste {

class TempoVirtual final : public Relogio, public Agendador {
 public:
  Instante agora() const override { return agora_; }
  Id agendar(Instante prazo, std::function<void()> acao) override {
    const Id id = ++ultimo_;
    fila_.emplace(Chave{prazo, id}, std::move(acao));
    return id;
  }
  void cancelar(Id id) override {
    for (auto it = fila_.begin(); it != fila_.end(); ++it)
      if (it->first.id == id) {
        fila_.erase(it);
        return;
      }
  }
  // How late every callback runs after its deadline, as on a loaded machine.
  milliseconds atraso{0};

  // Runs every timer due up to `t`, the clock standing at each deadline
  // (plus `atraso`).
  void avancar_ate(Instante t) {
    while (!fila_.empty() && fila_.begin()->first.prazo <= t) {
      auto no = fila_.extract(fila_.begin());
      agora_ = std::max(agora_, no.key().prazo + atraso);
      no.mapped()();
    }
    agora_ = std::max(agora_, t);
  }
  void avancar(std::int64_t ms) { avancar_ate(agora_ + milliseconds(ms)); }
  std::size_t pendentes() const { return fila_.size(); }

 private:
  struct Chave {
    Instante prazo;
    Id id;  // ids grow, so equal deadlines keep their scheduling order
    bool operator<(const Chave& o) const { return prazo != o.prazo ? prazo < o.prazo : id < o.id; }
  };
  Instante agora_{};
  Id ultimo_ = 0;
  std::map<Chave, std::function<void()>> fila_;
};

// Every path exists and loads, except those listed.
class FigurasFalsas final : public FonteFiguras {
 public:
  std::set<std::string> ausentes;   // no such file
  std::set<std::string> quebradas;  // exists, cannot be read
  std::map<std::string, double> proporcoes;

  void descartar_todas() override {}
  bool preparar(const std::string&, const std::string& caminho) override {
    return !ausentes.contains(caminho) && !quebradas.contains(caminho);
  }
  bool existe(const std::string& caminho) override { return !ausentes.contains(caminho); }
  std::optional<double> proporcao(const std::string& caminho) override {
    if (quebradas.contains(caminho)) return {};
    auto it = proporcoes.find(caminho);
    return it == proporcoes.end() ? 1.0 : it->second;
  }
};

class VistaGravadora final : public Vista {
 public:
  std::array<std::string, 9> grade{};
  bool grade_visivel = false;
  int exibicoes = 0;
  std::array<SentidoCelula, 9> cores{};  // what each cell stands for
  std::int64_t pontos = -1;
  std::string cor_pontos;
  std::vector<int> tamanhos;
  std::vector<std::size_t> fases_marcadas;
  std::vector<std::string> alvos_mini;
  std::string progresso;
  std::vector<std::pair<std::string, std::string>> status;
  std::optional<ModeloMonitor> monitor;
  int monitores = 0;
  std::optional<bool> estado_grade;
  std::optional<EntreFases> entre;

  void mostrar_grade(const std::array<std::string, 9>& p) override {
    grade = p;
    grade_visivel = true;
    ++exibicoes;
    for (int i = 0; i < 9; ++i) cores[i] = p[i].empty() ? SentidoCelula::vazia : SentidoCelula::neutra;
  }
  void ocultar_grade() override {
    grade_visivel = false;
    cores.fill(SentidoCelula::vazia);
  }
  void colorir_celula(int idx, SentidoCelula sentido) override { cores[idx] = sentido; }
  void mostrar_pontos(std::int64_t p, std::string_view cor) override {
    pontos = p;
    cor_pontos = cor;
  }
  void colorir_pontos(std::string_view cor) override { cor_pontos = cor; }
  void tamanho_pontos(int acrescimo) override { tamanhos.push_back(acrescimo); }
  void marcar_fase(std::size_t i) override { fases_marcadas.push_back(i); }
  void mostrar_alvo_mini(const std::string& c) override { alvos_mini.push_back(c); }
  void mostrar_progresso(std::string_view t) override { progresso = t; }
  void mostrar_status(std::string_view t, std::string_view c) override {
    status.emplace_back(t, c);
  }
  void atualizar_monitor(const ModeloMonitor& m) override {
    monitor = m;
    ++monitores;
  }
  void mostrar_estado_grade(bool v) override { estado_grade = v; }
  void mostrar_entre_fases(const EntreFases& e) override { entre = e; }
};

class FimContado final : public FimDaSessao {
 public:
  int vezes = 0;
  Instante quando{};
  const Relogio* relogio = nullptr;
  void ao_encerrar() override {
    ++vezes;
    if (relogio) quando = relogio->agora();
  }
};

// One experiment run in virtual time. The first phase starts at `inicio`,
// 300 ms after `iniciar`.
struct Bancada {
  TempoVirtual tempo;
  AleatorioMt aleatorio{7};
  FigurasFalsas figuras;
  VistaGravadora vista;
  FimContado fim;
  std::unique_ptr<MotorSessao> motor;
  Instante inicio{};

  void iniciar(Json fases, bool pre_teste = false) {
    ConfigSessao config{std::move(fases), pre_teste, 1920, pre_teste ? 260 : 0};
    fim.relogio = &tempo;
    motor = std::make_unique<MotorSessao>(
        std::move(config), PortasSessao{tempo, tempo, aleatorio, figuras, vista, fim});
    motor->iniciar();
    tempo.avancar(300);
    inicio = tempo.agora();
  }
  // Milliseconds since the first phase started.
  std::int64_t ms() const {
    return std::chrono::duration_cast<milliseconds>(tempo.agora() - inicio).count();
  }
  void ate(std::int64_t ms_desde_inicio) {
    tempo.avancar_ate(inicio + milliseconds(ms_desde_inicio));
  }
  // Presses the cell that shows `nome` now and returns it. A picture not
  // shown fails the test (a press that never happened proves nothing) and
  // gives -1.
  int clicar(const std::string& nome) {
    const auto& p = motor->posicoes();
    for (int i = 0; i < 9; ++i)
      if (p[i] == nome) {
        motor->clicar(i);
        return i;
      }
    ADD_FAILURE() << "no cell shows \"" << nome << "\" at " << ms() << " ms";
    return -1;
  }
  // The same for the first empty cell.
  int clicar_vazia() {
    for (int i = 0; i < 9; ++i)
      if (motor->posicoes()[i].empty()) {
        motor->clicar(i);
        return i;
      }
    ADD_FAILURE() << "no empty cell at " << ms() << " ms";
    return -1;
  }
};

// A phase record with the given schedule, pictures a.png, b.png, c.png, a
// long display and no blank, unless `extra` says otherwise.
inline Json fase(std::string esquema, Json params = Json::object(), Json extra = Json::object()) {
  Json f = {{"esquema", esquema},       {"n_segundos", 1000},
            {"x_segundos", 0},          {"criterio_reforcos", ""},
            {"criterio_tempo_min", ""}, {"figura_alvo", "Fixa"},
            {"figura_fixa", "a.png"},   {"estimulos", {"/f/a.png", "/f/b.png", "/f/c.png"}},
            {"params", params}};
  for (auto& [k, v] : extra.items()) f[k] = v;
  return f;
}

}  // namespace vorelian::sessao::teste

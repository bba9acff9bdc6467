// The history screen ("historico"), offered to professors and researchers:
// the finished sessions of a period as the hosted backend keeps them, with
// environment, machine and experiment filters, one session's details under
// the table, and an export of the listed sessions to a CSV file.
//
// Each load runs on a worker thread and is numbered: only the answer of the
// newest load is taken, and an answer that arrives after the screen has gone
// is dropped. A failed load says so in the footer, in the user's language,
// instead of showing an empty table, with the sessions of this machine that
// wait to be sent.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/menu_opcoes.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/variavel.h"
#include "telas/historico/historico_grade.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

class TelaHistorico : public Tela {
 public:
  using Json = nlohmann::ordered_json;

  explicit TelaHistorico(Contexto& app);

  // Starts a load of the chosen period on a worker (the period menu, and
  // once 150 ms after the screen is built).
  void carregar();
  // Takes the records of a load: fills the machine and experiment menus,
  // then filters and draws them.
  void exibir_dados(std::vector<Json> dados);
  // Filters the loaded records by the three menus and redraws the table.
  void aplicar_filtros();
  // Asks for a file and writes the listed records to it.
  void exportar_csv();

  // For tests.
  const std::vector<Json>& dados() const { return *dados_; }
  const std::vector<Json>& dados_filtrados() const { return *dados_filtrados_; }
  GradeHistorico& grade() { return *grade_; }
  kit::Rotulo& rodape() { return *lbl_rodape_; }
  kit::MenuOpcoes* menu_ambiente() { return opt_ambiente_; }  // nullptr unless a professor
  kit::MenuOpcoes& menu_maquina() { return *opt_maquina_; }
  kit::MenuOpcoes& menu_periodo() { return *opt_periodo_; }
  kit::MenuOpcoes& menu_experimento() { return *opt_exp_; }
  kit::Botao& btn_exportar() { return *btn_exportar_; }
  kit::Botao& btn_voltar() { return *btn_voltar_; }
  kit::Quadro& barra_filtros() { return *filtros_; }
  // The details panel's frame and its three lines; nullptr while closed.
  kit::Quadro* painel_detalhe() { return painel_detalhe_; }
  const std::array<kit::Rotulo*, 3>& linhas_detalhe() const { return linhas_detalhe_; }

 private:
  // The answer of one load, as the worker hands it over.
  struct Resposta {
    std::vector<Json> dados;
    std::string erro;  // non-empty: the load failed with this text
    std::size_t pendentes = 0;  // sessions of this machine waiting to be sent, after a failure
  };

  void criar_layout();
  void criar_cabecalho();
  kit::MenuOpcoes& criar_menu(int coluna, std::vector<std::string> valores,
                              const tk::VariavelTexto& variavel, int largura, bool recarrega);
  void receber(uint64_t carga, Resposta resposta);
  void fechar_detalhe();
  void mostrar_detalhe(const Json& registro);

  int sh_, sw_;
  std::string perfil_;
  GradeHistorico::Registros dados_ = std::make_shared<const std::vector<Json>>();
  GradeHistorico::Registros dados_filtrados_ = std::make_shared<const std::vector<Json>>();
  uint64_t cargas_ = 0;  // number of the newest load
  tk::VariavelTexto var_ambiente_, var_maquina_, var_periodo_, var_exp_;
  kit::Botao* btn_voltar_ = nullptr;
  kit::Quadro* filtros_ = nullptr;
  kit::MenuOpcoes* opt_ambiente_ = nullptr;
  kit::MenuOpcoes* opt_maquina_ = nullptr;
  kit::MenuOpcoes* opt_periodo_ = nullptr;
  kit::MenuOpcoes* opt_exp_ = nullptr;
  kit::Botao* btn_exportar_ = nullptr;
  GradeHistorico* grade_ = nullptr;
  kit::Rotulo* lbl_rodape_ = nullptr;
  kit::Quadro* painel_detalhe_ = nullptr;
  std::array<kit::Rotulo*, 3> linhas_detalhe_{};
};

}  // namespace vorelian::telas

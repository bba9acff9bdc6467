// A context for screen tests that need no root window: the screens are
// built in Tk's own root window, and navigation, closing, the window-mode and
// topmost calls and the splash are only noted for the test to check. The
// services do nothing (no banner, no version answer).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atualizacao/verificar.h"
#include "plataforma/kit/janela.h"
#include "telas/quadro/contexto.h"

namespace vorelian::teste {

class ContextoFalso : public telas::Contexto {
 public:
  explicit ContextoFalso(int largura = 1920, int altura = 1080) : sw_(largura), sh_(altura) {}

  kit::Janela& janela() override { return raiz; }
  void navegar(std::string_view nome_tela, const telas::ArgumentosTela& argumentos = {}) override {
    tela_atual_ = nome_tela;
    navegacoes.push_back(tela_atual_);
    ultimos_argumentos = argumentos;
  }
  const std::string& tela_atual() const override { return tela_atual_; }
  void destroy() override { ++fechamentos; }
  telas::EstadoSessao& sessao() override { return estado; }
  int sw() const override { return sw_; }
  int sh() const override { return sh_; }
  const std::string& modo_atual() const override { return modo; }
  void ativar_modo_maximizado() override { modo = "maximizado"; }
  void ativar_modo_fullscreen() override { modo = "tela_cheia"; }
  bool sempre_no_topo() const override { return no_topo; }
  void sempre_no_topo(bool ligado) override { no_topo = ligado; }
  void fechar_splash() override { ++splash_fechado; }
  const telas::ServicosPartida& servicos() const override { return servicos_; }

  kit::Janela raiz;
  telas::EstadoSessao estado;
  std::vector<std::string> navegacoes;  // every screen name navigated to, in order
  telas::ArgumentosTela ultimos_argumentos;
  std::string modo = "tela_cheia";
  bool no_topo = true;
  int fechamentos = 0;     // calls of destroy()
  int splash_fechado = 0;  // calls of fechar_splash()

 private:
  int sw_;
  int sh_;
  std::string tela_atual_ = "splash";
  telas::ServicosPartida servicos_{
      .abrir_banner = [](auto entregar) { entregar(std::nullopt); },
      .abrir_icone = [](std::function<void(imagem::ImagemRgb)>) {},
      .importar_exemplos = [] {},
      .carregar_instalacao =
          [](std::function<void(nlohmann::ordered_json)> entregar) {
            entregar(nlohmann::ordered_json::object());
          },
      .registrar = [](std::string_view, nlohmann::ordered_json) {},
      .tentar_envio = [] {},
      .relatar_presenca = [](std::string) {},
      .verificar_versao = [](atualizacao::RetornoVerificacao) {},
      .preparar_imagens = [] {},
  };
};

}  // namespace vorelian::teste

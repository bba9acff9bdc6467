// The update flow that both update buttons share (ControleAtualizacao),
// against the stand-in backend: the screen it belongs to, left while the
// download runs, cancels it, and nothing is reported or started, whichever
// screen offered the update.
#include <gtest/gtest.h>

#include "atualizacao/versao_teste.h"
#include "comum/arquivo.h"
#include "fundacao/backend_instalado_teste.h"
#include "plataforma/kit/botao.h"
#include "suporte/chave_assinatura.h"
#include "suporte/servidor_teste.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/roteiro_dialogos.h"
#include "telas/configuracoes/atualizacao_programa.h"
#include "telas/quadro/tela.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* OBJETO = "releases/Vorelian-99.0.zip";

// A screen with an update button, as the technician's and the experiments
// screen hold one.
class TelaComUpdate : public telas::Tela {
 public:
  TelaComUpdate(telas::Contexto& app, atualizacao::TelaOferta origem)
      : Tela(app),
        botao_(kit::criar<kit::Botao>(*this, kit::OpcoesBotao{.texto = "Atualizar"})),
        controle_(*this, origem, {.botao = [this] { return &botao_; }}) {}
  telas::ControleAtualizacao& controle() { return controle_; }

 private:
  kit::Botao& botao_;
  telas::ControleAtualizacao controle_;
};

class ControleAtualizacaoBackend : public TesteComApp {
 protected:
  ControleAtualizacaoBackend() {
    instalar_backend(backend.url(), BackendTeste::CHAVE_ANONIMA, chave.publica());
    const fs::path z = pastas.raiz() / "versao.zip";
    gravar_versao(z, versao_minima("#!/bin/sh\nexit 0\n"));
    const std::string release = comum::ler_arquivo(z);
    backend.enviar_objeto(OBJETO, release);
    backend.enviar_objeto(std::string(OBJETO) + ".sig", chave.assinar(release));
  }

  BackendTeste backend;
  ChaveAssinatura chave;
  TmpdirTeste tmpdir{pastas.raiz() / "tmp"};
  ContextoFalso contexto{1920, 1080};
  RoteiroDialogos roteiro;
};

TEST_F(ControleAtualizacaoBackend, LeavingTheScreenCancelsTheDownloadAndReportsNothing) {
  const std::string rota = std::string("/storage/v1/object/public/") + OBJETO;
  backend.servidor().injetar_falha("GET", rota, {.pausa_entre_partes = 2s});
  for (const auto origem : {atualizacao::TelaOferta::tecnico, atualizacao::TelaOferta::experimentos}) {
    SCOPED_TRACE(origem == atualizacao::TelaOferta::tecnico ? "technician" : "experiments");
    auto& tela = kit::criar<TelaComUpdate>(contexto, origem);
    tela.controle().iniciar({.url_download = backend.url() + rota, .versao_update = "99.0"});
    // Under way: its file has come.
    ASSERT_TRUE(rodar_ate([&] { return !fs::is_empty(tmpdir.pasta()); }, 8s));
    tela.destroy();
    ASSERT_TRUE(rodar_ate([&] { return fs::is_empty(tmpdir.pasta()); }, 8s));
    rodar_por(300ms);  // the worker's last post, dropped with the screen
    EXPECT_TRUE(roteiro.mensagens().empty());
    EXPECT_EQ(contexto.fechamentos, 0);
  }
}

}  // namespace
}  // namespace vorelian::teste

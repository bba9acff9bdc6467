// The experiments screen's "empty the recycle bin": the confirmation with the
// bin's count, then each experiment of the bin deleted for good and the
// laboratory told (tela_experimentos.h).
//
// Runs on the user-interface thread. A dialog's buttons capture the screen's
// liveness token, not the screen, since a dialog of the root window may
// outlive it.
#include <exception>

#include "dados/gerenciador.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "sync/indice.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/caixas_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/dialogo_oculto.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;

std::optional<TelaExperimentos::DialogoLimparLixeira> TelaExperimentos::confirmar_limpar_lixeira() {
  std::size_t n = 0;
  try {
    n = loja().listar_lixeira(ambiente_).size();
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, e.what());
    return std::nullopt;
  }
  if (n == 0) return std::nullopt;
  const MedidasLimparLixeira m = medidas_limpar_lixeira(app.sw(), sh_);
  auto& dlg = criar_dialogo_oculto(app, "Limpar lixeira", m.largura, m.altura, m.x, m.y);
  auto& mensagem =
      kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = mensagem_limpar_lixeira(n),
                                                     .fonte = kit::fonte(m.fonte),
                                                     .justificar = "center",
                                                     .cor_texto = kit::CORES.texto});
  mensagem.pack({.expandir = true, .padx = 20});
  auto& linha = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = {0, 16}});
  kit::JanelaDialogo* d = &dlg;
  auto& excluir =
      kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = "Excluir tudo",
                                                     .fonte = kit::fonte(m.fonte),
                                                     .cor = kit::CORES.perigo,
                                                     .cor_hover = kit::CORES.perigo_hover,
                                                     .raio = 8,
                                                     .largura = m.largura_excluir,
                                                     .altura = m.altura_botao,
                                                     .comando = [this, viva = vida(), d] {
                                                       d->destroy();
                                                       if (viva.viva()) limpar_lixeira();
                                                     }});
  excluir.pack({.lado = "left", .padx = {0, 8}});
  auto& cancelar =
      kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                     .fonte = kit::fonte(m.fonte),
                                                     .cor = kit::CORES.neutro,
                                                     .cor_hover = kit::CORES.neutro_hover,
                                                     .raio = 8,
                                                     .largura = m.largura_cancelar,
                                                     .altura = m.altura_botao,
                                                     .comando = [d] { d->destroy(); }});
  cancelar.pack({.lado = "left"});
  // Deleting cannot be undone: the keys' default is to keep.
  dlg.botao_padrao(cancelar);
  dlg.botao_cancelar(cancelar);
  dlg.after(150, [d] {
    d->mostrar();
    d->sempre_no_topo(true);
    d->levantar();
    d->capturar();
  });
  return DialogoLimparLixeira{dlg, mensagem, excluir, cancelar};
}

void TelaExperimentos::limpar_lixeira() {
  // The bin is read again: the count the confirmation showed may be out of
  // date. A failure stops there; what was deleted before it stays deleted
  // and the laboratory has heard of it.
  alterar_loja([&](dados::Gerenciador& l) {
    for (const Json& exp : l.listar_lixeira(ambiente_)) {
      const std::string id = id_de(exp);
      l.excluir_permanente(ambiente_, id);
      sync_status_servidor(id, sync::DELETADO);
    }
  });
}

}  // namespace vorelian::telas

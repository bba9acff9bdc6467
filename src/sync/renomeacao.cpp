// The institution rename, made here or followed from another machine (see
// renomeacao.h).
#include "sync/renomeacao.h"

#include <iostream>
#include <mutex>

#include "dados/senhas.h"
#include "fundacao/config_backend.h"
#include "fundacao/instalacao.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/maquina.h"

namespace vorelian::sync {

namespace {

struct Aviso {
  std::mutex trava;
  std::optional<std::string> nome;
};

Aviso& aviso() {
  static auto* a = new Aviso;  // detached passes may still follow at exit
  return *a;
}

// This installation goes by `para` from now on, in place of `de`. Its
// presence is written under `para` before it is remembered there: a machine
// that joined a group kept its row under its old name, and a record of a
// row that is not there would later be taken for a rename back.
void passar_a(const std::string& de, const std::string& para) {
  if (grupo_da_instalacao() == de) definir_instituicao_em_vigor(para);
  registrar_ativa(para, de);
}

// The one group, other than `grupo`, holding this machine's most recent
// presence row; nullopt when there is none, or two share the latest date.
std::optional<std::string> grupo_mais_recente(
    const std::vector<std::pair<std::string, std::string>>& grupos, const std::string& grupo) {
  std::optional<std::string> escolhido;
  std::string data;
  bool empate = false;
  for (const auto& [outro, ultimo_acesso] : grupos) {
    if (outro.empty() || outro == grupo) continue;
    if (!escolhido || ultimo_acesso > data) {
      escolhido = outro;
      data = ultimo_acesso;
      empate = false;
    } else if (ultimo_acesso == data) {
      empate = true;
    }
  }
  if (empate) return std::nullopt;
  return escolhido;
}

}  // namespace

ResultadoRenomeacao renomear_instituicao(const std::string& atual, const std::string& novo,
                                         const comum::Segredo& senha) {
  try {
    const nlohmann::ordered_json instalacao = instalacao_em_vigor();
    const std::string fingerprint = instalacao.value("fingerprint", nlohmann::ordered_json(""))
                                        .get<std::string>();
    const std::string grupo_anterior = grupo_da_instalacao();
    switch (dados::alterar_instituicao(config_backend(), atual, novo, fingerprint)) {
      case dados::RespostaRenomeacao::aceita:
        break;
      case dados::RespostaRenomeacao::nome_em_uso:
        return {FalhaRenomeacao::nome_em_uso, {}};
      case dados::RespostaRenomeacao::recusada:
        return {FalhaRenomeacao::recusada, {}};
      case dados::RespostaRenomeacao::sem_conexao:
        return {FalhaRenomeacao::sem_conexao, {}};
    }
    const bool gravado = atualizar_instituicao_no_cache(novo);
    passar_a(grupo_anterior, novo);
    // A rename moved the group's key backup; a machine that named its
    // institution only joined it, and takes the group's key at its set-up.
    if (!atual.empty()) renomear_dono_k1(grupo_anterior, novo);
    // The group now goes by the new name: its key backup is sealed under it,
    // and a machine joining an institution takes the institution's key.
    if (!senha.vazio()) setup_k1_em_segundo_plano(senha.texto(), novo, grupo_anterior);
    if (!gravado) return {FalhaRenomeacao::arquivo, caminho_instalacao().string()};
    return {};
  } catch (const std::exception& e) {
    std::cerr << "Vorelian: the institution rename failed: " << e.what() << '\n';
    return {FalhaRenomeacao::interna, e.what()};
  }
}

std::string grupo_seguido(const std::string& grupo) {
  const std::optional<PresencaConhecida> conhecida = presenca_conhecida();
  if (conhecida && !grupo.empty() && conhecida->anterior == grupo) return conhecida->grupo;
  return grupo;
}

std::string seguir_renomeacao(const std::string& pedido) {
  const std::string grupo = grupo_seguido(pedido);
  try {
    if (grupo != pedido) {
      // Followed at an earlier start whose identity file kept the old name:
      // the new one is in force again, for the screens as for the passes.
      if (grupo_da_instalacao() == pedido) {
        atualizar_instituicao_no_cache(grupo);
        definir_instituicao_em_vigor(grupo);
      }
      return grupo;
    }
    if (grupo.empty() || !backend_lab_configurado()) return grupo;
    const std::optional<PresencaConhecida> conhecida = presenca_conhecida();
    if (!conhecida || conhecida->grupo != grupo) return grupo;
    const auto grupos = grupos_desta_maquina();
    for (const auto& [g, _] : grupos)
      if (g == grupo) return grupo;
    const std::optional<std::string> novo = grupo_mais_recente(grupos, grupo);
    if (!novo) return grupo;
    if (!atualizar_instituicao_no_cache(*novo))
      std::cerr << "Vorelian: " << caminho_instalacao().string()
                << " cannot take the institution's new name; it is in force until the program "
                   "ends\n";
    passar_a(grupo, *novo);
    renomear_dono_k1(grupo, *novo);
    std::cerr << "Vorelian: the institution was renamed on another machine; followed\n";
    std::lock_guard trava(aviso().trava);
    aviso().nome = *novo;
    return *novo;
  } catch (const std::exception&) {
    return grupo;  // asked again at the next pass, login or start
  }
}

std::optional<std::vector<Json>> ler_index_seguindo(std::string& grupo,
                                                    const std::string& ambiente) {
  grupo = grupo_seguido(grupo);
  std::optional<std::vector<Json>> index = ler_index_completo(grupo, ambiente);
  if (index && index->empty()) {
    if (std::string novo = seguir_renomeacao(grupo); novo != grupo) {
      grupo = std::move(novo);
      index = ler_index_completo(grupo, ambiente);
    }
  }
  return index;
}

std::optional<std::string> tomar_aviso_renomeacao() {
  std::lock_guard trava(aviso().trava);
  return std::exchange(aviso().nome, std::nullopt);
}

}  // namespace vorelian::sync

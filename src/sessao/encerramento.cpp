// The ending state machine; see encerramento.h.
#include "sessao/encerramento.h"

#include <algorithm>
#include <cassert>

#include "comum/python.h"

namespace vorelian::sessao {

namespace fs = std::filesystem;
using CaminhoSalvo = std::optional<fs::path>;
using Salvo = std::optional<ArquivoSalvo>;

// An origin that is not a string, such as null, gives {"experimentos", false}. Text passes through
// unchecked, even when empty, so "editor" gives {"editor", true}.
DestinoVolta destino_volta(const Json& origem) {
  if (!origem.is_string()) return {"experimentos"};
  const std::string tela = origem.get<std::string>();
  return {tela, tela == "editor"};
}

Encerramento::Encerramento(DadosEncerramento dados, TelaFim& tela, ServicosEncerramento servicos)
    : dados_(std::move(dados)), tela_(tela), servicos_(std::move(servicos)) {
  // The default saver is built here because it needs this object's data and engine. It reads
  // motor_ when called, not when created, so vincular may run after construction.
  if (!servicos_.salvar)
    servicos_.salvar = [this](const CaminhoSalvo& pasta) {
      return salvar_csv(dados_.identificacao, *motor_, dados_.pasta_configurada, pasta, fim());
    };
}

void Encerramento::vincular(MotorSessao& motor) {
  // The endings dereference motor_ without a null test, so binding must come first. The assert
  // catches a second binding only in builds that keep asserts.
  assert(!motor_);
  motor_ = &motor;
}

Json Encerramento::dados_evento() const {
  Json esquemas = Json::array();
  for (const Json& fase : motor_->fases()) {
    const Json* esq = campo(fase, "esquema");
    // A phase without the field counts as "", and each value is kept once in order of first
    // appearance: phases A, none, A give ["A", ""].
    const Json valor = esq ? *esq : Json("");
    if (std::find(esquemas.begin(), esquemas.end(), valor) == esquemas.end())
      esquemas.push_back(valor);
  }
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  // duration_cast drops the fraction, so a session of 90.9 seconds reports 90.
  return {
      {"perfil", dados_.ambiente},
      {"pre_teste", motor_->pre_teste()},
      {"num_fases", motor_->numero_fases()},
      {"esquemas", esquemas},
      {"duracao_segundos",
       duration_cast<seconds>(fim() - dados_.identificacao.inicio).count()},
      {"pontuacao_final", motor_->pontos()},
  };
}

RegistroHistorico Encerramento::registro_historico() const {
  const IdentificacaoSessao& id = dados_.identificacao;
  const Json* inst = campo(id.instalacao, "instituicao");
  const Json* numero = campo(id.instalacao, "numero_maquina");
  const Json* nome = campo(id.experimento, "nome");
  // A missing number, or one that inteiro_estrito yields no value for, becomes 1. A stored 0 is
  // also turned into 1 when the record is filled in.
  const std::int64_t numero_maquina = numero ? inteiro_estrito(*numero).value_or(1) : 1;
  std::int64_t respostas = 0;
  for (const auto& [figura, cliques] : motor_->cliques_fig()) respostas += cliques;
  // The engine's phase index counts from 0 and the record's from 1, so index 2 is stored as
  // fase_final 3.
  return {
      .instituicao = inst && inst->is_string() ? inst->get<std::string>() : "",
      .machine_id = servicos_.obter_machine_id(),
      .hostname = id.host,
      .numero_maquina = numero_maquina == 0 ? 1 : numero_maquina,
      .experimento_nome = nome && !nome->is_null() ? comum::py_str(*nome) : "",
      .ambiente = dados_.ambiente,
      .sujeito = id.participante,
      .iniciado_em = id.inicio,
      .finalizado_em = fim(),
      .total_respostas = respostas,
      .total_erros = motor_->cliques_vazia(),
      .total_reforcos = motor_->pontos(),
      .fase_final = static_cast<std::int64_t>(motor_->fase_idx()) + 1,
      .total_fases = static_cast<std::int64_t>(motor_->numero_fases()),
      .concluido = motor_->concluido(),
  };
}

void Encerramento::fixar_fim() {
  // The first call wins. Until then fim() reads the clock afresh each time, and the event, the
  // history and the saved file could carry different end times.
  if (!fim_) fim_ = servicos_.agora();
}

// The usage event always, the history record outside a pre-test. Neither may
// stop the ending, so their failures stop here. Every ending path starts here.
void Encerramento::registrar() {
  fixar_fim();
  // Building the data sits inside the try as well, and each record has its own, so a failed event
  // does not cost the history record.
  try {
    servicos_.registrar_evento(dados_evento());
  } catch (...) {
  }
  if (motor_->pre_teste()) return;
  try {
    servicos_.registrar_historico(registro_historico());
  } catch (...) {
  }
}

void Encerramento::ao_encerrar() {
  finalizar_normal();
}

void Encerramento::finalizar_normal() {
  registrar();
  if (motor_->pre_teste()) {
    tela_.perguntar_salvar(comum::enquanto_viva<bool>(sentinela_, [this](bool salvar) {
      if (!salvar) return tela_.voltar_a_origem();
      salvar_e([this](Salvo) { tela_.voltar_a_origem(); });
    }));
    // The answer comes later, so falling through would save before the operator has agreed.
    return;
  }
  // The result is ignored: giving up on the save leads to the same screen or closing as a
  // successful one.
  salvar_e([this](Salvo) {
    if (fechar_apos_salvar_)
      tela_.fechar_programa();
    else
      tela_.ir_para_encerramento();
  });
}

void Encerramento::solicitar_encerramento(bool fechar_app) {
  if (motor_->encerrado()) {
    if (fechar_app) tela_.fechar_programa();
    return;
  }
  tela_.perguntar_fechar(comum::enquanto_viva<bool>(sentinela_, [this, fechar_app](bool sim) {
    if (!sim) return;
    // The session may have ended while the question was open; a confirmed
    // close still closes.
    if (motor_->encerrado()) {
      if (fechar_app) tela_.fechar_programa();
      return;
    }
    // Set before finalizar_normal, whose save continuation reads it to choose between closing the
    // program and the closing screen.
    fechar_apos_salvar_ = fechar_app;
    motor_->parar();
    motor_->encerrar();
    finalizar_normal();
  }));
}

void Encerramento::esc_encerrar() {
  if (motor_->encerrado()) return;
  tela_.abrir_dialogo_esc(comum::enquanto_viva<bool>(sentinela_, [this](bool encerrar) {
    // The session runs on behind the dialog and may have ended by itself meanwhile. Going on would
    // then record the ending a second time.
    if (!encerrar || motor_->encerrado()) return;
    motor_->parar();
    motor_->encerrar();
    esc_salvar_e_avisar();
  }));
}

void Encerramento::esc_salvar_e_avisar() {
  registrar();
  auto salvar_e_avisar = [this] {
    salvar_e([this](Salvo salvo) {
      // No value means the user gave up after a failure, so the saved notice is skipped.
      if (!salvo) return tela_.voltar_a_origem();
      tela_.avisar_salvo(*salvo,
                         comum::enquanto_viva(sentinela_, [this] { tela_.voltar_a_origem(); }));
    });
  };
  if (!motor_->pre_teste()) return salvar_e_avisar();
  tela_.perguntar_salvar(
      comum::enquanto_viva<bool>(sentinela_, [this, salvar_e_avisar](bool salvar) {
        if (salvar)
          salvar_e_avisar();
        else
          tela_.voltar_a_origem();
      }));
}

void Encerramento::salvar_e(std::function<void(Salvo)> seguir, CaminhoSalvo pasta) {
  ArquivoSalvo salvo;
  try {
    salvo = servicos_.salvar(pasta);
  } catch (const std::exception& e) {
    return apos_falha(servicos_.mensagem_falha_salvar(e), std::move(pasta), std::move(seguir));
  }
  // Saving alone is inside the try, so an exception from here or from seguir is not mistaken for a
  // failed save and does not offer a retry.
  tela_.guardar_csv_caminho(salvo);
  seguir(salvo);
}

void Encerramento::apos_falha(std::string mensagem, CaminhoSalvo pasta,
                              std::function<void(Salvo)> seguir) {
  // The message, folder and continuation are captured by copy because the answer arrives after
  // this call has returned.
  tela_.oferecer_nova_tentativa(
      mensagem, comum::enquanto_viva<EscolhaFalha>(
                    sentinela_, [this, mensagem, pasta, seguir](EscolhaFalha escolha) {
                      switch (escolha) {
                        case EscolhaFalha::tentar_novamente:
                          return salvar_e(seguir, pasta);
                        case EscolhaFalha::desistir:
                          return seguir(std::nullopt);
                        case EscolhaFalha::outra_pasta:
                          return tela_.escolher_pasta(comum::enquanto_viva<CaminhoSalvo>(
                              sentinela_, [this, mensagem, pasta, seguir](CaminhoSalvo nova) {
                                // A chosen folder replaces the earlier one for later retries: if A
                                // fails and then B fails, trying again uses B. Cancelling the
                                // chooser repeats the question with the old message and folder.
                                if (nova)
                                  salvar_e(seguir, nova);
                                else
                                  apos_falha(mensagem, pasta, seguir);
                              }));
                      }
                    }));
}

}  // namespace vorelian::sessao

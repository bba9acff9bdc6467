// The profile screen ("perfil"), the first screen of the program and the one
// the others return to: the person says who they are (one of the four
// profiles of the classroom and research environments, or the technician),
// which starts a background synchronisation pass for that environment and
// leads to the staff login or to the participant's pseudonym. It also holds
// the exit button, the language selector and a badge announcing a newer
// program version.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

// The update badge's text for the version row `info`: the active language's
// "perfil.update_disponivel" ("⬆ v{versao}  atualização disponível") with
// its `versao_atual` ("" when missing).
std::string texto_atualizacao(const nlohmann::ordered_json& info);

class TelaPerfil : public Tela {
 public:
  explicit TelaPerfil(Contexto& app);

  // The button of each profile ("aluno", "professor", "participante",
  // "pesquisador", "tecnico").
  kit::Botao& botao_perfil(const std::string& perfil) const { return *botoes_.at(perfil); }
  kit::Botao& btn_encerrar() const { return *btn_encerrar_; }
  kit::Rotulo& lbl_upd() const { return *lbl_upd_; }

 private:
  // Writes the choice into sessao, starts the synchronisation pass of its
  // environment and moves on to "login" or "identificacao".
  void selecionar(const std::string& perfil);
  void mostrar_atualizacao();

  // Widgets of this screen, alive as long as it is.
  std::map<std::string, kit::Botao*> botoes_;
  kit::Botao* btn_encerrar_ = nullptr;
  kit::Rotulo* lbl_upd_ = nullptr;
};

}  // namespace vorelian::telas

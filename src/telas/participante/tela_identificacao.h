// The identification screen ("identificacao"): a student or a research
// participant types the pseudonym under which the coming session is run and
// recorded. Continue stores it in the session state's nome_ficticio, where it stays for
// the next participant on this machine, and opens the selection; Back returns
// to the profile screen.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

enum class ErroPseudonimo { nenhum, vazio, caractere_proibido };

struct Pseudonimo {
  std::string nome;  // trimmed; meaningful only without an error
  ErroPseudonimo erro = ErroPseudonimo::nenhum;
};

// `digitado` with the Unicode white space at both ends removed, refused when
// nothing is left or when it holds one of \ / : * ? " < > |. Any length and
// every other character, inner blanks included, are accepted.
Pseudonimo validar_pseudonimo(std::string_view digitado);

class TelaIdentificacao : public Tela {
 public:
  explicit TelaIdentificacao(Contexto& app);

  kit::Entrada& entry_nome() const { return *entry_nome_; }
  kit::Quadro& entry_frame() const { return *entry_frame_; }
  kit::Rotulo& lbl_erro() const { return *lbl_erro_; }
  kit::Rotulo& selo_ajuda() const { return *selo_ajuda_; }
  kit::Rotulo& texto_ajuda() const { return *texto_ajuda_; }
  kit::Botao& btn_voltar() const { return *btn_voltar_; }
  kit::Botao& btn_continuar() const { return *btn_continuar_; }

 private:
  // Continue and Return: stores an accepted pseudonym and opens "selecao";
  // otherwise shows why it was refused.
  void continuar();
  void mostrar_erro(const std::string& texto);

  // Widgets of this screen, alive as long as it is.
  kit::Entrada* entry_nome_ = nullptr;
  kit::Quadro* entry_frame_ = nullptr;
  kit::Rotulo* lbl_erro_ = nullptr;
  kit::Rotulo* selo_ajuda_ = nullptr;
  kit::Rotulo* texto_ajuda_ = nullptr;
  kit::Botao* btn_voltar_ = nullptr;
  kit::Botao* btn_continuar_ = nullptr;
};

}  // namespace vorelian::telas

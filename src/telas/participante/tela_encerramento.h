// The closing screen ("encerramento"), the last screen of a regular session
// of a student or a participant: names the experiment, shows the pseudonym
// and where the results file was saved, thanks the participant and leads back
// to the selection for the next session. It shows no points.
#pragma once

#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

struct LinhaEncerramento {
  kit::Rotulo& rotulo;
  kit::Rotulo& valor;
};

// Adds to the card `pai` one row, `rotulo` then `valor` (bold, in
// `cor_valor`, wrapped beyond 500 pixels onto at most 3 lines, a longer one
// cut in its middle), with a 1-pixel separator under it;
// `sh` sets the gap above the row and above the separator.
LinhaEncerramento linha_encerramento(kit::Widget& pai, const std::string& rotulo,
                                     const std::string& valor, int font_size, int sh,
                                     const std::string& cor_valor = kit::CORES.texto);

class TelaEncerramento : public Tela {
 public:
  explicit TelaEncerramento(Contexto& app);

  // The card's rows, from the top.
  const std::vector<LinhaEncerramento>& linhas() const { return linhas_; }
  kit::Rotulo& nome_experimento() const { return *nome_experimento_; }
  kit::Botao& btn_encerrar() const { return *btn_encerrar_; }
  // The warning that the configured results folder was refused; null when
  // it was not.
  kit::Rotulo* aviso_pasta() const { return aviso_pasta_; }

 private:
  // Widgets of this screen, alive as long as it is.
  std::vector<LinhaEncerramento> linhas_;
  kit::Rotulo* nome_experimento_ = nullptr;
  kit::Botao* btn_encerrar_ = nullptr;
  kit::Rotulo* aviso_pasta_ = nullptr;
};

}  // namespace vorelian::telas

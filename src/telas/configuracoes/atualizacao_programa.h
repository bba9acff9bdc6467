// The user's side of a program update, shared by the screens that offer one
// (the technician screen and the experiments screen): the confirmation
// dialog before a download, and one controller that runs the rest the same
// way on both: the download of the offer (atualizacao::pedido_atualizacao
// decides the addresses and the file name), its progress on the screen's
// button, the start of the replacement step once a verified release is
// prepared, which closes the program, and a failure told in the user's
// language with the screen given back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "atualizacao/instalador.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/tk/vida.h"
#include "telas/configuracoes/dialogo_configuracoes.h"
#include "telas/quadro/contexto.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

struct ConfirmacaoUpdate {
  kit::JanelaDialogo& janela;
  kit::Botao& ok;
  kit::Botao& cancelar;
};

// The 440 x 250 confirmation for version `versao`, centred on the screen,
// topmost, taking the input grab 100 ms after it opens; the root window's
// topmost flag is left as it is. OK closes it and then runs `ao_confirmar`
// while `dono` lives; cancel and the close box only close it.
ConfirmacaoUpdate abrir_confirmacao_update(Contexto& app, const tk::Vida& dono,
                                           const std::string& versao,
                                           std::function<void()> ao_confirmar);

// The user's text for a failed update: what happened (the download did not
// come, it came and was refused, or it could not be installed), a colon and
// a line break, why, in the active language; then what was refused, or the
// client's or file system's own description in brackets when there is one
// and nothing more telling. Values are shortened (encurtar_para_caixa).
std::string texto_erro_update(const atualizacao::ErroAtualizacao& erro);

// What the last start did about an update (atualizacao::tomar_aviso), told
// once in a message box: the new version in place, an update undone or left
// to finish, an untrusted one set aside. Nothing when there is nothing to
// tell.
void avisar_atualizacao_da_partida();

// Before the program's window exists: tells the user, in the language of
// the settings, that another start of this installation is updating it
// (`atualizando`: atualizacao::Partida::ocupada) or that another program
// holds it (atualizacao::Partida::bloqueada), and what to do.
void avisar_instalacao_ocupada(bool atualizando);

// A placeholder's value as a message box shows it: one longer than
// LIMITE_VALOR_CAIXA code points keeps its start and its end around "…".
inline constexpr size_t LIMITE_VALOR_CAIXA = 120;
std::string encurtar_para_caixa(const std::string& valor);

// Starts the replacement of the installed program by `versao` and closes
// the program once the user has read the notice (which says so when other
// programs of the installation must end first). When the prepared release
// is gone, or when the step cannot start, a message box says so and the
// program stays open; false then.
bool executar_instalador(Contexto& app, const atualizacao::VersaoPreparada& versao);

// What differs between the screens that offer an update.
struct FaceAtualizacao {
  // The button that carries the download's texts; null when the screen has
  // none. Asked again at every change.
  std::function<kit::Botao*()> botao;
  // Locks (true) or unlocks the screen's navigation around a download; may
  // be empty.
  std::function<void(bool travar)> travar;
  // Makes the button usable again after a failure.
  std::function<void(kit::Botao& botao)> restaurar;
  // Translation key of the button's text once the release is ready; empty:
  // the last progress text stays.
  std::string texto_pronto;
};

// One screen's update flow. It belongs to `tela`: the 1.5 s wait before the
// replacement starts is the screen's timer, the download's results reach
// it only while the screen lives, and its end cancels a running download.
// States of the button: offered → downloading (disabled, "Baixando...",
// then the progress, at the width it had when offered; navigation locked) → ready (disabled; texto_pronto)
// → the program closes; or → after a failure (restaurar, navigation
// unlocked, the error box). A press while a download runs changes nothing.
class ControleAtualizacao {
 public:
  ControleAtualizacao(Tela& tela, atualizacao::TelaOferta origem, FaceAtualizacao face)
      : tela_(tela), origem_(origem), face_(std::move(face)) {}
  ~ControleAtualizacao();
  ControleAtualizacao(const ControleAtualizacao&) = delete;
  ControleAtualizacao& operator=(const ControleAtualizacao&) = delete;

  // The confirmation for `oferta`, whose OK downloads it; none when the
  // offer has no address.
  std::optional<ConfirmacaoUpdate> confirmar(const OfertaUpdate& oferta);
  // Downloads `oferta`; nothing while a download runs or without an address.
  void iniciar(const OfertaUpdate& oferta);
  bool em_andamento() const { return em_andamento_; }

 private:
  void configurar(const kit::OpcoesBotao& opcoes);
  void concluido(const atualizacao::VersaoPreparada& versao);
  void falhou(const atualizacao::ErroAtualizacao& erro);
  // The navigation unlocked and the button usable again.
  void devolver();

  Tela& tela_;
  atualizacao::TelaOferta origem_;
  FaceAtualizacao face_;
  bool em_andamento_ = false;
  std::shared_ptr<atualizacao::Download> download_;  // the last one started
};

}  // namespace vorelian::telas

// The system dialogs (file and folder choosers, message boxes) behind one
// interface, so that tests can answer them from a script.
//
// The program uses dialogos(), which is the Tk implementation unless a test
// put another in place with trocar_dialogos(). Every call waits for the
// answer, running the event loop meanwhile. UI thread only.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plataforma/tk/widget.h"

namespace vorelian::tk {

// A filter of the file chooser: "Imagens" with {"*.png", "*.jpg"}.
struct TipoArquivo {
  std::string rotulo;
  std::vector<std::string> padroes;
};

struct PedidoArquivo {
  std::string titulo;
  std::vector<TipoArquivo> tipos;  // in the order shown; empty: every file
  std::string pasta_inicial;       // empty: the chooser's own choice
  std::string nome_inicial;        // save only
  std::string extensao_padrao;     // save only: ".csv" added when none is typed
  Widget pai;                      // empty: the root window
};

struct PedidoPasta {
  std::string titulo;
  std::string pasta_inicial;
  Widget pai;
};

enum class Icone { info, aviso, erro, pergunta };
enum class Botoes { ok, ok_cancelar, sim_nao, sim_nao_cancelar, repetir_cancelar };
enum class Resposta { ok, cancelar, sim, nao, repetir };

struct PedidoMensagem {
  std::string titulo;
  std::string mensagem;
  Icone icone = Icone::info;
  Botoes botoes = Botoes::ok;
  Widget pai;
  std::optional<Resposta> padrao{};  // the default button; empty: the box's own (the first)
};

class Dialogos {
 public:
  virtual ~Dialogos() = default;
  // Existing files chosen (several allowed), in the chooser's order; empty
  // when cancelled.
  virtual std::vector<std::string> abrir_arquivos(const PedidoArquivo& pedido) = 0;
  // One existing file; empty when cancelled.
  virtual std::string abrir_arquivo(const PedidoArquivo& pedido) = 0;
  // The path to write; empty when cancelled.
  virtual std::string salvar_arquivo(const PedidoArquivo& pedido) = 0;
  // The folder chosen; empty when cancelled.
  virtual std::string escolher_pasta(const PedidoPasta& pedido) = 0;
  // The button pressed; closing the box counts as cancelar (or nao / ok
  // when the box has no cancel button).
  virtual Resposta mensagem(const PedidoMensagem& pedido) = 0;
};

// The dialogs on screen: Ttk file and folder choosers, themed dark, and Tk's
// message boxes.
class DialogosTk : public Dialogos {
 public:
  std::vector<std::string> abrir_arquivos(const PedidoArquivo& pedido) override;
  std::string abrir_arquivo(const PedidoArquivo& pedido) override;
  std::string salvar_arquivo(const PedidoArquivo& pedido) override;
  std::string escolher_pasta(const PedidoPasta& pedido) override;
  Resposta mensagem(const PedidoMensagem& pedido) override;
};

// Answers from a script, in order, and keeps every request for checks. With
// no scripted answer left, a dialog is cancelled.
class DialogosRoteiro : public Dialogos {
 public:
  using Pedido = std::variant<PedidoArquivo, PedidoPasta, PedidoMensagem>;

  void responder_arquivos(std::vector<std::string> caminhos);  // for abrir_arquivos
  void responder_caminho(std::string caminho);  // abrir_arquivo, salvar_arquivo, escolher_pasta
  void responder(Resposta resposta);            // mensagem

  const std::vector<Pedido>& pedidos() const { return pedidos_; }

  std::vector<std::string> abrir_arquivos(const PedidoArquivo& pedido) override;
  std::string abrir_arquivo(const PedidoArquivo& pedido) override;
  std::string salvar_arquivo(const PedidoArquivo& pedido) override;
  std::string escolher_pasta(const PedidoPasta& pedido) override;
  Resposta mensagem(const PedidoMensagem& pedido) override;

 private:
  std::string proximo_caminho();
  std::deque<std::vector<std::string>> arquivos_;
  std::deque<std::string> caminhos_;
  std::deque<Resposta> respostas_;
  std::vector<Pedido> pedidos_;
};

// The colours of Tk's own dialogs (choosers, message boxes) by role, as Tk
// colour names or "#RRGGBB". The widget kit gives its theme's; until then
// they are these.
struct CoresDialogos {
  std::string fundo = "gray18";           // windows, buttons, menus
  std::string campo = "gray14";           // entries, lists, troughs
  std::string texto = "gray85";
  std::string texto_apagado = "gray50";   // disabled
  std::string selecao = "#1565C0";        // selected rows and text
  std::string texto_selecao = "gray90";
  std::string borda = "gray30";
  std::string claro = "gray22";           // headings, raised edges
  std::string ativo = "gray25";           // under the pointer
  std::string pressionado = "gray35";
};

// Colours Tk's own dialogs from now on, those loaded included. UI thread only.
void cores_dialogos(CoresDialogos cores);

// The chooser's own texts ("Location") and what the program's language
// shows for each.
using TextosEscolhedor = std::vector<std::pair<std::string, std::string>>;

// The language of Tk's own dialogs (message boxes, choosers) from the
// program's language code ("pt", "en", "es"): Tk's message catalogues follow
// it, those already loaded included, and the choosers show `textos`, which
// the program's catalogues give in every language it offers. UI thread only.
void idioma_dialogos(std::string_view idioma, TextosEscolhedor textos);

// The dialogs the program uses.
Dialogos& dialogos();
// Puts `novos` in place and returns the previous ones (tests).
std::unique_ptr<Dialogos> trocar_dialogos(std::unique_ptr<Dialogos> novos);

// File patterns as the X11 choosers need them: they match case-sensitively,
// so each pattern comes with its upper-case form, and "*.*" (which would hide
// names without a dot) becomes "*".
std::vector<std::string> padroes_x11(const std::vector<std::string>& padroes);

}  // namespace vorelian::tk

// The dialogs slot, the scripted dialogs and the X11 file patterns.
#include "plataforma/tk/dialogos.h"

#include <algorithm>

namespace vorelian::tk {
namespace {

// Holds the current Dialogos and implements the scripted one. Each scripted dialog records its
// request first, then takes the oldest answer from the queue for its kind. The three dialogs that
// return a single path share one queue, so their answers must be queued in the order of the calls.
std::unique_ptr<Dialogos>& slot() {
  static std::unique_ptr<Dialogos> atual = std::make_unique<DialogosTk>();
  return atual;
}

template <class T>
T retirar(std::deque<T>& fila, T se_vazia) {
  if (fila.empty()) return se_vazia;
  T r = std::move(fila.front());
  fila.pop_front();
  return r;
}

}  // namespace

// The reference is valid only while that object lives, so fetch it again after trocar_dialogos().
Dialogos& dialogos() {
  return *slot();
}

std::unique_ptr<Dialogos> trocar_dialogos(std::unique_ptr<Dialogos> novos) {
  // `novos` leaves with the previous object, now the caller's; it must not come in null, as
  // dialogos() dereferences the slot unchecked.
  std::swap(slot(), novos);
  return novos;
}

std::vector<std::string> padroes_x11(const std::vector<std::string>& padroes) {
  std::vector<std::string> r;
  auto juntar = [&r](std::string p) {
    // First occurrence wins: {"*.png", "*.PNG", "*.*"} gives "*.png", "*.PNG", "*".
    if (std::find(r.begin(), r.end(), p) == r.end()) r.push_back(std::move(p));
  };
  for (const std::string& p : padroes) {
    if (p == "*.*" || p == "*") {
      juntar("*");
      continue;
    }
    juntar(p);
    std::string maiusculo = p;
    // Only ASCII letters change, so the bytes of a multibyte UTF-8 character stay intact.
    std::transform(maiusculo.begin(), maiusculo.end(), maiusculo.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
    juntar(std::move(maiusculo));
  }
  return r;
}

void DialogosRoteiro::responder_arquivos(std::vector<std::string> caminhos) {
  arquivos_.push_back(std::move(caminhos));
}
void DialogosRoteiro::responder_caminho(std::string caminho) {
  caminhos_.push_back(std::move(caminho));
}
void DialogosRoteiro::responder(Resposta resposta) {
  respostas_.push_back(resposta);
}

std::string DialogosRoteiro::proximo_caminho() {
  return retirar(caminhos_, std::string());
}

std::vector<std::string> DialogosRoteiro::abrir_arquivos(const PedidoArquivo& pedido) {
  pedidos_.emplace_back(pedido);
  return retirar(arquivos_, std::vector<std::string>());
}
std::string DialogosRoteiro::abrir_arquivo(const PedidoArquivo& pedido) {
  pedidos_.emplace_back(pedido);
  return proximo_caminho();
}
std::string DialogosRoteiro::salvar_arquivo(const PedidoArquivo& pedido) {
  pedidos_.emplace_back(pedido);
  return proximo_caminho();
}
std::string DialogosRoteiro::escolher_pasta(const PedidoPasta& pedido) {
  pedidos_.emplace_back(pedido);
  return proximo_caminho();
}
Resposta DialogosRoteiro::mensagem(const PedidoMensagem& pedido) {
  pedidos_.emplace_back(pedido);
  // Used when no answer is queued: a yes/no box has no cancel button, so it gives nao.
  Resposta fechar = pedido.botoes == Botoes::ok        ? Resposta::ok
                    : pedido.botoes == Botoes::sim_nao ? Resposta::nao
                                                       : Resposta::cancelar;
  return retirar(respostas_, fechar);
}

}  // namespace vorelian::tk

// Tk on the test's own X server; see tk_x.h.
#include "plataforma/tk/apoio/tk_x.h"

#include <tk.h>

#include <cstdlib>
#include <map>

#include "plataforma/tk/comandos.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"

namespace vorelian::teste {
namespace {

// The server under `gerenciador` ("": bare), started on first use; DISPLAY
// names it afterwards.
ServidorX& servidor_do_processo(const std::string& gerenciador) {
  static std::map<std::string, std::unique_ptr<ServidorX>> servidores;
  auto& s = servidores[gerenciador];
  if (!s) s = std::make_unique<ServidorX>(1280, 800, gerenciador);
  setenv("DISPLAY", s->nome().c_str(), 1);
  return *s;
}

// One server per window manager serves the whole process: a case "under
// openbox" after openbox died would run bare and pass. The case that killed
// it fails too.
void exigir_gerenciador(ServidorX& x, const std::string& gerenciador) {
  if (!x.gerenciador_ativo()) ADD_FAILURE() << gerenciador << " no longer runs";
}

}  // namespace

TesteTkNoX::TesteTkNoX()
    : x(servidor_do_processo(GetParam())), interpretador_(std::make_unique<tk::Interpretador>()) {
  exigir_gerenciador(x, GetParam());
}

TesteTkNoX::~TesteTkNoX() {
  interpretador_.reset();
  exigir_gerenciador(x, GetParam());
}

Retangulo TesteTkNoX::onde(const tk::Widget& w) {
  tk::update_idletasks();
  const auto medida = [&w](const char* nome) {
    return static_cast<int>(tk::chamar("winfo", nome, w).inteiro());
  };
  return {medida("rootx"), medida("rooty"), medida("width"), medida("height")};
}

void TesteTkNoX::clicar(const tk::Widget& w) {
  x.clicar(onde(w));
  assentar();
}

void TesteTkNoX::assentar() {
  // The input side's clicks and keys have reached the server when clicar
  // and digitar return: their events are on Tk's connection now.
  tk::update();
  Tcl_Interp* interp = tk::interp_da_interface();
  XSync(Tk_Display(Tk_MainWindow(interp)), False);
  tk::update();
}

bool TesteTkNoX::tem_o_foco_x(const tk::Widget& janela) {
  Tcl_Interp* interp = tk::interp_da_interface();
  const Tk_Window w = Tk_NameToWindow(interp, janela.caminho().c_str(), Tk_MainWindow(interp));
  if (w == nullptr || Tk_WindowId(w) == None) return false;
  Window raiz = None, moldura = None, *filhos = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(Tk_Display(w), Tk_WindowId(w), &raiz, &moldura, &filhos, &n)) return false;
  if (filhos) XFree(filhos);
  const unsigned long foco = x.foco();
  return foco == moldura || foco == Tk_WindowId(w);
}

bool TesteTkNoX::digitar_em(const tk::Widget& w, const std::string& texto,
                            const std::string& esperado) {
  assentar();
  x.digitar(texto);
  return rodar_ate([&] { return w.exists() && w("get").texto() == esperado; });
}

void TesteTkNoX::tela_cheia_sem_moldura(const tk::Widget& janela) {
  tk::chamar("wm", "overrideredirect", janela, true);
  tk::chamar("wm", "geometry", janela, "1280x800+0+0");
  tk::chamar("wm", "deiconify", janela);
  mostrar(janela);
}

void seguir(std::shared_ptr<std::vector<Passo>> passos, std::function<void()> desistir, size_t i,
            std::chrono::steady_clock::time_point fim) {
  if (i == passos->size()) return;
  tk::after(tk::raiz(), 50, [=] {
    if ((*passos)[i].pronto()) {
      (*passos)[i].fazer();
      seguir(passos, desistir, i + 1);
    } else if (std::chrono::steady_clock::now() > fim) {
      ADD_FAILURE() << "step " << i << " never became possible";
      desistir();
    } else {
      seguir(passos, desistir, i, fim);
    }
  });
}

}  // namespace vorelian::teste

// Entry point. In this order: an update of the program files that is due, or
// that a crash cut short, is finished before any module or data file is read
// (which may restart the process as the version now installed; while another
// start of the installation does that for longer than the wait, the user is
// told so and the program ends); every error
// that escapes start-up or the event loop is caught here and recorded as a
// crash; the program's own fonts are
// registered for this process; fonts made without a family become "Inter";
// the root window runs the start-up; the event loop runs until that window
// is destroyed. The toolkit starts before any other thread does: opening the
// input method, libX11 reads its compose table a character at a time through
// stdio, and in a process with threads every such read takes a lock (tens of
// milliseconds per start). The start-up services follow at once: their
// worker threads decode pictures and query the hardware while the fonts are
// registered and the first screen is built.
//
// The process ends with _Exit: detached workers (the usage-event sender, the
// presence report, the version check) may still run, and static destructors
// must not run under them. The thumbnail pool is drained first.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "atualizacao/partida.h"
#include "fundacao/base.h"
#include "plataforma/kit/fonte.h"
#include "plataforma/sistema/fontes.h"
#include "plataforma/tk/interpretador.h"
#include "shell/registro_crash.h"
#include "shell/vorelian_app.h"
#include "telas/configuracoes/atualizacao_programa.h"
#include "telas/quadro/recursos_editor.h"

namespace {

using namespace vorelian;

[[noreturn]] void terminar(int codigo) {
  std::fflush(nullptr);
  std::_Exit(codigo);
}

[[noreturn]] void terminar_com_crash(std::string_view tipo, std::string_view mensagem) {
  registrar_crash(tipo, mensagem);
  std::fprintf(stderr, "Vorelian: unhandled error (%s): %.*s\n",
               tipo.empty() ? "unknown" : std::string(tipo).c_str(),
               static_cast<int>(mensagem.size()), mensagem.data());
  terminar(1);
}

void carregar_fontes() {
  sistema::registrar_fontes_privadas(PASTA_BASE() / "dados" / "fontes");
}

}  // namespace

int main(int /*argc*/, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("Vorelian needs a graphical display (DISPLAY is not set).\n", stderr);
    return 1;
  }
  const atualizacao::Partida partida = atualizacao::retomar_na_partida(PASTA_BASE(), argv);
  try {
    tk::Interpretador interpretador;  // first: see above
    if (partida != atualizacao::Partida::seguir) {
      // Its files may be being replaced: none is read beyond what the box needs.
      telas::avisar_instalacao_ocupada(partida == atualizacao::Partida::ocupada);
      terminar(0);
    }
    ServicosPartida servicos = servicos_padrao();  // starts work that needs no toolkit
    carregar_fontes();
    kit::definir_familia_padrao("Inter");
    {
      VorelianApp app(std::move(servicos));
      interpretador.executar();
    }
    telas::THUMB_EXECUTOR().encerrar();
  } catch (const std::exception& erro) {
    terminar_com_crash(nome_tipo(erro), erro.what());
  } catch (...) {
    terminar_com_crash("", "");
  }
  terminar(0);
}

// Test helpers for code that runs on Tk: a fixture with a fresh interpreter,
// generated input (clicks, keys, wheel), running the loop until a condition
// holds or some time has passed, and screenshots written as PNG files under
// the build folder for a person to look at.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/widget.h"
#include "suporte/pastas_teste.h"

namespace vorelian::teste {

using namespace std::chrono_literals;

// Private folders plus an interpreter made for each test; the root window is
// shown so that widgets can be mapped.
class TesteComTk : public TesteComPastas {
 protected:
  TesteComTk();
  std::unique_ptr<tk::Interpretador> interpretador_;
};

// Runs the loop until `janela` is viewable (at most 5 s), then draws it.
void mostrar(const tk::Widget& janela);

// Press and release of `botao` at (x, y) of `w`; the centre when x < 0.
void clicar(const tk::Widget& w, int x = -1, int y = -1, int botao = 1);
// The same events, handled at once, with no turn of the event loop after
// them: no timer runs before the caller looks at what the press changed.
void clicar_sem_rodar(const tk::Widget& w, int x = -1, int y = -1, int botao = 1);
// Press and release of the key `keysym` ("Return", "Escape", "a") in `w`,
// which gets the focus first.
void teclar(const tk::Widget& w, std::string_view keysym);
// Wheel steps over `w`: positive scrolls up (X11 buttons 4 and 5).
void rolar(const tk::Widget& w, int passos);

// Runs the event loop until `condicao` holds or `limite` passes; returns
// whether it held.
bool rodar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite = 5s);
// Runs the event loop for `duracao`.
void rodar_por(std::chrono::milliseconds duracao);
// Runs `fn` from the event loop once the window `caminho` is on screen; a
// dialog that runs its own loop until answered gets its answer so.
void quando_visivel(const std::string& caminho, std::function<void()> fn);

// Whether the window manager is offered an icon for the top-level `janela`
// (_NET_WM_ICON on Tk's wrapper window, which exists once it has mapped).
// Runs no event.
bool tem_icone(const tk::Widget& janela);

// What `janela` shows, as packed RGB rows. Throws std::runtime_error when
// the window is not mapped.
std::vector<uint8_t> pixels_da_tela(const tk::Widget& janela);
// The colour image `nome` shows at (x, y), as "r g b" (0..255), read back
// from a window of its own that shows it: for any type of image. Runs the
// event loop.
std::string cor_na_imagem(const std::string& nome, int x, int y);
// Writes what `janela` shows to pasta_artefatos()/<nome>.png and returns the
// path. Throws std::runtime_error when the window is not mapped.
std::filesystem::path capturar_tela(const tk::Widget& janela, std::string_view nome);

}  // namespace vorelian::teste

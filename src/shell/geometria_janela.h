// The size the root window takes as a plain window: what a window manager
// gives back when the maximised window is restored must fit the screen, or
// the window's frame and its bottom bar are off it.
#pragma once

#include <string>

namespace vorelian {

// Tk's geometry ("WxH+X+Y") of the window as a plain window on a `sw` x `sh`
// screen: four fifths of the screen each way, at least the minimum
// `min_largura` x `min_altura` and at most the screen, centred.
std::string geometria_normal(int sw, int sh, int min_largura, int min_altura);

}  // namespace vorelian

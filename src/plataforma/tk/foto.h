// Tk photo images made from pixel buffers (the imaging layer decodes and
// scales; this puts the result on screen).
//
// A Foto owns its Tk image (a photo, or an opaque image). Tk images live on
// the UI thread, so one released on another thread has its deletion posted
// there.
#pragma once

#include <cstdint>
#include <string>

#include "plataforma/tk/obj.h"

struct Tcl_Interp;

namespace vorelian::tk {

class Foto {
 public:
  Foto() = default;  // no image
  // Copies `largura` x `altura` pixels of packed RGB (3 bytes) or RGBA (4
  // bytes) rows; `passo` is the bytes from one row to the next (0: packed).
  // UI thread only. Throws ErroTcl when Tk cannot make the image (memory).
  static Foto de_rgb(const uint8_t* pixels, int largura, int altura, int passo = 0);
  static Foto de_rgba(const uint8_t* pixels, int largura, int altura, int passo = 0);
  // An opaque picture for widgets to show (`largura` x `altura` packed RGB):
  // an image of our own type on a TrueColor screen (imagem_opaca.h), cheaper
  // to put on screen than a photo; a photo on any other screen. Not for
  // what only a photo can be (window icons).
  static Foto opaca(const uint8_t* rgb, int largura, int altura);

  Foto(Foto&& outra) noexcept;
  Foto& operator=(Foto&& outra) noexcept;
  Foto(const Foto&) = delete;
  Foto& operator=(const Foto&) = delete;
  ~Foto();

  bool vazia() const { return nome_.empty(); }
  const std::string& nome() const { return nome_; }  // for -image options
  operator Obj() const { return Obj(nome_); }
  int largura() const { return largura_; }
  int altura() const { return altura_; }

  // Converts the photo for the screen now and keeps that copy (Tk's
  // per-display instance, a server pixmap) while this object lives. Tk drops
  // it whenever no widget shows the photo, so a picture shown, hidden and
  // shown again is converted anew each time: hours-long sessions that show
  // the same pictures every few seconds keep it instead. UI thread only.
  void manter_convertida();

 private:
  static Foto de_bloco(const uint8_t* pixels, int largura, int altura, int passo, int canais);
  void liberar();
  std::string nome_;  // empty when there is no image
  int largura_ = 0, altura_ = 0;
  void* convertida_ = nullptr;  // the Tk_Image held by manter_convertida()
  Tcl_Interp* interp_convertida_ = nullptr;
};

}  // namespace vorelian::tk

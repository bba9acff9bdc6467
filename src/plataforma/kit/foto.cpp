// Photos from pixel buffers; see foto.h.
#include "plataforma/kit/foto.h"

#include <tk.h>

#include "plataforma/tk/interpretador.h"

namespace vorelian::kit {

// Creates an empty photo under a name Tk picks, then copies the whole pixel buffer into it through
// Tk's C interface.
std::string criar_foto(const uint8_t* pixels, int largura, int altura, int bytes_por_pixel) {
  const std::string nome = tk::chamar("image", "create", "photo").texto();
  Tcl_Interp* interp = tk::interp_da_interface();
  Tk_PhotoHandle foto = Tk_FindPhoto(interp, nome.c_str());
  Tk_PhotoImageBlock bloco{};
  bloco.pixelPtr = const_cast<unsigned char*>(pixels);
  bloco.width = largura;
  bloco.height = altura;
  // Rows follow each other without padding: 10 RGB pixels take 30 bytes.
  bloco.pitch = largura * bytes_por_pixel;
  bloco.pixelSize = bytes_por_pixel;
  bloco.offset[0] = 0;
  bloco.offset[1] = 1;
  bloco.offset[2] = 2;
  // An alpha offset past the pixel means "opaque" to Tk.
  bloco.offset[3] = bytes_por_pixel == 4 ? 3 : bytes_por_pixel;
  // The SET rule stores alpha as given instead of blending with what the photo held.
  if (foto == nullptr || Tk_PhotoPutBlock(interp, foto, &bloco, 0, 0, largura, altura,
                                          TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    // The caller never learns the name on failure, so the photo is deleted here.
    tk::chamar("image", "delete", nome);
    throw tk::ErroTcl("photo " + nome + ": " + Tcl_GetStringResult(interp));
  }
  return nome;
}

}  // namespace vorelian::kit

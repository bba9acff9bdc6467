// Photo images through Tk_PhotoPutBlock; see foto.h.
#include "plataforma/tk/foto.h"

#include <utility>

#include "plataforma/tk/imagem_opaca.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {

Foto Foto::de_rgb(const uint8_t* pixels, int largura, int altura, int passo) {
  return de_bloco(pixels, largura, altura, passo, 3);
}

Foto Foto::de_rgba(const uint8_t* pixels, int largura, int altura, int passo) {
  return de_bloco(pixels, largura, altura, passo, 4);
}

Foto Foto::opaca(const uint8_t* rgb, int largura, int altura) {
  // An empty size takes the photo path because criar_imagem_opaca throws on it, while de_bloco
  // makes an empty photo.
  if (largura <= 0 || altura <= 0 || !tela_mostra_imagem_opaca()) {
    return de_rgb(rgb, largura, altura);
  }
  Foto foto;
  foto.nome_ = criar_imagem_opaca(rgb, largura, altura);
  foto.largura_ = largura;
  foto.altura_ = altura;
  return foto;
}

Foto Foto::de_bloco(const uint8_t* pixels, int largura, int altura, int passo, int canais) {
  Nucleo& n = nucleo_exigido();
  Foto foto;
  // The name is stored before any step that can throw, so that unwinding finds an image to delete.
  foto.nome_ = chamar("image", "create", "photo").texto();
  foto.largura_ = largura;
  foto.altura_ = altura;
  Tk_PhotoHandle handle = Tk_FindPhoto(n.interp, foto.nome_.c_str());
  Tk_PhotoImageBlock bloco{};
  bloco.pixelPtr = const_cast<unsigned char*>(pixels);
  bloco.width = largura;
  bloco.height = altura;
  bloco.pixelSize = canais;
  // With `passo` 0 a 10-pixel RGB row advances 30 bytes, an RGBA one 40.
  bloco.pitch = passo > 0 ? passo : largura * canais;
  bloco.offset[0] = 0;
  bloco.offset[1] = 1;
  bloco.offset[2] = 2;
  bloco.offset[3] = canais == 4 ? 3 : 0;  // 0 here: no alpha channel
  // A zero width or height still sets the photo's size but puts no pixels.
  if (Tk_PhotoSetSize(n.interp, handle, largura, altura) != TCL_OK ||
      (largura > 0 && altura > 0 &&
       Tk_PhotoPutBlock(n.interp, handle, &bloco, 0, 0, largura, altura, TK_PHOTO_COMPOSITE_SET) !=
           TCL_OK)) {
    throw ErroTcl(Obj::de(Tcl_GetObjResult(n.interp)).texto());  // ~Foto deletes the image
  }
  return foto;
}

// The source is left with an empty name, which makes its destructor do nothing; its sizes stay as
// they were.
Foto::Foto(Foto&& outra) noexcept
    : nome_(std::exchange(outra.nome_, {})),
      largura_(outra.largura_),
      altura_(outra.altura_),
      convertida_(std::exchange(outra.convertida_, nullptr)),
      interp_convertida_(std::exchange(outra.interp_convertida_, nullptr)) {}

Foto& Foto::operator=(Foto&& outra) noexcept {
  // Moving onto itself would otherwise delete the image in liberar and keep nothing.
  if (this != &outra) {
    liberar();
    nome_ = std::exchange(outra.nome_, {});
    largura_ = outra.largura_;
    altura_ = outra.altura_;
    convertida_ = std::exchange(outra.convertida_, nullptr);
    interp_convertida_ = std::exchange(outra.interp_convertida_, nullptr);
  }
  return *this;
}

// A second call returns early, and after a failed one the handle stays null, so a later call tries
// again.
void Foto::manter_convertida() {
  if (nome_.empty() || convertida_) return;
  Nucleo& n = nucleo_exigido();
  // Any window of the display and colormap the screens use shares the copy.
  convertida_ = Tk_GetImage(
      n.interp, Tk_MainWindow(n.interp), nome_.c_str(),
      [](ClientData, int, int, int, int, int, int) {}, nullptr);
  // liberar compares this with the current interpreter and frees the handle only if they match.
  if (convertida_) interp_convertida_ = n.interp;
}

Foto::~Foto() {
  liberar();
}

void Foto::liberar() {
  if (nome_.empty()) return;
  std::string nome = std::exchange(nome_, {});
  // The closure owns copies of all it needs, since it may run after this Foto is gone.
  auto apagar = [nome, convertida = std::exchange(convertida_, nullptr),
                 interp = std::exchange(interp_convertida_, nullptr)] {
    if (Nucleo* n = nucleo()) {
      // The held instance goes first, then the image itself.
      if (convertida && n->interp == interp) Tk_FreeImage(static_cast<Tk_Image>(convertida));
      Obj args[] = {"image", "delete", nome};
      Tcl_Obj* objv[] = {args[0].get(), args[1].get(), args[2].get()};
      // A failed delete is ignored, and the reset below clears its message from the interpreter.
      Tcl_EvalObjv(n->interp, 3, objv, TCL_EVAL_GLOBAL);
      Tcl_ResetResult(n->interp);
    }
  };
  if (na_thread_da_interface()) {
    apagar();
  } else {
    postar_sem_dono(std::move(apagar));
  }
}

}  // namespace vorelian::tk

// A small program for the module tests: it calls one function of the imaging
// layer and one of the HTTP layer (to a closed loopback port) and prints how
// each went, so a test can run it beside its modules, without them, or beside
// damaged ones, and see the layers' own errors instead of a crash.
#include <cstdio>

#include "plataforma/http/cliente.h"
#include "plataforma/imagem/imagem.h"

int main() {
  using namespace vorelian;
  try {
    const auto jpeg = imagem::codificar_jpeg(imagem::ImagemRgb::preenchida({4, 3}, {9, 8, 7}), 90);
    std::printf("imagem: %zu bytes\n", jpeg.size());
  } catch (const imagem::ErroImagem& erro) {
    std::printf("imagem: ErroImagem: %s\n", erro.what());
  }
  try {
    http::enviar(
        {.url = "http://127.0.0.1:1/", .prazo = http::Prazo::total(std::chrono::seconds(5))});
    std::printf("http: answered\n");
  } catch (const http::ErroHttp& erro) {
    std::printf("http: ErroHttp: %s\n", erro.what());
  }
  return 0;
}

// The one symbol the imaging module exports: its table of functions.
#include "plataforma/imagem/modulo/vips_interno.h"
#include "plataforma/imagem/modulo_imagem.h"

extern "C" {
// Gathers the module's entry points in one constant table of function pointers.
extern const vorelian::imagem::TabelaImagem vorelian_modulo_imagem;
// A namespace-scope const has internal linkage by default; the extern declaration before it is
// what makes the symbol visible to the linker.
const vorelian::imagem::TabelaImagem vorelian_modulo_imagem{
    .iniciar = vorelian::imagem::interno::iniciar_vips,
    .abrir_rgb = vorelian::imagem::interno::abrir_rgb,
    .ler_tamanho = vorelian::imagem::interno::ler_tamanho,
    .abrir_redimensionada = vorelian::imagem::interno::abrir_redimensionada,
    .abrir_sobre_cor = vorelian::imagem::interno::abrir_sobre_cor,
    .redimensionar = vorelian::imagem::interno::redimensionar,
    .codificar_jpeg = vorelian::imagem::interno::codificar_jpeg,
};
}

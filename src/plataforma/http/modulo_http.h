// The table of functions the HTTP module (libvorelian-http.so) exports: the
// requests themselves, which need libcurl; the module, and libcurl with it,
// is loaded by the first request, on the thread that makes it. The layer's
// functions of the same names forward to it; each behaves as cliente.h says.
#pragma once

#include <filesystem>

#include "plataforma/http/cliente.h"

namespace vorelian::http {

struct TabelaHttp {
  Resposta (*enviar)(const Requisicao& requisicao);
  Resposta (*baixar)(const Requisicao& requisicao, const std::filesystem::path& destino,
                     const Progresso& progresso);
};

inline constexpr const char* ARQUIVO_MODULO_HTTP = "libvorelian-http.so";
inline constexpr const char* ENTRADA_MODULO_HTTP = "vorelian_modulo_http";

}  // namespace vorelian::http

// The table of profiles; see perfis.h.
#include "dados/perfis.h"

namespace vorelian::dados {

RegrasPerfil regras_do_perfil(std::string_view perfil) {
  for (const RegrasPerfil& p : PERFIS)
    if (p.nome == perfil) return p;
  return {"", "pesquisa", "pesquisa", false, false, false, false, false, false, false,
          "experimentos"};
}

}  // namespace vorelian::dados

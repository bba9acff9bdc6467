// The five profiles and what each may do: one table that the profile screen,
// the selection screen, the experiments browser (its cards, laboratory work,
// options menu and password button), the history and the password store all
// read, so that a rule about a profile is written once.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vorelian::dados {

struct RegrasPerfil {
  std::string_view nome;      // as `perfil` of the session holds it
  std::string_view ambiente;  // "aula" or "pesquisa": the experiments it works with
  // What the participants' selection lists when this profile reaches it (staff
  // do, after a session): only a student's is the classroom's.
  std::string_view ambiente_selecao;
  bool senha;                 // staff: logs in with a password of its own
  bool laboratorio;           // sees and drives the laboratory's states on the cards
  bool historico;             // reaches the session history
  bool historico_completo;    // the history holds both environments; else only "pesquisa"
  bool manual;                // reads the manual
  bool escolhe_senha;         // the password button asks whose password to change
  bool configuracoes;         // the browser offers the settings dialog
  // The screen a right password leads to; empty for the profiles without one.
  std::string_view destino_login;
};

inline constexpr std::array<RegrasPerfil, 5> PERFIS = {{
    {"aluno", "aula", "aula", false, false, false, false, false, false, false, ""},
    {"professor", "aula", "pesquisa", true, true, true, true, true, true, true, "experimentos"},
    {"participante", "pesquisa", "pesquisa", false, false, false, false, false, false, false, ""},
    {"pesquisador", "pesquisa", "pesquisa", true, true, true, false, false, false, false,
     "experimentos"},
    {"tecnico", "aula", "pesquisa", true, false, false, false, false, true, true, "tecnico"},
}};

// The rules of `perfil`; a name not in the table (the empty text included)
// has no name, may do nothing, works with "pesquisa" and, should it log in,
// goes where a teacher goes.
RegrasPerfil regras_do_perfil(std::string_view perfil);

// The profiles with a password, in the table's order.
inline constexpr auto PERFIS_SENHA = [] {
  std::array<std::string_view, 3> nomes{};
  std::size_t n = 0;
  for (const RegrasPerfil& p : PERFIS)
    if (p.senha) nomes.at(n++) = p.nome;
  return n == nomes.size() ? nomes : throw "PERFIS_SENHA's size is not the password profiles'";
}();

}  // namespace vorelian::dados

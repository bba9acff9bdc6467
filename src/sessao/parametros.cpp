// The table of schedule parameters; see parametros.h.
#include "sessao/parametros.h"

#include <algorithm>

namespace vorelian::sessao {
namespace {

using enum TipoParametro;

constexpr ParametroEsquema PARAMETROS[] = {
    {Codigo::LAG, "lag_n", lag, "editor.lag_n", "1"},
    {Codigo::FR, "fr_valor", numero, "editor.fr_valor", "3"},
    {Codigo::VR, "vr_media", numero, "editor.vr_media", "3"},
    {Codigo::VR, "vr_lista", lista, "editor.vr_lista", "1,2,3,4,5"},
    {Codigo::FI, "fi_segundos", numero, "editor.fi_segundos", "5"},
    {Codigo::VI, "vi_media", numero, "editor.vi_media", "5"},
    {Codigo::VI, "vi_lista", lista, "editor.vi_lista", "3,4,5,6,7"},
    {Codigo::FT, "ft_segundos", numero, "editor.ft_segundos", "5"},
    {Codigo::VT, "vt_media", numero, "editor.vt_media", "5"},
    {Codigo::VT, "vt_lista", lista, "editor.vt_lista", "3,4,5,6,7"},
    {Codigo::DRL, "drl_segundos", numero, "editor.drl_segundos", "4"},
    {Codigo::DRH, "drh_janela", numero, "editor.drh_janela", "4"},
    {Codigo::DRH, "drh_respostas", numero, "editor.drh_respostas", "3"},
    {Codigo::Ext, "ext_inatividade", inatividade, "editor.ext_inatividade", "2"},
};

}  // namespace

std::span<const ParametroEsquema> parametros_dos_esquemas() {
  return PARAMETROS;
}

std::span<const ParametroEsquema> parametros_do_esquema(Codigo esquema) {
  const auto de_esquema = [esquema](const ParametroEsquema& p) { return p.esquema == esquema; };
  const auto inicio = std::find_if(std::begin(PARAMETROS), std::end(PARAMETROS), de_esquema);
  const auto fim = std::find_if_not(inicio, std::end(PARAMETROS), de_esquema);
  return {inicio, fim};
}

const ParametroEsquema* parametro_da_chave(std::string_view chave) {
  for (const ParametroEsquema& p : PARAMETROS)
    if (p.chave == chave) return &p;
  return nullptr;
}

}  // namespace vorelian::sessao

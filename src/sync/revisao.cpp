// The revision record of laboratory packages (see revisao.h).
#include "sync/revisao.h"

#include <charconv>
#include <system_error>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "dados/gerenciador.h"
#include "plataforma/sistema/pasta_temporaria.h"
#include "sync/indice.h"
#include "sync/versoes_locais.h"

namespace vorelian::sync {

namespace {

// Upper-case digits are refused, so a digest has one spelling, which the text comparison in julgar
// relies on.
bool hexadecimal(std::string_view texto) {
  return texto.size() == 64 && texto.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::optional<Revisao> Revisao::ler(std::string_view texto) {
  const std::size_t traco = texto.find('-');
  // The first hyphen ends the number. At most nineteen digits are let through: the largest such
  // number still fits in 64 bits, so neither from_chars nor the + 1 in revisao_a_selar can
  // overflow.
  if (traco == std::string_view::npos || traco == 0 || traco > 19) return std::nullopt;
  Revisao r;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + traco, r.numero);
  // from_chars stops quietly at the first non-digit, so "12x-" would pass as 12 without the check
  // on `fim`.
  if (erro != std::errc() || fim != texto.data() + traco || r.numero == 0) return std::nullopt;
  r.resumo = std::string(texto.substr(traco + 1));
  if (!hexadecimal(r.resumo)) return std::nullopt;
  return r;
}

std::string texto_registro(const RegistroRevisao& registro) {
  return comum::json_linha_ascii(
      Json{{"id", registro.id}, {"revisao", registro.revisao}, {"origem", registro.origem}});
}

RegistroRevisao ler_registro(const std::filesystem::path& pacote) {
  const std::optional<std::string> texto = dados::Gerenciador::ler_anexo(pacote, ENTRADA_REVISAO);
  // The empty revision returned here is what julgar takes as a package without a record.
  if (!texto) return {campo_texto(dados::Gerenciador::ler_vorx(pacote), "id"), "", ""};
  const comum::LeituraJson leitura = comum::analisar_json(*texto);
  const Json& v = leitura.valor;
  if (leitura.estado != comum::EstadoLeitura::ok || !v.is_object())
    throw RevisaoDanificada("the package's revision record does not read");
  RegistroRevisao registro{campo_texto(v, "id"), campo_texto(v, "revisao"),
                           campo_texto(v, "origem")};
  // An entry that is present must give an id and a readable revision; only the origin may be
  // empty, as in a first revision.
  if (registro.id.empty() || !Revisao::ler(registro.revisao) ||
      (!registro.origem.empty() && !Revisao::ler(registro.origem)))
    throw RevisaoDanificada("the package's revision record is malformed");
  return registro;
}

// ler_registro works on a path, so the bytes go through a file in a temporary folder first.
RegistroRevisao registro_do_pacote(std::string_view pacote) {
  const sistema::PastaTemporaria pasta;
  const std::filesystem::path arquivo = pasta.caminho() / "pacote.vorx";
  if (!comum::criar_novo(arquivo, pacote))
    throw std::system_error(std::make_error_code(std::errc::file_exists), arquivo.string());
  return ler_registro(arquivo);
}

RegistroRevisao revisao_a_selar(const Json& experimento, const std::string& mantida,
                                const std::string& origem_mantida, bool inalterado) {
  const std::string id = campo_texto(experimento, "id");
  const std::optional<Revisao> atual = Revisao::ler(mantida);
  // A held revision that is empty or unreadable starts again at 1, even when `inalterado` is true.
  if (atual && inalterado) return {id, mantida, origem_mantida};
  // With "4-…" held and the record edited, the result is "5-" plus the new digest, with "4-…" as
  // its origin.
  const std::uint64_t numero = atual ? atual->numero + 1 : 1;
  return {id, std::to_string(numero) + "-" + resumo_documento(experimento),
          atual ? mantida : std::string()};
}

// The order of the checks matters: the id comes first, so another experiment's package is refused
// even when nothing is held.
Juizo julgar(const RegistroRevisao& recebido, const std::string& id, const std::string& mantida) {
  const std::optional<Revisao> atual = Revisao::ler(mantida);
  // An older package's document names its experiment too, when it names one.
  if (!recebido.id.empty() && recebido.id != id) return Juizo::alheia;
  // A package without a record is from before records: once a sealed
  // revision is held here, it can only be an older one.
  if (recebido.revisao.empty()) return atual ? Juizo::antiga : Juizo::nova;
  if (!atual) return Juizo::nova;
  if (recebido.revisao == mantida) return Juizo::mesma;
  const std::optional<Revisao> chegada = Revisao::ler(recebido.revisao);
  // Equal texts have already returned, so an equal number here means another digest, as when two
  // machines each make a 5 from the same 4.
  if (chegada && chegada->numero == atual->numero) return Juizo::irma;
  // With 5 held, 7 is taken and 3 refused; an arriving revision that does not read counts as
  // older.
  return chegada && chegada->numero > atual->numero ? Juizo::nova : Juizo::antiga;
}

}  // namespace vorelian::sync

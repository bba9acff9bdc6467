// libzip behind the small reader and writer of zip.h. Every libzip error is
// turned into ErroZip with the archive's path or the entry's name in it.
#include "plataforma/zip/zip.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstring>

#include "comum/utf8.h"

namespace vorelian::plataforma::zip {

namespace {

std::string texto_erro(zip_error_t* erro) {
  return zip_error_strerror(erro);
}

std::string texto_erro(::zip* arquivo) {
  return zip_strerror(arquivo);
}

// Opens the archive with libzip's consistency check: every name must have a
// local header of its own that agrees with it in name and sizes, so no two
// names can share one stored member and no entry can lie about its size. The
// check refuses duplicate names too, which the package format allows; libzip
// makes that test only after the consistency check has passed, so an archive
// refused for a duplicate alone is consistent and is opened again without it.
::zip* abrir(const std::filesystem::path& caminho) {
  int codigo = 0;
  ::zip* arquivo = zip_open(caminho.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
  if (arquivo == nullptr && codigo == ZIP_ER_EXISTS)
    arquivo = zip_open(caminho.c_str(), ZIP_RDONLY, &codigo);
  if (arquivo == nullptr) {
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    std::string texto = texto_erro(&erro);
    zip_error_fini(&erro);
    throw ErroZip(caminho.string() + ": " + texto);
  }
  return arquivo;
}

// The Unix type bits sit in the high half of the external attributes; the
// MS-DOS attributes in the low byte, 0x10 marking a folder.
TipoEntrada tipo_entrada(std::string_view nome, bool unix_, zip_uint32_t atributos) {
  constexpr zip_uint32_t TIPO = 0170000, REGULAR = 0100000, PASTA = 0040000, LINK = 0120000;
  const zip_uint32_t modo = unix_ ? (atributos >> 16) & TIPO : 0;
  if (modo == LINK) return TipoEntrada::link;
  if (modo == PASTA) return TipoEntrada::pasta;
  if (modo != 0 && modo != REGULAR) return TipoEntrada::outro;
  if (nome.ends_with('/') || (!unix_ && (atributos & 0x10) != 0)) return TipoEntrada::pasta;
  return TipoEntrada::arquivo;
}

}  // namespace

LeitorZip::LeitorZip(const std::filesystem::path& caminho)
    : caminho_(caminho), arquivo_(abrir(caminho)) {
  const auto falhar = [&](const std::string& texto) {
    zip_discard(arquivo_);
    throw ErroZip(caminho.string() + ": " + texto);
  };
  // Members laid side by side take at least their local headers, names and
  // stored bytes each; more than the file holds means that members overlap,
  // which is how a small archive would write the same data many times.
  constexpr uint64_t CABECALHO_LOCAL = 30;
  std::error_code erro;
  const uint64_t tamanho_arquivo = std::filesystem::file_size(caminho, erro);
  if (erro) falhar(erro.message());
  uint64_t livres = tamanho_arquivo;
  const zip_int64_t total = zip_get_num_entries(arquivo_, 0);
  for (zip_int64_t i = 0; i < total; ++i) {
    zip_stat_t estado;
    zip_stat_init(&estado);
    // Strict: the UTF-8 flag decides, otherwise code page 437.
    if (zip_stat_index(arquivo_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT, &estado) != 0 ||
        estado.name == nullptr)
      falhar(texto_erro(arquivo_));
    const char* nome_cru = zip_get_name(arquivo_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    const uint64_t ocupa = CABECALHO_LOCAL + (nome_cru ? std::strlen(nome_cru) : 0) +
                           ((estado.valid & ZIP_STAT_COMP_SIZE) ? estado.comp_size : 0);
    if (estado.comp_size > tamanho_arquivo || ocupa > livres) falhar("members overlap");
    livres -= ocupa;
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    const bool unix_ = zip_file_get_external_attributes(arquivo_, static_cast<zip_uint64_t>(i), 0,
                                                        &sistema, &atributos) == 0 &&
                       sistema == ZIP_OPSYS_UNIX;
    entradas_.push_back(
        {comum::utf8_reparado(estado.name), (estado.valid & ZIP_STAT_SIZE) ? estado.size : 0,
         unix_ && ((atributos >> 16) & 0111) != 0, tipo_entrada(estado.name, unix_, atributos)});
    crcs_.push_back((estado.valid & ZIP_STAT_CRC) ? std::optional<uint32_t>(estado.crc)
                                                  : std::nullopt);
  }
}

LeitorZip::~LeitorZip() {
  zip_discard(arquivo_);
}

std::optional<size_t> LeitorZip::localizar(std::string_view nome) const {
  auto it = std::find_if(entradas_.rbegin(), entradas_.rend(),
                         [&](const EntradaZip& e) { return e.nome == nome; });
  if (it == entradas_.rend()) return std::nullopt;
  return static_cast<size_t>(entradas_.rend() - it - 1);
}

std::string LeitorZip::ler(size_t indice, uint64_t limite) const {
  std::string conteudo;
  conteudo.reserve(std::min(entradas_.at(indice).tamanho, limite));
  ler_em_partes(indice, limite, [&](std::string_view parte) { conteudo.append(parte); });
  return conteudo;
}

void LeitorZip::ler_em_partes(size_t indice, uint64_t limite,
                              const std::function<void(std::string_view)>& receber) const {
  const EntradaZip& entrada = entradas_.at(indice);
  const std::string onde = caminho_.string() + ": " + entrada.nome;
  if (entrada.tamanho > limite) throw ErroZip(onde + ": entry larger than allowed");
  zip_file_t* arquivo = zip_fopen_index(arquivo_, indice, 0);
  if (arquivo == nullptr) throw ErroZip(onde + ": " + texto_erro(arquivo_));
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> fechar(arquivo, zip_fclose);
  uint64_t total = 0;
  uLong crc = crc32(0, nullptr, 0);
  char bloco[64 * 1024];
  for (;;) {
    const zip_int64_t lidos = zip_fread(arquivo, bloco, sizeof bloco);
    if (lidos < 0) throw ErroZip(onde + ": " + zip_file_strerror(arquivo));
    if (lidos == 0) break;
    // The declared size may lie; the bytes actually produced are capped too.
    total += static_cast<uint64_t>(lidos);
    if (total > limite) throw ErroZip(onde + ": entry larger than allowed");
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bloco), static_cast<uInt>(lidos));
    receber(std::string_view(bloco, static_cast<size_t>(lidos)));
  }
  // libzip takes an entry with no stored bytes as empty, whatever it declares.
  if (total != entrada.tamanho) throw ErroZip(onde + ": entry size differs from its record");
  if (crcs_.at(indice) && static_cast<uint32_t>(crc) != *crcs_.at(indice))
    throw ErroZip(onde + ": entry CRC differs from its record");
}

// The in-memory buffer that libzip writes the archive into; kept alive past
// zip_close so its bytes can be read back.
struct EscritorZip::Fonte {
  zip_source_t* fonte = nullptr;
  ~Fonte() {
    if (fonte != nullptr) zip_source_free(fonte);
  }
};

EscritorZip::EscritorZip() : fonte_(std::make_unique<Fonte>()) {
  zip_error_t erro;
  zip_error_init(&erro);
  fonte_->fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
  if (fonte_->fonte == nullptr) {
    std::string texto = texto_erro(&erro);
    zip_error_fini(&erro);
    throw ErroZip("new archive: " + texto);
  }
  zip_source_keep(fonte_->fonte);
  arquivo_ = zip_open_from_source(fonte_->fonte, ZIP_TRUNCATE, &erro);
  if (arquivo_ == nullptr) {
    std::string texto = texto_erro(&erro);
    zip_error_fini(&erro);
    throw ErroZip("new archive: " + texto);
  }
  zip_error_fini(&erro);
}

EscritorZip::~EscritorZip() {
  if (arquivo_ != nullptr) zip_discard(arquivo_);
}

void EscritorZip::adicionar(std::string_view nome, std::string conteudo) {
  if (arquivo_ == nullptr) throw ErroZip("archive already finished");
  const std::string& dados = conteudos_.emplace_back(std::move(conteudo));
  zip_source_t* fonte = zip_source_buffer(arquivo_, dados.data(), dados.size(), 0);
  if (fonte == nullptr) throw ErroZip(std::string(nome) + ": " + texto_erro(arquivo_));
  const std::string nome_c(nome);
  const zip_int64_t indice = zip_file_add(arquivo_, nome_c.c_str(), fonte, ZIP_FL_ENC_UTF_8);
  if (indice < 0) {
    zip_source_free(fonte);
    throw ErroZip(nome_c + ": " + texto_erro(arquivo_));
  }
  // A fixed entry time: the same content always makes the same archive, so
  // its digest names the content.
  constexpr time_t HORA_FIXA = 946684800;  // 2000-01-01 00:00:00 UTC
  if (zip_file_set_mtime(arquivo_, static_cast<zip_uint64_t>(indice), HORA_FIXA, 0) != 0)
    throw ErroZip(nome_c + ": " + texto_erro(arquivo_));
  // libzip's own default is the best (slowest) level; packages use zlib's.
  constexpr zip_uint32_t NIVEL_PADRAO_ZLIB = 6;
  if (zip_set_file_compression(arquivo_, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE,
                               NIVEL_PADRAO_ZLIB) != 0)
    throw ErroZip(nome_c + ": " + texto_erro(arquivo_));
}

std::string EscritorZip::concluir() {
  if (arquivo_ == nullptr) throw ErroZip("archive already finished");
  if (zip_close(arquivo_) != 0) throw ErroZip("new archive: " + texto_erro(arquivo_));
  arquivo_ = nullptr;
  conteudos_.clear();

  zip_source_t* fonte = fonte_->fonte;
  zip_stat_t estado;
  zip_stat_init(&estado);
  if (zip_source_stat(fonte, &estado) != 0 || !(estado.valid & ZIP_STAT_SIZE))
    throw ErroZip("new archive: size unknown");
  if (zip_source_open(fonte) != 0) throw ErroZip("new archive: cannot be read back");
  std::string bytes(estado.size, '\0');
  const zip_int64_t lidos = zip_source_read(fonte, bytes.data(), bytes.size());
  zip_source_close(fonte);
  if (lidos < 0 || static_cast<uint64_t>(lidos) != estado.size)
    throw ErroZip("new archive: cannot be read back");
  return bytes;
}

}  // namespace vorelian::plataforma::zip

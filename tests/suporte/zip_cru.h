// Builds zip archives byte by byte for tests that need what a well-behaved
// writer never produces: duplicate names, names without the UTF-8 flag,
// declared sizes that lie, hostile paths, names sharing one stored member. Test executables that
// include this link zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorelian::teste {

struct EntradaCrua {
  std::string nome;        // raw bytes of the stored name
  std::string conteudo;    // uncompressed content
  bool flag_utf8 = false;  // general purpose bit 11
  bool deflate = false;    // method 8, else stored
  std::optional<uint32_t> tamanho_falso =
      {};  // uncompressed size to declare instead of the real one
  // Index of an earlier entry whose stored member this name points at (its
  // content and sizes then count, not this entry's); no member of its own.
  std::optional<size_t> membro_de = {};
  // No stored bytes at all (a compressed size of 0), while the content's
  // size and CRC are declared all the same.
  bool sem_dados = false;
};

namespace detalhe {

inline void u16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}

inline void u32(std::string& s, uint32_t v) {
  u16(s, static_cast<uint16_t>(v & 0xffff));
  u16(s, static_cast<uint16_t>(v >> 16));
}

inline std::string deflate_cru(const std::string& dados) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string saida(deflateBound(&z, dados.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  const int r = deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate");
  return saida;
}

}  // namespace detalhe

// The bytes of an archive holding `entradas` in this order.
inline std::string montar_zip_cru(const std::vector<EntradaCrua>& entradas) {
  using detalhe::u16;
  using detalhe::u32;
  std::string arquivo, central;
  std::vector<uint32_t> posicoes;
  for (const EntradaCrua& propria : entradas) {
    const EntradaCrua& e = propria.membro_de ? entradas.at(*propria.membro_de) : propria;
    const std::string dados =
        e.sem_dados ? std::string() : e.deflate ? detalhe::deflate_cru(e.conteudo) : e.conteudo;
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.conteudo.data()),
                                    static_cast<uInt>(e.conteudo.size())));
    const uint32_t tamanho = e.tamanho_falso.value_or(static_cast<uint32_t>(e.conteudo.size()));
    const uint16_t flags = e.flag_utf8 ? 0x0800 : 0;
    const uint16_t metodo = e.deflate ? 8 : 0;
    const uint32_t posicao =
        propria.membro_de ? posicoes.at(*propria.membro_de) : static_cast<uint32_t>(arquivo.size());
    posicoes.push_back(posicao);
    if (!propria.membro_de) {
      u32(arquivo, 0x04034b50);
      u16(arquivo, 20);
      u16(arquivo, flags);
      u16(arquivo, metodo);
      u16(arquivo, 0);
      u16(arquivo, 0x21);
      u32(arquivo, crc);
      u32(arquivo, static_cast<uint32_t>(dados.size()));
      u32(arquivo, tamanho);
      u16(arquivo, static_cast<uint16_t>(e.nome.size()));
      u16(arquivo, 0);
      arquivo += e.nome;
      arquivo += dados;
    }

    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, flags);
    u16(central, metodo);
    u16(central, 0);
    u16(central, 0x21);
    u32(central, crc);
    u32(central, static_cast<uint32_t>(dados.size()));
    u32(central, tamanho);
    u16(central, static_cast<uint16_t>(propria.nome.size()));
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, posicao);
    central += propria.nome;
  }
  const uint32_t inicio_central = static_cast<uint32_t>(arquivo.size());
  arquivo += central;
  u32(arquivo, 0x06054b50);
  u16(arquivo, 0);
  u16(arquivo, 0);
  u16(arquivo, static_cast<uint16_t>(entradas.size()));
  u16(arquivo, static_cast<uint16_t>(entradas.size()));
  u32(arquivo, static_cast<uint32_t>(central.size()));
  u32(arquivo, inicio_central);
  u16(arquivo, 0);
  return arquivo;
}

}  // namespace vorelian::teste

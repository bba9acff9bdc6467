// The thumbnail cache: keys by modification time, remembered failures, and stores
// from workers while the interface thread reads.
#include "plataforma/imagem/cache_miniaturas.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "suporte/pastas_teste.h"

namespace vorelian::imagem {
namespace {

namespace fs = std::filesystem;

// Sets file times by hand, so that cache keys have known values whatever the moment of the run. A
// key is made of the path text, the box size and the modification second, and the tests change one
// part at a time to see the lookup miss. ler keeps two cases apart, no value for an unknown key
// and a null picture for a load that failed; the last test mixes stores, reads and emptying across
// threads.
void definir_mtime(const fs::path& caminho, int64_t segundos, long nanos) {
  const timespec tempos[2] = {{static_cast<time_t>(segundos), nanos},
                              {static_cast<time_t>(segundos), nanos}};
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(utimensat(AT_FDCWD, caminho.c_str(), tempos, 0), 0);
}

class CacheMiniaturasTeste : public vorelian::teste::TesteComPastas {
 protected:
  // The content is no picture, which is enough because only the modification time is read.
  fs::path figura() {
    const fs::path caminho = pastas.raiz() / "a.png";
    std::ofstream(caminho) << "x";
    return caminho;
  }
  CacheMiniaturas cache;
};

TEST_F(CacheMiniaturasTeste, ReadsModificationTimesInWholeSeconds) {
  const fs::path caminho = figura();
  // Fractions are cut towards zero: 1000.9 s reads as 1000, and -6 s plus half a second is -5.5 s,
  // which reads as -5 and not -6.
  for (auto [segundos, nanos, esperado] :
       {std::tuple{1000, 900'000'000L, 1000}, std::tuple{1001, 0L, 1001},
        std::tuple{-6, 500'000'000L, -5}}) {
    definir_mtime(caminho, segundos, nanos);
    EXPECT_EQ(mtime_segundos(caminho), esperado);
  }
  EXPECT_EQ(mtime_segundos(pastas.raiz() / "nao-existe.png"), std::nullopt);
}

TEST_F(CacheMiniaturasTeste, AChangedFileGetsANewKeyAndTheOldEntryStays) {
  const fs::path caminho = figura();
  definir_mtime(caminho, 5000, 100);
  const ChaveMiniatura antiga{caminho.string(), {110, 110}, *mtime_segundos(caminho)};
  auto miniatura = std::make_shared<const ImagemRgb>(ImagemRgb::preenchida({2, 2}, {1, 2, 3}));
  cache.guardar(antiga, miniatura);
  // A second gallery asking for the same picture and size finds the same entry.
  EXPECT_EQ(cache.ler({caminho.string(), {110, 110}, 5000}), miniatura);

  // The time moves from just after 5000 s to 5000.999 s, and the key still says 5000.
  definir_mtime(caminho, 5000, 999'000'000);  // rewritten within the same second
  EXPECT_TRUE(cache.contem({caminho.string(), {110, 110}, *mtime_segundos(caminho)}));
  definir_mtime(caminho, 5001, 0);
  EXPECT_FALSE(cache.contem({caminho.string(), {110, 110}, *mtime_segundos(caminho)}));
  EXPECT_FALSE(cache.contem({caminho.string(), {86, 86}, 5000}));
  EXPECT_FALSE(cache.contem({(pastas.raiz() / "." / "a.png").string(), {110, 110}, 5000}))
      << "another path text is another key";
  // Lookups under newer keys push nothing out.
  EXPECT_TRUE(cache.contem(antiga));
}

TEST_F(CacheMiniaturasTeste, RemembersFailuresApartFromAbsentKeys) {
  const ChaveMiniatura quebrada{"quebrada.png", {110, 110}, 7};
  EXPECT_EQ(cache.ler(quebrada), std::nullopt);
  cache.guardar(quebrada, nullptr);
  // The outer optional says whether the key is known, the inner pointer whether there is a
  // picture.
  const auto lida = cache.ler(quebrada);
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(*lida, nullptr);
  cache.esvaziar();
  EXPECT_FALSE(cache.contem(quebrada));
  EXPECT_EQ(cache.tamanho(), 0u);
}

TEST_F(CacheMiniaturasTeste, TakesStoresFromWorkersWhileTheUiThreadReadsAndEmpties) {
  auto miniatura = std::make_shared<const ImagemRgb>(ImagemRgb::preenchida({1, 1}, {}));
  std::vector<std::thread> trabalhadores;
  // Four workers with 2000 keys of their own can store 8000 entries at most, the bound checked
  // after the join.
  for (int t = 0; t < 4; ++t) {
    trabalhadores.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) cache.guardar({std::to_string(t), {i, i}, i}, miniatura);
    });
  }
  for (int i = 0; i < 2000; ++i) {
    // A miss is normal here, since the worker may not have got that far or the cache may just have
    // been emptied.
    if (auto lida = cache.ler({"0", {i, i}, i})) {
      EXPECT_EQ(*lida, miniatura);
    }
    if (i % 500 == 0) cache.esvaziar();
  }
  for (auto& t : trabalhadores) t.join();
  EXPECT_LE(cache.tamanho(), 8000u);
  cache.guardar({"depois", {1, 1}, 1}, nullptr);
  EXPECT_TRUE(cache.contem({"depois", {1, 1}, 1}));
}

}  // namespace
}  // namespace vorelian::imagem

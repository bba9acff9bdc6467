// Loading a thumbnail for a panel: results delivered on the interface thread, a
// panel gone before its result, and one picture asked for twice made once.
#include "plataforma/imagem/exibicao/carregamento.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/widget.h"

namespace vorelian::imagem {
namespace {

using namespace std::chrono_literals;

class Carregamento : public vorelian::teste::TesteComTk {
 protected:
  CacheMiniaturas cache;
  PoolTrabalhadores pool{"thumb", 4};
};

TEST_F(Carregamento, StoresThenDeliversSuccessAndFailureApartOnTheUiThread) {
  tk::Widget painel = tk::criar("frame", tk::raiz());
  const auto ui = std::this_thread::get_id();
  std::vector<std::pair<std::string, Miniatura>> entregues;
  bool fora_da_ui = false;
  auto entregar_como = [&](std::string nome) {
    return [&, nome](const Miniatura& m) {
      if (std::this_thread::get_id() != ui) fora_da_ui = true;
      entregues.emplace_back(nome, m);
    };
  };
  const ChaveMiniatura boa{"boa.png", {4, 4}, 1}, ruim{"ruim.png", {4, 4}, 1};
  carregar_miniatura(
      pool, cache, boa,
      [] {
        return ImagemRgb::preenchida({4, 4}, {1, 2, 3});
      },
      painel.vida(), entregar_como("boa"));
  bool falhou = false;
  carregar_miniatura(
      pool, cache, ruim, []() -> ImagemRgb { throw ErroImagem("damaged"); }, painel.vida(),
      entregar_como("ruim"), [&] {
        if (std::this_thread::get_id() != ui) fora_da_ui = true;
        falhou = true;
      });

  ASSERT_TRUE(teste::rodar_ate([&] { return !entregues.empty() && falhou; }));
  teste::rodar_por(50ms);
  ASSERT_EQ(entregues.size(), 1u);
  EXPECT_EQ(entregues[0].first, "boa");
  EXPECT_EQ(entregues[0].second, *cache.ler(boa));
  EXPECT_EQ(entregues[0].second->pixel(3, 3), (Rgb{1, 2, 3}));
  EXPECT_EQ(*cache.ler(ruim), nullptr);
  EXPECT_FALSE(fora_da_ui);
}

// A gallery counts its loads in flight by the posts that end them: a load
// that threw something other than an exception must end like any failure.
TEST_F(Carregamento, AnythingThrownEndsTheLoadAsAFailure) {
  tk::Widget painel = tk::criar("frame", tk::raiz());
  const ChaveMiniatura chave{"estranha.png", {4, 4}, 1};
  bool falhou = false, entregue = false;
  carregar_miniatura(
      pool, cache, chave, []() -> ImagemRgb { throw 42; }, painel.vida(),
      [&](const Miniatura&) { entregue = true; }, [&] { falhou = true; });
  ASSERT_TRUE(teste::rodar_ate([&] { return falhou; }));
  EXPECT_FALSE(entregue);
  EXPECT_EQ(cache.ler(chave), std::optional<Miniatura>(nullptr));
}

TEST_F(Carregamento, APanelGoneBeforeTheResultKeepsTheCacheEntryOnly) {
  tk::Widget painel = tk::criar("frame", tk::raiz());
  const tk::Vida vida = painel.vida();
  std::atomic<bool> pode_terminar = false;
  bool entregue = false;
  const ChaveMiniatura chave{"a.png", {2, 2}, 1};
  carregar_miniatura(
      pool, cache, chave,
      [&] {
        while (!pode_terminar) std::this_thread::sleep_for(1ms);
        return ImagemRgb::preenchida({2, 2}, {});
      },
      vida, [&](const Miniatura&) { entregue = true; });
  painel.destroy();
  pode_terminar = true;
  ASSERT_TRUE(teste::rodar_ate([&] { return cache.contem(chave); }));
  teste::rodar_por(50ms);
  EXPECT_FALSE(entregue);
}

// Every phase's gallery reads the same folder ahead: a picture asked for by
// two panels while its load is on its way is made once and reaches both, and
// a load queued behind a finished one of its key makes nothing.
TEST_F(Carregamento, OnePictureAskedForTwiceIsMadeOnceForBoth) {
  tk::Widget um = tk::criar("frame", tk::raiz()), outro = tk::criar("frame", tk::raiz());
  std::atomic<int> feitas = 0;
  std::atomic<bool> pode_terminar = false;
  auto fazer = [&] {
    ++feitas;
    while (!pode_terminar) std::this_thread::sleep_for(1ms);
    return ImagemRgb::preenchida({2, 2}, {5, 6, 7});
  };
  const ChaveMiniatura chave{"a.png", {2, 2}, 1};
  std::vector<std::string> entregues;
  carregar_miniatura(pool, cache, chave, fazer, um.vida(), [&](const Miniatura& m) {
    entregues.push_back("um " + std::to_string(m->pixel(0, 0).r));
  });
  carregar_miniatura(pool, cache, chave, fazer, outro.vida(), [&](const Miniatura& m) {
    entregues.push_back("outro " + std::to_string(m->pixel(0, 0).r));
  });
  pode_terminar = true;
  ASSERT_TRUE(teste::rodar_ate([&] { return entregues.size() == 2; }));
  EXPECT_EQ(entregues, (std::vector<std::string>{"um 5", "outro 5"}));
  EXPECT_EQ(feitas, 1);

  // Already cached when its turn comes: delivered without being made.
  bool entregue = false;
  carregar_miniatura(pool, cache, chave, fazer, um.vida(),
                     [&](const Miniatura&) { entregue = true; });
  ASSERT_TRUE(teste::rodar_ate([&] { return entregue; }));
  EXPECT_EQ(feitas, 1);
}

}  // namespace
}  // namespace vorelian::imagem

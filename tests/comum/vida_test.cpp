// Liveness tokens without any toolkit: what the session engine relies on.
#include "comum/vida.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorelian::comum {
namespace {

TEST(Vida, WrappedCallbacksStopWhenTheirOwnerDies) {
  std::vector<std::string> chamadas;
  std::function<void()> simples;
  std::function<void(std::string)> com_valor;
  Vida vida;
  {
    Sentinela dono;
    vida = dono;
    simples = enquanto_viva(dono, [&] { chamadas.push_back("simples"); });
    com_valor = enquanto_viva<std::string>(dono, [&](std::string v) { chamadas.push_back(v); });
    simples();
    com_valor("valor");
    EXPECT_TRUE(vida.viva());
  }
  simples();
  com_valor("tarde");
  EXPECT_FALSE(vida.viva());
  EXPECT_EQ(vida.estado(), nullptr);
  EXPECT_EQ(chamadas, (std::vector<std::string>{"simples", "valor"}));
  EXPECT_FALSE(Vida().viva());  // a token of nothing
}

TEST(Vida, WhatWasAttachedToAnOwnerIsReleasedOnceAtItsDeath) {
  static int liberacoes = 0;
  liberacoes = 0;
  std::optional<Sentinela> dono(std::in_place);
  auto estado = dono->vida().estado();
  estado->recursos = std::make_shared<int>(7);
  estado->liberar = [](EstadoDono& d) {
    ++liberacoes;
    EXPECT_FALSE(d.vivo);  // already dead while it lets go
  };
  dono.reset();
  matar_dono(*estado);  // a second death changes nothing
  EXPECT_EQ(liberacoes, 1);
}

}  // namespace
}  // namespace vorelian::comum

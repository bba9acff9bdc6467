// Passwords without a reachable backend: the password file, the defaults, the
// cache rules and the local save. The backend address is empty here, which
// counts as an unreachable backend.
#include "dados/senhas.h"

#include <gtest/gtest.h>

#include "dados/senhas_teste.h"

namespace vorelian::dados {
namespace {

using nlohmann::ordered_json;

// padroes follows the order of PERFIS_SENHA, so equal indexes are the only valid pairs: 3 of the 9
// combinations match. A profile without a password gets a refusal and an empty digest, and none of
// these checks creates senhas.json.
TEST_F(SenhasTeste, FreshInstallationAcceptsEachProfilesDefaultAndNothingElse) {
  const Senhas senhas(config());
  const std::string padroes[] = {"padrao-prof", "padrao-pesq", "padrao-tec"};
  for (size_t i = 0; i < PERFIS_SENHA.size(); ++i) {
    SCOPED_TRACE(PERFIS_SENHA[i]);
    for (size_t j = 0; j < 3; ++j)
      EXPECT_EQ(senhas.verificar_senha(PERFIS_SENHA[i], padroes[j]), i == j);
    EXPECT_FALSE(senhas.verificar_senha(PERFIS_SENHA[i], ""));
    EXPECT_FALSE(senhas.verificar_senha(PERFIS_SENHA[i], "padrao-prof "));  // never trimmed
    EXPECT_EQ(senhas.obter_senha(PERFIS_SENHA[i]), sha(padroes[i]));
  }
  EXPECT_FALSE(senhas.verificar_senha("aluno", "padrao-prof"));
  EXPECT_EQ(senhas.obter_senha("aluno"), "");
  EXPECT_FALSE(existe("senhas.json"));
}

// An empty default means that there is no default, so an empty attempt must fail and not match the
// digest of empty text.
TEST_F(SenhasTeste, WithoutADefaultPasswordNothingMatches) {
  ConfigSenhas c = config();
  c.senhas_padrao = {"", "", ""};
  const Senhas senhas(c);
  EXPECT_FALSE(senhas.verificar_senha("professor", ""));
  EXPECT_FALSE(senhas.verificar_senha("professor", "2957"));
}

TEST_F(SenhasTeste, PasswordFileDecidesForTheProfessor) {
  const std::string maiusculo = [] {
    std::string d = sha("a");
    for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d;
  }();
  // A usable entry decides even if no password fits it: the upper-case digest matches none of the
  // four attempts, yet the default is not tried. An empty digest gives way to plain text, while an
  // empty plain text is a real password. A number, a non-object, damaged JSON or a leading
  // byte-order mark leads to the default.
  struct Caso {
    const char* nome;
    std::string conteudo;
    std::string aceita;  // the one password accepted among "a", "b", "", the default
  } casos[] = {
      {"digest entry", ordered_json{{"hash_professor", sha("a")}}.dump(), "a"},
      {"plain-text entry", R"({"professor": "b"})", "b"},
      {"digest beats plain text",
       ordered_json{{"professor", "b"}, {"hash_professor", sha("a")}}.dump(), "a"},
      {"empty digest gives way", R"({"hash_professor": "", "professor": "b"})", "b"},
      {"empty plain text", R"({"professor": ""})", ""},
      {"other profiles only", ordered_json{{"hash_tecnico", sha("a")}}.dump(), "padrao-prof"},
      {"plain text not text", R"({"professor": 5})", "padrao-prof"},
      {"upper-case digest", ordered_json{{"hash_professor", maiusculo}}.dump(), "none"},
      {"not an object", R"(["a"])", "padrao-prof"},
      {"damaged", R"({"hash_professor": )", "padrao-prof"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       R"({"professor": "b"})",
       "padrao-prof"},
  };
  // One instance serves all the cases, so they also show that a changed file takes effect without
  // building a new Senhas.
  const Senhas senhas(config());
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    escrever("senhas.json", caso.conteudo);
    for (const std::string tentativa : {"a", "b", "", "padrao-prof"})
      EXPECT_EQ(senhas.verificar_senha("professor", tentativa), tentativa == caso.aceita)
          << "'" << tentativa << "'";
    EXPECT_EQ(ler("senhas.json"), caso.conteudo);  // reading never rewrites it
  }
}

// A cache that counts shuts out senhas.json, and one that does not is ignored, so exactly one of
// the two passwords is right in each case. The limit includes day 30, and a future date is
// accepted.
TEST_F(SenhasTeste, CacheCountsForItsOwnInstitutionForThirtyDays) {
  const std::string inst = "Instituto São Tomé";
  definir_instituicao(inst);
  escrever("senhas.json", ordered_json{{"hash_professor", sha("do-arquivo")}});
  // The name must match exactly, including case, and the date must be a real day written year
  // first with nothing after it: 2026-02-30 and a trailing time both void the cache.
  struct Caso {
    const char* nome;
    std::string inst_cache;
    std::string data;
    bool vale;
  } casos[] = {
      {"written today", inst, data_local(0), true},
      {"30 days ago", inst, data_local(-30), true},
      {"31 days ago", inst, data_local(-31), false},
      {"in the future", inst, data_local(400), true},
      {"other letter case", "instituto são tomé", data_local(0), false},
      {"other institution", "Outra", data_local(0), false},
      {"day-first date", inst, "16/12/2026", false},
      {"impossible date", inst, "2026-02-30", false},
      {"date with a time", inst, data_local(0) + "T10:00:00", false},
      {"no date", inst, "", false},
  };
  const Senhas senhas(config());
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    escrever_cache(caso.inst_cache, caso.data, {"do-cache", "x", "y"});
    EXPECT_EQ(senhas.verificar_senha("professor", "do-cache"), caso.vale);
    EXPECT_EQ(senhas.verificar_senha("professor", "do-arquivo"), !caso.vale);
    EXPECT_EQ(senhas.obter_senha("professor"), sha(caso.vale ? "do-cache" : "do-arquivo"));
  }
}

// Cache entries are judged one by one: the empty professor digest passes to the next source while
// tecnico still answers from the same file. The unclosed object voids the whole cache, and with no
// senhas.json the default remains.
TEST_F(SenhasTeste, CacheEntryThatIsEmptyOrDamagedCacheFallsBackToTheFile) {
  definir_instituicao("Escola");
  const Senhas senhas(config());
  escrever("senhas_cache.json", ordered_json{{"instituicao", "Escola"},
                                             {"hash_professor", ""},
                                             {"hash_tecnico", sha("tec-cache")},
                                             {"cache_data", data_local()}});
  EXPECT_TRUE(senhas.verificar_senha("professor", "padrao-prof"));
  EXPECT_TRUE(senhas.verificar_senha("tecnico", "tec-cache"));
  escrever("senhas_cache.json", std::string("{\"instituicao\": \"Escola\""));
  EXPECT_TRUE(senhas.verificar_senha("tecnico", "padrao-tec"));
}

// The new file names all three profiles, so the two left unchanged are stored as digests of their
// current defaults. ordered_json compares keys in sequence, so their order is checked too.
TEST_F(SenhasTeste, SavingWithoutAFileCreatesItWithTheDefaultsOfTheOthers) {
  const Senhas senhas(config());
  EXPECT_EQ(senhas.salvar_senha("pesquisador", "nova"), SenhaSalva::so_nesta_maquina);
  EXPECT_EQ(ler_json("senhas.json"), (ordered_json{{"hash_professor", sha("padrao-prof")},
                                                   {"hash_pesquisador", sha("nova")},
                                                   {"hash_tecnico", sha("padrao-tec")}}));
  EXPECT_TRUE(senhas.verificar_senha("pesquisador", "nova"));
  EXPECT_FALSE(senhas.verificar_senha("pesquisador", "padrao-pesq"));
  EXPECT_TRUE(senhas.verificar_senha("professor", "padrao-prof"));
}

// The plain-text keys all go: professor is converted to its digest, tecnico is dropped because
// hash_tecnico already exists and wins, and pesquisador gives way to the new digest. Unrelated
// keys such as nota survive.
TEST_F(SenhasTeste, SavingTurnsPlainTextEntriesIntoDigestsAndKeepsOtherKeys) {
  escrever("senhas.json", std::string(R"({"professor": "velha-prof", "hash_tecnico": ")") +
                              sha("tec") +
                              R"(", "tecnico": "ignorada", "pesquisador": "antiga", "nota": [1]})");
  const Senhas senhas(config());
  EXPECT_EQ(senhas.salvar_senha("pesquisador", "ção"), SenhaSalva::so_nesta_maquina);
  const ordered_json arquivo = ler_json("senhas.json");
  EXPECT_EQ(arquivo, (ordered_json{{"hash_tecnico", sha("tec")},
                                   {"nota", {1}},
                                   {"hash_pesquisador", sha("ção")},
                                   {"hash_professor", sha("velha-prof")}}));
  EXPECT_EQ(ler("senhas.json"), comum::json_indentado(arquivo));
  EXPECT_TRUE(senhas.verificar_senha("professor", "velha-prof"));
  EXPECT_TRUE(senhas.verificar_senha("pesquisador", "ção"));
}

// A damaged file is left byte for byte as it was instead of being replaced. The result tells the
// caller that the new password is in force nowhere, and the default keeps working.
TEST_F(SenhasTeste, SaveThatCannotWriteReportsNothingStored) {
  const Senhas senhas(config());
  for (const std::string damaged : {"[]", "{\"hash_professor\": "}) {
    escrever("senhas.json", damaged);
    EXPECT_EQ(senhas.salvar_senha("professor", "nova"), SenhaSalva::em_lugar_nenhum);
    EXPECT_EQ(ler("senhas.json"), damaged);
    EXPECT_TRUE(senhas.verificar_senha("professor", "padrao-prof"));
  }
  // Without the data directory the file has no place to go, and the save reports this through its
  // result instead of throwing.
  std::filesystem::remove_all(dados());
  EXPECT_EQ(senhas.salvar_senha("professor", "nova"), SenhaSalva::em_lugar_nenhum);
  EXPECT_EQ(senhas.salvar_senha("aluno", "nova"), SenhaSalva::em_lugar_nenhum);
}

// With the backend out of reach, the change lands in senhas.json only. The three-day-old cache is
// consulted before that file, so velha stays in force and nova is refused until the cache is gone.
TEST_F(SenhasTeste, ChangeThatMissesTheBackendCountsOnlyWhereNoCacheAnswers) {
  definir_instituicao("Escola");
  escrever_cache("Escola", data_local(-3), {"velha", "p", "t"});
  const std::string cache_antes = ler("senhas_cache.json");
  ConfigSenhas c = config();
  bool chave_atualizada = false;
  c.atualizar_chave = [&](const std::string&, const std::string&) { chave_atualizada = true; };
  const Senhas senhas(c);

  EXPECT_EQ(senhas.salvar_senha("professor", "nova"), SenhaSalva::so_nesta_maquina);
  EXPECT_EQ(ler_json("senhas.json")["hash_professor"], sha("nova"));
  EXPECT_EQ(ler("senhas_cache.json"), cache_antes);
  EXPECT_FALSE(chave_atualizada);
  EXPECT_TRUE(senhas.verificar_senha("professor", "velha"));
  EXPECT_FALSE(senhas.verificar_senha("professor", "nova"));

  std::filesystem::remove(dados() / "senhas_cache.json");
  EXPECT_TRUE(senhas.verificar_senha("professor", "nova"));
}

}  // namespace
}  // namespace vorelian::dados

// The institution rename, made here or followed from another machine (see
// renomeacao.h).
#include "sync/renomeacao.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <mutex>

#include "comum/arquivo.h"
#include "comum/danificado.h"
#include "comum/json.h"
#include "dados/senhas.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/instalacao.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/maquina.h"

namespace vorelian::sync {

namespace {

constexpr const char* ARQUIVO_SEGUIDA = "renomeacao_lab.json";
constexpr const char* TABELA_RENOMEACOES = "renomeacoes_instituicao";
constexpr int PRAZO_RENOMEACOES_S = 8;

struct Aviso {
  std::mutex trava;
  std::optional<std::string> nome;
};

Aviso& aviso() {
  static auto* a = new Aviso;  // detached passes may still follow at exit
  return *a;
}

// What this installation knows of its renames, kept in the data folder: the
// name it goes by, the names it went by before, and the last rename record
// it followed (its `id`; renames are followed only past it).
struct Seguida {
  std::string grupo;
  std::vector<std::string> anteriores;
  std::int64_t registro = 0;
};

std::filesystem::path caminho_seguida() { return PASTA_DADOS() / ARQUIVO_SEGUIDA; }

// Nothing known when the file is missing; a damaged one is kept aside.
Seguida ler_seguida() {
  Seguida seguida;
  const comum::LeituraJson leitura = comum::ler_json(caminho_seguida());
  if (leitura.estado == comum::EstadoLeitura::ausente) return seguida;
  const Json& valor = leitura.valor;
  if (leitura.estado != comum::EstadoLeitura::ok || !valor.is_object()) {
    comum::guardar_danificado(caminho_seguida(),
                              leitura.erro.empty() ? "not a JSON object" : leitura.erro);
    return seguida;
  }
  if (const auto g = valor.find("grupo"); g != valor.end() && g->is_string())
    seguida.grupo = g->get<std::string>();
  if (const auto a = valor.find("anteriores"); a != valor.end() && a->is_array())
    for (const Json& nome : *a)
      if (nome.is_string() && !nome.get<std::string>().empty())
        seguida.anteriores.push_back(nome.get<std::string>());
  if (const auto r = valor.find("registro"); r != valor.end() && r->is_number_integer())
    seguida.registro = r->get<std::int64_t>();
  return seguida;
}

void gravar_seguida(const Seguida& seguida) {
  try {
    comum::escrever_atomico(caminho_seguida(),
                            comum::json_indentado(Json{{"grupo", seguida.grupo},
                                                       {"anteriores", seguida.anteriores},
                                                       {"registro", seguida.registro}}));
  } catch (const std::exception& e) {
    // The rename records tell it again at the next look.
    std::cerr << "Vorelian: " << caminho_seguida().string() << ": " << e.what() << '\n';
  }
}

// This installation goes by `para` from now on, in place of `de`, past the
// rename record `registro`: the identity (its file and the one in force)
// when it went by `de`, what it remembers, and its presence row, which
// leaves `de` so that nobody there counts it as missing. False when the
// identity file could not take the new name.
bool passar_a(const std::string& de, const std::string& para, std::int64_t registro) {
  bool gravado = true;
  if (grupo_da_instalacao() == de) {
    gravado = atualizar_instituicao_no_cache(para);
    definir_instituicao_em_vigor(para);
  }
  Seguida seguida = ler_seguida();
  std::erase(seguida.anteriores, para);
  if (std::find(seguida.anteriores.begin(), seguida.anteriores.end(), de) ==
      seguida.anteriores.end())
    seguida.anteriores.push_back(de);
  seguida.grupo = para;
  seguida.registro = std::max(seguida.registro, registro);
  gravar_seguida(seguida);
  registrar_ativa(para);
  if (de != para) retirar_ativa(de);
  return gravado;
}

struct Destino {
  std::string grupo;
  std::int64_t registro;
};

// Where the renames recorded from `grupo` after the record `registro` lead,
// one after the other; ids only grow, so a loop (A → B → A) ends, and the
// bound holds whatever the backend answers. Throws http::ErroHttp when the
// records cannot be read.
Destino destino_das_renomeacoes(std::string grupo, std::int64_t registro) {
  for (int passo = 0; passo < MAX_RENOMEACOES_SEGUIDAS; ++passo) {
    const Json linhas = ler_linhas(
        consulta_tabela(TABELA_RENOMEACOES,
                        {{"nome_anterior", "eq", grupo}, {"id", "gte", std::to_string(registro + 1)}},
                        "id,nome_novo") +
            "&order=id.asc&limit=1",
        PRAZO_RENOMEACOES_S);
    if (linhas.empty() || !linhas[0].is_object()) break;
    const auto id = linhas[0].find("id");
    const auto novo = linhas[0].find("nome_novo");
    if (id == linhas[0].end() || !id->is_number_integer() || id->get<std::int64_t>() <= registro ||
        novo == linhas[0].end() || !novo->is_string() || novo->get<std::string>().empty())
      break;
    grupo = novo->get<std::string>();
    registro = id->get<std::int64_t>();
  }
  return {grupo, registro};
}

}  // namespace

ResultadoRenomeacao renomear_instituicao(const std::string& atual, const std::string& novo,
                                         const comum::Segredo& senha) {
  try {
    const nlohmann::ordered_json instalacao = instalacao_em_vigor();
    const std::string fingerprint = instalacao.value("fingerprint", nlohmann::ordered_json(""))
                                        .get<std::string>();
    const std::string grupo_anterior = grupo_da_instalacao();
    switch (dados::alterar_instituicao(config_backend(), atual, novo, fingerprint)) {
      case dados::RespostaRenomeacao::aceita:
        break;
      case dados::RespostaRenomeacao::nome_em_uso:
        return {FalhaRenomeacao::nome_em_uso, {}};
      case dados::RespostaRenomeacao::renomeada:
        return {FalhaRenomeacao::renomeada, seguir_renomeacao(grupo_anterior)};
      case dados::RespostaRenomeacao::recusada:
        return {FalhaRenomeacao::recusada, {}};
      case dados::RespostaRenomeacao::sem_conexao:
        return {FalhaRenomeacao::sem_conexao, {}};
    }
    const bool gravado = passar_a(grupo_anterior, novo, 0);
    // A rename moved the group's key backup; a machine that named its
    // institution only joined it, and takes the group's key at its set-up.
    if (!atual.empty()) renomear_dono_k1(grupo_anterior, novo);
    // The group now goes by the new name: its key backup is sealed under it,
    // and a machine joining an institution takes the institution's key.
    if (!senha.vazio()) setup_k1_em_segundo_plano(senha.texto(), novo, grupo_anterior);
    if (!gravado) return {FalhaRenomeacao::arquivo, caminho_instalacao().string()};
    return {};
  } catch (const std::exception& e) {
    std::cerr << "Vorelian: the institution rename failed: " << e.what() << '\n';
    return {FalhaRenomeacao::interna, e.what()};
  }
}

std::string grupo_seguido(const std::string& grupo) {
  try {
    const Seguida seguida = ler_seguida();
    if (!grupo.empty() && !seguida.grupo.empty() &&
        std::find(seguida.anteriores.begin(), seguida.anteriores.end(), grupo) !=
            seguida.anteriores.end())
      return seguida.grupo;
  } catch (const std::exception&) {
  }
  return grupo;
}

std::string seguir_renomeacao(const std::string& pedido) {
  const std::string grupo = grupo_seguido(pedido);
  try {
    // Followed at an earlier start whose identity file kept the old name:
    // the new one is in force again, for the screens as for the passes.
    if (grupo != pedido && grupo_da_instalacao() == pedido) {
      atualizar_instituicao_no_cache(grupo);
      definir_instituicao_em_vigor(grupo);
    }
    if (grupo.empty() || !backend_lab_configurado()) return grupo;
    Seguida seguida = ler_seguida();
    const Destino destino = destino_das_renomeacoes(grupo, seguida.registro);
    if (destino.grupo == grupo) {
      // Renamed away and back (A -> B -> A): not walked again at the next look.
      if (destino.registro > seguida.registro) {
        seguida.registro = destino.registro;
        gravar_seguida(seguida);
      }
      return grupo;
    }
    if (!passar_a(grupo, destino.grupo, destino.registro))
      std::cerr << "Vorelian: " << caminho_instalacao().string()
                << " cannot take the institution's new name; it is in force until the program "
                   "ends\n";
    renomear_dono_k1(grupo, destino.grupo);
    std::cerr << "Vorelian: the institution was renamed on another machine; followed\n";
    std::lock_guard trava(aviso().trava);
    aviso().nome = destino.grupo;
    return destino.grupo;
  } catch (const std::exception&) {
    return grupo;  // asked again at the next pass, login or start
  }
}

void setup_k1_seguindo(const std::string& senha, const std::string& grupo) {
  setup_k1_em_segundo_plano(senha, grupo, {}, seguir_renomeacao);
}

std::optional<std::vector<Json>> ler_index_seguindo(std::string& grupo,
                                                    const std::string& ambiente) {
  grupo = seguir_renomeacao(grupo);
  return ler_index_completo(grupo, ambiente);
}

std::optional<std::string> tomar_aviso_renomeacao() {
  std::lock_guard trava(aviso().trava);
  return std::exchange(aviso().nome, std::nullopt);
}

}  // namespace vorelian::sync

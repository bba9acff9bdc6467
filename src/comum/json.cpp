// JSON writers and strict reading (see json.h).
#include "comum/json.h"

#include "comum/arquivo.h"
#include "comum/python.h"
#include "comum/utf8.h"

#include <cmath>
#include <system_error>

namespace vorelian::comum {

namespace {

struct Forma {
  int recuo;  // spaces per level; negative means one line
  bool ascii;
};

void escrever(std::string& saida, const nlohmann::ordered_json& v, const Forma& forma, int nivel) {
  using T = nlohmann::ordered_json::value_t;
  if (v.is_structured() && nivel >= PROFUNDIDADE_MAXIMA_JSON)
    throw nlohmann::ordered_json::out_of_range::create(
        410, "nested deeper than " + std::to_string(PROFUNDIDADE_MAXIMA_JSON) + " levels", nullptr);
  const auto quebra = [&](int n) {
    if (forma.recuo >= 0) saida += '\n' + std::string(static_cast<size_t>(forma.recuo * n), ' ');
  };
  const char* separador = forma.recuo >= 0 ? "," : ", ";
  switch (v.type()) {
    case T::number_float: {
      const double x = v.get<double>();
      saida += std::isfinite(x) ? py_float_repr(x) : "null";
      return;
    }
    case T::string:
      saida += v.dump(-1, ' ', forma.ascii);
      return;
    case T::array: {
      if (v.empty()) {
        saida += "[]";
        return;
      }
      saida += '[';
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) saida += separador;
        quebra(nivel + 1);
        escrever(saida, v[i], forma, nivel + 1);
      }
      quebra(nivel);
      saida += ']';
      return;
    }
    case T::object: {
      if (v.empty()) {
        saida += "{}";
        return;
      }
      saida += '{';
      bool primeiro = true;
      for (const auto& [chave, valor] : v.items()) {
        if (!primeiro) saida += separador;
        primeiro = false;
        quebra(nivel + 1);
        saida += nlohmann::ordered_json(chave).dump(-1, ' ', forma.ascii);
        saida += ": ";
        escrever(saida, valor, forma, nivel + 1);
      }
      quebra(nivel);
      saida += '}';
      return;
    }
    default:  // null, booleans and integers print the same everywhere
      saida += v.dump();
      return;
  }
}

std::string escrever(const nlohmann::ordered_json& v, Forma forma) {
  std::string saida;
  escrever(saida, v, forma, 0);
  return saida;
}

LeituraJson danificado(std::string erro) {
  return {EstadoLeitura::danificado, nullptr, std::move(erro)};
}

}  // namespace

std::string json_indentado(const nlohmann::ordered_json& valor) {
  return escrever(valor, {2, false});
}

std::string json_linha_ascii(const nlohmann::ordered_json& valor) {
  return escrever(valor, {-1, true});
}

std::string json_linha(const nlohmann::ordered_json& valor) {
  return escrever(valor, {-1, false});
}

bool utf8_valido(std::string_view texto) {
  for (size_t i = 0; i < texto.size();) {
    // ASCII, most of any document, needs no decoding: a synchronisation pass
    // checks every list and answer it reads.
    if (static_cast<unsigned char>(texto[i]) < 0x80) {
      ++i;
    } else if (!decodificar_utf8(texto, i)) {
      return false;
    }
  }
  return true;
}

bool aninhamento_excede(std::string_view texto, int limite) {
  int nivel = 0;
  bool em_texto = false;
  bool escapado = false;
  for (char c : texto) {
    if (em_texto) {
      if (escapado) {
        escapado = false;
      } else if (c == '\\') {
        escapado = true;
      } else if (c == '"') {
        em_texto = false;
      }
    } else if (c == '"') {
      em_texto = true;
    } else if (c == '[' || c == '{') {
      if (++nivel > limite) return true;
    } else if (c == ']' || c == '}') {
      --nivel;
    }
  }
  return false;
}

bool comeca_com_bom(std::string_view texto) {
  return texto.starts_with("\xEF\xBB\xBF");
}

LeituraJson analisar_json(std::string_view texto) {
  using Json = nlohmann::ordered_json;
  if (!utf8_valido(texto)) return danificado("not valid UTF-8");
  if (aninhamento_excede(texto)) {
    return danificado("nested deeper than " + std::to_string(PROFUNDIDADE_MAXIMA_JSON) + " levels");
  }
  try {
    return {EstadoLeitura::ok, Json::parse(texto), {}};
  } catch (const nlohmann::json::exception& e) {
    return danificado(e.what());
  }
}

LeituraJson ler_json(const std::filesystem::path& caminho, std::uint64_t limite) {
  std::string texto;
  try {
    texto = ler_arquivo_regular(caminho, limite);
  } catch (const std::system_error& e) {
    if (erro_ausente(e)) return {EstadoLeitura::ausente, nullptr, {}};
    return danificado(e.what());
  }
  return analisar_arquivo_json(texto);
}

LeituraJson analisar_arquivo_json(std::string_view texto) {
  if (comeca_com_bom(texto)) return danificado("starts with a byte-order mark");
  return analisar_json(texto);
}

nlohmann::ordered_json ler_json_ou(const std::filesystem::path& caminho,
                                   nlohmann::ordered_json padrao) {
  LeituraJson leitura = ler_json(caminho);
  return leitura.estado == EstadoLeitura::ok ? std::move(leitura.valor) : std::move(padrao);
}

}  // namespace vorelian::comum

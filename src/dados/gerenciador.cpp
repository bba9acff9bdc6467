// List, recycle-bin and copy operations of the experiment store. The package
// operations live in gerenciador_pacotes.cpp.
#include "dados/gerenciador.h"

#include <algorithm>
#include <chrono>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/tempo.h"
#include "comum/uuid.h"

namespace vorelian::dados {

namespace fs = std::filesystem;

namespace {

// UTC now as "%Y-%m-%dT%H:%M:%S+00:00", whole seconds.
std::string agora_utc() {
  return comum::iso_utc(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

std::string agora_local(const char* formato) {
  return comum::formatar_local(std::chrono::system_clock::now(), formato);
}

// Whether the entry's `id` is this text. Throws ErroLoja for an entry without
// `id`, which no walk over a list may pass.
bool tem_id(const Registro& entrada, std::string_view id) {
  // The id must be text to match: an entry whose id is a number passes the check but equals no id.
  auto it = entrada.find("id");
  if (it == entrada.end()) throw ErroLoja("an experiment entry has no \"id\"");
  return it->is_string() && it->get_ref<const std::string&>() == id;
}

// Index of the first entry with this id, walking in order; nullopt if none.
std::optional<size_t> primeiro_com_id(const std::vector<Registro>& lista, std::string_view id) {
  // Stops at the first match, so entries after it are not checked for an id; sem_id walks the
  // whole list.
  for (size_t i = 0; i < lista.size(); ++i)
    if (tem_id(lista[i], id)) return i;
  return std::nullopt;
}

// The entries without this id; every entry is checked for one.
std::vector<Registro> sem_id(const std::vector<Registro>& lista, std::string_view id) {
  std::vector<Registro> resto;
  for (const Registro& e : lista)
    if (!tem_id(e, id)) resto.push_back(e);
  return resto;
}

}  // namespace

// caminhos_ is built from the member pastas_, not from the moved-from parameter, so pastas_ has to
// be declared before caminhos_.
Gerenciador::Gerenciador(PastasLoja pastas)
    : pastas_(std::move(pastas)), caminhos_(pastas_.figuras) {}

// One mutex for the whole process, shared by every Gerenciador, since different instances may work
// on the same files. Operations that change a list hold it from load to write, otherwise two
// threads could each write back a list lacking the other's change. Being recursive, it lets a
// thread that already holds it call another operation.
std::recursive_mutex& Gerenciador::trava() {
  static std::recursive_mutex instancia;
  return instancia;
}

fs::path Gerenciador::caminho(std::string_view ambiente, bool lixeira) const {
  return pastas_.dados /
         ((lixeira ? "lixeira_" : "experimentos_") + std::string(ambiente) + ".json");
}

// A missing file is an empty list, but a damaged one throws: treating it as empty would let the
// next gravar replace it. Takes no lock itself; callers hold trava().
std::vector<Registro> Gerenciador::carregar(const fs::path& caminho) {
  comum::LeituraJson leitura = comum::ler_json(caminho);
  if (leitura.estado == comum::EstadoLeitura::ausente) return {};
  if (leitura.estado == comum::EstadoLeitura::danificado)
    throw ErroLoja(caminho.string() + ": " + leitura.erro);
  if (!leitura.valor.is_array()) throw ErroLoja(caminho.string() + ": not a list of experiments");
  std::vector<Registro> registros;
  registros.reserve(leitura.valor.size());
  for (Registro& r : leitura.valor) {
    if (!r.is_object()) throw ErroLoja(caminho.string() + ": not a list of experiments");
    registros.push_back(std::move(r));
  }
  return registros;
}

void Gerenciador::gravar(const fs::path& caminho, const std::vector<Registro>& dados) {
  std::string texto;
  try {
    // The whole text is built before the file is touched, so a list that cannot be serialised
    // leaves the stored one unchanged.
    texto = comum::json_indentado(Registro(dados));
  } catch (const nlohmann::json::exception& erro) {
    // Nested too deep or not UTF-8: such a list could not be read back.
    throw ErroLoja(caminho.string() + ": " + erro.what());
  }
  comum::escrever_atomico(caminho, texto);
}

std::vector<Registro> Gerenciador::listar_arquivo(const fs::path& arquivo) const {
  std::lock_guard trava_loja(trava());
  std::vector<Registro> registros = carregar(arquivo);
  // Callers get absolute paths while the files keep relative ones, which is why the writing
  // operations convert incoming records with para_relativo.
  for (Registro& r : registros) r = caminhos_.para_absoluto(r);
  return registros;
}

std::vector<Registro> Gerenciador::listar(std::string_view ambiente) const {
  return listar_arquivo(caminho(ambiente));
}

std::vector<Registro> Gerenciador::listar_lixeira(std::string_view ambiente) const {
  return listar_arquivo(caminho(ambiente, true));
}

// Counts experiments, not uses: a picture shown in three phases of one experiment adds 1. Both
// sides are normalised because para_absoluto does not normalise its paths; links are not resolved,
// so `figura` should be named through the same picture folder.
size_t Gerenciador::experimentos_com_figura(const fs::path& figura) const {
  const fs::path procurada = figura.lexically_normal();
  const auto usa = [&](const Registro& experimento) {
    const auto fases = experimento.find("fases");
    if (fases == experimento.end() || !fases->is_array()) return false;
    for (const Registro& fase : *fases) {
      const auto estimulos = fase.is_object() ? fase.find("estimulos") : fase.end();
      if (estimulos == fase.end() || !estimulos->is_array()) continue;
      for (const Registro& e : *estimulos)
        if (e.is_string() && fs::path(e.get<std::string>()).lexically_normal() == procurada)
          return true;
    }
    return false;
  };
  size_t total = 0;
  std::error_code erro;
  // A data folder that cannot be opened gives an empty walk and a total of 0.
  for (const fs::directory_entry& entrada : fs::directory_iterator(pastas_.dados, erro)) {
    const std::string nome = entrada.path().filename().string();
    // The prefix leaves out the "lixeira_" files, so experiments in the recycle bin do not count.
    if (!nome.starts_with("experimentos_") || !nome.ends_with(".json")) continue;
    try {
      // The lock is held for one file at a time, not for the whole walk. A damaged list throws
      // before any of its entries is counted.
      for (const Registro& experimento : listar_arquivo(entrada.path()))
        if (usa(experimento)) ++total;
    } catch (const std::exception&) {
      // A damaged list is reported where it is opened, not here.
    }
  }
  return total;
}

Registro Gerenciador::criar(std::string_view ambiente, const std::string& nome) {
  Registro registro = {{"id", comum::uuid4()},
                       {"nome", nome},
                       {"criado_em", agora_local("%d/%m/%Y %H:%M")},
                       {"fases", Registro::array()}};
  // No path conversion is needed before storing, as the new record has no phases yet.
  std::lock_guard trava_loja(trava());
  const fs::path arquivo = caminho(ambiente);
  std::vector<Registro> lista = carregar(arquivo);
  lista.push_back(registro);
  gravar(arquivo, lista);
  return registro;
}

void Gerenciador::salvar(std::string_view ambiente, const Registro& experimento) {
  auto id = experimento.is_object() ? experimento.find("id") : experimento.end();
  // `id` points into `experimento`, not into the copy, so it stays valid when the copy is moved
  // into the list below.
  if (id == experimento.end() || !id->is_string()) throw ErroLoja("the experiment has no \"id\"");
  Registro copia = caminhos_.para_relativo(experimento);
  copia["modificado_em"] = agora_utc();

  std::lock_guard trava_loja(trava());
  const fs::path arquivo = caminho(ambiente);
  std::vector<Registro> lista = carregar(arquivo);
  // The stored entry is replaced whole and keeps its position; fields absent from `experimento`
  // are lost, not merged. An unknown id is appended.
  if (auto i = primeiro_com_id(lista, id->get_ref<const std::string&>()))
    lista[*i] = std::move(copia);
  else
    lista.push_back(std::move(copia));
  gravar(arquivo, lista);
}

void Gerenciador::set_disponivel(std::string_view ambiente, std::string_view exp_id, bool valor) {
  std::lock_guard trava_loja(trava());
  const fs::path arquivo = caminho(ambiente);
  std::vector<Registro> lista = carregar(arquivo);
  // An unknown id changes nothing and raises no error, though the file is still rewritten.
  if (auto i = primeiro_com_id(lista, exp_id)) lista[*i]["disponivel"] = valor;
  gravar(arquivo, lista);
}

void Gerenciador::excluir(std::string_view ambiente, std::string_view exp_id) {
  std::lock_guard trava_loja(trava());
  const fs::path arquivo_lista = caminho(ambiente);
  const std::vector<Registro> lista = carregar(arquivo_lista);
  const std::optional<size_t> i = primeiro_com_id(lista, exp_id);
  // Built before the test for a missing id because sem_id examines every entry: one without `id`
  // throws here, before either file is written.
  std::vector<Registro> resto = sem_id(lista, exp_id);
  if (!i) return;

  const fs::path arquivo_lixeira = caminho(ambiente, true);
  std::vector<Registro> lixeira = carregar(arquivo_lixeira);
  // The entry comes straight from the file and may still hold absolute paths of an older list, so
  // it is converted on the way.
  Registro entrada = caminhos_.para_relativo(lista[*i]);
  entrada["_excluido_em"] = agora_utc();
  lixeira.push_back(std::move(entrada));
  // Target first: a failure in between leaves the experiment in both files,
  // never in neither.
  gravar(arquivo_lixeira, lixeira);
  gravar(arquivo_lista, resto);
}

void Gerenciador::restaurar(std::string_view ambiente, std::string_view exp_id) {
  std::lock_guard trava_loja(trava());
  const fs::path arquivo_lixeira = caminho(ambiente, true);
  const std::vector<Registro> lixeira = carregar(arquivo_lixeira);
  const std::optional<size_t> i = primeiro_com_id(lixeira, exp_id);
  std::vector<Registro> resto = sem_id(lixeira, exp_id);
  if (!i) return;

  const fs::path arquivo_lista = caminho(ambiente);
  std::vector<Registro> lista = carregar(arquivo_lista);
  lista.push_back(caminhos_.para_relativo(lixeira[*i]));
  // The same target-first order as in excluir, here with the list as the target. The experiment
  // goes to the end of the list, not to its former position.
  gravar(arquivo_lista, lista);
  gravar(arquivo_lixeira, resto);
}

void Gerenciador::excluir_permanente(std::string_view ambiente, std::string_view exp_id) {
  std::lock_guard trava_loja(trava());
  const fs::path arquivo = caminho(ambiente, true);
  // Removes every entry with this id; when none has it, the same entries are written back.
  gravar(arquivo, sem_id(carregar(arquivo), exp_id));
}

Registro Gerenciador::duplicar(const Registro& exp, std::string_view ambiente_destino,
                               std::optional<std::string> nome_copia) {
  auto nome = exp.is_object() ? exp.find("nome") : exp.end();
  // The source needs a textual name even when `nome_copia` is given.
  if (nome == exp.end() || !nome->is_string()) throw ErroLoja("the experiment has no \"nome\"");
  // Works on the record handed in, not on the stored one, so unsaved changes are included and
  // every field not overwritten below carries over. "Cores" without `nome_copia` becomes "Cores
  // (cópia)".
  Registro copia = exp;
  copia["id"] = comum::uuid4();
  copia["nome"] = nome_copia ? std::move(*nome_copia) : nome->get<std::string>() + " (cópia)";
  copia["criado_em"] = agora_local("%d/%m/%Y");

  std::lock_guard trava_loja(trava());
  const fs::path arquivo = caminho(ambiente_destino);
  std::vector<Registro> lista = carregar(arquivo);
  // Only the stored copy gets relative paths; the returned record keeps them as the caller passed
  // them.
  lista.push_back(caminhos_.para_relativo(copia));
  gravar(arquivo, lista);
  return copia;
}

bool Gerenciador::nome_existe(std::string_view ambiente, std::string_view nome) const {
  std::lock_guard trava_loja(trava());
  const std::vector<Registro> lista = carregar(caminho(ambiente));
  // The comparison is exact, so "Cores" and "cores" differ. Entries without a textual name are
  // passed over, and the recycle bin is not searched.
  return std::any_of(lista.begin(), lista.end(), [&](const Registro& e) {
    auto it = e.find("nome");
    return it != e.end() && it->is_string() && it->get_ref<const std::string&>() == nome;
  });
}

}  // namespace vorelian::dados

// Experiment packages (.vorx): a zip archive whose first entry is the
// document "experimento.json" (the record, stimuli reduced to file names)
// followed by one "figuras/<file name>" entry per picture.
//
// Everything taken from a package is untrusted: a picture lands under the
// base name of its entry (split on "/" and "\"; "", "." and ".." refused),
// never replaces an existing file and never goes through a symbolic link, no
// entry may expand beyond its cap nor the whole package beyond its own, and
// an import that fails takes back the pictures it wrote. A picture whose name
// the folder holds with other content lands under a name of its own, and
// only the arriving experiment points at it: every experiment shows the
// picture it was made with. For the same reason an experiment from another
// machine that names a picture its package does not carry may be imported
// with that picture missing (FiguraNaoTrazida::ausente) rather than showing
// a picture of that name that happens to be here.
#include <map>
#include <set>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/python.h"
#include "comum/resumo.h"
#include "comum/uuid.h"
#include "dados/gerenciador.h"
#include "plataforma/zip/zip.h"

namespace vorelian::dados {

namespace fs = std::filesystem;
using plataforma::zip::EscritorZip;
using plataforma::zip::LeitorZip;

namespace {

constexpr std::string_view DOCUMENTO = "experimento.json";
constexpr std::string_view PREFIXO_FIGURAS = "figuras/";

// The base name of a name taken from a package, or "" when it names no file.
std::string nome_seguro(std::string_view nome) {
  std::string base = comum::nome_base(nome);
  return (base == "." || base == "..") ? std::string() : base;
}

// Every phase of the record, checked to be objects; none when `fases` is absent.
std::vector<Registro*> fases_de(Registro& experimento) {
  std::vector<Registro*> fases;
  if (!experimento.contains("fases")) return fases;
  Registro& lista = experimento["fases"];
  if (!lista.is_array()) throw ErroLoja("\"fases\" is not a list");
  for (Registro& fase : lista) {
    if (!fase.is_object()) throw ErroLoja("a phase is not an object");
    fases.push_back(&fase);
  }
  return fases;
}

// The phase's stimulus texts; empty when `estimulos` is absent.
std::vector<std::string> estimulos_de(const Registro& fase) {
  std::vector<std::string> estimulos;
  auto it = fase.find("estimulos");
  if (it == fase.end()) return estimulos;
  if (!it->is_array()) throw ErroLoja("\"estimulos\" is not a list");
  for (const Registro& e : *it) {
    if (!e.is_string()) throw ErroLoja("a stimulus path is not text");
    estimulos.push_back(e.get<std::string>());
  }
  return estimulos;
}

Registro ler_documento(const LeitorZip& leitor, const fs::path& caminho) {
  const std::optional<size_t> indice = leitor.localizar(DOCUMENTO);
  if (!indice) throw ErroLoja(caminho.string() + ": no experimento.json in the package");
  std::string texto = leitor.ler(*indice, LIMITE_DOCUMENTO);
  if (comum::comeca_com_bom(texto)) texto.erase(0, 3);
  if (comum::aninhamento_excede(texto, PROFUNDIDADE_MAXIMA_EXPERIMENTO)) {
    throw ErroDocumentoProfundo(caminho.string() + ": experimento.json nests deeper than " +
                                std::to_string(PROFUNDIDADE_MAXIMA_EXPERIMENTO) + " levels");
  }
  comum::LeituraJson leitura = comum::analisar_json(texto);
  if (leitura.estado != comum::EstadoLeitura::ok)
    throw ErroLoja(caminho.string() + ": experimento.json: " + leitura.erro);
  return std::move(leitura.valor);
}

// A picture the package brings.
struct FiguraDoPacote {
  std::string nome;   // base name in the package
  size_t entrada;     // index of the package entry that holds it
  uint64_t tamanho;   // its size, as the package declares it
};

// Disk space a picture of this size takes: every file at least one block,
// 4 KiB standing for it.
uint64_t espaco_em_disco(uint64_t tamanho) {
  constexpr uint64_t BLOCO = 4096;
  return (tamanho + 2 * BLOCO - 1) / BLOCO * BLOCO;
}

bool falta_espaco(const fs::path& figuras, uint64_t espaco) {
  std::error_code erro;
  const fs::space_info disco = fs::space(figuras, erro);
  return !erro && espaco > disco.available;
}

// Whether the picture folder may already hold this picture under its name:
// a plain file of that size. Only such a file is read to compare.
bool talvez_presente(const fs::path& arquivo, uint64_t tamanho) {
  std::error_code erro;
  if (fs::symlink_status(arquivo, erro).type() != fs::file_type::regular) return false;
  const uintmax_t tamanho_atual = fs::file_size(arquivo, erro);
  return !erro && tamanho_atual == tamanho;
}

// The package's pictures, each checked against the caps, and the space those
// the folder may lack need checked against the free space, before anything
// is written. Where several entries share a base name, the last one's
// content is used.
std::vector<FiguraDoPacote> figuras_do_pacote(const LeitorZip& leitor,
                                              const fs::path& caminho_vorx,
                                              const fs::path& figuras) {
  std::vector<std::string> ordem;
  std::map<std::string, size_t> ultima_entrada;
  for (size_t i = 0; i < leitor.entradas().size(); ++i) {
    const std::string& nome = leitor.entradas()[i].nome;
    if (!nome.starts_with(PREFIXO_FIGURAS) || nome.ends_with('/')) continue;
    const std::string base = nome_seguro(nome);
    if (base.empty()) continue;
    if (!ultima_entrada.count(base)) ordem.push_back(base);
    ultima_entrada[base] = i;
  }
  const auto recusar = [&](const std::string& motivo) {
    throw ErroLoja(caminho_vorx.string() + ": " + motivo);
  };
  if (ordem.size() > LIMITE_FIGURAS_PACOTE)
    recusar("more than " + std::to_string(LIMITE_FIGURAS_PACOTE) + " pictures");

  std::vector<FiguraDoPacote> todas;
  uint64_t total = 0;
  uint64_t espaco = 0;
  for (const std::string& base : ordem) {
    const size_t entrada = ultima_entrada[base];
    const uint64_t tamanho = leitor.entradas()[entrada].tamanho;
    if (tamanho > LIMITE_FIGURA) recusar(base + ": picture larger than allowed");
    total += tamanho;
    if (total > LIMITE_TOTAL_PACOTE) recusar("pictures larger than allowed in total");
    if (!talvez_presente(figuras / base, tamanho)) espaco += espaco_em_disco(tamanho);
    todas.push_back({base, entrada, tamanho});
  }
  if (falta_espaco(figuras, espaco)) recusar("not enough free space for its pictures");
  return todas;
}

// `nome` with `marca` before its extension: "a.png", "x" -> "a-x.png".
std::string com_marca(const std::string& nome, const std::string& marca) {
  const fs::path p(nome);
  return p.stem().string() + "-" + marca + p.extension().string();
}

constexpr int TENTATIVAS_NOME = 100;

// The sub-folder of the picture folder that a picture a package names but
// does not carry is placed in: no folder of this name is ever made (the
// picture library refuses ":" in a folder name), so the path names no file
// and keeps the picture's file name for the pre-start check to show.
constexpr std::string_view PASTA_NAO_TRAZIDAS = ":nao-trazidas";

// Puts `conteudo` in the picture folder and returns the base name it is
// found under: `nome` when that is free or holds the same bytes, else a name
// of its own made from its digest (the same bytes find it again), so that a
// picture already here is never replaced nor shown in its place. Each file
// created is added to `criadas` when given.
std::string guardar_figura(const fs::path& figuras, const std::string& nome,
                           const std::string& conteudo, std::vector<fs::path>* criadas) {
  const std::string marca = comum::sha256_hex(conteudo).substr(0, 12);
  for (int i = 0; i < TENTATIVAS_NOME; ++i) {
    const std::string candidato =
        i == 0 ? nome : com_marca(nome, i == 1 ? marca : marca + "-" + std::to_string(i));
    const fs::path destino = figuras / candidato;
    if (comum::criar_novo(destino, conteudo)) {
      if (criadas != nullptr) criadas->push_back(destino);
      return candidato;
    }
    if (talvez_presente(destino, conteudo.size()) && comum::ler_arquivo(destino) == conteudo)
      return candidato;
  }
  throw ErroLoja(nome + ": no free name for the picture");
}

// Pictures an import has written; removed unless the import completes.
struct FigurasCriadas {
  std::vector<fs::path> caminhos;
  ~FigurasCriadas() {
    for (const fs::path& caminho : caminhos) {
      std::error_code erro;
      fs::remove(caminho, erro);
    }
  }
};

}  // namespace

std::string Gerenciador::montar_pacote(
    const Registro& experimento, const std::vector<std::pair<std::string, std::string>>& anexos) {
  Registro documento = experimento;
  if (!documento.is_object()) throw ErroLoja("the experiment is not an object");

  // Pictures by entry name, in the order the phases first name them. Two
  // files of one name cannot both travel (libzip refuses duplicate names):
  // the last one wins, as it would when the package is installed.
  std::vector<std::string> nomes;
  std::map<std::string, std::string> arquivo_por_nome;
  std::set<std::string> vistos;
  for (Registro* fase : fases_de(documento)) {
    Registro nomes_fase = Registro::array();
    for (const std::string& estimulo : estimulos_de(*fase)) {
      const std::string nome = comum::nome_base(estimulo);
      nomes_fase.push_back(nome);
      std::error_code erro;
      if (!vistos.insert(estimulo).second || !fs::is_regular_file(estimulo, erro)) continue;
      if (!arquivo_por_nome.count(nome)) nomes.push_back(nome);
      arquivo_por_nome[nome] = estimulo;
    }
    (*fase)["estimulos"] = std::move(nomes_fase);
    (*fase)["pasta_figuras"] = "figuras";
  }

  EscritorZip escritor;
  escritor.adicionar(DOCUMENTO, comum::json_indentado(documento));
  for (const auto& [nome, conteudo] : anexos) escritor.adicionar(nome, conteudo);
  for (const std::string& nome : nomes)
    escritor.adicionar(std::string(PREFIXO_FIGURAS) + nome,
                       comum::ler_arquivo(arquivo_por_nome[nome]));
  return escritor.concluir();
}

void Gerenciador::exportar(const Registro& experimento, const fs::path& caminho_saida) {
  comum::escrever_atomico(caminho_saida, montar_pacote(experimento));
}

Registro Gerenciador::ler_vorx(const fs::path& caminho_vorx) {
  return ler_documento(LeitorZip(caminho_vorx), caminho_vorx);
}

std::optional<std::string> Gerenciador::ler_anexo(const fs::path& caminho_vorx,
                                                  std::string_view nome) {
  const LeitorZip leitor(caminho_vorx);
  const std::optional<size_t> indice = leitor.localizar(nome);
  if (!indice) return std::nullopt;
  return leitor.ler(*indice, LIMITE_DOCUMENTO);
}

Registro Gerenciador::preparar_importacao(const fs::path& caminho_vorx,
                                          std::vector<fs::path>* criadas,
                                          FiguraNaoTrazida nao_trazida) const {
  const fs::path& figuras = pastas_.figuras;
  fs::create_directories(figuras);

  LeitorZip leitor(caminho_vorx);
  Registro documento = ler_documento(leitor, caminho_vorx);
  if (!documento.is_object())
    throw ErroLoja(caminho_vorx.string() + ": experimento.json is not an object");
  // Package name -> the name the picture is found under here.
  std::map<std::string, std::string> locais;
  for (const FiguraDoPacote& figura : figuras_do_pacote(leitor, caminho_vorx, figuras))
    locais[figura.nome] =
        guardar_figura(figuras, figura.nome, leitor.ler(figura.entrada, figura.tamanho), criadas);
  const auto nome_local = [&locais, nao_trazida](const std::string& base) {
    const auto achado = locais.find(base);
    if (achado != locais.end()) return achado->second;
    return nao_trazida == FiguraNaoTrazida::ausente ? std::string(PASTA_NAO_TRAZIDAS) + "/" + base
                                                    : base;
  };

  for (Registro* fase : fases_de(documento)) {
    Registro caminhos = Registro::array();
    for (const std::string& estimulo : estimulos_de(*fase)) {
      const std::string base = nome_seguro(estimulo);
      caminhos.push_back(base.empty() ? std::string() : (figuras / nome_local(base)).string());
    }
    (*fase)["estimulos"] = std::move(caminhos);
    (*fase)["pasta_figuras"] = figuras.string();
    // The fixed target names one of the stimuli, so it follows its picture.
    const auto fixa = fase->find("figura_fixa");
    if (fixa != fase->end() && fixa->is_string()) {
      const std::string nome = fixa->get<std::string>();
      if (locais.contains(nome)) *fixa = locais[nome];
    }
  }
  return documento;
}

Registro Gerenciador::importar(const fs::path& caminho_vorx, std::string_view ambiente,
                               std::optional<std::string> exp_id, FiguraNaoTrazida nao_trazida) {
  FigurasCriadas criadas;
  Registro documento = preparar_importacao(caminho_vorx, &criadas.caminhos, nao_trazida);
  if (exp_id && exp_id->empty()) exp_id.reset();
  documento["id"] = exp_id ? *exp_id : comum::uuid4();

  std::lock_guard trava_loja(trava());
  const fs::path arquivo = caminho(ambiente);
  std::vector<Registro> lista = carregar(arquivo);
  auto mesmo = lista.end();
  if (exp_id) {
    mesmo = std::find_if(lista.begin(), lista.end(), [&](const Registro& e) {
      auto id = e.find("id");
      return id != e.end() && *id == *exp_id;
    });
  }
  Registro guardado = caminhos_.para_relativo(documento);
  if (mesmo != lista.end())
    *mesmo = std::move(guardado);
  else
    lista.push_back(std::move(guardado));
  gravar(arquivo, lista);
  criadas.caminhos.clear();  // installed: they stay
  return documento;
}

void Gerenciador::verificar_lote(const std::vector<Importacao>& itens) const {
  fs::create_directories(pastas_.figuras);
  // A package named twice (once per environment) and a picture several
  // packages bring are written once: the first time counts (a picture by
  // its name and size).
  std::set<fs::path> pacotes;
  std::set<std::string> nomes;
  uint64_t total = 0;
  uint64_t espaco = 0;
  for (const Importacao& item : itens) {
    if (!pacotes.insert(item.pacote).second) continue;
    for (const FiguraDoPacote& figura :
         figuras_do_pacote(LeitorZip(item.pacote), item.pacote, pastas_.figuras)) {
      if (talvez_presente(pastas_.figuras / figura.nome, figura.tamanho) ||
          !nomes.insert(figura.nome + "/" + std::to_string(figura.tamanho)).second)
        continue;
      total += figura.tamanho;
      espaco += espaco_em_disco(figura.tamanho);
    }
  }
  if (total > LIMITE_TOTAL_LOTE)
    throw ErroLoja("the packages' pictures are larger than allowed in total");
  if (falta_espaco(pastas_.figuras, espaco))
    throw ErroLoja("not enough free space for the packages' pictures");
}

LoteImportado Gerenciador::importar_lote(const std::vector<Importacao>& itens) {
  LoteImportado lote;
  std::lock_guard trava_loja(trava());
  verificar_lote(itens);
  try {
    // Every list is read, and so checked, before anything is written; the
    // ids the environments hold, in their lists and recycle bins.
    std::map<std::string, std::vector<Registro>> listas;
    std::map<std::string, std::set<std::string>> presentes;
    for (const Importacao& item : itens) {
      if (listas.count(item.ambiente)) continue;
      std::set<std::string>& ids = presentes[item.ambiente];
      const auto anotar = [&ids](const std::vector<Registro>& registros) {
        for (const Registro& e : registros)
          if (const auto id = e.find("id"); id != e.end() && id->is_string())
            ids.insert(id->get<std::string>());
      };
      anotar(listas[item.ambiente] = carregar(caminho(item.ambiente)));
      anotar(carregar(caminho(item.ambiente, true)));
    }
    for (const Importacao& item : itens) {
      const std::string id = item.id.empty() ? comum::uuid4() : item.id;
      if (!presentes[item.ambiente].insert(id).second) {
        ++lote.ja_presentes;
        continue;
      }
      Registro documento =
          preparar_importacao(item.pacote, &lote.figuras_criadas, FiguraNaoTrazida::da_pasta);
      documento["id"] = id;
      if (!item.pacote_conteudo.empty()) documento["pacote_conteudo"] = item.pacote_conteudo;
      lote.registros.push_back({item.ambiente, id});
      listas[item.ambiente].push_back(caminhos_.para_relativo(documento));
    }
    for (const auto& [ambiente, lista] : listas) gravar(caminho(ambiente), lista);
  } catch (...) {
    desfazer_lote(lote);
    throw;
  }
  return lote;
}

void Gerenciador::desfazer_lote(const LoteImportado& lote) {
  std::lock_guard trava_loja(trava());
  std::map<std::string, std::set<std::string>> ids;
  for (const auto& [ambiente, id] : lote.registros) ids[ambiente].insert(id);
  for (const auto& [ambiente, deste] : ids) {
    try {
      const fs::path arquivo = caminho(ambiente);
      std::vector<Registro> lista = carregar(arquivo);
      // Named capture: clang 14 cannot capture a structured binding.
      const auto fim =
          std::remove_if(lista.begin(), lista.end(), [&deste = deste](const Registro& e) {
            auto id = e.find("id");
            return id != e.end() && id->is_string() && deste.contains(id->get<std::string>());
          });
      if (fim == lista.end()) continue;
      lista.erase(fim, lista.end());
      gravar(arquivo, lista);
    } catch (const std::exception&) {
      // Undoing is best effort: the failure that led here is what the caller reports.
    }
  }
  for (const fs::path& figura : lote.figuras_criadas) {
    std::error_code ignorado;
    fs::remove(figura, ignorado);
  }
}

}  // namespace vorelian::dados

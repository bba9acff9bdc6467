// The synchronisation pass (see sincronizador.h).
#include "sync/sincronizador.h"

#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "comum/arquivo.h"
#include "comum/resumo.h"
#include "comum/tempo.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "plataforma/sistema/maquina.h"
#include "plataforma/sistema/pasta_temporaria.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/maquina.h"
#include "sync/renomeacao.h"
#include "sync/revisao.h"
#include "sync/versoes_locais.h"

namespace vorelian::sync {

namespace {

constexpr int PRAZO_CONSULTA_S = 10;

struct Estado {
  std::mutex trava;  // guards the three below; never held across a store or backend call
  bool rodando = false;
  unsigned passes = 0;  // started so far
  std::optional<ResultadoSync> resultado;
  CallbackSync callback;
};

Estado& estado() {
  static Estado* e = new Estado;  // outlives detached passes at exit
  return *e;
}

// A pass has no screen of its own: what stopped it goes to stderr.
void relatar_falha(const char* onde) {
  std::string o_que = "unknown error";
  try {
    throw;
  } catch (const std::exception& e) {
    o_que = e.what();
  } catch (...) {
  }
  std::cerr << "Vorelian: synchronisation " << onde << ": " << o_que << std::endl;
}

// This machine's acknowledgements in the group: experiment id -> version.
std::map<std::string, std::string> buscar_acks_maquina(const std::string& grupo,
                                                       const std::string& machine_id) {
  std::map<std::string, std::string> acks;
  try {
    if (grupo.empty() || machine_id.empty() || !backend_lab_configurado()) return acks;
    const Json linhas = ler_linhas(
        consulta_tabela(TABELA_ACKS, {{"grupo", "eq", grupo}, {"machine_id", "eq", machine_id}},
                        "uuid,modificado_em"),
        PRAZO_CONSULTA_S);
    for (const Json& linha : linhas) {
      if (!linha.is_object() || !linha.contains("uuid") || !linha.contains("modificado_em"))
        return {};
      acks[campo_texto(linha, "uuid")] = campo_texto(linha, "modificado_em");
    }
  } catch (const std::exception&) {
    acks.clear();
  }
  return acks;
}

// Whether version `a` is older than version `b`; false when either does not read.
bool mais_antiga(const std::string& a, const std::string& b) {
  const auto instante_a = comum::ler_iso(a);
  const auto instante_b = comum::ler_iso(b);
  return instante_a && instante_b && *instante_a < *instante_b;
}

// What makes an experiment the experiment it is, for telling whether two
// records of one name are one experiment: its identity, dates, this
// machine's flags and the path of its picture folder left out.
nlohmann::json conteudo(const Json& registro) {
  nlohmann::json c = nlohmann::json::parse(registro.dump());
  if (!c.is_object()) return c;
  for (const char* chave : {"id", "criado_em", "modificado_em", "disponivel", "_excluido_em"})
    c.erase(chave);
  if (const auto fases = c.find("fases"); fases != c.end() && fases->is_array())
    for (nlohmann::json& fase : *fases)
      if (fase.is_object()) fase.erase("pasta_figuras");
  return c;
}

// How people tell this machine: its host name and the start of its
// identifier (machines cloned from one image share a host name).
std::string rotulo_maquina(const std::string& machine_id) {
  const std::string host = sistema::nome_host();
  return (host.empty() ? std::string("máquina") : host) + " #" + machine_id.substr(0, 4);
}

// Records by id. Throws dados::ErroLoja for a record without id.
std::map<std::string, Json> por_id(const std::vector<Json>& registros) {
  std::map<std::string, Json> mapa;
  for (const Json& r : registros) {
    const std::string id = campo_texto(r, "id");
    if (id.empty()) throw dados::ErroLoja("experiment record without id");
    mapa.emplace(id, r);
  }
  return mapa;
}

// One pass over the index of one group and environment.
class Passe {
 public:
  Passe(std::string grupo, std::string ambiente, dados::PastasLoja pastas)
      : grupo_(std::move(grupo)),
        ambiente_(std::move(ambiente)),
        loja_(std::move(pastas)) {}

  ResultadoSync executar() {
    try {
      // A login's key set-up first: what is sealed under the group's key opens then.
      aguardar_setup_k1();
      machine_id_ = obter_machine_id();
      com_chave_ = chave_disponivel();
      // Read before the index: a version published here meanwhile is then
      // newer than the record, never older, and is read again (reler).
      std::optional<std::map<std::string, VersaoLocal>> versoes = ler_versoes_locais_legiveis();
      // One read of the whole index: the rows to follow, and those deleted
      // for good (under the group's new name, when it was renamed elsewhere).
      const std::optional<std::vector<Json>> lidas = ler_index_seguindo(grupo_, ambiente_);
      contagem_.chave_recusada = backup_com_outra_chave(grupo_);
      if (!lidas) return contagem_;
      contagem_.alcancado = true;
      dados::tentar_envio_pendentes(config_backend(), loja_.pastas().dados);
      if (!versoes) {
        contagem_.versoes_ilegiveis = caminho_versoes_locais().string();
        return contagem_;
      }
      versoes_ = std::move(*versoes);
      std::vector<Json> index, deletados;
      for (const Json& linha : *lidas) {
        (campo_texto(linha, "status") == DELETADO ? deletados : index).push_back(linha);
        publicados_.insert(campo_texto(linha, "uuid"));
      }
      locais_ = por_id(loja_.listar(ambiente_));
      lixeira_ = por_id(loja_.listar_lixeira(ambiente_));
      for (const auto& [id, _] : lixeira_) lixeira_ids_.insert(id);
      acks_ = buscar_acks_maquina(grupo_, machine_id_);
      for (const Json& linha : index) tratar_linha(linha);
      apagar_deletados(deletados);
    } catch (...) {
      // The rest waits for the next pass; what was done stays.
      relatar_falha("pass stopped early");
    }
    gravar_versoes_ausentes(adotadas_);
    return contagem_;
  }

 private:
  void tratar_linha(const Json& linha) {
    if (!linha.is_object()) {  // a row over any answer's cap, or damage
      ++contagem_.ilegiveis;
      return;
    }
    const std::string uuid = campo_texto(linha, "uuid");
    if (uuid.empty()) return;
    const std::string status = campo_texto(linha, "status", ATIVO_VISIVEL);
    const std::string modificado_em = campo_texto(linha, "modificado_em");
    const std::string storage_path = campo_texto(linha, "storage_path");
    bool em_lista = locais_.contains(uuid);

    if (status == LIXEIRA) {
      if (em_lista) {
        // An edit saved here up to the move goes to the bin with it, and is told.
        std::lock_guard loja_parada(dados::Gerenciador::trava());
        if (reler(uuid) && alterado_aqui(uuid, modificado_em))
          contagem_.lixeira.push_back(
              {campo_texto(locais_[uuid], "nome"), MovidoLixeira::Motivo::edicao});
        loja_.excluir(ambiente_, uuid);
        locais_.erase(uuid);
        lixeira_ids_.insert(uuid);
      }
      return;
    }
    if (lixeira_ids_.contains(uuid) && !em_lista) {
      if (!restaurar_se_mais_novo(uuid, campo_texto(linha, "status_em"))) return;
      em_lista = true;
    }

    const bool novo_disponivel = status == ATIVO_VISIVEL;
    if (em_lista) {
      Json& local = locais_[uuid];
      const auto atual = local.find("disponivel");
      if (atual == local.end() || *atual != novo_disponivel) {
        loja_.set_disponivel(ambiente_, uuid, novo_disponivel);
        local["disponivel"] = novo_disponivel;
      }
    }

    // Which version this machine holds is told by the package digest it
    // last published or received, never by two machines' clocks. An
    // acknowledgement counts only beside the experiment itself: a machine
    // whose lists were lost (reinstalled) receives it again.
    const std::string sha256_srv = campo_texto(linha, "sha256");
    const std::string revisao_srv = campo_texto(linha, "revisao");
    if (em_lista && tem_versao(uuid, modificado_em, sha256_srv, revisao_srv)) return;
    // Published or edited here while this pass ran: it goes by what holds now.
    if (em_lista && reler(uuid) && tem_versao(uuid, modificado_em, sha256_srv, revisao_srv)) return;
    if (storage_path.empty()) {
      // Nothing to receive when the copy here is the newer one.
      if (!em_lista || versoes_.contains(uuid) ||
          mais_antiga(campo_texto(locais_[uuid], "modificado_em"), modificado_em))
        ++contagem_.sem_pacote;
      return;
    }

    // Each of these is reported, and tried again at the next pass.
    const PacoteBaixado baixado = baixar_vorx(storage_path);
    if (baixado.ilegivel) {
      ++contagem_.ilegiveis;
      return;
    }
    if (!baixado.dados || baixado.dados->empty()) {
      ++contagem_.falhas;
      return;
    }
    if (recusar_sem_selo(baixado)) {
      ++contagem_.ilegiveis;
      return;
    }
    // A digest anyone can write is a hint: a sealed package's own record
    // still tells its version; one without a record is told by the digest alone.
    const std::string sha256_pacote = comum::sha256_hex(*baixado.dados);
    const bool digest_falso = !sha256_srv.empty() && sha256_srv != sha256_pacote;
    if (digest_falso && !baixado.selado) {
      ++contagem_.danificados;  // the row holds no version
      return;
    }
    try {
      const sistema::PastaTemporaria pasta;
      const std::filesystem::path arquivo = pasta.caminho() / "recebido.vorx";
      if (!comum::criar_novo(arquivo, *baixado.dados))
        throw std::system_error(std::make_error_code(std::errc::file_exists), arquivo.string());
      const RegistroRevisao selada = ler_registro(arquivo);
      if (digest_falso && selada.revisao.empty()) {
        ++contagem_.danificados;
        return;
      }
      const std::optional<Juizo> recebida = receber_revisao(
          uuid, selada, em_lista, sha256_srv.empty() ? "" : sha256_pacote, modificado_em,
          digest_falso);
      if (!recebida) return;
      {
        // An edit saved while the package downloaded is seen, and kept, before
        // the import replaces the record: none can come in between.
        std::lock_guard loja_parada(dados::Gerenciador::trava());
        if (em_lista) em_lista = reler(uuid);
        if (em_lista && (*recebida == Juizo::irma || alterado_aqui(uuid, modificado_em)))
          guardar_copia(uuid);
        importar(uuid, arquivo, em_lista, novo_disponivel);
        lembrar(uuid, sha256_srv.empty() ? "" : sha256_pacote, locais_[uuid], selada);
      }
      reconhecer(uuid, modificado_em);
    } catch (const RevisaoDanificada&) {
      ++contagem_.danificados;
    } catch (const std::exception&) {
      ++contagem_.falhas;  // this row only: it is tried again at the next pass
    }
  }

  // How the package sealing `selada` is judged, when it is to be imported
  // under experiment `uuid`, beside the revision held here (only beside a copy
  // in the list: a machine whose lists were lost receives again); nullopt when
  // not. The revision held is acknowledged; a refused one is counted. Under a
  // row whose digest is not its package's (`digest_falso`), the revision held
  // is told as the damage.
  std::optional<Juizo> receber_revisao(const std::string& uuid, const RegistroRevisao& selada,
                       bool em_lista, const std::string& sha256,
                       const std::string& modificado_em, bool digest_falso) {
    const auto entrada = versoes_.find(uuid);
    const std::string mantida =
        em_lista && entrada != versoes_.end() ? entrada->second.revisao : std::string();
    const Juizo juizo = julgar(selada, uuid, mantida);
    switch (juizo) {
      case Juizo::nova:
      case Juizo::irma:
        return juizo;
      case Juizo::mesma: {
        if (digest_falso) {
          ++contagem_.danificados;
          return std::nullopt;
        }
        // Sealed again (another machine took the group's key): the version
        // held, under the row's new digest.
        VersaoLocal v = entrada->second;
        v.versao = sha256;
        adotadas_.erase(uuid);
        gravar_versoes_locais({{uuid, v}});
        entrada->second = std::move(v);
        if (!mesmo_instante(acks_[uuid], modificado_em)) reconhecer(uuid, modificado_em);
        return std::nullopt;
      }
      case Juizo::alheia:
        ++contagem_.alheios;
        return std::nullopt;
      case Juizo::antiga:
        ++contagem_.antigos;
        return std::nullopt;
    }
    return std::nullopt;
  }

  // Whether this machine holds the row's version (perhaps changed here since),
  // acknowledging it when it has not yet. A copy from before versions were
  // recorded here holds it when it carries the row's stamp, or when this
  // machine acknowledged that stamp (and changed the copy since); it is
  // recorded then.
  bool tem_versao(const std::string& uuid, const std::string& modificado_em,
                  const std::string& sha256_srv, const std::string& revisao_srv) {
    bool tem = false;
    if (const auto entrada = versoes_.find(uuid);
        entrada != versoes_.end() && (!sha256_srv.empty() || !revisao_srv.empty())) {
      // What the row claims spares a download, never decides a replacement.
      tem = mesma_versao(entrada->second, revisao_srv, sha256_srv);
    } else {
      const Json& local = locais_[uuid];
      const bool mesma = mesmo_instante(campo_texto(local, "modificado_em"), modificado_em);
      tem = mesma || mesmo_instante(acks_[uuid], modificado_em);
      if (tem && !sha256_srv.empty())
        adotadas_[uuid] = {sha256_srv, mesma ? resumo_documento(local) : std::string()};
    }
    if (tem && !mesmo_instante(acks_[uuid], modificado_em)) reconhecer(uuid, modificado_em);
    return tem;
  }

  // Reads the experiment's record and its recorded version again; whether it
  // is still in the list.
  bool reler(const std::string& uuid) {
    if (std::optional<VersaoLocal> versao = ler_versao_local(uuid))
      versoes_[uuid] = std::move(*versao);
    else
      versoes_.erase(uuid);
    for (Json& registro : loja_.listar(ambiente_))
      if (campo_texto(registro, "id") == uuid) {
        locais_[uuid] = std::move(registro);
        return true;
      }
    return false;
  }

  // Whether the local copy holds changes not published from here since the
  // version it was. Before versions were recorded here, stamps were all there
  // was: a copy stamped after the row's version counts as changed.
  bool alterado_aqui(const std::string& uuid, const std::string& modificado_em) {
    return alterado_aqui(uuid, modificado_em, locais_[uuid]);
  }
  bool alterado_aqui(const std::string& uuid, const std::string& modificado_em,
                     const Json& local) {
    const auto entrada = versoes_.find(uuid);
    if (entrada != versoes_.end()) return alterado_desde_versao(local, entrada->second, {});
    return mais_antiga(modificado_em, campo_texto(local, "modificado_em"));
  }

  // Two edits met: the one made here stays, as a copy beside the experiment
  // that the received version replaces. Once the copy is kept, the copy
  // being replaced counts as unchanged, so a failed import makes no second one.
  void guardar_copia(const std::string& uuid) {
    contagem_.copias.push_back(campo_texto(copiar_edicao(uuid, locais_[uuid]), "nome"));
    ++contagem_.conflitos;
    const auto entrada = versoes_.find(uuid);
    const VersaoLocal v = entrada == versoes_.end() ? VersaoLocal{} : entrada->second;
    registrar_versao(uuid, v.versao, locais_[uuid], v.revisao, v.origem);
  }

  // Stores a copy of `registro`, experiment `uuid` holding an edit made
  // here, named after this machine and the time, and returns it. Under
  // the store's lock, so the name checked free is the one stored: with
  // seconds in it a name is this copy's alone, and a second copy of the same
  // second here gets a number.
  Json copiar_edicao(const std::string& uuid, const Json& registro) {
    std::lock_guard loja_parada(dados::Gerenciador::trava());
    const std::string inicio = campo_texto(registro, "nome") + " (cópia de " +
                               rotulo_maquina(machine_id_) + ", " +
                               comum::formatar_local(std::chrono::system_clock::now(),
                                                     "%d/%m/%Y %H:%M:%S");
    std::set<std::string> usados;
    for (const auto& lista : {loja_.listar(ambiente_), loja_.listar_lixeira(ambiente_)})
      for (const Json& r : lista) usados.insert(campo_texto(r, "nome"));
    std::string nome = inicio + ")";
    for (int n = 2; usados.contains(nome); ++n) nome = inicio + ", " + std::to_string(n) + ")";
    Json marcado = registro;
    marcado[CHAVE_COPIA_CONFLITO] = uuid;
    return loja_.duplicar(marcado, ambiente_, nome);
  }

  // Records that this machine holds version `sha256` (sealing `selada`) as
  // `registro`; a row without a digest records nothing.
  void lembrar(const std::string& uuid, const std::string& sha256, const Json& registro,
               const RegistroRevisao& selada) {
    if (!sha256.empty()) registrar_versao(uuid, sha256, registro, selada.revisao, selada.origem);
  }
  // The same with `registro` null: held, and changed since.
  void registrar_versao(const std::string& uuid, const std::string& versao, const Json& registro,
                        const std::string& revisao, const std::string& origem) {
    adotadas_.erase(uuid);
    gravar_versao_local(uuid, versao, registro, revisao, origem);
    versoes_[uuid] = {versao, registro.is_null() ? std::string() : resumo_documento(registro),
                      revisao, origem};
  }

  // Restores an experiment of the local bin when the row's status changed
  // after the local deletion (both UTC texts of one form: text order is time
  // order). Returns whether it did.
  bool restaurar_se_mais_novo(const std::string& uuid, const std::string& status_em) {
    const std::string excluido_em = campo_texto(lixeira_[uuid], "_excluido_em");
    if (!excluido_em.empty() && (status_em.empty() || status_em <= excluido_em)) return false;
    loja_.restaurar(ambiente_, uuid);
    lixeira_ids_.erase(uuid);
    // The bin's record, without the flag: the row's visibility is written.
    Json restaurado = lixeira_[uuid];
    restaurado.erase("disponivel");
    locais_[uuid] = std::move(restaurado);
    return true;
  }

  // Installs the received package under the row's id, beside any experiment
  // of the same name; the row's visibility applies at once. Throws when the
  // experiment is not in the list afterwards, so it is never acknowledged
  // unheld.
  void importar(const std::string& uuid, const std::filesystem::path& arquivo, bool em_lista,
                bool disponivel) {
    const Json documento =
        loja_.importar(arquivo, ambiente_, uuid, dados::FiguraNaoTrazida::ausente);
    loja_.set_disponivel(ambiente_, uuid, disponivel);
    locais_ = por_id(loja_.listar(ambiente_));
    if (!locais_.contains(uuid)) throw dados::ErroLoja("received experiment missing from the list");
    ++(em_lista ? contagem_.atualizados : contagem_.novos);
    if (!em_lista) afastar_homonimos(uuid, locais_[uuid]);
  }

  // Once a new experiment is in, a local one of the same name that arrival
  // holds whole goes to the bin (never for good), and is told. One the group
  // holds (published from here or received), a copy kept because two edits
  // met, and one whose content differs (an edit of this machine's that
  // exists nowhere else) stay beside the new one.
  void afastar_homonimos(const std::string& uuid, const Json& chegado) {
    const Json nome = chegado.value("nome", Json());
    const nlohmann::json igual = conteudo(chegado);
    std::vector<std::string> homonimos;
    for (const auto& [id, registro] : locais_)
      if (id != uuid && !publicados_.contains(id) && registro.value("nome", Json()) == nome &&
          !registro.contains(CHAVE_COPIA_CONFLITO) && conteudo(registro) == igual)
        homonimos.push_back(id);
    for (const std::string& id : homonimos) {
      loja_.excluir(ambiente_, id);
      locais_.erase(id);
      lixeira_ids_.insert(id);
      contagem_.lixeira.push_back({nome.is_string() ? nome.get<std::string>() : std::string(),
                                   MovidoLixeira::Motivo::homonimo});
    }
  }

  // When experiment `id`, deleted for good elsewhere, holds an edit made here
  // (in the list or in the bin), a copy of it goes to the bin.
  void guardar_edicao_apagada(const std::string& id, const std::string& modificado_em) {
    if (id.empty() || (!locais_.contains(id) && !lixeira_ids_.contains(id))) return;
    std::lock_guard loja_parada(dados::Gerenciador::trava());
    std::optional<Json> registro;
    if (locais_.contains(id) && reler(id)) {
      registro = locais_[id];
    } else {
      for (Json& r : loja_.listar_lixeira(ambiente_))
        if (campo_texto(r, "id") == id) registro = std::move(r);
    }
    if (!registro || !alterado_aqui(id, modificado_em, *registro)) return;
    const Json copia = copiar_edicao(id, *registro);
    loja_.excluir(ambiente_, campo_texto(copia, "id"));
    contagem_.lixeira.push_back({campo_texto(copia, "nome"), MovidoLixeira::Motivo::edicao});
  }

  // Where the group's key is held, every machine of the group publishes
  // sealed (without the key nothing goes out), so an unsealed package is
  // someone else's upload through the shared backend key: never imported,
  // whatever id, name or pictures it carries.
  bool recusar_sem_selo(const PacoteBaixado& baixado) const {
    return !baixado.selado && com_chave_;
  }

  void reconhecer(const std::string& uuid, const std::string& modificado_em) {
    ack_registrar(uuid, grupo_, modificado_em, machine_id_);
    acks_[uuid] = modificado_em;
    ++contagem_.reconhecidos;
  }

  // Experiments deleted for good leave this machine, and their packages the
  // store (whichever machine's pass comes first). An edit made here that the
  // group never received stays, as a copy in the bin, and is told.
  void apagar_deletados(const std::vector<Json>& deletados) {
    for (const Json& linha : deletados) {
      const std::string id = campo_texto(linha, "uuid");
      guardar_edicao_apagada(id, campo_texto(linha, "modificado_em"));
      if (locais_.contains(id)) {
        loja_.excluir(ambiente_, id);
        loja_.excluir_permanente(ambiente_, id);
        locais_.erase(id);
      } else if (lixeira_ids_.contains(id)) {
        loja_.excluir_permanente(ambiente_, id);
        lixeira_ids_.erase(id);
      }
      const std::string storage_path = campo_texto(linha, "storage_path");
      if (!id.empty() && !storage_path.empty()) {
        deletar_storage(storage_path);
        idx_limpar_storage_path(id, grupo_);
      }
    }
  }

  std::string grupo_;
  const std::string ambiente_;
  dados::Gerenciador loja_;
  std::string machine_id_;
  bool com_chave_ = false;            // this machine holds the institution key
  std::set<std::string> publicados_;  // ids the group's index holds
  std::map<std::string, Json> locais_;
  std::map<std::string, Json> lixeira_;  // as read at the start
  std::set<std::string> lixeira_ids_;
  std::map<std::string, std::string> acks_;
  std::map<std::string, VersaoLocal> versoes_;  // what this machine last published or received
  // Copies from before versions were recorded here, found holding the row's
  // version: recorded together at the end of the pass.
  std::map<std::string, VersaoLocal> adotadas_;
  ResultadoSync contagem_;
};

void terminar(const ResultadoSync& contagem) {
  CallbackSync cb;
  {
    std::lock_guard trava(estado().trava);
    estado().resultado = contagem;
    estado().rodando = false;
    cb = estado().callback;
  }
  if (cb && contagem.relevante()) {
    try {
      cb(contagem);
    } catch (...) {
      relatar_falha("callback failed");
    }
  }
}

}  // namespace

void sincronizar_em_background(const std::string& grupo, const std::string& ambiente) {
  if (grupo.empty() || (ambiente != "aula" && ambiente != "pesquisa")) return;
  unsigned numero = 0;
  {
    std::lock_guard trava(estado().trava);
    if (estado().rodando) return;
    estado().rodando = true;
    estado().resultado.reset();
    numero = ++estado().passes;
  }
  try {
    dados::PastasLoja pastas{.dados = PASTA_DADOS(), .figuras = PASTA_FIGURAS()};
    std::thread([grupo, ambiente, pastas = std::move(pastas), numero] {
      ResultadoSync contagem;
      try {
        contagem = Passe(grupo, ambiente, pastas).executar();
      } catch (...) {
        relatar_falha("pass failed");
      }
      contagem.numero = numero;
      terminar(contagem);
    }).detach();
  } catch (...) {
    // No thread: no pass, and the next request may start one.
    std::lock_guard trava(estado().trava);
    estado().rodando = false;
  }
}

std::optional<ResultadoSync> obter_resultado() {
  std::lock_guard trava(estado().trava);
  return estado().resultado;
}

void registrar_callback(CallbackSync fn) {
  std::lock_guard trava(estado().trava);
  estado().callback = std::move(fn);
}

void remover_callback() {
  std::lock_guard trava(estado().trava);
  estado().callback = nullptr;
}

}  // namespace vorelian::sync

// Commands and bindings; see comandos.h.
//
// A command's closure is freed by Tcl's delete callback, which may come while
// that very closure runs (a button whose command destroys its window): the
// closure is then freed after the handler, through the deferred list.
#include "plataforma/tk/comandos.h"

#include <cstdlib>

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

struct Resposta {
  Obj valor;
  bool interromper = false;  // answer TCL_BREAK: stops the bindings of the event
};
using FuncaoComando = std::function<Resposta(int objc, Tcl_Obj* const* objv)>;

int executar_comando(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  auto* fn = static_cast<FuncaoComando*>(cd);
  Resposta r;
  na_fronteira([&] { r = (*fn)(objc, objv); },
               [&] { return "command " + Obj::de(Tcl_NewListObj(objc, objv)).texto(); });
  if (!r.valor.nulo()) Tcl_SetObjResult(interp, r.valor.get());
  return r.interromper ? TCL_BREAK : TCL_OK;
}

void apagar_comando(ClientData cd) {
  std::shared_ptr<FuncaoComando> fn(static_cast<FuncaoComando*>(cd));
  excluir_depois(std::move(fn));
}

// Registers `fn` under a fresh name owned by `dono`; empty name when dead.
std::string registrar(const Vida& dono, FuncaoComando fn) {
  Nucleo& n = nucleo_exigido();
  std::shared_ptr<EstadoDono> estado = dono.estado();
  if (!estado) return {};
  std::string nome = "vorelian_c" + std::to_string(n.proximo_id++);
  Tcl_Command c = Tcl_CreateObjCommand(n.interp, nome.c_str(), executar_comando,
                                       new FuncaoComando(std::move(fn)), apagar_comando);
  recursos(*estado).comandos.push_back(c);
  return nome;
}

// Integer of a %-substitution; Tk gives "??" where a field does not apply.
int campo_inteiro(Tcl_Obj* o) {
  int v = 0;
  return Tcl_GetIntFromObj(nullptr, o, &v) == TCL_OK ? v : 0;
}

std::string campo_texto(Tcl_Obj* o) {
  std::string t = Obj::de(o).texto();
  return t == "??" ? std::string() : t;
}

// The fields an Evento is read from, in this order.
constexpr const char* kSubstituicoes = " %W %x %y %X %Y %D %b %K %A %w %h %s";
constexpr int kCampos = 12;

Evento ler_evento(Tcl_Obj* const* campos) {
  Evento e;
  e.widget = campo_texto(campos[0]);
  e.x = campo_inteiro(campos[1]);
  e.y = campo_inteiro(campos[2]);
  e.x_raiz = campo_inteiro(campos[3]);
  e.y_raiz = campo_inteiro(campos[4]);
  e.delta = campo_inteiro(campos[5]);
  e.botao = campo_inteiro(campos[6]);
  e.tecla = campo_texto(campos[7]);
  e.caractere = campo_texto(campos[8]);
  e.largura = campo_inteiro(campos[9]);
  e.altura = campo_inteiro(campos[10]);
  e.estado = campo_inteiro(campos[11]);
  return e;
}

}  // namespace

Obj comando(const Vida& dono, std::function<void()> fn) {
  return Obj(registrar(dono, [fn = std::move(fn)](int, Tcl_Obj* const*) {
    fn();
    return Resposta{};
  }));
}

Obj comando_args(const Vida& dono, std::function<Obj(const std::vector<Obj>&)> fn) {
  return Obj(registrar(dono, [fn = std::move(fn)](int objc, Tcl_Obj* const* objv) {
    std::vector<Obj> args;
    args.reserve(objc > 0 ? objc - 1 : 0);
    for (int i = 1; i < objc; ++i) args.push_back(Obj::de(objv[i]));
    return Resposta{fn(args)};
  }));
}

std::string bind_fluxo(const Widget& alvo, std::string_view sequencia,
                       std::function<Fluxo(const Evento&)> fn, const Vida& dono, ModoLigacao modo) {
  std::shared_ptr<EstadoDono> estado = dono.estado();
  if (!estado) return {};
  std::string nome = registrar(dono, [fn = std::move(fn)](int objc, Tcl_Obj* const* objv) {
    if (objc != kCampos + 1) return Resposta{};
    return Resposta{Obj(), fn(ler_evento(objv + 1)) == Fluxo::interromper};
  });
  std::string script = nome + kSubstituicoes;
  std::string sequencia_texto(sequencia);
  chamar("bind", alvo, sequencia_texto, (modo == ModoLigacao::acrescentar ? "+" : "") + script);
  if (RecursosDono& r = recursos(*estado); alvo.caminho() != r.caminho) {
    r.ligacoes.push_back({alvo.caminho(), sequencia_texto, script});
  }
  return script;
}

void unbind(const Widget& alvo, std::string_view sequencia, const std::string& id) {
  nucleo_exigido();
  remover_ligacao(alvo.caminho(), std::string(sequencia), id);
}

void remover_ligacao(const std::string& alvo, const std::string& sequencia,
                     const std::string& script) {
  Nucleo* n = nucleo();
  if (n == nullptr || script.empty() || Tcl_InterpDeleted(n->interp)) return;
  // A window that is gone took its bindings with it.
  if (alvo.starts_with(".") && !Widget(alvo).exists()) return;
  try {
    std::string atual = chamar("bind", alvo, sequencia).texto();
    std::string resto;
    size_t inicio = 0;
    while (inicio <= atual.size()) {
      size_t fim = atual.find('\n', inicio);
      if (fim == std::string::npos) fim = atual.size();
      std::string_view linha(atual.data() + inicio, fim - inicio);
      if (!linha.empty() && linha != script) {
        if (!resto.empty()) resto += '\n';
        resto += linha;
      }
      inicio = fim + 1;
    }
    chamar("bind", alvo, sequencia, resto);
  } catch (const ErroTcl&) {
    // A bad tag or sequence has no binding to remove.
  }
}

bool executar_relatando(const std::function<void()>& fn, std::string_view onde) {
  return na_fronteira(fn, [onde] { return std::string(onde); });
}

}  // namespace vorelian::tk

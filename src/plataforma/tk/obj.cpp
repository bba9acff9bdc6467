// Tcl_Obj handles and text conversion; see obj.h.
#include "plataforma/tk/obj.h"

#include <tcl.h>

#include <algorithm>

namespace vorelian::tk {
namespace {

// Text that Tcl stores byte for byte: ASCII without NUL.
bool ascii_simples(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b != 0 && b < 0x80;
  });
}

Tcl_Encoding codificacao_utf8() {
  // Loaded once and kept for the life of the process, like Tcl's own table.
  static Tcl_Encoding utf8 = Tcl_GetEncoding(nullptr, "utf-8");
  return utf8;
}

}  // namespace

std::string para_interno(std::string_view utf8) {
  if (ascii_simples(utf8)) return std::string(utf8);
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(codificacao_utf8(), utf8.data(), static_cast<int>(utf8.size()), &ds);
  std::string r(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
  Tcl_DStringFree(&ds);
  return r;
}

std::string de_interno(std::string_view interno) {
  if (ascii_simples(interno)) return std::string(interno);
  Tcl_DString ds;
  Tcl_UtfToExternalDString(codificacao_utf8(), interno.data(), static_cast<int>(interno.size()),
                           &ds);
  std::string r(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
  Tcl_DStringFree(&ds);
  return r;
}

Obj Obj::de(Tcl_Obj* obj) {
  Obj r;
  if (obj != nullptr) {
    Tcl_IncrRefCount(obj);
    r.obj_ = obj;
  }
  return r;
}

Obj::Obj(std::string_view texto_utf8) {
  if (ascii_simples(texto_utf8)) {
    obj_ = Tcl_NewStringObj(texto_utf8.data(), static_cast<int>(texto_utf8.size()));
  } else {
    std::string interno = para_interno(texto_utf8);
    obj_ = Tcl_NewStringObj(interno.data(), static_cast<int>(interno.size()));
  }
  Tcl_IncrRefCount(obj_);
}

Obj::Obj(bool valor) : obj_(Tcl_NewBooleanObj(valor)) {
  Tcl_IncrRefCount(obj_);
}
Obj::Obj(double valor) : obj_(Tcl_NewDoubleObj(valor)) {
  Tcl_IncrRefCount(obj_);
}
Obj::Obj(int64_t valor, Inteiro) : obj_(Tcl_NewWideIntObj(valor)) {
  Tcl_IncrRefCount(obj_);
}

Obj Obj::lista(const std::vector<Obj>& itens) {
  Obj r;
  r.obj_ = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(r.obj_);
  for (const Obj& item : itens) {
    Tcl_ListObjAppendElement(nullptr, r.obj_, item.obj_ ? item.obj_ : Tcl_NewObj());
  }
  return r;
}

Obj::Obj(const Obj& outro) : obj_(outro.obj_) {
  if (obj_) Tcl_IncrRefCount(obj_);
}
Obj::Obj(Obj&& outro) noexcept : obj_(outro.obj_) {
  outro.obj_ = nullptr;
}
Obj& Obj::operator=(Obj outro) noexcept {
  std::swap(obj_, outro.obj_);
  return *this;
}
Obj::~Obj() {
  if (obj_) Tcl_DecrRefCount(obj_);
}

std::string Obj::texto() const {
  if (!obj_) return {};
  int n = 0;
  const char* s = Tcl_GetStringFromObj(obj_, &n);
  return de_interno(std::string_view(s, n));
}

namespace {
[[noreturn]] void falha_conversao(const char* tipo, const Obj& o) {
  throw ErroTcl("expected " + std::string(tipo) + " but got \"" + o.texto() + "\"");
}
}  // namespace

int64_t Obj::inteiro() const {
  Tcl_WideInt v = 0;
  if (!obj_ || Tcl_GetWideIntFromObj(nullptr, obj_, &v) != TCL_OK) {
    // Tk reports many sizes as reals ("12.0"); accept those when whole.
    double d = 0;
    if (obj_ && Tcl_GetDoubleFromObj(nullptr, obj_, &d) == TCL_OK &&
        d == static_cast<double>(static_cast<int64_t>(d))) {
      return static_cast<int64_t>(d);
    }
    falha_conversao("integer", *this);
  }
  return v;
}

double Obj::real() const {
  double v = 0;
  if (!obj_ || Tcl_GetDoubleFromObj(nullptr, obj_, &v) != TCL_OK) falha_conversao("number", *this);
  return v;
}

bool Obj::booleano() const {
  int v = 0;
  if (!obj_ || Tcl_GetBooleanFromObj(nullptr, obj_, &v) != TCL_OK)
    falha_conversao("boolean", *this);
  return v != 0;
}

std::vector<Obj> Obj::itens() const {
  std::vector<Obj> r;
  if (!obj_) return r;
  int n = 0;
  Tcl_Obj** v = nullptr;
  if (Tcl_ListObjGetElements(nullptr, obj_, &n, &v) != TCL_OK) falha_conversao("list", *this);
  r.reserve(n);
  for (int i = 0; i < n; ++i) r.push_back(Obj::de(v[i]));
  return r;
}

}  // namespace vorelian::tk

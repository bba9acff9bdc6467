// Tcl_Obj handles and text conversion; see obj.h.
#include "plataforma/tk/obj.h"

#include <tcl.h>

#include <algorithm>

#include "comum/utf8.h"

namespace vorelian::tk {
namespace {

// Text that Tcl stores byte for byte: ASCII without NUL.
bool ascii_simples(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b != 0 && b < 0x80;
  });
}

bool alto(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool baixo(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// One character of Tcl's internal form at byte `i` (< s.size()), moving `i`
// past it: sequences of up to four bytes, lone surrogates and the two-byte
// NUL are taken as they stand; a byte that starts no whole sequence stands
// for itself, as Tcl reads it. Never reads past the end of `s`.
char32_t ler_interno(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  const size_t extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC0 && b < 0xE0 ? 1 : 0;
  if (extra > 0 && extra < s.size() - i) {
    char32_t c = b & (0x3F >> extra);
    size_t k = 1;
    for (; k <= extra && (byte(i + k) & 0xC0) == 0x80; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
    if (k > extra) {
      i += extra + 1;
      return c;
    }
  }
  ++i;
  return b;
}

// A code unit below U+10000 (surrogates included) as Tcl stores it.
void anexar_unidade(std::string& r, char32_t u) {
  if (u == 0) {
    r += "\xC0\x80";
  } else if (u < 0x80) {
    r += static_cast<char>(u);
  } else if (u < 0x800) {
    r += static_cast<char>(0xC0 | (u >> 6));
    r += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    r += static_cast<char>(0xE0 | (u >> 12));
    r += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

std::string para_interno(std::string_view utf8) {
  if (ascii_simples(utf8)) return std::string(utf8);
  std::string r;
  r.reserve(utf8.size() + 8);
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = comum::proximo_codigo(utf8, i);  // invalid bytes: U+FFFD
    if (c > 0xFFFF) {
      anexar_unidade(r, 0xD800 + ((c - 0x10000) >> 10));
      anexar_unidade(r, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      anexar_unidade(r, c);
    }
  }
  return r;
}

std::string de_interno(std::string_view interno) {
  if (ascii_simples(interno)) return std::string(interno);
  std::string r;
  r.reserve(interno.size());
  for (size_t i = 0; i < interno.size();) {
    char32_t c = ler_interno(interno, i);
    if (alto(c) && i < interno.size()) {
      size_t j = i;
      const char32_t seguinte = ler_interno(interno, j);
      if (baixo(seguinte)) {
        c = 0x10000 + ((c - 0xD800) << 10) + (seguinte - 0xDC00);
        i = j;
      }
    }
    comum::anexar_utf8(r, c);  // a lone surrogate becomes U+FFFD
  }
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

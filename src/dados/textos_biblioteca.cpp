// Library text files (see textos_biblioteca.h). A .docx is a zip package:
// "_rels/.rels" names the main document part, which is parsed with libxml2
// without entity substitution, DTD loading or network access, from a copy
// read under a size cap, so a hostile document can neither fetch nor expand.
#include "dados/textos_biblioteca.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "comum/arquivo.h"
#include "comum/python.h"
#include "comum/utf8.h"
#include "plataforma/zip/zip.h"

namespace vorelian::dados {

namespace fs = std::filesystem;

namespace {

// Elements are recognised by these full namespace names, not by their prefix, so a document that
// binds another prefix than "w" still reads the same.
constexpr std::string_view NS_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view NS_REL = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view TIPO_DOCUMENTO =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

// Its message is what the user sees: ler_texto copies it into `erro`, while other standard
// exceptions become one general sentence. Throw it with a finished Portuguese text.
class ErroLeitura : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using DocumentoXml = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The result owns the whole tree, so nodes taken from it are valid only while it lives. The size
// fits an int because both callers read under the 32 MiB cap.
DocumentoXml analisar(const std::string& conteudo) {
  // No XML_PARSE_NOENT / DTDLOAD: entities stay references and are dropped.
  xmlDocPtr doc = xmlReadMemory(conteudo.data(), static_cast<int>(conteudo.size()), nullptr,
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) throw ErroLeitura("o documento está danificado");
  return DocumentoXml(doc, &xmlFreeDoc);
}

// A null node or an element without a namespace simply does not match, so callers may pass a
// missing root without testing it first.
bool e(const xmlNode* no, std::string_view ns, std::string_view nome) {
  return no && no->type == XML_ELEMENT_NODE && no->ns && no->ns->href &&
         ns == reinterpret_cast<const char*>(no->ns->href) &&
         nome == reinterpret_cast<const char*>(no->name);
}

// Compares the local name only, so "type" also finds a prefixed w:type. An absent attribute and an
// empty one both give "".
std::string atributo(const xmlNode* no, const char* nome) {
  for (const xmlAttr* a = no->properties; a; a = a->next) {
    if (std::strcmp(reinterpret_cast<const char*>(a->name), nome) == 0 && a->children &&
        a->children->content) {
      return reinterpret_cast<const char*>(a->children->content);
    }
  }
  return {};
}

// The main document part's name inside the package.
std::string parte_principal(const plataforma::zip::LeitorZip& zip) {
  const auto rels = zip.localizar("_rels/.rels");
  if (!rels) throw ErroLeitura("não é um documento .docx");
  DocumentoXml doc = analisar(zip.ler(*rels, LIMITE_TEXTO_BYTES));
  const xmlNode* raiz = xmlDocGetRootElement(doc.get());
  // The first relationship of the right type wins. Without a root element the loop does not run,
  // and the throw below reports the file.
  for (const xmlNode* r = raiz ? raiz->children : nullptr; r; r = r->next) {
    if (e(r, NS_REL, "Relationship") && atributo(r, "Type") == TIPO_DOCUMENTO) {
      // A target may be written from the package root, but zip entry names carry no leading slash:
      // "/word/document.xml" must become "word/document.xml" before it can be located.
      std::string alvo = atributo(r, "Target");
      while (!alvo.empty() && alvo.front() == '/') alvo.erase(0, 1);
      return alvo;
    }
  }
  throw ErroLeitura("não é um documento .docx");
}

// Appends to the caller's string, so consecutive runs join with nothing between them. Children not
// named here add no text; a run of "a", a tab and "b" gives "a\tb".
void texto_da_execucao(const xmlNode* r, std::string& saida) {
  for (const xmlNode* c = r->children; c; c = c->next) {
    if (e(c, NS_W, "t")) {
      for (const xmlNode* t = c->children; t; t = t->next) {
        // Unresolved entity references are nodes of another type and fall out at this test. CDATA
        // has to be accepted by name because the parser keeps it apart from ordinary text.
        if ((t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) && t->content) {
          saida += reinterpret_cast<const char*>(t->content);
        }
      }
    } else if (e(c, NS_W, "tab") || e(c, NS_W, "ptab")) {
      saida += '\t';
    } else if (e(c, NS_W, "br")) {
      const std::string tipo = atributo(c, "type");
      // A break without a type gives "" here and counts as a line break, so only the two named
      // layout breaks are left out.
      if (tipo != "page" && tipo != "column") saida += '\n';
    } else if (e(c, NS_W, "cr")) {
      saida += '\n';
    } else if (e(c, NS_W, "noBreakHyphen")) {
      saida += '-';
    }
  }
}

// Looks at direct runs and at those one level down in a hyperlink. An empty paragraph gives "",
// which ler_docx still keeps as a line.
std::string texto_do_paragrafo(const xmlNode* p) {
  std::string saida;
  for (const xmlNode* c = p->children; c; c = c->next) {
    if (e(c, NS_W, "r")) {
      texto_da_execucao(c, saida);
    } else if (e(c, NS_W, "hyperlink")) {
      for (const xmlNode* r = c->children; r; r = r->next) {
        if (e(r, NS_W, "r")) texto_da_execucao(r, saida);
      }
    }
  }
  return saida;
}

// Zip errors are turned into ErroLeitura at each step, because ler_texto passes on only that
// type's message; otherwise the user would get the general reason.
std::string ler_docx(const fs::path& caminho) {
  std::unique_ptr<plataforma::zip::LeitorZip> zip;
  try {
    zip = std::make_unique<plataforma::zip::LeitorZip>(caminho);
  } catch (const plataforma::zip::ErroZip&) {
    throw ErroLeitura("não é um documento .docx");
  }
  const auto indice = zip->localizar(parte_principal(*zip));
  if (!indice) throw ErroLeitura("não é um documento .docx");
  std::string conteudo;
  try {
    // Damage and passing the cap both arrive as ErroZip, hence one message naming both.
    conteudo = zip->ler(*indice, LIMITE_TEXTO_BYTES);
  } catch (const plataforma::zip::ErroZip&) {
    throw ErroLeitura("o documento está danificado ou é grande demais");
  }
  DocumentoXml doc = analisar(conteudo);
  const xmlNode* raiz = xmlDocGetRootElement(doc.get());
  if (!e(raiz, NS_W, "document")) throw ErroLeitura("não é um documento .docx");
  std::string texto;
  bool primeiro = true;
  for (const xmlNode* corpo = raiz->children; corpo; corpo = corpo->next) {
    if (!e(corpo, NS_W, "body")) continue;
    for (const xmlNode* p = corpo->children; p; p = p->next) {
      if (!e(p, NS_W, "p")) continue;
      // The flag, not an empty `texto`, decides about the separator: a blank first paragraph must
      // still be divided from the second. Paragraphs "", "a" and "b" give "\na\nb".
      if (!primeiro) texto += '\n';
      texto += texto_do_paragrafo(p);
      primeiro = false;
    }
  }
  return texto;
}

// A regular file's bytes, opened without blocking on a FIFO or a device.
std::string ler_bytes(const fs::path& caminho) {
  // Without O_NONBLOCK, opening a FIFO for reading would wait until some writer appeared.
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ErroLeitura("o arquivo não pôde ser aberto");
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) throw ErroLeitura("não é um arquivo comum");
  // Comes after the kind check because st_size is a byte count only for regular files. A file of
  // exactly the limit still passes.
  if (static_cast<uint64_t>(info.st_size) > LIMITE_TEXTO_BYTES) {
    throw ErroLeitura("o arquivo é grande demais");
  }
  try {
    return comum::ler_arquivo(caminho);
  } catch (const std::system_error&) {
    throw ErroLeitura("o arquivo não pôde ser lido");
  }
}

std::string ler_utf8(const fs::path& caminho) {
  const std::string bytes = ler_bytes(caminho);
  // The decoder moves `i` forward itself, so the loop has no increment. The whole file is checked
  // before any conversion, so one bad byte refuses it all and no partial text is returned.
  for (size_t i = 0; i < bytes.size();) {
    if (!comum::decodificar_utf8(bytes, i)) throw ErroLeitura("o arquivo não está em UTF-8");
  }
  std::string texto;
  texto.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A "\r\n" pair is taken as one break by skipping its second byte: "a\r\nb\rc" becomes
    // "a\nb\nc". Going byte by byte works because UTF-8 never uses these values inside a longer
    // character.
    if (bytes[i] == '\r') {
      texto += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      texto += bytes[i];
    }
  }
  return texto;
}

}  // namespace

// ErroLeitura must be caught before std::exception, its base, or the specific reasons would be
// lost.
LeituraTexto ler_texto(const fs::path& caminho) {
  try {
    if (comum::py_lower(caminho.filename().string()).ends_with(".docx")) {
      // The bytes are discarded; only the checks matter. They also hold the package file itself to
      // the size limit, besides the cap on each part.
      ler_bytes(caminho);  // a FIFO or device named .docx fails here, at once
      return {ler_docx(caminho), {}};
    }
    return {ler_utf8(caminho), {}};
  } catch (const ErroLeitura& erro) {
    return {{}, erro.what()};
  } catch (const std::exception&) {
    return {{}, "o arquivo não pôde ser lido"};
  }
}

std::string ler_arquivo(const fs::path& caminho) {
  return ler_texto(caminho).texto;
}

std::string linha_previa(std::string_view texto) {
  for (const std::string& linha : comum::py_splitlines(texto)) {
    const std::string limpa = comum::py_strip(linha);
    if (limpa.empty()) continue;
    // The length is taken after trimming: 80 characters stay whole, 81 become the first 80 and
    // "…".
    return comum::py_len(limpa) > 80 ? comum::py_cortar(limpa, 80) + "…" : limpa;
  }
  return {};
}

// `fim` is where the next line starts. For "a\nb\nc" and a limit of 2, the breaks are found at 1
// and 3, and the text before the second, "a\nb", is returned. Shorter texts come back whole, and a
// limit of 0 gives "".
std::string cortar_linhas(std::string_view texto, size_t limite) {
  size_t fim = 0;
  for (size_t n = 0; n < limite; ++n) {
    const size_t quebra = texto.find('\n', fim);
    if (quebra == std::string_view::npos) return std::string(texto);
    if (n + 1 == limite) return std::string(texto.substr(0, quebra));
    fim = quebra + 1;
  }
  return {};
}

size_t contar_linhas(std::string_view texto) {
  return static_cast<size_t>(std::count(texto.begin(), texto.end(), '\n')) + 1;
}

std::optional<std::string> previa_texto(std::string_view texto) {
  const std::string limpo = comum::py_strip(texto);
  if (limpo.empty()) return std::nullopt;
  // Counted on the trimmed text, so blank lines at the end do not inflate the number: 6 lines show
  // 4 and then "(+2 linhas)".
  const size_t linhas = contar_linhas(limpo);
  std::string previa = cortar_linhas(limpo, 4);
  if (linhas > 4) previa += "\n… (+" + std::to_string(linhas - 4) + " linhas)";
  return previa;
}

std::optional<std::string> nome_novo_texto(std::string_view digitado) {
  std::string nome = comum::py_strip(digitado);
  // The explicit length of 4 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  if (nome.empty() || nome == "." || nome == ".." ||
      nome.find_first_of(std::string_view("\\/:\0", 4)) != std::string::npos) {
    return std::nullopt;
  }
  // "notas.TXT" becomes "notas.TXT.txt", while "notas.txt" is kept.
  if (!nome.ends_with(".txt")) nome += ".txt";
  return nome;
}

// Expects "\n" line ends, as ler_texto gives them; a "\r\n" passed in would be written as
// "\r\r\n". Since final newlines are dropped, "a\n\n" is stored as "a".
void gravar_texto(const fs::path& caminho, std::string_view texto) {
  while (!texto.empty() && texto.back() == '\n') texto.remove_suffix(1);
  std::string crlf;
  crlf.reserve(texto.size() + texto.size() / 16);
  for (char c : texto) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  comum::escrever_atomico(caminho, crlf);
}

}  // namespace vorelian::dados

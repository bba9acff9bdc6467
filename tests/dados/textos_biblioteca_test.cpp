// Library text files: .docx documents built here (paragraphs, runs, tabs,
// breaks, hyperlinks, a lone space, an external entity, a part declaring
// 1 GB), strict UTF-8 with universal newlines, previews, the line limit, new
// file names and whole-file writes.
#include "dados/textos_biblioteca.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "plataforma/zip/zip.h"
#include "suporte/pastas_teste.h"
#include "suporte/zip_cru.h"

namespace vorelian::dados {
namespace {

namespace fs = std::filesystem;

// The tests put real files into the fixture's folder, read them through ler_texto and compare both
// the text and the ok flag. docx() packs this relationships part with a document part, and
// arquivo() writes bytes as given. The main part is named word/principal.xml instead of the
// customary word/document.xml, so a reader that assumed the usual name instead of following the
// relationship would fail. The remaining tests check the line, preview and file name helpers on
// plain strings, and gravar_texto on disk.
const std::string RELS =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/principal.xml"/></Relationships>)";

// `prologo` lands between the XML declaration and the root element, the one place where XML allows
// a DOCTYPE.
std::string documento(const std::string& corpo, const std::string& prologo = "") {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" + prologo +
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)" +
         corpo + "</w:body></w:document>";
}

class TextosBiblioteca : public teste::TesteComPastas {
 protected:
  fs::path pasta = pastas.raiz();

  // A `parte` other than the target in RELS gives a package whose relationship points at an entry
  // that is not there.
  fs::path docx(const std::string& nome, const std::string& xml, const std::string& parte = "word/principal.xml") {
    plataforma::zip::EscritorZip zip;
    zip.adicionar("_rels/.rels", RELS);
    zip.adicionar(parte, xml);
    const fs::path p = pasta / nome;
    // The unnamed stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(p, std::ios::binary) << zip.concluir();
    return p;
  }
  fs::path arquivo(const std::string& nome, const std::string& bytes) {
    const fs::path p = pasta / nome;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

TEST_F(TextosBiblioteca, DocxParagraphsRunsTabsBreaksAndHyperlinks) {
  // An empty paragraph still gives a line. A plain break and w:cr give newlines, while a page
  // break gives nothing, hence "cd" in the result. The hyphen and ptab become "-" and a tab, and
  // the whole table is left out.
  const std::string corpo =
      R"(<w:p><w:r><w:t>Olá</w:t></w:r><w:r><w:tab/><w:t xml:space="preserve"> mundo</w:t></w:r></w:p>)"
      R"(<w:p/>)"
      R"(<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/><w:t>c</w:t><w:br w:type="page"/><w:t>d</w:t><w:noBreakHyphen/><w:ptab/></w:r></w:p>)"
      R"(<w:p><w:hyperlink r:id="rId9"><w:r><w:t>link</w:t></w:r></w:hyperlink><w:r><w:t xml:space="preserve"> </w:t></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>tabela</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:p><w:r><w:t>fim &amp; &lt;ok&gt;</w:t></w:r></w:p>)";
  const LeituraTexto lido = ler_texto(docx("Doc.DOCX", documento(corpo)));
  EXPECT_TRUE(lido.ok()) << lido.erro;
  EXPECT_EQ(lido.texto, "Olá\t mundo\n\na\nb\ncd-\t\nlink \nfim & <ok>");
}

TEST_F(TextosBiblioteca, DocxWithOnlyATableGivesNothing) {
  // Skipping the table is no failure: ok() stays true with empty text, which tells this case from
  // a broken document.
  const auto lido = ler_texto(docx("t.docx", documento(
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)")));
  EXPECT_TRUE(lido.ok());
  EXPECT_EQ(lido.texto, "");
}

TEST_F(TextosBiblioteca, HostileOrBrokenDocxGiveNothingWithAReason) {
  const fs::path segredo = arquivo("segredo.txt", "SEGREDO");
  const std::string entidade =
      "<!DOCTYPE w:document [<!ENTITY xxe SYSTEM \"file://" + segredo.string() +
      "\"><!ENTITY net SYSTEM \"http://127.0.0.1:1/x\">]>";
  const auto externo = ler_texto(docx(
      "xxe.docx", documento(R"(<w:p><w:r><w:t>a&xxe;&net;b</w:t></w:r></w:p>)", entidade)));
  EXPECT_EQ(externo.texto.find("SEGREDO"), std::string::npos);
  // A parser may refuse the entities or drop them, and both are accepted: dropping them leaves
  // "ab", refusing leaves nothing. The file's content must not appear either way.
  EXPECT_EQ(externo.texto, externo.ok() ? "ab" : "");

  // A part that declares 1 GB is refused by its header, never inflated.
  const fs::path bomba = pasta / "bomba.docx";
  // The part really holds well under a kilobyte; only its declared size is false, at 1u << 30 =
  // 1,073,741,824 bytes.
  std::ofstream(bomba, std::ios::binary)
      << teste::montar_zip_cru(
             {{.nome = "_rels/.rels", .conteudo = RELS},
              {.nome = "word/principal.xml", .conteudo = documento("<w:p/>"), .tamanho_falso = 1u << 30}});
  const auto grande = ler_texto(bomba);
  EXPECT_FALSE(grande.ok());
  EXPECT_EQ(grande.texto, "");

  // In order: bytes that are no zip, a file that does not exist, a relationship without its part,
  // and XML cut off inside a tag.
  for (const fs::path& p : {arquivo("lixo.docx", "isto não é zip"), pasta / "sumiu.docx",
                            docx("sem_rels.docx", documento("<w:p/>"), "word/outro.xml"),
                            docx("quebrado.docx", "<w:document")}) {
    const auto lido = ler_texto(p);
    EXPECT_FALSE(lido.ok()) << p;
    EXPECT_FALSE(lido.erro.empty());
    EXPECT_EQ(lido.texto, "");
  }
}

TEST_F(TextosBiblioteca, PlainTextIsStrictUtf8WithUniversalNewlines) {
  struct Caso {
    std::string bytes, texto;
    bool ok;
  };
  // A byte order mark is kept as text and RTF is not interpreted. One bad sequence empties the
  // whole result: "ok" followed by a surrogate gives "", not "ok".
  for (const Caso& c : {Caso{"a\r\nb\rc\nd", "a\nb\nc\nd", true},
                        Caso{"\xEF\xBB\xBFtexto", "\xEF\xBB\xBFtexto", true},
                        Caso{"", "", true},
                        Caso{"{\\rtf1\\ansi Ol\\'e1}", "{\\rtf1\\ansi Ol\\'e1}", true},
                        Caso{"caf\xE9", "", false},        // a Latin-1 letter
                        Caso{"ok\xED\xA0\x80", "", false},  // an encoded surrogate
                        Caso{"\xC0\xAF", "", false}}) {     // an overlong form
    const auto lido = ler_texto(arquivo("t.txt", c.bytes));
    EXPECT_EQ(lido.ok(), c.ok) << c.bytes;
    EXPECT_EQ(lido.texto, c.texto);
  }
  // The last extension decides. Read as a .docx, this content would fail, since it is no zip.
  EXPECT_EQ(ler_texto(arquivo("notas.docx.txt", "plain")).texto, "plain");
  // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so a
  // reader that did that would hang the test.
  ASSERT_EQ(mkfifo((pasta / "fila.txt").c_str(), 0600), 0);
  EXPECT_FALSE(ler_texto(pasta / "fila.txt").ok());  // returns at once
  EXPECT_FALSE(ler_texto(pasta / "fila2.docx").ok());
}

TEST_F(TextosBiblioteca, PreviewLine) {
  EXPECT_EQ(linha_previa("\n  \n   recuado  \noutra"), "recuado");
  EXPECT_EQ(linha_previa(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(linha_previa(std::string(81, 'x')), std::string(80, 'x') + "…");
  // The limit counts characters, not bytes. The input has 81 characters in 82 bytes; the result
  // keeps "é" and 79 x's and adds the ellipsis, 2 + 79 + 3 = 84 bytes.
  EXPECT_EQ(linha_previa(std::string(81, 'x').replace(0, 1, "é")).size(),
            std::string("é").size() + 79 + std::string("…").size());
  EXPECT_EQ(linha_previa(" \t\n\v"), "");
  // U+2028, the Unicode line separator, ends a line too.
  EXPECT_EQ(linha_previa("a\u2028b"), "a");
}

TEST_F(TextosBiblioteca, LineLimitAndCurrentTextPreview) {
  std::string trinta;
  for (int i = 1; i <= 30; ++i) trinta += "l" + std::to_string(i) + (i < 30 ? "\n" : "");
  const std::string vinte_cinco = cortar_linhas(trinta, 25);
  EXPECT_EQ(contar_linhas(vinte_cinco), 25u);
  EXPECT_TRUE(vinte_cinco.ends_with("l25"));
  // A closing newline opens a further, empty line, so "a\nb\n" has three lines and the cut to two
  // drops that newline.
  EXPECT_EQ(cortar_linhas("a\nb\n", 2), "a\nb");
  EXPECT_EQ(cortar_linhas("a\nb", 25), "a\nb");
  EXPECT_EQ(contar_linhas(""), 1u);
  EXPECT_EQ(contar_linhas("a\n"), 2u);

  EXPECT_EQ(previa_texto("  \n "), std::nullopt);
  EXPECT_EQ(previa_texto("1\n2\n\n4"), "1\n2\n\n4");
  // Leading blank lines are skipped before counting: five lines remain, four are shown and one is
  // announced. A blank line in the middle does count, as in the case above.
  EXPECT_EQ(previa_texto("\n\n1\n2\n3\n4\n5"), "1\n2\n3\n4\n… (+1 linhas)");
  // 25 lines less the 4 shown leaves 21.
  EXPECT_EQ(previa_texto(vinte_cinco), "l1\nl2\nl3\nl4\n… (+21 linhas)");
}

TEST_F(TextosBiblioteca, NewFileNames) {
  EXPECT_EQ(nome_novo_texto("  regras "), "regras.txt");
  EXPECT_EQ(nome_novo_texto(" regras.txt "), "regras.txt");
  // The extension is compared with its case, so ".TXT" does not count as ".txt" and a second one
  // is added.
  EXPECT_EQ(nome_novo_texto("NOTAS.TXT"), "NOTAS.TXT.txt");
  for (const char* ruim : {"", "   ", "a/b", "..\\x", "C:x", ".", ".."}) {
    EXPECT_EQ(nome_novo_texto(ruim), std::nullopt) << ruim;
  }
}

TEST_F(TextosBiblioteca, WritingIsWholeWithCrLfAndNoTrailingNewlines) {
  const fs::path p = arquivo("e.txt", "velho");
  // Only the newlines at the end go; the two spaces closing the last line stay.
  gravar_texto(p, "linha 1\nlinha 2  \n\n\n");
  std::ifstream e(p, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(e), {}), "linha 1\r\nlinha 2  ");
  EXPECT_EQ(ler_arquivo(p), "linha 1\nlinha 2  ");
  gravar_texto(p, "");
  EXPECT_EQ(fs::file_size(p), 0u);
  // A missing parent folder is an error and is not created.
  EXPECT_THROW(gravar_texto(pasta / "sumiu" / "x.txt", "x"), std::system_error);
}

}  // namespace
}  // namespace vorelian::dados

// Release downloads without a network: file names, signature addresses,
// progress texts and the signature check.
#include "atualizacao/instalador.h"

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "suporte/chave_assinatura.h"
#include "suporte/pastas_teste.h"

namespace vorelian::atualizacao {
namespace {

TEST(NomeArquivoDownload, LastSegmentWithoutQueryElseTheDefault) {
  const struct {
    const char* url;
    const char* nome;
  } casos[] = {
      {"https://h/r/Vorelian-1.5.AppImage", "Vorelian-1.5.AppImage"},
      {"https://h/r/Vorelian-1.5.AppImage?token=a/b", "Vorelian-1.5.AppImage"},
      {"https://h/r/", "padrao"},
      {"https://h/r/?x=1", "padrao"},
      {"https://h/r/..", "padrao"},
      {"https://h/r/a\\b.exe", "padrao"},
      {"https://h/r/c:d", "padrao"},
      {"https://h/r/a\nb", "padrao"},
      {"", "padrao"},
  };
  for (const auto& c : casos) EXPECT_EQ(nome_arquivo_download(c.url, "padrao"), c.nome) << c.url;
}

TEST(UrlAssinatura, AddsSigToThePathBeforeTheQuery) {
  EXPECT_EQ(url_assinatura("https://h/a.AppImage"), "https://h/a.AppImage.sig");
  EXPECT_EQ(url_assinatura("https://h/a.AppImage?x=1&y=2"), "https://h/a.AppImage.sig?x=1&y=2");
}

TEST(TextoProgresso, PercentCappedAtAHundredAndMegabytesToOneDecimal) {
  const struct {
    std::uint64_t recebidos, total;
    const char* texto;
  } casos[] = {
      {26214400, 52428800, "50%  (25.0/50.0 MB)"},
      {65536, 100000, "65%  (0.1/0.1 MB)"},
      {52533658, 52428800, "100%  (50.1/50.0 MB)"},  // more than announced
      {65536, 0, "0.1 MB"},
      {131072, 0, "0.1 MB"},
      {196608, 0, "0.2 MB"},
      {393216, 0, "0.4 MB"},
      {2621440, 0, "2.5 MB"},
  };
  for (const auto& c : casos) EXPECT_EQ(texto_progresso(c.recebidos, c.total), c.texto);
}

class VerificacaoInstalador : public teste::TesteComPastas {
 protected:
  std::filesystem::path gravar(const std::string& conteudo) {
    const auto caminho = pastas.raiz() / "release";
    comum::escrever_atomico(caminho, conteudo);
    return caminho;
  }
  teste::ChaveAssinatura chave;
};

TEST_F(VerificacaoInstalador, AcceptsOnlyTheSignatureOfTheWholeFileByTheConfiguredKey) {
  const auto arquivo = gravar("release bytes");
  EXPECT_EQ(verificar_instalador(arquivo, chave.assinar("release bytes"), chave.publica()).arquivo(),
            arquivo);
  EXPECT_EQ(verificar_instalador(gravar(""), chave.assinar(""), chave.publica()).arquivo(), arquivo);

  gravar("release bytes");
  const teste::ChaveAssinatura outra;
  const std::string recusadas[][2] = {
      {chave.assinar("release byte"), chave.publica()},   // another content
      {outra.assinar("release bytes"), chave.publica()},  // another signer
      {chave.assinar("release bytes").substr(1), chave.publica()},
      {chave.assinar("release bytes"), ""},               // no key configured
      {chave.assinar("release bytes"), "bm90IGEga2V5"},   // not 32 bytes
      {chave.assinar("release bytes"), "***"},
  };
  for (const auto& [assinatura, publica] : recusadas)
    EXPECT_THROW(verificar_instalador(arquivo, assinatura, publica), std::runtime_error) << publica;
  EXPECT_THROW(verificar_instalador(pastas.raiz() / "missing", chave.assinar(""), chave.publica()),
               std::runtime_error);
}

}  // namespace
}  // namespace vorelian::atualizacao

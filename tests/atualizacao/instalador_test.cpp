// Release downloads without a network: which addresses an offer is fetched
// from, file names, signature addresses, progress texts, the update key and
// the signature check.
#include "atualizacao/instalador.h"

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "fundacao/backend_instalado_teste.h"
#include "suporte/chave_assinatura.h"
#include "suporte/pastas_teste.h"

namespace vorelian::atualizacao {
namespace {

// The query is cut before the last slash is looked for; otherwise "?token=a/b" would give "b". An
// empty segment, "..", a backslash, a colon or a line break gives the default, since the result is
// used as a file name.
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

class PedidoAtualizacao : public teste::TesteComInstalacao {};

// The technician's screen falls back on the backend's public copy; the
// experiments screen's notice fetches the offer alone.
TEST_F(PedidoAtualizacao, TheOfferThenByScreenTheBackendsPublicCopy) {
  // Three values are installed: address, anonymous key and update key. The last must come back as
  // chave_publica in the request.
  teste::instalar_backend("http://127.0.0.1:9", "anon", "chave");
  const PedidoDownload tecnico =
      pedido_atualizacao("https://h/r/Vorelian-2.0.zip?t=1", "2.0", TelaOferta::tecnico);
  EXPECT_EQ(tecnico.enderecos,
            (std::vector<std::string>{
                "https://h/r/Vorelian-2.0.zip?t=1",
                "http://127.0.0.1:9/storage/v1/object/public/releases/Vorelian_latest.exe"}));
  EXPECT_EQ(tecnico.nome_arquivo, "Vorelian-2.0.zip");
  EXPECT_EQ(tecnico.versao, "2.0");
  EXPECT_EQ(tecnico.chave_publica, "chave");
  EXPECT_EQ(tecnico.instalacao, pastas.instalacao());

  // The address ends in a slash and so offers no file name. The default then depends on the
  // screen, as the next two checks show.
  const PedidoDownload experimentos =
      pedido_atualizacao("https://h/r/", "2.0", TelaOferta::experimentos);
  EXPECT_EQ(experimentos.enderecos, std::vector<std::string>{"https://h/r/"});
  EXPECT_EQ(experimentos.nome_arquivo, "Instalador_Vorelian.exe");
  EXPECT_EQ(pedido_atualizacao("https://h/r/", "2.0", TelaOferta::tecnico).nome_arquivo,
            "Vorelian_update.exe");

  teste::instalar_backend("", "anon");  // no backend: the offer alone
  EXPECT_EQ(pedido_atualizacao("https://h/a.zip", "2.0", TelaOferta::tecnico).enderecos.size(), 1u);
}

TEST(UrlAssinatura, AddsSigToThePathBeforeTheQuery) {
  // The suffix belongs to the path: added at the very end of "?x=1&y=2" it would change the value
  // of y and still fetch the release itself.
  EXPECT_EQ(url_assinatura("https://h/a.AppImage"), "https://h/a.AppImage.sig");
  EXPECT_EQ(url_assinatura("https://h/a.AppImage?x=1&y=2"), "https://h/a.AppImage.sig?x=1&y=2");
}

TEST(TextoProgresso, PercentCappedAtAHundredAndMegabytesToOneDecimal) {
  // A megabyte is 1048576 bytes here. The percentage is rounded down: 65536 of 100000 is 65.5 and
  // shows 65%. Megabytes are rounded to the nearest tenth: 196608 bytes are 0.1875 and show 0.2. A
  // total of 0 means the size is unknown, so the percentage and the total are left out.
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
  // Every call writes the same path, so a later call replaces the file an earlier one returned.
  std::filesystem::path gravar(const std::string& conteudo) {
    const auto caminho = pastas.raiz() / "release";
    comum::escrever_atomico(caminho, conteudo);
    return caminho;
  }
  teste::ChaveAssinatura chave;
};

// The failure kind of `acao`, which must throw ErroAtualizacao.
template <typename Acao>
FalhaAtualizacao falha_de(const Acao& acao) {
  try {
    acao();
  } catch (const ErroAtualizacao& e) {
    return e.falha();
  }
  ADD_FAILURE() << "accepted";
  // Reached when nothing was thrown. No test here expects `cancelada`, so the caller's comparison
  // fails as well.
  return FalhaAtualizacao::cancelada;
}

TEST_F(VerificacaoInstalador, AcceptsOnlyTheSignatureOfTheWholeFileByTheConfiguredKey) {
  // The blanks and the line break around the key are deliberate: decoding has to ignore them, as a
  // configured text may carry them.
  const std::string bruta = decodificar_chave_atualizacao("  " + chave.publica() + "\n");
  // An empty file is a valid case: it passes with the signature of empty content.
  EXPECT_NO_THROW(verificar_assinatura(gravar(""), chave.assinar(""), bruta));
  const auto arquivo = gravar("release bytes");
  EXPECT_NO_THROW(verificar_assinatura(arquivo, chave.assinar("release bytes"), bruta));

  // Each signature below is wrong in one way: content one letter short, a different key, or the
  // right signature without its first byte. All three give the same failure kind.
  const teste::ChaveAssinatura outra;
  for (const std::string& assinatura :
       {chave.assinar("release byte"),                // another content
        outra.assinar("release bytes"),               // another signer
        chave.assinar("release bytes").substr(1)})
    EXPECT_EQ(falha_de([&] { verificar_assinatura(arquivo, assinatura, bruta); }),
              FalhaAtualizacao::assinatura_invalida);
  // The signature does match empty content, so this also shows that an unreadable file is reported
  // as a disk failure and not taken for an empty one.
  EXPECT_EQ(falha_de([&] { verificar_assinatura(pastas.raiz() / "missing", chave.assinar(""), bruta); }),
            FalhaAtualizacao::disco);
}

TEST(ChaveAtualizacao, MissingOrMalformedKeysAreToldApart) {
  // A key of blanks alone counts as missing, while text that is present but unusable gets its own
  // kind.
  EXPECT_EQ(falha_de([] { decodificar_chave_atualizacao(" "); }), FalhaAtualizacao::sem_chave);
  for (const char* chave : {"bm90IGEga2V5", "***", "-----BEGIN PUBLIC KEY-----"})
    EXPECT_EQ(falha_de([&] { decodificar_chave_atualizacao(chave); }), FalhaAtualizacao::chave_invalida)
        << chave;
}

}  // namespace
}  // namespace vorelian::atualizacao

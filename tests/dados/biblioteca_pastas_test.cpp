// The library folder rules on a real temporary folder: listings and their
// order, the sidebar's folders, folder names, numbered names and moves that
// never replace, within one file system and across two, and a gallery's
// moves, recycling and deletion.
#include "dados/biblioteca_pastas.h"

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>

#include "suporte/pastas_teste.h"

// What a file system without the no-replace rename answers (EINVAL), and one
// without hard links too (the FAT family: EPERM), injected below the code
// under test; anything else goes to the kernel.
namespace {
// The values are cumulative: any value but `nenhum` makes the exclusive rename fail, and
// `sem_ligacoes` makes hard links fail as well.
enum class Limite { nenhum, sem_renomear_exclusivo, sem_ligacoes };
// Shared by the whole test program, so a test that sets it must put `nenhum` back, or later tests
// would meet the refusals too.
Limite limite_injetado = Limite::nenhum;
int recusas_injetadas = 0;  // so a test knows the fallback was taken
}  // namespace

// Defined in the test program under the C library's own name, so the linker binds calls from the
// code under test to this one. Only calls with RENAME_NOREPLACE are refused; a plain rename still
// works under a limit.
extern "C" int renameat2(int de_pasta, const char* de, int para_pasta, const char* para,
                         unsigned int flags) noexcept {
  if (limite_injetado != Limite::nenhum && (flags & RENAME_NOREPLACE)) {
    ++recusas_injetadas;
    errno = EINVAL;
    return -1;
  }
  // Goes through syscall because calling renameat2 by name would come back here. syscall returns
  // -1 and sets errno on failure, as the library function does.
  return static_cast<int>(::syscall(SYS_renameat2, de_pasta, de, para_pasta, para, flags));
}

extern "C" int link(const char* de, const char* para) noexcept {
  if (limite_injetado == Limite::sem_ligacoes) {
    ++recusas_injetadas;
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_link, de, para));
}

namespace vorelian::dados {
namespace {

namespace fs = std::filesystem;
using Nomes = std::vector<std::string>;

// In lower case only, while Foto.PNG is expected in the listing below: extensions are compared
// without regard to case.
constexpr std::array<std::string_view, 6> EXTS{".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp"};

class BibliotecaPastas : public teste::TesteComPastas {
 protected:
  // Initialised from the base class's `pastas`, which exists by then, and before the constructor
  // body that creates the folder.
  fs::path raiz = pastas.raiz() / "figuras";
  BibliotecaPastas() { fs::create_directories(raiz); }

  // Opening truncates, so writing to an existing name replaces its content. The parent folder must
  // already exist, since a failed open is not reported.
  static void escrever(const fs::path& p, const std::string& conteudo = "x") {
    std::ofstream(p, std::ios::binary) << conteudo;
  }
  // A file that cannot be opened reads as an empty text, so comparing with a non-empty content
  // also proves that the file exists.
  static std::string ler(const fs::path& p) {
    std::ifstream e(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(e), {}};
  }
};

// Names are compared by code point, not as numbers or in a language's order: "10.png" comes before
// "2.png" because 1 < 2, capitals come before small letters, and é comes after all of ASCII. A
// link counts by its target, so ligacao.jpg is listed, while the folder x.png and the broken link
// are not.
TEST_F(BibliotecaPastas, ListsRegularPicturesInCodePointOrder) {
  for (const char* n : {"Foto.PNG", "b.jpg", "a.webp", "10.png", "2.png", "notes.txt", "é.gif"}) {
    escrever(raiz / n);
  }
  fs::create_directory(raiz / "x.png");
  fs::create_symlink(raiz / "b.jpg", raiz / "ligacao.jpg");
  fs::create_symlink(raiz / "nada.jpg", raiz / "quebrada.jpg");
  escrever(raiz / "ruim\xff.png");  // not UTF-8: left out, the rest still listed
  EXPECT_EQ(listar_arquivos(raiz, EXTS).value(),
            (Nomes{"10.png", "2.png", "Foto.PNG", "a.webp", "b.jpg", "ligacao.jpg", "é.gif"}));
}

TEST_F(BibliotecaPastas, AFolderThatCannotBeReadIsReported) {
  // nullopt means the folder could not be read and an empty list means it holds no pictures;
  // callers can tell the two apart.
  EXPECT_EQ(listar_arquivos(raiz / "sumiu", EXTS), std::nullopt);
  EXPECT_EQ(listar_arquivos(raiz, EXTS), Nomes{});
  escrever(raiz / "a.png");
  if (geteuid() != 0) {  // root reads any folder
    fs::permissions(raiz, fs::perms::none);
    EXPECT_EQ(listar_arquivos(raiz, EXTS), std::nullopt);
    // Unlike listar_arquivos, this listing does not report an unreadable folder: it returns only
    // "", the entry for the root itself.
    EXPECT_EQ(listar_subpastas(raiz, "_lixeira"), Nomes{""});
    // Gives access back, without which the folder's content could not be removed.
    fs::permissions(raiz, fs::perms::owner_all);
  }
}

// The root, as "", stands first, outside the sorting. Comparing in lower case puts "_Lixeira"
// before "Alpha", since _ is below a but above A. The recycle folder's name is matched exactly, so
// "_Lixeira" stays in the list, as does a link to a folder.
TEST_F(BibliotecaPastas, SubfoldersByLowerCaseLeavingOutTheRecycleFolder) {
  for (const char* n : {"beta", "Alpha", "_lixeira", "_Lixeira", "zoo", "Édito", ".oculta"}) {
    fs::create_directory(raiz / n);
  }
  escrever(raiz / "gamma.png");
  fs::create_directory_symlink(raiz / "beta", raiz / "atalho");
  EXPECT_EQ(listar_subpastas(raiz, "_lixeira"),
            (Nomes{"", ".oculta", "_Lixeira", "Alpha", "atalho", "beta", "zoo", "Édito"}));
  EXPECT_EQ(listar_subpastas(raiz / "sumiu", "_lixeira"), Nomes{""});
}

TEST_F(BibliotecaPastas, FolderNames) {
  for (const char* bom : {"Animais", "_lixeira", ".oculta", "a b", "..."}) {
    EXPECT_TRUE(nome_de_pasta_valido(bom)) << bom;
  }
  using namespace std::string_view_literals;
  // The sv literals carry their length. As a plain C string, "a\0b" would end after "a", which is
  // a valid name, and the zero byte would go untested.
  for (std::string_view ruim : {""sv, "."sv, ".."sv, "a/b"sv, "../x"sv, "a\\b"sv, "C:"sv, "a\0b"sv}) {
    EXPECT_FALSE(nome_de_pasta_valido(ruim)) << ruim;
  }
}

TEST_F(BibliotecaPastas, NumberedNames) {
  EXPECT_EQ(nome_numerado("gato", ".png", 0), "gato.png");
  EXPECT_EQ(nome_numerado("gato", ".png", 2), "gato_2.png");
  EXPECT_EQ(nome_numerado("semext", "", 1), "semext_1");
  Nomes tentados;
  // The callback tries to take the name and says whether it succeeded. Numbers start at 0, which
  // adds no suffix, so the third call, the first to return true, has number 2 and the name
  // a_2.jpg.
  EXPECT_EQ(usar_nome_livre("a", ".jpg",
                            [&](const std::string& n) {
                              tentados.push_back(n);
                              return tentados.size() == 3;
                            }),
            "a_2.jpg");
  EXPECT_EQ(tentados, (Nomes{"a.jpg", "a_1.jpg", "a_2.jpg"}));
  // The attempts are bounded: a callback that never accepts ends in an exception, not in an
  // endless loop.
  EXPECT_THROW(usar_nome_livre("a", ".jpg", [](const std::string&) { return false; }),
               std::system_error);
}

TEST_F(BibliotecaPastas, MovesNeverReplaceAnything) {
  fs::create_directory(raiz / "sub");
  escrever(raiz / "a.png", "novo");
  escrever(raiz / "sub" / "a.png", "velho");
  fs::create_symlink(raiz / "nada", raiz / "sub" / "b.png");  // a broken link is taken too
  escrever(raiz / "b.png", "b");
  // Both functions share one contract: false means the name was taken, with source and destination
  // left as they were. Other failures, such as a missing source, throw.
  for (auto mover : {&mover_sem_substituir, &mover_copiando}) {
    EXPECT_FALSE(mover(raiz / "a.png", raiz / "sub" / "a.png"));
    EXPECT_FALSE(mover(raiz / "b.png", raiz / "sub" / "b.png"));
    EXPECT_EQ(ler(raiz / "a.png"), "novo");
    EXPECT_EQ(ler(raiz / "sub" / "a.png"), "velho");
  }
  EXPECT_EQ(mover_numerando(raiz / "a.png", raiz / "sub"), raiz / "sub" / "a_1.png");
  EXPECT_FALSE(fs::exists(raiz / "a.png"));
  EXPECT_EQ(ler(raiz / "sub" / "a_1.png"), "novo");
  EXPECT_THROW(mover_sem_substituir(raiz / "sumiu.png", raiz / "c.png"), std::system_error);
}

// Moves, recycling, restoring and copies on file systems that refuse the
// no-replace rename, and hard links as well: the same results, nothing
// replaced, no temporary left.
TEST_F(BibliotecaPastas, MovesWhereTheFileSystemLacksTheNoReplaceRename) {
  for (const Limite limite : {Limite::sem_renomear_exclusivo, Limite::sem_ligacoes}) {
    SCOPED_TRACE(static_cast<int>(limite));
    // Rebuilt for each limit, because the first pass leaves moved and copied files that would
    // change which names are free.
    fs::remove_all(raiz);
    fs::create_directories(raiz / "sub");
    fs::create_directories(raiz / "_lixeira");
    escrever(raiz / "a.png", "novo");
    escrever(raiz / "sub" / "a.png", "velho");
    escrever(raiz / "b.png", "b");
    fs::create_symlink(raiz / "nada", raiz / "sub" / "b.png");
    recusas_injetadas = 0;
    limite_injetado = limite;
    EXPECT_FALSE(mover_sem_substituir(raiz / "a.png", raiz / "sub" / "a.png"));
    EXPECT_FALSE(mover_sem_substituir(raiz / "b.png", raiz / "sub" / "b.png"));
    EXPECT_EQ(mover_numerando(raiz / "a.png", raiz / "sub"), raiz / "sub" / "a_1.png");
    EXPECT_EQ(mover_com_hora(raiz / "b.png", raiz / "_lixeira", 7), raiz / "_lixeira" / "b.png");
    EXPECT_EQ(mover_com_hora(raiz / "_lixeira" / "b.png", raiz, 7), raiz / "b.png");
    EXPECT_TRUE(copiar_sem_substituir(raiz / "b.png", raiz / "c.png"));
    EXPECT_FALSE(copiar_sem_substituir(raiz / "b.png", raiz / "sub" / "a.png"));
    limite_injetado = Limite::nenhum;
    // Proves that the refusals really happened; without the injected functions in place the
    // counter would stay at 0. With links refused too, both functions add to it, hence the higher
    // minimum.
    EXPECT_GE(recusas_injetadas, limite == Limite::sem_ligacoes ? 14 : 7);
    EXPECT_EQ(ler(raiz / "sub" / "a.png"), "velho");
    EXPECT_EQ(ler(raiz / "sub" / "a_1.png"), "novo");
    EXPECT_TRUE(fs::is_symlink(raiz / "sub" / "b.png"));
    EXPECT_EQ(ler(raiz / "b.png"), "b");
    EXPECT_EQ(ler(raiz / "c.png"), "b");
    EXPECT_EQ(std::distance(fs::directory_iterator(raiz), {}), 4);  // sub, _lixeira, b, c
    EXPECT_TRUE(fs::is_empty(raiz / "_lixeira"));
  }
}

// A free name is kept, a taken one gets the time, and if that is taken too a number follows:
// gato.png, gato_1700000000.png, gato_1700000000_1.png. The suffix goes before the last dot only,
// so a.b.png becomes a.b_5.png.
TEST_F(BibliotecaPastas, RecycleNamesTakeTheTimeOnlyOnAClash) {
  const fs::path lixeira = raiz / "_lixeira";
  fs::create_directory(lixeira);
  for (const char* n : {"gato.png", "a.b.png"}) escrever(raiz / n, n);
  EXPECT_EQ(mover_com_hora(raiz / "gato.png", lixeira, 1700000000), lixeira / "gato.png");
  escrever(raiz / "gato.png", "2");
  EXPECT_EQ(mover_com_hora(raiz / "gato.png", lixeira, 1700000000),
            lixeira / "gato_1700000000.png");
  escrever(raiz / "gato.png", "3");
  EXPECT_EQ(mover_com_hora(raiz / "gato.png", lixeira, 1700000000),
            lixeira / "gato_1700000000_1.png");
  escrever(lixeira / "a.b.png");
  EXPECT_EQ(mover_com_hora(raiz / "a.b.png", lixeira, 5), lixeira / "a.b_5.png");
  EXPECT_EQ(ler(lixeira / "gato.png"), "gato.png");
  EXPECT_EQ(ler(lixeira / "gato_1700000000.png"), "2");
}

TEST_F(BibliotecaPastas, AGallerysMovesRecyclingAndDeletion) {
  // Each file holds its own starting path, so after several moves its content still tells which
  // file it was.
  for (const char* n : {"gato.png", "sub/gato.png", "outra/x.png"}) {
    fs::create_directories((raiz / n).parent_path());
    escrever(raiz / n, n);
  }
  // The destinations leave out the folder the picture is already in: from "sub" the root and
  // "outra" remain, from the root only the two subfolders. The recycle folder is not offered once
  // it exists.
  EXPECT_EQ(destinos_de_movimento(raiz, "_lixeira", "sub"), (Nomes{"", "outra"}));
  fs::create_directory(raiz / "_lixeira");
  EXPECT_EQ(destinos_de_movimento(raiz, "_lixeira", ""), (Nomes{"outra", "sub"}));

  // To a folder: numbered when taken, the folder made again when it vanished.
  EXPECT_EQ(mover_para_subpasta(raiz, "sub", raiz / "gato.png"), raiz / "sub" / "gato_1.png");
  fs::remove_all(raiz / "outra");
  EXPECT_EQ(mover_para_subpasta(raiz, "outra", raiz / "sub" / "gato.png"),
            raiz / "outra" / "gato.png");
  EXPECT_EQ(mover_para_subpasta(raiz, "", raiz / "outra" / "gato.png"), raiz / "gato.png");

  // Into the recycle folder (made when missing) and back to the root, not to
  // the folder the file came from; a taken name takes the time.
  fs::remove_all(raiz / "_lixeira");
  // The times 7 and 8 do not show in the results, because both names are free. Only the later
  // restore, with gato.png taken at the root, uses its 9.
  const fs::path na_lixeira = mover_para_lixeira(raiz, "_lixeira", raiz / "sub" / "gato_1.png", 7);
  EXPECT_EQ(na_lixeira, raiz / "_lixeira" / "gato_1.png");
  EXPECT_EQ(restaurar_da_lixeira(raiz, na_lixeira, 8), raiz / "gato_1.png");
  mover_para_lixeira(raiz, "_lixeira", raiz / "gato.png", 9);
  escrever(raiz / "gato.png", "novo");
  EXPECT_EQ(restaurar_da_lixeira(raiz, raiz / "_lixeira" / "gato.png", 9), raiz / "gato_9.png");
  EXPECT_EQ(ler(raiz / "gato.png"), "novo");
  // This file began as sub/gato.png and went through outra, the root and the recycle folder; the
  // original gato.png is now gato_1.png.
  EXPECT_EQ(ler(raiz / "gato_9.png"), "sub/gato.png");

  // What cannot be deleted says which file it was; what is gone is no error.
  escrever(raiz / "_lixeira" / "a.png");
  apagar_definitivamente(raiz / "_lixeira" / "a.png");
  EXPECT_FALSE(fs::exists(raiz / "_lixeira" / "a.png"));
  EXPECT_NO_THROW(apagar_definitivamente(raiz / "_lixeira" / "a.png"));
  fs::create_directory(raiz / "_lixeira" / "cheia");
  escrever(raiz / "_lixeira" / "cheia" / "dentro.png");
  // Caught by hand, since EXPECT_THROW would check only the type, while the error code and the
  // file name in the message matter here.
  try {
    apagar_definitivamente(raiz / "_lixeira" / "cheia");
    ADD_FAILURE() << "a folder with files in it was deleted";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::directory_not_empty);
    EXPECT_NE(std::string(e.what()).find("cheia"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::exists(raiz / "_lixeira" / "cheia" / "dentro.png"));
}

TEST_F(BibliotecaPastas, CopyingMoveKeepsTheContentAndModeAndLeavesNoTemporary) {
  std::string grande(300'000, '\0');
  // As 7 is odd, i * 7 runs through all 256 byte values, zero and line ends included, so a copy
  // that treated the content as text would be noticed.
  for (size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>(i * 7);
  escrever(raiz / "a.png", grande);
  // Without group and other access, the mode differs from what a new file gets under a usual
  // umask, so it has to be carried over explicitly.
  fs::permissions(raiz / "a.png", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(raiz / "sub");
  ASSERT_TRUE(mover_copiando(raiz / "a.png", raiz / "sub" / "a.png"));
  EXPECT_FALSE(fs::exists(raiz / "a.png"));
  EXPECT_EQ(ler(raiz / "sub" / "a.png"), grande);
  EXPECT_EQ(fs::status(raiz / "sub" / "a.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(raiz / "sub"), {}), 1);
}

TEST_F(BibliotecaPastas, ANonRegularFileIsNeverCopied) {
  // Opening a fifo for reading normally blocks until a writer appears, so a copy that did not look
  // at the file type first could hang here.
  ASSERT_EQ(mkfifo((raiz / "x.png").c_str(), 0600), 0);
  EXPECT_THROW(mover_copiando(raiz / "x.png", raiz / "y.png"), std::system_error);
  EXPECT_FALSE(fs::exists(raiz / "y.png"));
  // The one entry left is the fifo: the refused move neither removed its source nor left a
  // temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(raiz), {}), 1);
}

// The real cross-device path needs a second file system: /dev/shm is a tmpfs
// on Debian, and the test fails rather than pass unchecked without one.
TEST_F(BibliotecaPastas, MovesAcrossFileSystems) {
  struct stat a {}, b {};
  ASSERT_EQ(stat("/dev/shm", &b), 0) << "no /dev/shm to move across";
  ASSERT_EQ(stat(raiz.c_str(), &a), 0);
  // A rename within one file system would succeed without copying, so equal device numbers would
  // leave the path under test unused.
  ASSERT_NE(a.st_dev, b.st_dev) << "/dev/shm is not a second file system";
  std::string modelo = "/dev/shm/vorelian-teste-XXXXXX";
  // mkdtemp replaces the X's inside `modelo`, so the path is taken from it only afterwards.
  ASSERT_NE(mkdtemp(modelo.data()), nullptr);
  const fs::path outro = modelo;
  escrever(raiz / "a.png", "conteudo");
  escrever(outro / "a.png", "ocupado");
  EXPECT_FALSE(mover_sem_substituir(raiz / "a.png", outro / "a.png"));
  EXPECT_EQ(mover_com_hora(raiz / "a.png", outro, 9), outro / "a_9.png");
  EXPECT_EQ(ler(outro / "a_9.png"), "conteudo");
  EXPECT_FALSE(fs::exists(raiz / "a.png"));
  EXPECT_EQ(mover_numerando(outro / "a_9.png", raiz), raiz / "a_9.png");
  EXPECT_EQ(ler(raiz / "a_9.png"), "conteudo");
  // This folder lies outside the fixture's root, so the test removes it itself.
  fs::remove_all(outro);
}

}  // namespace
}  // namespace vorelian::dados

// Private folders for one test: an installation folder, a per-user data folder
// and a HOME, made fresh for each test and removed after it, so that no test
// reads or writes the real ones. The environment (HOME, APPDATA,
// XDG_DATA_HOME) points at them for as long as the object lives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vorelian::teste {

class PastasTeste {
 public:
  PastasTeste();
  ~PastasTeste();
  PastasTeste(const PastasTeste&) = delete;
  PastasTeste& operator=(const PastasTeste&) = delete;

  // The root holding the three folders below; removed whole at the end.
  const std::filesystem::path& raiz() const { return raiz_; }
  // Installation folder with an empty "dados" inside.
  std::filesystem::path instalacao() const { return raiz_ / "instalacao"; }
  // What $APPDATA points at.
  std::filesystem::path dados_usuario() const { return raiz_ / "appdata"; }
  std::filesystem::path home() const { return raiz_ / "home"; }

 private:
  std::filesystem::path raiz_;
};

// Points TMPDIR (the system's temporary folder for this process) at a
// fresh `pasta` for as long as the object lives, then restores it.
class TmpdirTeste {
 public:
  explicit TmpdirTeste(const std::filesystem::path& pasta);
  ~TmpdirTeste();
  TmpdirTeste(const TmpdirTeste&) = delete;
  TmpdirTeste& operator=(const TmpdirTeste&) = delete;

  const std::filesystem::path& pasta() const { return pasta_; }

 private:
  std::filesystem::path pasta_;
  std::optional<std::string> anterior_;
};

// Base class for tests that want the folders as a member.
class TesteComPastas : public ::testing::Test {
 protected:
  PastasTeste pastas;
};

// Folder under the build tree where tests leave files for a person to look at
// (screenshots); created on demand.
std::filesystem::path pasta_artefatos();

}  // namespace vorelian::teste

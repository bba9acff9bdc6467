// The experiments of one environment whose package last arrived unsealed,
// that is published by an installation without the institution key. Anyone
// holding the backend's anonymous key can upload an unsealed package, so on
// a machine that holds the key only these experiments may be replaced by
// one: an experiment that arrived sealed, or was made here, never is.
//
// "recebidos_sem_selo_<ambiente>.json" in the data folder: a JSON list of
// experiment ids. A missing or damaged file reads as an empty list, which
// refuses rather than allows.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace vorelian::sync {

class RecebidosSemSelo {
 public:
  // Reads the list of `ambiente` in `pasta_dados`.
  RecebidosSemSelo(const std::filesystem::path& pasta_dados, const std::string& ambiente);

  bool contem(const std::string& id) const { return ids_.contains(id); }

  // Adds `id` (its package arrived unsealed) or removes it (sealed), and
  // rewrites the file when that changes the list. Throws std::exception when
  // the file cannot be written; the list in memory is then as before.
  void marcar(const std::string& id, bool sem_selo);

 private:
  std::filesystem::path arquivo_;
  std::set<std::string> ids_;
};

}  // namespace vorelian::sync

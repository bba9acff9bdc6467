// The one error type of the experiment store for bad data: a damaged list
// file, a malformed entry or package, an entry without `id`.
#pragma once

#include <stdexcept>

namespace vorelian::dados {

class ErroLoja : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorelian::dados

// CSV rows in the one dialect the program writes: comma-separated, a field
// quoted only when it holds a comma, a double quote or a line break (inner
// double quotes doubled), every row ended by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorelian::comum {

// Appends one row of `campos` to `saida`.
void escrever_linha_csv(std::string& saida, const std::vector<std::string>& campos);

}  // namespace vorelian::comum

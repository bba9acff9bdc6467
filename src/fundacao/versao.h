// The program version: shown on the splash, sent with every usage event and
// compared, as dotted integers, with the newest version the backend offers.
#pragma once

#include <string_view>

namespace vorelian {

inline constexpr std::string_view VERSION = "1.4.2";

}  // namespace vorelian

// What the experiment editor's module sets up once and shares between the
// editor, its phase panels and the picture and text galleries: folder and
// file-kind constants, the schedule codes, and three resources that live for
// the whole run: the thumbnail cache, the placeholder cache and the pool of
// thumbnail workers. Kept apart from the screens and free of the toolkit so
// that the workers' side can be built and tested on its own.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string_view>

#include "plataforma/imagem/cache_miniaturas.h"
#include "plataforma/imagem/pool_trabalhadores.h"

namespace vorelian::telas {

// Libraries of instruction texts and of between-phase texts, inside the
// installation folder. Nothing here creates them; the galleries do.
std::filesystem::path PASTA_INSTRUCOES();
std::filesystem::path PASTA_TEXTOS_ENTRE_FASES();

// Name endings (compared with the lower-cased name) the galleries list.
inline constexpr std::array<std::string_view, 6> EXTS_IMG{".png", ".jpg", ".jpeg",
                                                          ".bmp", ".gif", ".webp"};
inline constexpr std::array<std::string_view, 4> EXTS_TXT{".txt", ".md", ".rtf", ".docx"};

// The picture folder's recycle subfolder.
inline constexpr std::string_view LIXEIRA_FIGURAS = "_lixeira";

// Schedule codes in the order the phase panel's menu offers them.
inline constexpr std::array<std::string_view, 11> ESQUEMAS{"CRF", "LAG", "FR",  "VR",  "FI", "VI",
                                                           "FT",  "VT",  "DRL", "DRH", "Ext"};

// The time-based schedules; the editor screen's class constant of that name
// refers to this. Used only for membership tests.
inline constexpr std::array<std::string_view, 4> ESQUEMAS_TEMPO{"FI", "VI", "FT", "VT"};
bool esquema_de_tempo(std::string_view esquema);

// Process-wide thumbnail cache, shared by every picture gallery. Only the UI
// thread empties it.
imagem::CacheMiniaturas& CACHE_THUMBS();

// Placeholder pictures by size; UI thread only, never emptied.
std::map<imagem::Tamanho, imagem::Miniatura>& PLACEHOLDER_CACHE();

// The pool of at most four workers named "thumb_N" that run the galleries'
// thumbnail loads. Created idle; it drains its queue when the program ends
// (its destructor, or an explicit encerrar() on the way out). Its workers run
// PRIORIDADE_REDUZIDA_MINIATURAS nice steps below the program: a folder of
// large photos keeps them busy for many seconds, and the UI thread must not
// wait behind them for the processor.
inline constexpr int MAXIMO_TRABALHADORES_MINIATURAS = 4;
inline constexpr int PRIORIDADE_REDUZIDA_MINIATURAS = 10;
imagem::PoolTrabalhadores& THUMB_EXECUTOR();

}  // namespace vorelian::telas

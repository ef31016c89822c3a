// The eight content signatures and the extension each stands for.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "identify/size_rules.h"
#include "run/data_area.h"

namespace queltrix {

struct Signature {
  std::size_t position;  // first tested position of HEADER, from 1
  std::string_view bytes;
  std::string_view extension;
  SizeRule size = nullptr;  // for a format that declares its own size
  constexpr std::size_t test_width() const { return position - 1 + bytes.size(); }
};

inline constexpr std::array<Signature, 8> SIGNATURE_TABLE = {{
    {1, "PK", "ZIP", zip_size},
    {1, "GIF", "GIF"},
    {7, "JFIF", "JPG"},
    {1, "MZ", "EXE"},
    {9, "AVI", "AVI", avi_size},
    {1, "BM", "BMP", bmp_size},
    {9, "WAVE", "WAV", riff_size},
    {1, "MThd", "MID"},
}};

// Tries the signatures against HEADER in table order. At the first match its
// extension goes into NEW_EXT and the signature is returned; null when none matches.
const Signature* try_signatures(DataArea& area);

}  // namespace queltrix

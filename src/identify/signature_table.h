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
  SizeRule size = nullptr;        // for a format that declares its own size
  std::string_view aliases = {};  // the extensions its users give it, lower case
  constexpr std::size_t test_width() const { return position - 1 + bytes.size(); }
};

inline constexpr std::array<Signature, 8> SIGNATURE_TABLE = {{
    {1, "PK", "ZIP", zip_size, "zip"},
    {1, "GIF", "GIF", nullptr, "gif"},
    {7, "JFIF", "JPG", nullptr, "jpg jpeg jpe jfif"},
    {1, "MZ", "EXE", nullptr, "exe com scr"},
    {9, "AVI", "AVI", avi_size, "avi"},
    {1, "BM", "BMP", bmp_size, "bmp dib"},
    {9, "WAVE", "WAV", riff_size, "wav wave"},
    {1, "MThd", "MID", nullptr, "mid midi smf"},
}};

// Tries the signatures against HEADER in table order. At the first match its
// extension goes into NEW_EXT and the signature is returned; null when none matches.
const Signature* try_signatures(DataArea& area);

}  // namespace queltrix

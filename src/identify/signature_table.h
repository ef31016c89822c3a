// The eight content signatures and the extension each stands for.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "identify/signature_checks.h"
#include "identify/size_rules.h"
#include "run/data_area.h"

namespace queltrix {

struct Signature {
  std::size_t position;  // first tested position of HEADER, from 1
  std::string_view bytes;
  std::string_view extension;
  SizeRule size = nullptr;        // for a format that declares its own size
  std::string_view aliases = {};  // the extensions its users give it, lower case
  // Under the extended table: the format's own header, which must hold
  // together for the verdict to stand.
  SignatureCheck holds_together = nullptr;
  constexpr std::size_t test_width() const { return position - 1 + bytes.size(); }
};

inline constexpr std::array<Signature, 8> SIGNATURE_TABLE = {{
    {1, "PK", "ZIP", zip_size, "zip", zip_record_type},
    {1, "GIF", "GIF", nullptr, "gif", gif_version},
    {7, "JFIF", "JPG", nullptr, "jpg jpeg jpe jfif", jpeg_start},
    {1, "MZ", "EXE", nullptr, "exe com scr", mz_header},
    {9, "AVI", "AVI", avi_size, "avi", riff_start},
    {1, "BM", "BMP", bmp_size, "bmp dib", bmp_header},
    {9, "WAVE", "WAV", riff_size, "wav wave", riff_start},
    {1, "MThd", "MID", nullptr, "mid midi smf", midi_header_length},
}};

// Tries the signatures against HEADER in table order. At the first match its
// extension goes into NEW_EXT and the signature is returned; null when none matches.
const Signature* try_signatures(DataArea& area);

}  // namespace queltrix

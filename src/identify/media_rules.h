// Rules of the extended table for sound and video streams and for pictures
// of their own header formats. A stream whose frames open with a short sync
// word is taken only where the first block holds two frames of one stream:
// the second frame's header where the first frame's length puts it, saying
// the same of the stream. Each returns the positions that decided, from 1;
// none where it does not match.
#pragma once

#include <span>

#include "identify/header_numbers.h"

namespace queltrix::media_rules {

// Sound: AAC in ADTS frames, AC-3 frames.
Span adts_frames(std::span<const char> block);
Span ac3_frames(std::span<const char> block);

// Video: an MPEG transport stream, its sync byte every 188 bytes through the
// block (or every 192 after a 4-byte time code); DV's first DIF blocks; an
// MXF header partition's status.
Span transport_packets(std::span<const char> block);
Span timed_transport_packets(std::span<const char> block);
Span dv_dif_blocks(std::span<const char> block);
Span mxf_partition(std::span<const char> block);

// Pictures: a multi-page PCX's page table, DICOM's file meta group, BPG's
// and QOI's headers.
Span dcx_pages(std::span<const char> block);
Span dicom_meta(std::span<const char> block);
Span bpg_header(std::span<const char> block);
Span qoi_header(std::span<const char> block);

}  // namespace queltrix::media_rules

// Rules of the extended table for archives and compressed files of older
// tools and for disk images: what their magic alone cannot say (a field's
// range, a header's digits, the name that follows it, a version). Each
// returns the positions that decided, from 1; none where it does not match.
#pragma once

#include <span>

#include "identify/header_numbers.h"

namespace queltrix::storage_rules {

// compress's .Z: its code width of 9 to 16 bits and no unknown flag.
Span compress_flags(std::span<const char> block);

// A cpio archive's first header, whole, and the name after it: the new
// ASCII form (hexadecimal fields), the old ASCII form (octal) and the old
// binary form in either byte order.
Span cpio_new_header(std::span<const char> block);
Span cpio_old_ascii_header(std::span<const char> block);
Span cpio_binary_header(std::span<const char> block);

// RAR 1.4's archive header: its length and no unknown flag.
Span rar14_header(std::span<const char> block);

// Disk images: QEMU's copy-on-write image of version 1, or of 2 and 3;
// VMware's sparse extent and its text descriptor; VirtualBox's image.
Span qcow1_header(std::span<const char> block);
Span qcow2_header(std::span<const char> block);
Span vmdk_sparse_header(std::span<const char> block);
Span vmdk_descriptor(std::span<const char> block);
Span vdi_banner(std::span<const char> block);

}  // namespace queltrix::storage_rules

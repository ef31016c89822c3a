// Rules of the extended table for programs, libraries and objects: ELF by
// its header and program headers, ar archives by their first member's
// header, Mach-O by its header and first load command, and Java classes
// told from a Mach-O fat header that opens with the same four bytes. Each
// returns the positions that decided, from 1; none where it does not match.
// Every number is read only where the bytes handed over hold it.
#pragma once

#include <span>

#include "identify/header_numbers.h"

namespace queltrix::program_rules {

// ELF, by the type in its header: a relocatable object; a shared object the
// first block shows as a library (no entry point, no interpreter, a dynamic
// segment, every segment that is not written to held whole in the file); an
// executable, or a shared object the first block does not show as a library,
// the family's verdict; a core dump. A position-independent executable is
// told from a library by its entry point or interpreter: the flag that names
// it lies in the dynamic section, past the first block.
Span elf_object(std::span<const char> block);
Span elf_library(std::span<const char> block);
Span elf_program(std::span<const char> block);
Span elf_core(std::span<const char> block);

// An ar archive whose first member's header is whole: a name, decimal
// fields and the header's end mark.
Span ar_member(std::span<const char> block);

// Mach-O by its file type: an object, a dynamic library.
Span macho_object(std::span<const char> block);
Span macho_library(std::span<const char> block);

// A Java class: a class file version of Java's, a constant pool that opens
// with a known tag. A fat Mach-O's architecture count is never one.
Span java_class(std::span<const char> block);

}  // namespace queltrix::program_rules

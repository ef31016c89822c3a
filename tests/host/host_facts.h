// What the contract test knows of the real host side it was built with. Each
// host has its own file of these, and the build picks the one for its host.
#pragma once

namespace queltrix {

// Windows opens COM1, NUL.TXT and the like as devices: no file bears them.
bool host_files_can_bear_device_names();

// Windows reads a list that is not UTF-8 in a code page; POSIX reads its bytes.
bool host_reads_lists_in_code_pages();

}  // namespace queltrix

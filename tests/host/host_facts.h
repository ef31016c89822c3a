// What the contract test knows of the real host side it was built with. Each
// host has its own file of these, and the build picks the one for its host.
#pragma once

namespace queltrix {

// Windows opens COM1, NUL.TXT and the like as devices: no file bears them.
bool host_files_can_bear_device_names();
// Windows checks the file read on the rename handle itself; POSIX renames by
// name and leaves the check to the rename stage's look just before.
bool host_rename_checks_the_file_read();

}  // namespace queltrix

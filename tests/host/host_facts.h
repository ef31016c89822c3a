// What the contract test knows of the real host side it was built with. Each
// host has its own file of these, and the build picks the one for its host.
#pragma once

namespace queltrix {

// Windows opens COM1, NUL.TXT and the like as devices: no file bears them.
bool host_files_can_bear_device_names();

}  // namespace queltrix

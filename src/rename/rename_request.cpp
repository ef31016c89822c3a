/*
 * Hands a prepared rename block to the host as an 8.3 rename and turns the answer, or a function
 * byte it does not know, into the result byte.
 */
#include "rename/rename_request.h"

#include "rename/target_name.h"

namespace queltrix {

void SERVICE_CALL(OsServices& os, std::uint8_t& result, const std::uint8_t& function,
                  const RenameBlock& block, const std::optional<FileIdentity>& file_read) {
  if (function != RENAME_FUNCTION_RENAME) {
    result = RENAME_REFUSED;
    return;
  }
  const bool renamed = os.rename(used_text(block.OLD_NAME), used_text(block.NEW_NAME),
                                 NameForm::eight_three, file_read);
  result = renamed ? RENAME_DONE : RENAME_REFUSED;
}

}  // namespace queltrix

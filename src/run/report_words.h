// The words of the lines that report what a run did. The batch's log is made
// of them and the undo reads them back, so they are spelled here only.
#pragma once

#include <string_view>

namespace queltrix::words {

inline constexpr std::string_view CHANGED_TO = " changed to ";
inline constexpr std::string_view WOULD_CHANGE_TO = " would change to ";
inline constexpr std::string_view NOT_CHANGED = " not changed: ";
inline constexpr std::string_view WOULD_NOT_CHANGE = " would not change: ";
inline constexpr std::string_view NOT_RECOGNISED = " not recognised";
inline constexpr std::string_view RUN_TIME_ERROR_NUMBER = "Run time error number: ";
inline constexpr std::string_view EXISTS = " exists";
// Why a rename was not made, where the rename stage does not say.
inline constexpr std::string_view HAS_ITS_EXTENSION = "it already has its extension";
inline constexpr std::string_view RENAME_REFUSED = "the rename was refused";

}  // namespace queltrix::words

// The program's one data area: every field of a run, in its fixed order.
#pragma once

#include <cstdint>

#include "run/fields.h"

namespace queltrix {

inline constexpr std::size_t RECORD_SIZE = 80;
inline constexpr std::uint16_t INFILE_NAME_LIMIT = 65;
// The report line's width, which no console line passes where it can help it.
inline constexpr std::size_t LINE_WIDTH = 79;

enum class OpenState : std::uint8_t { closed = 0, open_for_input = 1 };

// Control record of INFILE: how the file is described and the outcome of the
// last file operation on it.
struct InfileControl {
  Field<2> FILE_STATUS;
  std::uint8_t ORGANISATION;  // always sequential, fixed-length records
  std::uint8_t ACCESS;        // always sequential
  OpenState OPEN_STATE;
  std::uint16_t NAME_LIMIT;
  char* name_field;  // bound to FILE_NAME
  std::uint8_t ERROR_NUMBER;
  std::uint8_t LOCK_MODE;
  std::uint16_t RECORD_LENGTH;
  char* record_area;  // bound to IN_RECORD
  Field<65> INTERNAL_NAME;
};

inline constexpr std::uint8_t ORGANISATION_SEQUENTIAL_FIXED = 1;
inline constexpr std::uint8_t ACCESS_SEQUENTIAL = 1;

// The rename parameter block, handed to the service entry as it stands.
struct RenameBlock {
  std::uint8_t OLD_NAME_LEN;
  Field<16> OLD_NAME;
  std::uint8_t NEW_NAME_LEN;
  Field<16> NEW_NAME;
};
static_assert(sizeof(RenameBlock) == 34, "the rename block is 34 bytes without gaps");
static_assert(offsetof(RenameBlock, OLD_NAME) == 1 && offsetof(RenameBlock, NEW_NAME_LEN) == 17 &&
              offsetof(RenameBlock, NEW_NAME) == 18);

// One field per signature, each as wide as the last position its signature
// tests, in table order.
struct SignatureTestFields {
  Field<2> ZIP_TEST;
  Field<3> GIF_TEST;
  Field<10> JPG_TEST;
  Field<2> EXE_TEST;
  Field<11> AVI_TEST;
  Field<2> BMP_TEST;
  Field<12> WAV_TEST;
  Field<4> MID_TEST;
};
static_assert(sizeof(SignatureTestFields) == 46);

struct DataArea {
  InfileControl INFILE;
  Field<RECORD_SIZE> IN_RECORD;
  Field<80> FILE_NAME;
  std::uint8_t RENAME_RESULT;
  std::uint8_t RENAME_FUNCTION;
  RenameBlock RENAME_BLOCK;
  Field<LINE_WIDTH> MSG_LINE;
  Field<3> NEW_EXT;
  Field<8> BASE_NAME;
  Field<RECORD_SIZE> HEADER;
  SignatureTestFields TEST_FIELDS;
  std::uint16_t STR_PTR;
  std::uint16_t JOIN_COUNT;  // used length of the piece being joined
  std::uint16_t JOIN_ROOM;   // how much of it fits
  Field<51> BANNER;
  Field<12> CHANGED_TO;
  Field<1> ONE_SPACE;
};
// One area in the stated order; the byte-exact runs of fields without gaps.
static_assert(offsetof(DataArea, INFILE) < offsetof(DataArea, IN_RECORD) &&
              offsetof(DataArea, IN_RECORD) < offsetof(DataArea, FILE_NAME) &&
              offsetof(DataArea, FILE_NAME) < offsetof(DataArea, RENAME_RESULT));
static_assert(offsetof(DataArea, RENAME_FUNCTION) == offsetof(DataArea, RENAME_RESULT) + 1 &&
              offsetof(DataArea, RENAME_BLOCK) == offsetof(DataArea, RENAME_FUNCTION) + 1 &&
              offsetof(DataArea, MSG_LINE) == offsetof(DataArea, RENAME_BLOCK) + 34 &&
              offsetof(DataArea, NEW_EXT) == offsetof(DataArea, MSG_LINE) + 79 &&
              offsetof(DataArea, BASE_NAME) == offsetof(DataArea, NEW_EXT) + 3 &&
              offsetof(DataArea, HEADER) == offsetof(DataArea, BASE_NAME) + 8 &&
              offsetof(DataArea, TEST_FIELDS) == offsetof(DataArea, HEADER) + 80);
static_assert(offsetof(DataArea, TEST_FIELDS) < offsetof(DataArea, STR_PTR) &&
              offsetof(DataArea, STR_PTR) < offsetof(DataArea, BANNER) &&
              offsetof(DataArea, CHANGED_TO) == offsetof(DataArea, BANNER) + 51 &&
              offsetof(DataArea, ONE_SPACE) == offsetof(DataArea, CHANGED_TO) + 12);

// The widths of the fields other stages cut names and extensions to.
inline constexpr std::size_t FILE_NAME_WIDTH = std::tuple_size_v<decltype(DataArea::FILE_NAME)>;
inline constexpr std::size_t NEW_EXT_WIDTH = std::tuple_size_v<decltype(DataArea::NEW_EXT)>;

inline constexpr std::string_view BANNER_TEXT =
    "QUELTRIX version 1.0 Made by the QUELTRIX team 2026";
static_assert(BANNER_TEXT.size() == 51);

// Sets every byte to a space, then puts the initial values in place and binds
// INFILE to IN_RECORD and FILE_NAME.
void prepare_data_area(DataArea& area);

}  // namespace queltrix

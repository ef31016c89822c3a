/*
 * Runs tables of names through the rule that decides whether a file keeps its name under a
 * verdict, then checks the letter-case helpers. The rename tables go row by row through one
 * helper, which compares both the decision and the words that explain it. Two of them look for the
 * extension after the last period and one, for 8.3 names, after the first. The tests share no
 * state, and a failing row does not stop the rows after it.
 */
#include "rename/family_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/letter_case.h"
#include "shared/utf8.h"

namespace queltrix {
namespace {

struct RuleCase {
  const char* name;
  const char* verdict;
  NameKept kept;
  const char* reason;  // empty where the verdict's extension is given
};

// Only JPG gets other spellings here; under any other verdict the rule is handed an empty list.
// The list is in small letters, while the row PHOTO.JPE still expects a match.
std::string aliases_for(std::string_view verdict) {
  return verdict == "JPG" ? "jpg jpeg jpe jfif" : "";
}

// The verdict goes into both calls because the reason names it: data.csv under TXT must give
// in_family and then ".csv is a TXT format". Both messages print name and verdict, since a failure
// is reported from here and not from the row.
void expect_rule(const RuleCase& c, ExtensionAt at) {
  // The alias string is a temporary that is gone after this statement, so the result must not hold
  // a view into it.
  const KeptName kept = keeps_its_name(c.name, at, c.verdict, aliases_for(c.verdict));
  EXPECT_EQ(kept.kept, c.kept) << c.name << " under " << c.verdict;
  EXPECT_EQ(kept_reason(kept, c.verdict), c.reason) << c.name << " under " << c.verdict;
}

TEST(FamilyRule, WholeNamesRightForTheVerdictsFamilyAreLeftAlone) {
  // Reasons quote the extension in the case it was written, as .AAE and .NEF show. The article
  // follows the sound of the verdict: an XML, an EXE, an MP4, but a ZIP and a TIF.
  const RuleCase cases[] = {
      {"Quarterly report.docx", "ZIP", NameKept::in_family, ".docx is a ZIP format"},
      {"budget (final).xlsx", "ZIP", NameKept::in_family, ".xlsx is a ZIP format"},
      {"pkg-1.0-py3-none-any.whl", "ZIP", NameKept::in_family, ".whl is a ZIP format"},
      {"app.jar", "ZIP", NameKept::in_family, ".jar is a ZIP format"},
      {"book.epub", "ZIP", NameKept::in_family, ".epub is a ZIP format"},
      {"data.csv", "TXT", NameKept::in_family, ".csv is a TXT format"},
      {"config.json", "TXT", NameKept::in_family, ".json is a TXT format"},
      {"IMG_0001.jpg.json", "TXT", NameKept::in_family, ".json is a TXT format"},
      {"main.c", "TXT", NameKept::in_family, ".c is a TXT format"},
      {"ci.yml", "TXT", NameKept::in_family, ".yml is a TXT format"},
      {"IMG_0001.AAE", "XML", NameKept::in_family, ".AAE is an XML format"},
      {"shell32.dll", "EXE", NameKept::in_family, ".dll is an EXE format"},
      {"DSC_0001.NEF", "TIF", NameKept::in_family, ".NEF is a TIF format"},
      {"clip.mov", "MP4", NameKept::in_family, ".mov is an MP4 format"},
      {"photo.jpeg", "JPG", NameKept::has_its_extension, "it already has its extension"},
      {"Makefile", "TXT", NameKept::whole_name_in_family, "Makefile is a TXT format"},
      {"LICENSE", "TXT", NameKept::text_without_extension, "text needs no extension"},
      {".bashrc", "TXT", NameKept::text_without_extension, "text needs no extension"},
      {"bigfile.zip.crdownload", "ZIP", NameKept::download_in_progress,
       ".crdownload is a download in progress"},
      {"movie.mkv.part", "MKV", NameKept::download_in_progress, ".part is a download in progress"},
      {"a.zip.partial", "ZIP", NameKept::download_in_progress,
       ".partial is a download in progress"},
      {"a.zip.download", "ZIP", NameKept::download_in_progress,
       ".download is a download in progress"},
      {"a.zip.opdownload", "ZIP", NameKept::download_in_progress,
       ".opdownload is a download in progress"},
      {"a.zip.!ut", "ZIP", NameKept::download_in_progress, ".!ut is a download in progress"},
      {"libfoo.so.6", "SO", NameKept::version_number, ".6 is a version number"},
      {"archive.7z.001", "7Z", NameKept::volume_of_a_set, ".001 is a volume of a set"},
      {"archive.zip.z01", "ZIP", NameKept::volume_of_a_set, ".z01 is a volume of a set"},
      {"notes.qqq", "TXT", NameKept::may_be_in_family, ".qqq may be a TXT format"},
  };
  for (const RuleCase& c : cases) {
    expect_rule(c, ExtensionAt::last_period);
  }
}

TEST(FamilyRule, AnExtensionItCanProveWrongIsReplaced) {
  const RuleCase cases[] = {
      {"FILE0001.CHK", "GIF", NameKept::no, ""},   // a placeholder
      {"f123.tmp", "TXT", NameKept::no, ""},       // a placeholder under a family verdict
      {"x.$$$", "ZIP", NameKept::no, ""},          // no letter, still a placeholder
      {"FILE.000", "GIF", NameKept::no, ""},       // three digits, no volume of a GIF set
      {"pic.pdf", "PNG", NameKept::no, ""},        // another family
      {"IMG_2443.HEIC", "JPG", NameKept::no, ""},  // another family
      {"a.qqq", "PNG", NameKept::no, ""},          // nothing known, a specific verdict
      {"Dr. Who", "GIF", NameKept::no, ""},        // " Who" holds a blank: no extension
      {"Report v1.2 final", "GIF", NameKept::no, ""},
      {"Screenshot 2024-06-01 at 10.00.00", "PNG", NameKept::no, ""},  // a time
      {"download (1)", "ZIP", NameKept::no, ""},                       // no extension, not text
      {"winmail.dat", "GIF", NameKept::no, ""},    // its whole name is another format's
      {"movie.mkv.001", "GIF", NameKept::no, ""},  // a volume of another format's set
  };
  for (const RuleCase& c : cases) {
    expect_rule(c, ExtensionAt::last_period);
  }
}

// 8.3 names end their base at the first period, and are at most 8.3.
TEST(FamilyRule, EightThreeNamesUnderTheExtendedTable) {
  // FILE0001.CHK is replaced even under TXT, where an unknown extension such as .qqq would be
  // kept: a placeholder must not pass as a possible text format.
  const RuleCase cases[] = {
      {"REPORT.CSV", "TXT", NameKept::in_family, ".CSV is a TXT format"},
      {"SETUP.DLL", "EXE", NameKept::in_family, ".DLL is an EXE format"},
      {"PHOTO.JPE", "JPG", NameKept::has_its_extension, "it already has its extension"},
      {"FILE0001.CHK", "TXT", NameKept::no, ""},
      {"FILE0001.CHK", "ZIP", NameKept::no, ""},
      {"README", "TXT", NameKept::whole_name_in_family, "README is a TXT format"},
      {"NOTES", "TXT", NameKept::text_without_extension, "text needs no extension"},
  };
  for (const RuleCase& c : cases) {
    expect_rule(c, ExtensionAt::first_period);
  }
}

TEST(FamilyRule, WhatAnExtensionIs) {
  // The extension comes back without its period, and an empty string means there is none. That
  // covers a name whose only period leads it, one that ends in its period, a blank after the
  // period, and a tail of 20 characters.
  const struct {
    const char* name;
    ExtensionAt at;
    const char* extension;
  } cases[] = {
      {"photo.jpeg", ExtensionAt::last_period, "jpeg"},
      {"a.tar.gz", ExtensionAt::last_period, "gz"},
      {"Dr. Who", ExtensionAt::last_period, ""},
      {"at 10.00.00", ExtensionAt::last_period, ""},
      {"v1.2 final", ExtensionAt::last_period, ""},
      {".bashrc", ExtensionAt::last_period, ""},
      {"a.", ExtensionAt::last_period, ""},
      {"x.dat ", ExtensionAt::last_period, ""},
      {"x.averyveryverylongone", ExtensionAt::last_period, ""},
      {"FILE.000", ExtensionAt::first_period, "000"},
      {"FILE", ExtensionAt::first_period, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extension_of(c.name, c.at), c.extension) << c.name;
  }
}

// True needs at least one capital and no small letter. Digits do not count against it, so FILE0001
// passes, but 2024 fails for want of a capital.
TEST(LetterCase, CapitalsOfAnyScript) {
  // A hex escape takes in every hex digit that follows, so a letter from A to F right after one
  // needs the literal split in two.
  const struct {
    const char* text;
    bool capitals;
  } cases[] = {
      {"FILE0001", true},
      {"photo", false},
      {"\xCE\x9D\xCE\x95\xCE\xA1\xCE\x9F", true},   // ΝΕΡΟ
      {"\xCE\xBD\xCE\xB5\xCF\x81\xCE\xBF", false},  // νερο
      {"\xC3\x89T\xC3\x89", true},                  // ÉTÉ
      {"\xC3\x89\xC3\x89", true},                   // ÉÉ: no ASCII letter at all
      {"\xC3\x89t\xC3\xA9", false},                 // Été
      {"\xD0\x94\xD0\x90", true},                   // ДА
      {"\xE6\x97\xA5\xE6\x9C\xAC", false},          // 日本: no case
      {"2024", false},
      {"\xFF\xFE", false},  // no UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(all_capitals(c.text), c.capitals) << c.text;
  }
}

// The second text is five bytes long and the third is three, yet they count as 3 and 1.
TEST(LetterCase, CharactersAreCountedNotBytes) {
  EXPECT_EQ(character_count("abc"), 3u);
  EXPECT_EQ(character_count("\xC3\x89t\xC3\xA9"), 3u);
  EXPECT_EQ(character_count("\xE6\x97\xA5"), 1u);
  // E9 would open a three-byte sequence, but a second E9 cannot continue it, so neither byte
  // swallows the other.
  EXPECT_EQ(character_count("\xE9\xE9"), 2u);  // bytes that are no UTF-8, one each
  EXPECT_EQ(character_count("\xC3"), 1u);      // a character cut short
}

}  // namespace
}  // namespace queltrix

#include "rename/extension_families.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace queltrix {
namespace {

Standing standing(std::string_view extension, std::string_view verdict) {
  return standing_under(facts_of_extension(extension), facts_of_extension(verdict));
}

struct FamilyCase {
  const char* extension;
  const char* verdict;
};

TEST(ExtensionFamilies, FormatsBuiltOnTheVerdictsFormatStayInItsFamily) {
  const FamilyCase cases[] = {
      // ZIP inside.
      {"docx", "ZIP"},
      {"xlsx", "ZIP"},
      {"pptx", "ZIP"},
      {"jar", "ZIP"},
      {"apk", "ZIP"},
      {"epub", "ZIP"},
      {"whl", "ZIP"},
      {"xpi", "ZIP"},
      {"odt", "ZIP"},
      {"kmz", "ZIP"},
      // Text of every kind.
      {"csv", "TXT"},
      {"md", "TXT"},
      {"json", "TXT"},
      {"c", "TXT"},
      {"h", "TXT"},
      {"py", "TXT"},
      {"yml", "TXT"},
      {"ini", "TXT"},
      {"log", "TXT"},
      {"cfg", "TXT"},
      {"srt", "TXT"},
      {"tex", "TXT"},
      {"svg", "TXT"},
      // XML, a phone's edit sidecar among them.
      {"svg", "XML"},
      {"xsd", "XML"},
      {"rss", "XML"},
      {"plist", "XML"},
      {"gpx", "XML"},
      {"aae", "XML"},
      // Windows program files.
      {"dll", "EXE"},
      {"sys", "EXE"},
      {"ocx", "EXE"},
      {"scr", "EXE"},
      {"cpl", "EXE"},
      {"efi", "EXE"},
      // Camera raw files on TIFF, MPEG-4 relatives, Illustrator on PDF.
      {"dng", "TIF"},
      {"nef", "TIF"},
      {"arw", "TIF"},
      {"m4v", "MP4"},
      {"m4b", "MP4"},
      {"mov", "MP4"},
      {"ai", "PDF"},
      // A format's own extensions.
      {"jpeg", "JPG"},
      {"jfif", "JPG"},
      {"tiff", "TIF"},
      {"htm", "HTM"},
      {"html", "HTM"},
      {"tgz", "GZ"},
      // Any case, on either side.
      {"DOCX", "zip"},
      {"Docx", "Zip"},
      {"AAE", "xml"},
      {"PY", "TXT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standing(c.extension, c.verdict), Standing::in_family)
        << "." << c.extension << " under " << c.verdict;
  }
}

TEST(ExtensionFamilies, AnExtensionOfAnotherFamilyIsProvedWrong) {
  const FamilyCase cases[] = {
      {"heic", "JPG"},
      {"HEIC", "JPG"},  // a JPEG from a phone, named as its original
      {"pdf", "PNG"},
      {"png", "PDF"},
      {"exe", "TXT"},
      {"txt", "ZIP"},
      {"jpg", "PNG"},
      {"docx", "PDF"},
      {"zip", "TXT"},
      {"mp3", "MP4"},
      {"mov", "JPG"},
      {"gif", "JPG"},
      {"csv", "XML"},
      {"xlsx", "TXT"},
      {"dll", "ZIP"},
      {"mp4", "MOV"},  // MP4 is not built on
                       // QuickTime, the other way
                       // round
      {"pdf", "AI"},
      {"zip", "DOCX"},  // nor a container on what it holds
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standing(c.extension, c.verdict), Standing::other_family)
        << "." << c.extension << " under " << c.verdict;
  }
}

TEST(ExtensionFamilies, WhatNamesNoKnownFormatIsNeitherInNorOut) {
  // An extension no database names; placeholders and downloads carry no
  // format; a verdict's extension without a type cannot be walked from.
  const FamilyCase cases[] = {
      {"xyzzy", "ZIP"},      {"xyzzy", "PNG"}, {"chk", "GIF"},  {"bak", "TXT"},
      {"crdownload", "ZIP"}, {"part", "MP4"},  {"png", "THUM"}, {"", "PNG"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standing(c.extension, c.verdict), Standing::not_known)
        << "." << c.extension << " under " << c.verdict;
  }
  // The same extension is its own family, known or not.
  EXPECT_EQ(standing("thum", "THUM"), Standing::in_family);
  EXPECT_EQ(standing("Xyzzy", "XYZZY"), Standing::in_family);
}

TEST(ExtensionFamilies, VerdictsThatOtherFormatsAreBuiltOnAreFamilyVerdicts) {
  for (const char* family : {"TXT", "XML", "ZIP", "EXE", "TIF", "MP4", "txt"}) {
    EXPECT_TRUE(facts_of_extension(family).is_family_verdict()) << family;
  }
  for (const char* specific :
       {"PNG", "JPG", "PDF", "GIF", "BMP", "WAV", "AVI", "MID", "GZ", "HEIC", "THUM", "xyzzy"}) {
    EXPECT_FALSE(facts_of_extension(specific).is_family_verdict()) << specific;
  }
}

TEST(ExtensionFamilies, PlaceholdersCarryNoFormat) {
  for (const char* carries_none :
       {"CHK", "chk", "DAT", "BIN", "TMP", "$$$", "BAK", "OLD", "000", "123", "orig"}) {
    auto facts = facts_of_extension(carries_none);
    EXPECT_TRUE(facts.is_placeholder()) << carries_none;
    EXPECT_FALSE(facts.names_a_format()) << carries_none;
    EXPECT_FALSE(facts.is_download_in_progress()) << carries_none;
  }
  for (const char* format : {"txt", "jpg", "img", "12", "0001", "1", "log", "download"}) {
    EXPECT_FALSE(facts_of_extension(format).is_placeholder()) << format;
  }
}

TEST(ExtensionFamilies, DownloadsInProgressAreTold) {
  for (const char* writing : {"crdownload", "CRDOWNLOAD", "part", "partial", "download",
                              "opdownload", "!ut", "!qB", "wkdownload"}) {
    auto facts = facts_of_extension(writing);
    EXPECT_TRUE(facts.is_download_in_progress()) << writing;
    EXPECT_FALSE(facts.names_a_format()) << writing;
  }
  for (const char* finished : {"zip", "parts", "par", "down", "crdownloads"}) {
    EXPECT_FALSE(facts_of_extension(finished).is_download_in_progress()) << finished;
  }
}

TEST(ExtensionFamilies, VolumesOfASetAreTold) {
  for (const char* volume : {"001", "000", "999", "r00", "R01", "z01", "Z99", "a01"}) {
    EXPECT_TRUE(facts_of_extension(volume).is_volume_number()) << volume;
  }
  for (const char* other : {"0001", "01", "r0", "rar", "z1a", "7z", "b01", "r001", ""}) {
    EXPECT_FALSE(facts_of_extension(other).is_volume_number()) << other;
  }
}

TEST(ExtensionFamilies, AnExtensionLooksLikeOne) {
  // The limit is the longest extension glob of the shared MIME database.
  const std::string longest(longest_extension_length(), 'x');
  EXPECT_GE(longest_extension_length(), 10u);
  EXPECT_LE(longest_extension_length(), 16u);
  for (const std::string& text : std::initializer_list<std::string>{
           "jpg", "JPG", "7z", "mp4", "!ut", "raw-disk-image", longest}) {
    EXPECT_TRUE(looks_like_extension(text)) << text;
  }
  // A time, a version in a title, a blank, too long, nothing, another script.
  for (const std::string& text : std::initializer_list<std::string>{
           "00", "2 final", "00 PM", "", longest + "x", "123", "черновик"}) {
    EXPECT_FALSE(looks_like_extension(text)) << text;
  }
  // Only a name's last part is looked up: tar.gz is the caller's to split.
  EXPECT_FALSE(facts_of_extension("tar.gz").names_a_format());
  EXPECT_TRUE(facts_of_extension("gz").names_a_format());
}

TEST(ExtensionFamilies, KnownExtensionsNameAFormatInAnyCase) {
  for (const char* known : {"png", "PNG", "Png", "docx", "kmz", "mov", "aae", "whl", "srt"}) {
    EXPECT_TRUE(facts_of_extension(known).names_a_format()) << known;
  }
  for (const char* unknown : {"xyzzy", "pngx", "pn", "docx2", "thum"}) {
    EXPECT_FALSE(facts_of_extension(unknown).names_a_format()) << unknown;
  }
  EXPECT_EQ(facts_of_extension("PNG").type(), "image/png");
  EXPECT_EQ(facts_of_extension("docx").type(),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  EXPECT_EQ(facts_of_extension("xyzzy").type(), "");
}

TEST(ExtensionFamilies, NamesMatchedWholeHaveTheirType) {
  const FamilyCase in_family[] = {
      {"Makefile", "TXT"},     {"makefile", "TXT"}, {"GNUmakefile", "TXT"},
      {"Makefile.am", "TXT"},  {"COPYING", "TXT"},  {"README", "TXT"},
      {"README.first", "TXT"}, {"readme", "TXT"},   {"CMakeLists.txt", "TXT"},
      {"pom.xml", "XML"},
  };
  for (const auto& c : in_family) {
    auto whole = facts_of_whole_name(c.extension);
    EXPECT_TRUE(whole.names_a_format()) << c.extension;
    EXPECT_EQ(standing_under(whole, facts_of_extension(c.verdict)), Standing::in_family)
        << c.extension << " under " << c.verdict;
  }
  // A mail's attachment container is named whole, though .dat alone is a
  // placeholder.
  EXPECT_EQ(facts_of_whole_name("winmail.dat").type(), "application/vnd.ms-tnef");
  EXPECT_EQ(standing_under(facts_of_whole_name("COPYING"), facts_of_extension("PNG")),
            Standing::other_family);
  // A core dump's name is matched in its own case only; other names not at all.
  EXPECT_TRUE(facts_of_whole_name("core").names_a_format());
  EXPECT_FALSE(facts_of_whole_name("Core").names_a_format());
  for (const char* name : {"Notes", "READ", "Makefil", "Makefiles", "Dr. Who", ""}) {
    EXPECT_FALSE(facts_of_whole_name(name).names_a_format()) << name;
  }
  EXPECT_EQ(standing_under(facts_of_whole_name("Notes"), facts_of_extension("TXT")),
            Standing::not_known);
}

}  // namespace
}  // namespace queltrix

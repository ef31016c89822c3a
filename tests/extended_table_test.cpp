// The extended table (X): on real files made by real tools, on documented
// bytes where Debian has no writer, and on near misses; compound documents,
// containers refined to what they hold, and the rows only whole names carry.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "identify/compound_document.h"
#include "identify/verdict.h"
#include "support/sample_headers.h"
#include "support/verdicts.h"

namespace queltrix {
namespace {

using testing::ac3_frame;
using testing::adts_frame;
using testing::ar_first_member;
using testing::be32;
using testing::compound_document;
using testing::dbase_header;
using testing::disc_image;
using testing::dv_first_blocks;
using testing::DV_IDS;
using testing::elf64;
using testing::ElfSegment;
using testing::Fixture;
using testing::fixtures;
using testing::InBlock;
using testing::jar_first_member;
using testing::le16;
using testing::le32;
using testing::library_segments;
using testing::macho_header;
using testing::ogg_page;
using testing::pe_program;
using testing::record_of;
using testing::tar_first_header;
using testing::transport_packets;
using testing::utf16_low_first;
using testing::verdict_for;
using testing::verdict_in_block;
using testing::zip_archive;
using testing::zip_member;
using namespace std::string_literals;

bool one_of_the_eight(const std::string& extension) {
  for (const char* e : {"ZIP", "GIF", "JPG", "EXE", "AVI", "BMP", "WAV", "MID"}) {
    if (extension == e) {
      return true;
    }
  }
  return false;
}

// ---- the extended table -----------------------------------------------------

TEST(ExtendedTable, FilesMadeByRealToolsGetTheirExtension) {
  const auto all = fixtures();
  ASSERT_GE(all.size(), 70u) << "fixtures missing: " QUELTRIX_FIXTURES;
  for (const Fixture& f : all) {
    ASSERT_GE(f.content.size(), 80u) << f.file;
    // "-": no verdict, for a still image or a file no row knows. An extension
    // longer than 8.3 takes is given under whole names; without them such a
    // file gets none, or TXT where it is text.
    const bool whole = f.extension.size() > 3;
    const std::string verdict = verdict_in_block(f.content, whole);
    EXPECT_EQ(verdict.empty() ? "-" : verdict, f.extension) << f.file;
    if (whole) {
      const std::string without = verdict_in_block(f.content);
      EXPECT_TRUE(without.empty() || without == "TXT") << f.file << " gets " << without;
    }
    // Without X only the eight are known: their verdict is the same, or the
    // container's that X refines; a file that opens with the eight's bytes
    // but not the format's header keeps the eight's verdict.
    const std::string plain = verdict_for(f.content, false);
    if (f.file == "bmdf_data.bin") {
      EXPECT_EQ(plain, "BMP");
      continue;
    }
    EXPECT_TRUE(plain.empty() || (one_of_the_eight(plain) && same_container(plain, f.extension)))
        << f.file;
  }
}

TEST(ExtendedTable, DocumentedHeadersOfFormatsWithoutAWriterHere) {
  const std::pair<std::string, std::string> cases[] = {
      {"Rar!\x1A\x07\x00\xCF\x90\x73"s, "RAR"},
      {"Rar!\x1A\x07\x01\x00"s, "RAR"},  // version 5
      {"\xFFWPC\x10\x00\x00\x00\x01\x0A"s, "WPD"},
      // The trap: a graphic was taken for a document. The product type at
      // 10 tells them apart.
      {"\xFFWPC\x10\x00\x00\x00\x01\x16\x01\x00"s, "WPG"},
      {"\xFFWPC\x10\x00\x00\x00\x01\x0B"s, ""},
      {"\xFFWPC\x10\x00\x00\x00\x01\x00"s, ""},
      {"\xD7\xCD\xC6\x9A\x00\x00"s, "WMF"},
      {"\x01\x00\x09\x00\x00\x03\x4A\x00"s, "WMF"},
      {"\x02\x00\x09\x00\x00\x01"s, "WMF"},
      {"RIFF\x20\x00\x00\x00RMIDdata"s, "RMI"},
      {"CWS\x0A\x10\x00\x00\x00"s, "SWF"},
      {"ZWS\x0D\x10\x00\x00\x00"s, "SWF"},
      {"\0ds.\x18\x00\x00\x00"s, "AU"},
      {"MM\x00\x2B\x00\x08\x00\x00"s, "TIF"},
      {"\xFE\xFF\x00<\x00?\x00x\x00m\x00l\x00 "s, "XML"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>"s, "XML"},
      {"\xEF\xBB\xBF\r\n  \t<!doctype HTML>"s, "HTM"},
      {"\n\n<HTML lang=\"en\">"s, "HTM"},
      {"<html>"s, "HTM"},
      {"  -lz4-\x10\x00"s, "LZH"},
      {"%!FontType1-1.0: Tiny"s, "PFA"},
      {"%!PS-Adobe-3.0 EPSF-3.0\n"s, "EPS"},
      {"%!PS-Adobe-3.0\n%%Title: not EPSF-3.0 on this line"s, "PS"},
      {"\x0A\x00\x01\x01"s, "PCX"},
      {"\x00\x00\x01\x00\xFF\x00"s, "ICO"},
      {"\x00\x00\x00\x18"
       "ftypheix"s,
       "-"},
      {"\x00\x00\x00\x18"
       "ftypmif1"s,
       "-"},
      {"\x00\x00\x00\x18"
       "ftyp3gp5"s,
       "3GP"},
      {"\x00\x00\x00\x18"
       "ftypisom"s,
       "MP4"},
      {"BZh1"s, "BZ2"},
      {"%!\n% a library file"s, "PS"},
      {"%! "s, "PS"},
      {"\xFF\xFE<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0h\0t\0m\0l\0>\0"s, "HTM"},
      {"\xFE\xFF\0\n\0<\0h\0t\0m\0l\0>"s, "HTM"},
      {"\xFF\xFE \0\r\0\n\0<\0H\0T\0M\0L\0>\0"s, "HTM"},
      {"\xED\xAB\xEE\xDB\x03\x00\x00\x00"s, "RPM"},
      {"\x04\x22\x4D\x18\x64\x40\xA7"s, "LZ4"},
      {"\0\x01\0\0\0\x10\x01\0\0\x04\0\0"s, "TTF"},  // 16 tables
      {"true\0\x0B\0\x80\0\x03\0\x30"s, "TTF"},      // 11 tables
      {"OTTO\0\x01\0\x10\0\0\0\0"s, "OTF"},          // 1 table
      {"ITSF\x03\0\0\0\x60\0\0\0"s, "CHM"},
      {"conectix\0\0\0\x02\0\x01\0\0"s, "VHD"},
      {"RIFF\x20\x00\x00\x00"
       "ACONanih"s,
       "ANI"},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << start;
  }
}

// Archives, compressed files and disk images.
TEST(ExtendedTable, ArchivesAndTheirNearMisses) {
  const std::pair<std::string, std::string> cases[] = {
      {"7z\xBC\xAF\x27\x1D"s, ""},
      {"Rar!\x1A\x08"s, ""},
      {"\x1F\x8B\x09"s, ""},
      {"BZh0"s, ""},
      {"BZhA"s, ""},
      {"\xFD"
       "7zXZ\x01"s,
       ""},
      {"MSCF\0\0\0\x01"s, ""},
      {"\x60\xEB"s, ""},
      {"  -lh5x"s, ""},
      {"!<arch>\ndebian-binarx"s, ""},
      {"!<arch>\nlibfoo.o/       "s, ""},  // a member header cut short
      {"\xED\xAB\xEE\xDC"s, ""},
      {"\x28\xB5\x2F\xFE"s, ""},
      {"\x04\x22\x4D\x19"s, ""},
      {"conectix makes disks"s, ""},
      {"\x89LZO\0\r\n\x1A\n\x10\x30"s, "LZO"},
      {"LZIP\x01\x0C"s, "LZ"},
      {"LZIP\x02\x0C"s, ""},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << ::testing::PrintToString(start);
  }
}

// Pictures, raw camera files, colour profiles and cursors.
TEST(ExtendedTable, PicturesAndTheirNearMisses) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF\xD8\xFE"s, ""},
      {"\x89PNG\r\n\x1A\x0B"s, ""},
      {"II*\x01"s, ""},
      {"MM\x01*"s, ""},
      // Told before the rows whose bytes they can share: a Canon raw file
      // before MP4, a colour profile before MPEG.
      {"\x00\x00\x00\x18"
       "ftypcrx \x00\x00\x00\x01"s,
       "CR3"},
      {"\x00\x00\x01\xBA"
       "ADBE\x02\x10\x00\x00mntrRGB XYZ \x07\xE0\x00\x01\x00\x01"
       "\x00\x00\x00\x00\x00\x00"
       "acsp"s,
       "ICC"},
      {"\x00\x00\x01\xBA"
       "ADBE\x02\x10\x00\x00wxyzRGB XYZ \x07\xE0\x00\x01\x00\x01"
       "\x00\x00\x00\x00\x00\x00"
       "acsp"s,
       "MPG"},  // acsp with another class
      {"8BPs"s, ""},
      {"\xD7\xCD\xC6\x9B"s, ""},
      {"\x01\x00\x09\x00\x00\x02"s, ""},
      {"\x03\x00\x09\x00\x00\x01"s, ""},
      {"\x0A\x01\x01\x01"s, ""},  // PCX version 1
      {"\x0A\x05\x00\x08"s, ""},  // no run-length encoding
      {"\x0A\x05\x01\x03"s, ""},
      {"\x00\x00\x01\x00\x00\x00"s, ""},  // no image
      {"\x00\x00\x01\x00\x00\x01"s, ""},  // 256 images
      {"\x00\x00\x03\x00\x01\x00"s, ""},
      {"RIFF\0\0\0\x10"
       "ACOX"s,
       ""},
      {"gimp xcf file\0\0\0\x01\x00"s, "XCF"},
      {"gimp xcf v011\0\0\0\x01\x00"s, "XCF"},
      {"gimp xcf file and more words"s, ""},  // the words without the NUL
      {"AT&TFORM\0\0\x10\0DJVUINFO"s, "DJV"},
      {"AT&TFORM\0\0\x10\0DJVMDIRM"s, "DJV"},
      {"AT&TFORM\0\0\x10\0AIFFCOMM"s, ""},  // another form type
      {"FUJIFILMCCD-RAW 0201FF383501"s, "RAF"},
      {"IIRO\x08\0\0\0"s, "ORF"},
      {"MMOR\0\0\0\x08"s, "ORF"},
      {"IIU\0\x08\0\0\0"s, "RW2"},
      {"II\x1A\0\0\0HEAPCCDR"s, "CRW"},
      {"II*\0\x10\0\0\0CR\x02\0"s, "CR2"},  // a TIFF that Canon marks
      {"II*\0\x10\0\0\0CR\x03\0"s, "TIF"},
      {"MM\0*\0\0\0\x10"
       "CR\x02\0"s,
       "TIF"},
      {"\x8AMNG\r\n\x1A\n\0\0\0\x1CMHDR"s, "MNG"},
      {"SDPX\0\0\x20\0V2.0\0"s, "DPX"},
      {"XPDS\0\x20\0\0V1.0\0"s, "DPX"},
      {"SDPX\0\0\x20\0V3.0\0"s, ""},
      {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe"s, "HDR"},
      {"#?RGBE\r\n"s, "HDR"},
      {"#?RADIANCEX\n"s, ""},
      {"/* XPM */\nstatic char * x[] = {"s, "XPM"},
      {"\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
       "ftypjp2 \0\0\0\0"s,
       "JP2"},
      {"\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
       "ftypjxl \0\0\0\0"s,
       ""},
      {"\xFF\x4F\xFF\x51\0\x2F\0\0"s, "J2K"},
      {"\x01\0\0\0\x6C\0\0\0"s + std::string(32, '\0') + " EMF\0\0\x01\0"s, "EMF"},
      {"\x01\0\0\0\x6C\0\0\0"s + std::string(32, '\0') + " EMF\0\0\x02\0"s, ""},
      {"P1\n# made here\n8 8\n" + std::string(80, '1'), "PBM"},
      {"P4\n# made here\n8 2\n\x01\xFF"s, "PBM"},
      {"P5 16 16 255\n\x01\xFF"s, "PGM"},
      {"P6\n3 2\n255\n\x01\xFF"s, "PPM"},
      {"P3\n2 2\n255\n" + std::string(80, '7'), "PPM"},
      {"P5 16 16 65536\n"s, ""},
      {"P1 is the first point"s, ""},
      {"P1 2 3 are the priorities"s, ""},
      {"P2 2 3 4 are the priorities"s, ""},
      {"P7\nWIDTH 2\n"s, ""},
      {"SIMPLE  =" + std::string(20, ' ') + "T / conforms", "FIT"},
      {"SIMPLE  =" + std::string(20, ' ') + "F", ""},
      {"SIMPLE  = T"s, ""},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << ::testing::PrintToString(start);
  }
}

// Sound, video and animation.
TEST(ExtendedTable, SoundAndVideoAndTheirNearMisses) {
  const std::pair<std::string, std::string> cases[] = {
      {"OggT"s, ""},
      {"ID2"s, ""},
      {"\xFF\xFC"s, ""},  // MPEG-1 Layer II
      {"\xFF\xE4"s, ""},
      {"\x00\x00\x00\x18"
       "ftyq"s,
       ""},
      {"\x00\x00\x00\x18"
       "ftypqt !"s,
       "MP4"},
      {"\x1A\x45\xDF\xA4"s, ""},
      {"FLV\x02"s, ""},
      {"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6D"s, ""},
      {"\0\0\x01\xBB"s, ""},
      {"FWT"s, ""},
      {"FORM\0\0\0\x10"
       "AIFX"s,
       ""},
      {".snc"s, ""},
      {"RIFF\0\0\0\x10RMIX"s, ""},
      {"caff\0\x01\0\0desc"s, "CAF"},
      {"caff\0\x02\0\0desc"s, ""},
      {".RMF\0\0\0\x12\0\0\0\0\0\0\0\0\0\x05PROP"s, "RM"},
      {".RMF\0\0\0\x12\0\x02\0\0"s, ""},
      {".ra\xFD\0\x04\0\0.ra4"s, "RA"},
      {".ra\xFD\0\x09"s, ""},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << ::testing::PrintToString(start);
  }
}

// Page descriptions, documents and fonts.
TEST(ExtendedTable, DocumentsAndFontsAndTheirNearMisses) {
  const std::string pfm_start = "\0\x01\x40\x01\0\0"s + std::string(60, 'c');
  const std::pair<std::string, std::string> cases[] = {
      {"%PDF_"s, ""},
      {"\xC5\xD0\xD3\xC7"s, ""},
      {"%!PS-Adobe-3.0 EPSX-3.0"s, "PS"},
      {"%!PS-AdobeFont_1.0"s, "PS"},
      {"%!PT"s, ""},  // another language's comment
      // Octave's test blocks and the editors' LaTeX comments are not PostScript.
      {"%!test\n%! assert (1)"s, ""},
      {"%!shared x"s, ""},
      {"%!TEX root = thesis.tex"s, ""},
      {"%!TeX program = lualatex"s, ""},
      {"%!PS-Adobe-3.0\n"s, "PS"},
      {"%!\n%%Title: lib"s, "PS"},
      {"%! viewjpeg.ps"s, "PS"},
      {"%!\tx"s, "PS"},
      {"%?PS"s, ""},
      {"!%PS"s, ""},
      {"{\\rtF1"s, ""},
      // An embedded font, told before the MP3 and ARJ its first bytes could be.
      {"\xFF\xFB\x00\x00\xF0\xFA\x00\x00\x01\x00\x02\x00"s + std::string(22, '\0') + "LP", "EOT"},
      {"\x60\xEA\x00\x00\xF0\xFA\x00\x00\x02\x00\x02\x00"s + std::string(22, '\0') + "LP", "EOT"},
      {"\xFF\xFB\x00\x00\xF0\xFA\x00\x00\x07\x00\x02\x00"s + std::string(22, '\0') + "LP",
       "MP3"},  // an unknown version
      {"\xFFWPD"s, ""},
      {"\0\x01\0\0\0\x10\x01\0\0\x04\0\x10"s, ""},  // 00 01 00 00 that is not a font
      {"\0\x01\0\0\0\0\0\0\0\0\0\0"s, ""},
      {"true story, told in a text file"s, ""},
      {"OTTO was here"s, ""},
      {"ITSF is short for nothing"s, ""},
      {"\x80\x01\x10\x20\x00\x00%!PS-AdobeFont-1.0: Tiny"s, "PFB"},
      {"\x80\x01\x10\x20\x00\x00%!FontType1-1.0: Tiny"s, "PFB"},
      {"\x80\x01\x10\x20\x00\x00plain text after"s, ""},
      {pfm_start + "\x81\0\x0A\0\x2C\x01\x2C\x01"s, "PFM"},
      {pfm_start + "\x81\0\x0B\0\x2C\x01\x2C\x01"s, ""},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << ::testing::PrintToString(start);
  }
}

// Text formats: scripts, markup, cards and calendars, mail, armoured blocks and subtitles.
TEST(ExtendedTable, TextFormatsAndTheirNearMisses) {
  const std::pair<std::string, std::string> cases[] = {
      // Scripts, by the interpreter their first line names.
      {"#!/bin/sh\necho hi\n"s, "SH"},
      {"#!/usr/bin/env bash\nset -e\n"s, "SH"},
      {"#! /usr/bin/perl -w\nuse strict;\n"s, "PL"},
      {"#!/usr/bin/python3\nimport sys\n"s, "PY"},
      {"#!/usr/bin/env -S python3 -u\n"s, "PY"},
      {"#!/usr/bin/ruby\n"s, "RB"},
      {"#!/usr/bin/php\n<?php\n"s, "PHP"},
      {"#!/usr/bin/env node\n"s, "JS"},
      {"#!/usr/bin/awk -f\n"s, ""},  // an interpreter no row names
      {"#!\n"s, ""},
      {"#!/bin/shx\n"s, ""},
      // SVG and HTML that open without a declaration.
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\">"s, "SVG"},
      {"\xEF\xBB\xBF<!-- icon -->\n<svg>"s, "SVG"},
      {"<!DOCTYPE svg>\n<svg version = \"1.1\">"s, "SVG"},
      {"<svg/>"s, "SVG"},
      {"<svg-icon name=\"x\">"s, ""},
      {"<svgz>"s, ""},
      {"<svg is the tag we use"s, ""},
      {"<!-- not closed within the record <svg>"s, ""},
      {"<head><title>x</title>"s, "HTM"},
      {"<body bgcolor=white>"s, "HTM"},
      {"<frameset cols=\"*\">"s, "HTM"},
      {"<!-- saved -->\n<html lang=\"en\">"s, "HTM"},
      {"<!-- a --><!-- b --><!DOCTYPE html>"s, "HTM"},
      {"<htmlx/>"s, ""},
      {"<header>"s, ""},
      {"<heading>"s, ""},
      {"<bodytext>"s, ""},
      {"<!DOCTYPE htmlx>"s, ""},
      {"<!--\n<!ELEMENT note (#PCDATA)>"s, ""},
      {"<!-- notes -->\n# Title"s, ""},
      {"<!-- notes -->\n<div>"s, ""},
      // Under the XML declaration, the root element.
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">"s, "HTM"},
      {"<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"s, "HTM"},
      {"<?xml version=\"1.0\"?>\n<htmlx/>"s, "XML"},
      {"<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"s, "KML"},
      {"<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\">"s, "GPX"},
      {"<?xml version=\"1.0\"?>\n<kmlx>"s, "XML"},
      {"<?xml version=\"1.0\"?>\n<gpxdata>"s, "XML"},
      {"<kml xmlns=\"x\">"s, "KML"},
      {"<gpx version=\"1.1\">"s, "GPX"},
      {"<kmlx>"s, ""},
      // Mail and saved pages, by their header lines.
      {"Return-Path: <a@example.org>\nDelivered-To: b@example.org\nReceived: by x"s, "EML"},
      {"Received: from mail.example.org (x)\r\n\tby mx.example.org\r\n"s, "EML"},
      {"From: a@example.org\nTo: b@example.org\nSubject: hi\n\nbody"s, "EML"},
      {"From: <Saved by Blink>\r\nSnapshot-Content-Location: x\r\n"s, "MHT"},
      {"From alice@example.org Mon Jan  1 00:00:00 2024\nReturn-Path: <a@x>\n"s, ""},
      {"Received: from the supplier yesterday, the parts\nwere all there.\n"s, ""},
      {"From: Alice\n\nThis README explains"s, ""},
      {"Subject: x\nX-Thing: y\nTo: z\n"s, ""},
      // Armoured blocks, by their label.
      {"-----BEGIN CERTIFICATE-----\nMIIB"s, "CRT"},
      {"-----BEGIN PRIVATE KEY-----\r\nMIIE"s, "KEY"},
      {"-----BEGIN RSA PRIVATE KEY-----\n"s, "KEY"},
      {"-----BEGIN CERTIFICATE REQUEST-----\n"s, "CSR"},
      {"-----BEGIN X509 CRL-----\n"s, "CRL"},
      {"-----BEGIN PKCS7-----\n"s, "P7B"},
      {"-----BEGIN PUBLIC KEY-----\n"s, "PEM"},
      {"-----BEGIN PGP PUBLIC KEY BLOCK-----\n"s, "ASC"},
      {"-----BEGIN PGP SIGNATURE-----\n"s, "ASC"},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\n"s, ""},
      {"-----BEGIN CERTIFICATE----- and more\n"s, ""},
      // Subtitles, pictures and a FITS card.
      {"1\r\n00:00:01,000 --> 00:00:04,000\r\nHello"s, "SRT"},
      {"\xEF\xBB\xBF\n\n12\n01:02:03,456 --> 01:02:05,000\n"s, "SRT"},
      {"WEBVTT\n\n00:01.000 --> 00:04.000\n"s, ""},
      {"1\n00:00:01.000 --> 00:00:04.000\n"s, ""},
      {"<htm>"s, ""},
      {"x<html>"s, ""},
      {"{% extends \"base.html\" %}"s, ""},  // a template
      {"<div class=\"x\">"s, ""},            // a fragment
      {"\xFF\xFE<\0d\0i\0v\0>\0"s, ""},
      {"\xFF\xFE<\x01h\0t\0m\0l\0"s, ""},  // not UTF-16 text
      {"<?xmk"s, ""},
      {"\xFF\xFE<\0?\0x\0m\0k\0"s, ""},
      {"BEGIN:VCARD\r\nVERSION:3.0"s, "VCF"},
      {"\xEF\xBB\xBF"
       "begin:vcard\nFN:x"s,
       "VCF"},
      {"BEGIN:VCARDS\r\n"s, ""},
      {"<?php\necho 1;"s, "PHP"},
      {"<?php echo 1;"s, "PHP"},
      {"<?phpx"s, ""},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x"s, "ICS"},
      {"BEGIN:VCALENDAR\nPRODID:x\nVERSION:2.0\n"s, "ICS"},
      {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\n"s, "VCS"},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0;X=1\r\n"s, ""},
      {"BEGIN:VCALENDAR\r\nPRODID:x\r\n"s, ""},  // no version in sight
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << ::testing::PrintToString(start);
  }
}

// Programs, links, translations, databases, mail stores, drawings and certificates.
TEST(ExtendedTable, ProgramsAndDataAndTheirNearMisses) {
  const std::string lnk = "\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"s;
  const std::pair<std::string, std::string> cases[] = {
      {lnk + "\x9B\x00\x08\x00", "LNK"},
      {"\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x47"s, ""},         // another class id
      {"\xA7\x0D\r\n\0\0\0\0\x10\x20\x30\x40\x50\x60\x70\x80\xE3"s, "PYC"},  // 3.11
      {"\xA7\x0D\r\n\x07\0\0\0\x10\x20\x30\x40\x50\x60\x70\x80\xE3"s, ""},   // flags 7
      {"\x33\x0D\r\n\x10\x20\x30\x40\x50\x60\x70\x80\xE3"s, "PYC"},          // 3.6
      {"\x03\xF3\r\n\x10\x20\x30\x40\x63"s, "PYC"},                          // 2.7
      {"ab\r\nline two"s, ""},
      {"\xDE\x12\x04\x95\0\0\0\0\x02\0\0\0\x1C\0\0\0\x2C\0\0\0"s, "MO"},
      {"\x95\x04\x12\xDE\0\0\0\0\0\0\0\x02\0\0\0\x1C\0\0\0\x2C"s, "MO"},
      {"\xDE\x12\x04\x95\0\0\x02\0\x02\0\0\0\x1C\0\0\0\x2C\0\0\0"s, ""},  // revision 2
      {"SQLite format 3\x01"s, ""},
      {"\0\x01\0\0Standard Jet DB\0\x01"s, "MDB"},
      {"\0\x01\0\0Standard ACE DB\0\x01"s, ""},
      {dbase_header('\x03'), "DBF"},
      {dbase_header('\x30'), "DBF"},
      {dbase_header('\x04'), ""},  // dBASE 7's fields are not 32 bytes
      {"\x03 This text opens with byte 03 and goes on"s, ""},
      {"!BDN\x10\x20\x30\x40SM\x17\0\x13\0\x01"s, "PST"},
      {"!BDN\x10\x20\x30\x40XX\x17\0\x13\0\x01"s, ""},
      {"!BDN\x10\x20\x30\x40SO\x17\0\x13\0\x01"s, "OST"},
      {"!BDN\x10\x20\x30\x40"
       "AB\x0E\0\x13\0\x01"s,
       "PAB"},
      {"!BDN\x10\x20\x30\x40SO\x17\0\x14\0\x01"s, ""},  // another client version
      {"MATLAB 5.0 MAT-file, Platform: GLNXA64"s, "MAT"},
      {"MATLAB 7.3 MAT-file, Platform: GLNXA64"s, "MAT"},
      {"MATLAB 6.0 MAT-file"s, ""},
      {"AC1015\0\0\0\0\0\x06\x1F"s, "DWG"},
      {"AC1032\0\0\0\0\0\x00\x1F"s, "DWG"},
      {"AC1015,widget,3.50"s, ""},
      {"AC1016\0\0\0\0\0"s, ""},  // no such release
      {"AutoCAD Binary DXF\r\n\x1A\0\x00\x00"s, "DXF"},
      {"  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n"s, "DXF"},
      {"0\r\nSECTION\r\n2\r\nENTITIES\r\n"s, "DXF"},
      {"  0\nSECTION\n  2\nCHAPTER\n"s, ""},
      {"0\nSECTIONS\n"s, ""},
      {"\x30\x82\x03\x0A\x30\x82\x01\xF2\xA0\x03\x02\x01\x02\x02\x14\x11"s, "CER"},
      {"\x30\x82\x01\x0A\x30\x81\xF3\x02\x01\x01\x30\x0D"s, ""},  // a CRL
      {"\x30\x82\x01\xD3\x0A\x01\x00\xA0\x82\x01\xCC\x30"s, ""},  // an OCSP response
      {"\x30\x82\x09\xF1\x02\x01\x03\x30\x82\x09\xB7\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01"s,
       "PFX"},
      {"\x30\x82\x09\xF1\x02\x01\x02\x30\x82\x09\xB7\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01"s,
       ""},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << ::testing::PrintToString(start);
  }
}

// Cases of the first block, each with its verdict under whole names (F) and
// without.
struct BlockCase {
  std::string content;
  std::string whole;    // under F
  std::string without;  // without F
};
void expect_block_verdicts(const std::vector<BlockCase>& cases) {
  for (const BlockCase& c : cases) {
    EXPECT_EQ(verdict_in_block(c.content, true), c.whole) << ::testing::PrintToString(c.content);
    EXPECT_EQ(verdict_in_block(c.content), c.without) << ::testing::PrintToString(c.content);
  }
}

// ELF by its type and program headers, ar archives, Mach-O and Java classes.
TEST(ExtendedTable, ProgramsAndObjectsAndTheirNearMisses) {
  using testing::PT_DYNAMIC;
  using testing::PT_INTERP;
  using testing::PT_LOAD;
  using testing::READ_EXECUTE;
  using testing::READ_WRITE;
  const auto with = [](std::vector<ElfSegment> segments, const ElfSegment& more) {
    segments.push_back(more);
    return segments;
  };
  const std::vector<ElfSegment> library = library_segments();
  std::string bad_version = elf64(3, 0, library);
  bad_version[20] = 2;
  std::string bad_class = elf64(1, 0, {});
  bad_class[4] = 3;
  std::string bad_header_size = elf64(1, 0, {});
  bad_header_size[52] = 60;
  // A 32-bit big-endian relocatable object.
  const std::string object32 =
      "\x7F"
      "ELF\x01\x02\x01"s +
      std::string(9, '\0') + "\0\x01\0\x08\0\0\0\x01"s + std::string(16, '\0') +
      "\0\x34\0\x20\0\0\0\x28\0\x0A\0\x09"s;
  const std::string java = "\xCA\xFE\xBA\xBE\0\0\0\x34\0\x1D\x0A\0\x06"s;
  const std::vector<BlockCase> cases = {
      {elf64(1, 0, {}), "O", "O"},
      {object32, "O", "O"},
      {elf64(3, 0, library), "SO", "SO"},
      {elf64(2, 0x401000, with(library, {PT_INTERP, 4, 0x1C, 0x1C})), "ELF", "ELF"},
      // A position-independent executable: its interpreter, or (static) its
      // entry point.
      {elf64(3, 0x1040, with(library, {PT_INTERP, 4, 0x1C, 0x1C})), "ELF", "ELF"},
      {elf64(3, 0, with(library, {PT_INTERP, 4, 0x1C, 0x1C})), "ELF", "ELF"},
      {elf64(3, 0x1040, library), "ELF", "ELF"},
      // A copy that keeps only the debugging sections: no bytes behind its
      // code or its dynamic segment.
      {elf64(3, 0, {{PT_LOAD, READ_EXECUTE, 0, 0x1000}, {PT_DYNAMIC, READ_WRITE, 0x150, 0x150}}),
       "ELF", "ELF"},
      {elf64(3, 0, {{PT_LOAD, READ_EXECUTE, 0x1000, 0x1000}, {PT_DYNAMIC, READ_WRITE, 0, 0x150}}),
       "ELF", "ELF"},
      {elf64(3, 0, {{PT_LOAD, READ_EXECUTE, 0x1000, 0x1000}}), "ELF", "ELF"},  // no dynamic segment
      {elf64(3, 0, {}), "ELF", "ELF"},                                         // no program headers
      {elf64(4, 0, {{4, 4, 0x100, 0}}), "CORE", ""},
      {elf64(0, 0, {}), "", ""},
      {elf64(0xFE00, 0, {}), "", ""},
      {bad_version, "", ""},
      {bad_class, "", ""},
      {bad_header_size, "", ""},
      {ar_first_member("!<arch>\n", "/", "128"), "A", "A"},
      {ar_first_member("!<arch>\n", "library.o/", "1152"), "A", "A"},
      {ar_first_member("!<thin>\n", "//", "22"), "A", "A"},
      {ar_first_member("!<arch>\n", "library.o/", "1152", "`\r"), "", ""},
      {ar_first_member("!<arch>\n", "library.o/", ""), "", ""},  // no size
      {ar_first_member("!<arch>\n", "library.o/", "11x2"), "", ""},
      {ar_first_member("!<arch>\n", " library.o", "1152"), "", ""},
      {ar_first_member("!<arch>\n", "debian-binary", "4"), "DEB", "DEB"},
      {macho_header(true, true, 0x01000007, 1), "O", "O"},
      {macho_header(false, false, 18, 1), "O", "O"},  // 32-bit PowerPC
      {macho_header(true, true, 0x0100000C, 6), "DYLIB", ""},
      {macho_header(true, true, 0x01000007, 2), "", ""},  // an executable: no extension
      {macho_header(true, true, 0x01000008, 1), "", ""},  // no such processor
      {macho_header(true, true, 7, 1), "", ""},           // a 32-bit processor, a 64-bit header
      {java, "CLASS", ""},
      {"\xCA\xFE\xBA\xBE\0\x03\0\x2D\0\x10\x07"s, "CLASS", ""},  // Java 1.0
      {"\xCA\xFE\xBA\xBE\0\0\0\x2C\0\x10\x07"s, "", ""},
      {"\xCA\xFE\xBA\xBE\0\0\0\x34\0\x1D\x02"s, "", ""},  // no such constant tag
      // A fat Mach-O: the same four bytes, then its count of architectures.
      {"\xCA\xFE\xBA\xBE\0\0\0\x02\x01\0\0\x07\0\0\0\x03\0\0\x10\0"s, "", ""},
  };
  expect_block_verdicts(cases);
  // On the record alone a shared object's program headers are out of sight:
  // the family's verdict.
  EXPECT_EQ(verdict_for(elf64(3, 0, library)), "ELF");
}

// Sound and video streams: two frames of one stream in the first block.
TEST(ExtendedTable, StreamsAndTheirNearMisses) {
  const std::string aac = adts_frame(4, 300) + adts_frame(4, 280) + adts_frame(4, 310);
  const std::string mp3_frame = "\xFF\xFB\x90\x64"s + std::string(413, '\0');
  std::string tei = transport_packets(0, 188, 22);
  tei[188 * 5 + 1] = '\xC0';  // a transport error
  std::string reserved = transport_packets(0, 188, 22);
  reserved[188 * 7 + 3] = '\x00';  // adaptation field control 00
  std::vector<std::string> swapped = DV_IDS;
  std::swap(swapped[1], swapped[3]);
  const std::string mxf = "\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02"s;
  const std::vector<BlockCase> cases = {
      {aac, "AAC", "AAC"},
      {adts_frame(4, 300) + std::string(300, '\x21'), "", ""},  // one frame only
      {adts_frame(4, 300) + adts_frame(3, 300), "", ""},        // another rate
      {adts_frame(13, 300) + adts_frame(13, 300), "", ""},      // no such rate
      {adts_frame(4, 300).substr(0, 3) + "\x80\0\x1F\xFC"s + std::string(300, '\0'), "", ""},
      {mp3_frame + mp3_frame, "MP3", "MP3"},
      {ac3_frame(8) + ac3_frame(8), "AC3", "AC3"},
      {ac3_frame(6) + ac3_frame(6), "AC3", "AC3"},
      {ac3_frame(8) + std::string(256, '\x55'), "", ""},
      {ac3_frame(16) + ac3_frame(16), "", ""},  // E-AC-3
      {ac3_frame(8) + ac3_frame(6), "", ""},
      {transport_packets(0, 188, 22), "TS", "TS"},
      {transport_packets(0, 188, 4), "TS", "TS"},
      {transport_packets(0, 188, 3), "", ""},
      {transport_packets(0, 188, 10) + "\x46" + transport_packets(0, 188, 12).substr(1), "", ""},
      {tei, "", ""},
      {reserved, "", ""},
      {transport_packets(4, 192, 21), "MTS", "MTS"},
      {transport_packets(0, 192, 21), "", ""},
      {"G is a letter; " + std::string(400, 'G'), "", ""},
      {dv_first_blocks(DV_IDS), "DV", "DV"},
      {dv_first_blocks(swapped), "", ""},
      {dv_first_blocks(DV_IDS).substr(0, 400), "", ""},
      {mxf + "\x04\x00"s + std::string(64, '\0'), "MXF", "MXF"},
      {mxf + "\x05\x00"s + std::string(64, '\0'), "", ""},
      {mxf + "\x02\x01"s + std::string(64, '\0'), "", ""},
  };
  expect_block_verdicts(cases);
}

// Compressed files, cpio, RAR 1.4, disk images, DICOM and pictures of their
// own header formats.
TEST(ExtendedTable, DisksArchivesAndNewerPicturesAndTheirNearMisses) {
  const auto cpio_new = [](const std::string& magic, const std::string& name_length,
                           const std::string& name) {
    std::string h = magic + "00000001" + "000081a4";
    for (int field = 0; field < 9; ++field) {
      h += "00000000";
    }
    return h + name_length + "00000000" + name + std::string(8, '\0');
  };
  const std::string odc = "070707"s + "000001" + "000002" + "100644" + "000000" + "000000" +
                          "000001" + "000000" + "14567012345" + "000014" + "00000000004";
  const std::string dicom_preamble(128, '\0');
  const std::string tiff_preamble = "II*\0"s + std::string(124, '\0');
  std::string qcow2 =
      "QFI\xFB"s + be32(3) + std::string(12, '\0') + be32(16) + std::string(8, '\0') + be32(0);
  std::string vmdk = "KDMV"s + le32(1) + le32(3) + std::string(32, '\0') + le32(512);
  std::string vdi = "<<< Oracle VM VirtualBox Disk Image >>>\n"s;
  vdi.resize(64, '\0');
  vdi += "\x7F\x10\xDA\xBE"s + le16(1) + le16(1);
  std::string vdi_major = vdi;
  vdi_major[70] = 2;
  const std::vector<BlockCase> cases = {
      {"\x1F\x9D\x90"s, "Z", "Z"},
      {"\x1F\x9D\x10"s, "Z", "Z"},
      {"\x1F\x9D\x88"s, "", ""},  // 8-bit codes
      {"\x1F\x9D\xB0"s, "", ""},  // an unknown flag
      {cpio_new("070701", "0000000c", "numbers.txt\0"s), "CPIO", ""},
      {cpio_new("070702", "0000000c", "numbers.txt\0"s), "CPIO", ""},
      {cpio_new("070701", "0000000b", "numbers.txt\0"s), "", ""},  // the NUL is not where said
      {cpio_new("070701", "0000000z", "numbers.txt\0"s), "", ""},
      {odc + "numbers.txt\0"s + std::string(20, '\0'), "CPIO", ""},
      {odc.substr(0, 40) + "8" + odc.substr(41) + "numbers.txt\0"s, "", ""},
      {"\xC7\x71\0\0\x01\0\xA4\x81"s + std::string(12, '\0') + "\x0C\0\0\0\0\0numbers.txt\0"s,
       "CPIO", ""},
      {"\x71\xC7\0\0\0\x01\x81\xA4"s + std::string(12, '\0') + "\0\x0C\0\0\0\0numbers.txt\0"s,
       "CPIO", ""},
      {"\xC7\x71\0\0\x01\0\xA4\x81"s + std::string(12, '\0') + "\x0C\0\0\0\0\0numbers\x01txt\0"s,
       "", ""},
      {"RE~^\x07\x00\x00"s, "RAR", "RAR"},
      {"RE~^\x07\x00\x08"s, "RAR", "RAR"},  // solid
      {"RE~^\x03\x00\x00"s, "", ""},
      {"RE~^\x07\x00\x40"s, "", ""},
      {"QFI\xFB\0\0\0\x01"s + std::string(24, '\0') + "\x0C\x09"s, "QCOW", ""},
      {qcow2, "QCOW2", ""},
      {"QFI\xFB"s + be32(4) + std::string(12, '\0') + be32(16), "", ""},
      {"QFI\xFB"s + be32(3) + std::string(12, '\0') + be32(30), "", ""},
      {vmdk, "VMDK", ""},
      {"KDMV"s + le32(1) + le32(3) + std::string(32, '\0') + le32(256), "", ""},
      {"# Disk DescriptorFile\nversion=1\nCID=fffffffe\nparentCID=ffffffff\n"
       "createType=\"monolithicFlat\"\n"s,
       "VMDK", "TXT"},
      {"# Disk DescriptorFiles are text\n"s + std::string(60, 'x') + "\n", "TXT", "TXT"},
      {vdi, "VDI", "VDI"},
      {vdi_major, "", ""},
      {"vhdxfile"s + std::string(72, '\0'), "VHDX", ""},
      {dicom_preamble + "DICM\x02\0\0\0UL\x04\0"s, "DCM", "DCM"},
      // A preamble that holds a TIFF's header is the DICOM file's still.
      {tiff_preamble + "DICM\x02\0\0\0UL\x04\0"s, "DCM", "DCM"},
      {tiff_preamble + "DICM\x08\0\0\0UL\x04\0"s, "TIF", "TIF"},
      {dicom_preamble + "DICM\x02\0\0\0ul\x04\0"s, "", ""},
      {"\xB1\x68\xDE\x3A\x04\x10\0\0\0\0\0\0"s, "DCX", "DCX"},
      {"\xB1\x68\xDE\x3A\x04\0\0\0\0\0\0\0"s, "", ""},  // a page inside the table
      {"\xB1\x68\xDE\x3A\x04\x10\0\0\x00\x08\0\0"s, "", ""},
      {"\xFF\x0A\xFA\x1F"s, "JXL", "JXL"},
      {"\0\0\0\x0CJXL \r\n\x87\n\0\0\0\x14"s, "JXL", "JXL"},
      {"\0\0\0\x0CJXL \r\n\x87\x0B"s, "", ""},
      {"BPG\xFB\x20\x00\x10\x10"s, "BPG", "BPG"},
      {"BPG\xFB\xC0\x00\x10\x10"s, "", ""},  // pixel format 6
      {"BPG\xFB\x27\x00\x10\x10"s, "", ""},  // 15 bits
      {"qoif\0\0\0\x10\0\0\0\x10\x03\x00"s, "QOI", "QOI"},
      {"qoif\0\0\0\x10\0\0\0\x10\x05\x00"s, "", ""},
      {"qoif\0\0\0\0\0\0\0\x10\x04\x01"s, "", ""},
  };
  expect_block_verdicts(cases);
}

TEST(ExtendedTable, NeverChangesAVerdictOfTheEight) {
  // A DOCX or JAR is a ZIP, a self-extracting archive an EXE, JFIF a JPG.
  EXPECT_EQ(verdict_for("PK\x03\x04\x14\x00\x06\x00[Content_Types].xml"s), "ZIP");
  EXPECT_EQ(verdict_for("MZ\x90\x00...Rar!\x1A\x07"s), "EXE");
  EXPECT_EQ(verdict_for("\xFF\xD8\xFF\xE0\x00\x10JFIF"s), "JPG");
  EXPECT_EQ(verdict_for("RIFF\x10\x00\x00\x00WAVEfmt "s), "WAV");
}

// Rows that read the first block are tried only where it was read; rows on
// the record see the whole block there too.
TEST(ExtendedTable, TheFirstBlockUnderX) {
  const std::string text = "Plain notes, written by hand.\nA second line, and a third.\n";
  const std::string pgp_signed = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + text;
  // Text whose first block ends after the first kept bytes of the sequence,
  // the rest of it and more text after the block.
  const auto cut_by_the_block = [&](std::size_t kept, const std::string& sequence) {
    std::string before;
    while (before.size() < 4096) {
      before += text;
    }
    before.resize(4096 - kept);
    return before + sequence + text;
  };
  struct Case {
    std::string content;
    std::string in_block;
    std::string on_record;
  };
  const Case cases[] = {
      {tar_first_header("notes.txt", "ustar  \0"s), "TAR", ""},
      {tar_first_header("notes.txt",
                        "ustar\0"
                        "00"s),
       "TAR", ""},
      {tar_first_header("%PDF-1.4.txt", "ustar  \0"s), "TAR", "PDF"},  // a name the table knows
      {[&] {
         std::string off = tar_first_header("notes.txt", "ustar  \0"s);
         off[150] ^= 1;  // a checksum that does not add up
         return off;
       }(),
       "", ""},
      {std::string(257, 'a') + "ustar  \n" + text, "TXT", ""},
      {text + text, "TXT", ""},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9 cr\xC3\xA8me\r\n" +
           text + text,
       "TXT", ""},
      {"\xFF\xFE" + utf16_low_first(text + text), "TXT", ""},
      {"\xFF\xFE" + utf16_low_first(text) + "\x01\0"s, "", ""},
      {text + "one NUL\0here\n"s, "", ""},
      // Bytes that are no UTF-8 are text in a single-byte set: Latin-1's Ã(.
      {text + "bad \xC3\x28 sequence\n", "TXT", ""},
      {text + "\x1B[0m colour\n", "", ""},
      {cut_by_the_block(1, "\xC3\xA9"), "TXT", ""},
      {cut_by_the_block(2, "\xE2\x82\xAC"), "TXT", ""},
      {cut_by_the_block(1, "\xF0\x9F\x98\x80"), "TXT", ""},
      {cut_by_the_block(3, "\xF0\x9F\x98\x80"), "TXT", ""},
      // No UTF-8 at the block's end, and so a single-byte set's text, as long
      // as no C0 control but text's own is among the bytes.
      {cut_by_the_block(2, "\xE2\x41"), "TXT", ""},          // no continuation byte
      {cut_by_the_block(2, "\xE0\x80\x80"), "TXT", ""},      // too long a form
      {cut_by_the_block(2, "\xED\xA0\x80"), "TXT", ""},      // a surrogate
      {cut_by_the_block(2, "\xF4\x90\x80\x80"), "TXT", ""},  // past U+10FFFF
      {cut_by_the_block(2, "\xE2\x01"), "", ""},
      {text + "\xC3", "TXT", ""},  // the file itself ends within the character
      {std::string(100, ' ') + "\n" + std::string(100, ' ') + "\n", "", ""},
      {pgp_signed, "ASC", "ASC"},  // a more exact row wins over text
      {"#!/bin/sh\n" + text, "SH", "SH"},
      {"<?xml version=\"1.0\"?>" + std::string(60, ' ') + "<svg>", "SVG", "XML"},
      {std::string(78, ' ') + "<html>", "HTM", ""},
      {"<!-- a long comment -->" + std::string(60, ' ') + "<html>", "HTM", ""},
      {zip_member("META-INF/", "") + zip_member("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"),
       "JAR", "ZIP"},  // the manifest's header past the record
      {zip_member("META-INF/", "") + zip_member("META-INF/manifest.xml", "<manifest/>\n"), "ZIP",
       "ZIP"},
      {pe_program(0x2102), "DLL", "EXE"},
      {pe_program(0x0102), "EXE", "EXE"},
      {"MZ\x90\0"s + std::string(56, '\0') + "\x00\x20\0\0"s + std::string(100, '\0'), "EXE",
       "EXE"},  // a PE header past the block
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verdict_in_block(c.content), c.in_block) << ::testing::PrintToString(c.content);
    EXPECT_EQ(verdict_for(c.content), c.on_record) << ::testing::PrintToString(c.content);
  }
}

// Under X the eight's two to four bytes are checked by the format's own
// header; where the check fails the table decides. Without X the eight's
// verdict stands, byte for byte.
TEST(ExtendedTable, TheEightAreCheckedByTheirOwnHeader) {
  const std::string notes = "\nitems to buy, and when\nmore lines of plain text follow here\n";
  const std::string info40 = le32(40);
  struct Case {
    std::string content;
    std::string under_x;
    std::string plain;
  };
  const Case cases[] = {
      // The traps: text and data that open with the eight's bytes.
      {"GIFT list" + notes, "TXT", "GIF"},
      {"PKZIP notes" + notes, "TXT", "ZIP"},
      {"BMW service" + notes, "TXT", "BMP"},
      {"MZ-80 listing" + notes, "TXT", "EXE"},
      {"BMDF\x01\0\0\0\x1C\x04\0\0BEGIN FILE FORMAT DESCRIPTION\n"s + std::string(60, '\0'), "",
       "BMP"},
      {"MThd notes, a text about MIDI" + notes, "TXT", "MID"},
      {"About JFIF" + notes, "TXT", "JPG"},
      {"Our 3rd AVI tips" + notes, "TXT", "AVI"},
      {"Old RIFFWAVE notes" + notes, "TXT", "WAV"},
      // Headers that hold together.
      {"BM" + le32(1078) + le32(0) + le32(54) + info40 + std::string(1100, '\0'), "BMP", "BMP"},
      {"BM" + le32(90) + le32(0) + le32(26) + le32(12) + std::string(70, '\0'), "BMP", "BMP"},
      {"BM" + le32(1078) + le32(0) + le32(138) + le32(124) + std::string(1100, '\0'), "BMP", "BMP"},
      // A bitmap whose pixels lie past the file, or before its headers, or
      // whose information header has no size that exists.
      {"BM" + le32(1078) + le32(0) + le32(5000) + info40 + std::string(1100, '\0'), "", "BMP"},
      {"BM" + le32(1078) + le32(0) + le32(40) + info40 + std::string(1100, '\0'), "", "BMP"},
      {"BM" + le32(1078) + le32(0) + le32(54) + le32(41) + std::string(1100, '\0'), "", "BMP"},
      {"PK\x03\x04\x14\0\0\0"s + std::string(80, '\0'), "ZIP", "ZIP"},
      {"PK\x05\x06"s + std::string(80, '\0'), "ZIP", "ZIP"},            // an empty archive
      {"PK\x07\x08PK\x03\x04"s + std::string(80, '\0'), "ZIP", "ZIP"},  // a split archive
      {"PK\x01\x02\x14\0"s + std::string(80, '\0'), "ZIP", "ZIP"},      // a fragment's directory
      {"PK\x03\x05"s + std::string(80, '\0'), "", "ZIP"},
      {"GIF87a\x08\0\x08\0"s + std::string(80, '\0'), "GIF", "GIF"},
      {"GIF89a\x08\0\x08\0"s + std::string(80, '\0'), "GIF", "GIF"},
      {"GIF88a\x08\0\x08\0"s + std::string(80, '\0'), "", "GIF"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF\0"s + std::string(80, '\0'), "JPG", "JPG"},
      {"RIFF\x10\0\0\0AVI LIST"s + std::string(80, '\0'), "AVI", "AVI"},
      {"RIFX\x10\0\0\0AVI LIST"s + std::string(80, '\0'), "", "AVI"},
      {"RIFF\x10\0\0\0WAVEfmt "s + std::string(80, '\0'), "WAV", "WAV"},
      {"MThd\0\0\0\x06\0\x01\0\x02\x01\xE0"s + std::string(80, '\0'), "MID", "MID"},
      {"MThd\0\0\0\x07\0\x01\0\x02\x01\xE0"s + std::string(80, '\0'), "", "MID"},
      // A DOS header that holds together, and a program that leaves it zero
      // but for the PE header's offset.
      {"MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0"s + std::string(80, '\0'), "EXE", "EXE"},
      {pe_program(0x0102), "EXE", "EXE"},
      {"MZ\0\0\0\0\0\0\0\0"s + std::string(50, '\0') + "\x40\0\0\0PE\0\0"s + std::string(40, '\0'),
       "EXE", "EXE"},  // the PE header right after the DOS header
      {"MZ\0\0\0\0\0\0\0\0"s + std::string(50, '\0') + "\x40\0\0\0XE\0\0"s + std::string(40, '\0'),
       "", "EXE"},  // no program's header where the offset points
      {"MZ\x90\0\0\0\0\0\0\0"s + std::string(50, '\0') + "\x80\0\x01\0"s + std::string(40, '\0'),
       "", "EXE"},  // an offset past 64 KiB
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verdict_in_block(c.content), c.under_x) << ::testing::PrintToString(c.content);
    EXPECT_EQ(verdict_for(c.content, false), c.plain) << ::testing::PrintToString(c.content);
  }
}

// An ID3v2 tag of the version and flags given, size bytes of padding, then
// what follows it.
std::string id3_tag(std::size_t size, const std::string& after, char version = 3, char flags = 0) {
  std::string tag = "ID3"s + version + '\0' + flags;
  for (const int shift : {21, 14, 7, 0}) {
    tag += static_cast<char>(size >> shift & 0x7F);
  }
  return tag + std::string(size, '\0') + after + std::string(200, '\x55');
}

// The tag opens MP3 files and other streams alike: the stream after it
// decides, and a tag that runs past the first block decides nothing.
TEST(ExtendedTable, AnId3TagIsNamedByTheStreamAfterIt) {
  const std::string mpeg1_layer3 = "\xFF\xFB\x90\x64"s;
  const std::pair<std::string, std::string> cases[] = {
      {id3_tag(30, mpeg1_layer3), "MP3"},
      {id3_tag(30, "\xFF\xF3\x40\xC4"s), "MP3"},                          // MPEG-2
      {id3_tag(2000, mpeg1_layer3), "MP3"},                               // past the record
      {id3_tag(30, std::string(12, '\0') + mpeg1_layer3), "MP3"},         // zeros past its size
      {id3_tag(30, mpeg1_layer3, 4, '\x10').insert(40, 10, '3'), "MP3"},  // a footer
      {id3_tag(30, mpeg1_layer3, 2), "MP3"},
      {id3_tag(30, id3_tag(20, mpeg1_layer3, 4)), "MP3"},  // a second tag
      // The trap: a Musepack file's tag made it MP3.
      {id3_tag(30, "MPCK\x53H"s), ""},
      {id3_tag(30, "MP+\x17"s), ""},
      {id3_tag(30, "MAC \x96\x0F"s), ""},
      {id3_tag(30, "\xFF\xF1\x50\x80"s), "AAC"},  // ADTS
      {id3_tag(30, "fLaC\0\0\0\x22"s), ""},       // FLAC, named under F
      {id3_tag(30, "\xFF\xFD\x90\x64"s), ""},     // Layer II
      {id3_tag(30, "\xFF\xFB\xF0\x64"s), ""},     // no such bitrate
      {id3_tag(30, "\xFF\xFB\x9C\x64"s), ""},     // no such sample rate
      {id3_tag(30, "OggS\0\x02"s), ""},
      {id3_tag(30, mpeg1_layer3, 5), ""},                        // no such version
      {id3_tag(30, mpeg1_layer3, 3, '\x01'), ""},                // a flag version 3 lacks
      {id3_tag(5000, mpeg1_layer3), ""},                         // the tag runs past the block
      {"ID3\x03\0\0\0\0\x80\x1E"s + std::string(80, '\0'), ""},  // a size byte of 8 bits
  };
  for (const auto& [content, extension] : cases) {
    EXPECT_EQ(verdict_in_block(content), extension) << ::testing::PrintToString(content);
    EXPECT_EQ(verdict_for(content, false), "");
  }
  // On the record alone the tag must end within it.
  EXPECT_EQ(verdict_for(id3_tag(30, mpeg1_layer3)), "MP3");
  EXPECT_EQ(verdict_for(id3_tag(100, mpeg1_layer3)), "");
}

// Formats whose readers take their header after leading lines, and text
// that only mentions a header.
TEST(ExtendedTable, HeadersAfterLeadingLines) {
  const std::string prose = "some plain text to read\nand a second line of it\n";
  const std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"s;
  const std::pair<std::string, std::string> cases[] = {
      // The trap: a PDF after comment lines was all text in its first block.
      {"% written by a script\n% second comment\n" + pdf, "PDF"},
      {"\n" + pdf, "PDF"},
      {"\r\n\r\n  \n" + pdf, "PDF"},
      {"%!PS-Adobe-3.0\n" + pdf, "PS"},       // a header at the start wins
      {prose + "%PDF-1.4\n" + prose, "TXT"},  // text that holds a header's line
      {"% note\n%PDF-x.y\n" + prose, "TXT"},
      {"% note\n %PDF-1.4\n" + prose, "TXT"},
      {[&] {
         std::string late = "% padding\n";
         while (late.size() < 1030) {
           late += "% padding\n";
         }
         return late + pdf;
       }(),
       "TXT"},  // past the first 1,024 bytes
      {"\n\n<?xml version=\"1.0\"?>\n<notes>" + prose + "</notes>\n", "XML"},
      {"  \n<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n", "SVG"},
      {"\n<?xmlish notes\n" + prose, "TXT"},
      {"\n\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n" + prose, "EPS"},
      {"\n%!PS-Adobe-3.0\n%%Pages: 1\n" + prose, "PS"},
      {"\n%!\n" + prose, "PS"},
      {"\n%!TEX root = thesis.tex\n" + prose, "TXT"},
      {"\n%!\x01 and bytes no text holds"s, ""},
  };
  for (const auto& [content, extension] : cases) {
    EXPECT_EQ(verdict_in_block(content), extension) << ::testing::PrintToString(content);
  }
}

// Text as recovered fragments leave it: zero bytes after it to the block's
// end, single-byte sets, page breaks; and scripts by their interpreter.
TEST(ExtendedTable, TextAsFragmentsLeaveIt) {
  const std::string text = "Plain notes, written by hand.\nA second line, and a third.\n";
  const auto padded = [](const std::string& start) {
    return start + std::string(4096 - start.size(), '\0');
  };
  const std::pair<std::string, std::string> cases[] = {
      {padded(text + text), "TXT"},
      {padded(text + "\xC3\xA9t\xC3\xA9\n"), "TXT"},
      {padded(text).substr(0, 3000), "TXT"},  // a file that ends in its zeros
      {padded(text) + "more after the block", "TXT"},
      {padded(text).replace(2000, 1, "x"), ""},  // zeros within, then more
      {padded(""), ""},
      {padded("   \n\n  "), ""},
      {"\xFF\xFE" + testing::utf16_low_first(text) + std::string(100, '\0'), "TXT"},
      // ISO-8859 and Windows-1252.
      {text + "caf\xE9 cr\xE8me br\xFBl\xE9\r\n", "TXT"},
      {text + "\x93quoted\x94 \x96 and more\r\n", "TXT"},
      {text + "caf\xE9 \x1B[0m\r\n", ""},
      {text + "caf\xE9 \x7F\r\n", ""},
      // A form feed is a page break.
      {text + "\f\n" + text, "TXT"},
      {"\f\n\f\n", ""},
  };
  for (const auto& [content, extension] : cases) {
    EXPECT_EQ(verdict_in_block(content), extension) << ::testing::PrintToString(content);
  }
  const std::pair<std::string, std::string> scripts[] = {
      {"#!/usr/bin/python3.11\nimport sys\n", "PY"},
      {"#!/usr/bin/env python3.12\n", "PY"},
      {"#!/root/.pyenv/versions/3.13.0/bin/python3.13\n", "PY"},
      {"#!/usr/bin/perl5.36 -w\n", "PL"},
      {"#!/usr/bin/ruby3.1\n", "RB"},
      {"#!/bin/csh -f\n", "CSH"},
      {"#!/usr/bin/tcsh\n", "CSH"},
      {"#!/bin/ksh\n", "KSH"},
      {"#!/usr/bin/ksh93\n", "KSH"},
      {"#!/usr/bin/env mksh\n", "KSH"},
      {"#!/bin/zsh -f\n", "ZSH"},
      {"#!/usr/bin/env zsh\n", "ZSH"},
      {"#!/bin/bash5\n", "SH"},
      {"#!/usr/bin/python3.x\n", ""},
      {"#!/bin/cshell\n", ""},
      {"#!/usr/bin/3.11\n", ""},
      {"#!/usr/bin/env fish\n", ""},  // named under F
  };
  for (const auto& [start, extension] : scripts) {
    EXPECT_EQ(verdict_for(start), extension) << start;
  }
}

TEST(CompoundDocument, TheDirectoryNamesTheApplication) {
  const std::string none(16, '\0');
  const std::string word = "\x06\x09\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"s;
  const std::string installer = "\x84\x10\x0C\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"s;
  const std::string patch = "\x86\x10\x0C\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"s;
  const std::string unknown = "\x11\x22\x33\x44\0\0\0\0\0\0\0\0\0\0\0\x01"s;
  const std::pair<std::string, std::string> cases[] = {
      {compound_document(word, {{u"1Table", 2}}), "DOC"},
      {compound_document(none, {{u"WordDocument", 2}, {u"1Table", 2}}), "DOC"},
      {compound_document(none, {{u"Workbook", 2}}), "XLS"},
      {compound_document(none, {{u"Book", 2}}), "XLS"},
      {compound_document(none, {{u"PowerPoint Document", 2}}), "PPT"},
      {compound_document(none, {{u"VisioDocument", 2}}), "VSD"},
      {compound_document(none, {{u"Quill", 1}}), "PUB"},
      {compound_document(none, {{u"__substg1.0_0037001F", 2}}), "MSG"},
      {compound_document(none, {{u"\u4840\u3F3F\u4577", 2}}), "MSI"},
      {compound_document(installer, {}), "MSI"},
      {compound_document(unknown, {{u"WordDocument", 2}}), "DOC"},
      // Nothing that names one application: no verdict.
      {compound_document(patch, {{u"\u4840\u3F3F\u4577", 2}}), ""},
      {compound_document(none, {{u"WordDocument", 2}, {u"Workbook", 2}}), ""},
      {compound_document(none, {{u"Contents", 2}}), ""},
      {compound_document(none, {{u"WordDocumentX", 2}}), ""},
      {compound_document(none, {{u"WordDocument", 0}}), ""},  // not a stream
      // A fragment: the header alone, its directory not in the file.
      {compound_document(word, {}).substr(0, 600), ""},
  };
  for (const auto& [content, extension] : cases) {
    EXPECT_EQ(verdict_in_block(content), extension) << ::testing::PrintToString(content);
    EXPECT_EQ(verdict_for(content), "");  // the record alone never says
  }
  // Header fields that are not sane locate nothing.
  std::string shift = compound_document(word, {});
  shift[30] = 10;
  std::string order = compound_document(word, {});
  order[28] = '\xFF';
  std::string far = compound_document(word, {});
  far[48] = 1;  // sector 1 lies past the file's end
  for (const std::string& content : {shift, order, far}) {
    EXPECT_FALSE(first_directory_sector(std::span(content.data(), content.size()), content.size()));
    EXPECT_EQ(verdict_in_block(content), "");
  }
}

TEST(CompoundDocument, WhyLinesSayWhatTheDirectoryHolds) {
  const auto why = [](const std::string& content) { return InBlock(content).why(); };
  const std::string none(16, '\0');
  EXPECT_EQ(why(compound_document(none, {{u"WordDocument", 2}})),
            "Why: compound document, bytes 1-8 hold D0 CF 11 E0 ...; directory: WordDocument");
  EXPECT_EQ(why(compound_document(none, {{u"PowerPoint Document", 2}})),
            "Why: compound document, bytes 1-8 hold D0 ...; directory: PowerPoint Document");
  EXPECT_EQ(why(compound_document("\x20\x08\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"s, {})),
            "Why: compound document, bytes 1-8 hold D0 CF 11 E0 ...; root class id: Excel's");
  // No verdict, and the line says why: not "no signature matches".
  EXPECT_EQ(why(compound_document(none, {{u"WordDocument", 2}}).substr(0, 600)),
            "Why: no verdict, compound document whose directory could not be read");
  EXPECT_EQ(why(compound_document(none, {{u"WordDocument", 2}, {u"Workbook", 2}})),
            "Why: no verdict, compound document whose directory names no one application");
  EXPECT_EQ(why(pe_program(0x2102)), "Why: EXE, bytes 1-2 hold 4D 5A; PE header flags: a DLL");
}

// Formats whose extension only whole names carry: named under F (with X),
// and without F the verdict they get without it.
TEST(ExtendedTable, RowsOnlyWholeNamesCarry) {
  struct Case {
    std::string start;
    std::string whole;    // under F
    std::string without;  // without F
  };
  const std::string epub = zip_member("mimetype", "application/epub+zip") + "PK";
  const Case cases[] = {
      {"RIFF\x20\x00\x00\x00WEBPVP8 "s, "WEBP", ""},
      {"RIFF\x20\x00\x00\x00WEBXVP8 "s, "", ""},
      {"fLaC\x00\x00\x00\x22"s, "FLAC", ""},
      {"fLaX\x00\x00\x00\x22"s, "", ""},
      {"wOFF\x00\x01\x00\x00"s, "WOFF", ""},
      {"wOF2\x00\x01\x00\x00"s, "WOFF2", ""},
      {"wOF3\x00\x01\x00\x00"s, "", ""},
      {"\x00\x00\x00\x18"
       "ftypheic"s,
       "HEIC", "-"},
      {"\x00\x00\x00\x18"
       "ftypmif1"s,
       "HEIF", "-"},
      {"\x00\x00\x00\x18"
       "ftypavif"s,
       "AVIF", "-"},
      {"\x00\x00\x00\x18"
       "ftypisom"s,
       "MP4", "MP4"},
      {epub, "EPUB", "ZIP"},
      {"#!/usr/bin/env fish\n"s, "FISH", ""},
      {"#!/usr/bin/fish\n"s, "FISH", ""},
      {id3_tag(20, "fLaC\0\0\0\x22"s), "FLAC", ""},
      {id3_tag(20, "fLaX\0\0\0\x22"s), "", ""},
      {zip_member("mimetype", "application/epub+zipx") + "PK", "ZIP", "ZIP"},
  };
  for (const Case& c : cases) {
    for (const bool whole : {true, false}) {
      DataArea area;
      prepare_data_area(area);
      const std::string record = record_of(c.start);
      std::copy(record.begin(), record.end(), area.HEADER.begin());
      const Verdict verdict = identify_header(area, true, whole);
      const std::string got = verdict.still_image ? "-" : std::string(verdict.extension);
      EXPECT_EQ(got, whole ? c.whole : c.without) << c.start << (whole ? " under F" : "");
    }
  }
}

TEST(ExtendedTable, RefinesAContainerToTheFormatItHolds) {
  const std::string odf = "application/vnd.oasis.opendocument.";
  const std::pair<std::string, std::string> cases[] = {
      {zip_member("mimetype", odf + "text") + "PK\x03\x04", "ODT"},
      {zip_member("mimetype", odf + "spreadsheet") + "PK\x03\x04", "ODS"},
      {zip_member("mimetype", odf + "presentation") + "PK\x03\x04", "ODP"},
      {zip_member("mimetype", odf + "graphics") + "PK\x03\x04", "ODG"},
      {jar_first_member(), "JAR"},
      {zip_member("META-INF/MANIFEST.MF", "Manifest-Version: 1.0"), "JAR"},
      {zip_member("meta-inf/manifest.mf", "Manifest-Version: 1.0"), "JAR"},
      // A META-INF/ without the jar tool's field (an OpenDocument template's,
      // followed by manifest.xml) stays ZIP.
      {zip_member("META-INF/", "PK\x03\x04"), "ZIP"},
      {zip_member("META-INF/LICENSE", "text"), "ZIP"},
      {"<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"s, "SVG"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- drawn --><!DOCTYPE svg><svg>"s, "SVG"},
      {ogg_page("\x80theora\x03\x02\x01"), "OGV"},
      // Near misses: the container's own verdict stays.
      {zip_member("mimetype", odf + "text-template") + "PK", "ZIP"},
      {zip_member("mimetype", "application/epub+zip") + "PK", "ZIP"},
      {zip_member("mimetype", odf + "text", 8) + "PK", "ZIP"},  // compressed
      {zip_member("mimetypes", odf + "text"), "ZIP"},
      {zip_member("META-INF", "/x"), "ZIP"},
      {zip_member("ameta-INF/", ""), "ZIP"},
      {"<?xml version=\"1.0\"?>\n<svgx>"s, "XML"},
      {"<?xml version=\"1.0\"?>\n<html><svg>"s, "HTM"},
      {"<?xml version=\"1.0\"?>" + std::string(60, ' ') + "<svg>", "XML"},  // past the record
      {ogg_page("\x01vorbis\0\0\0\0"), "OGG"},
      {ogg_page("\x80theorb"), "OGG"},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << start;
    // Without X the eight's verdict stays, byte for byte.
    const std::string plain = verdict_for(start, false);
    EXPECT_TRUE(plain == "" || plain == "ZIP") << start;
    EXPECT_TRUE(same_container(plain.empty() ? extension : plain, verdict_for(start))) << start;
  }
}

// ---- containers told by what they hold ---------------------------------------

// A ZIP's members decide where the first block was read: the content types,
// a mimetype, or names only one kind of package carries. Each row: the
// verdict without whole names, and under them.
TEST(ZipPackage, MembersTellThePackageAndTheirNearMisses) {
  const std::string manifest = "Manifest-Version: 1.0\n";
  const auto types = [](const std::string& main) {
    return "<?xml version=\"1.0\"?><Types><Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Override PartName=\"/main.xml\" ContentType=\"" +
           main + "\"/></Types>";
  };
  const std::string ooxml = "application/vnd.openxmlformats-officedocument.";
  const std::string odf = "application/vnd.oasis.opendocument.";
  const std::string xps_sequence = "application/vnd.ms-package.xps-fixeddocumentsequence+xml";
  struct Case {
    std::vector<std::pair<std::string, std::string>> members;
    std::string verdict;
    std::string whole;  // under whole names
  };
  const Case cases[] = {
      {{{"AndroidManifest.xml", "<manifest/>"}, {"classes.dex", "dex\n035"}}, "APK", "APK"},
      {{{"AndroidManifest.xml", ""}, {"resources.arsc", ""}}, "APK", "APK"},
      {{{"AndroidManifest.xml", ""}, {"classes.jar", ""}}, "ZIP", "ZIP"},  // an Android library
      {{{"res/AndroidManifest.xml", ""}, {"classes.dex", ""}}, "ZIP", "ZIP"},
      // Trap: an app signed as a jar is signed, its manifest first: JAR before.
      {{{"META-INF/MANIFEST.MF", manifest}, {"AndroidManifest.xml", ""}, {"classes.dex", ""}},
       "APK",
       "APK"},
      {{{"META-INF/MANIFEST.MF", manifest}, {"a/B.class", ""}}, "JAR", "JAR"},
      // Trap: a web application's archive carries Java's manifest too: JAR before.
      {{{"META-INF/MANIFEST.MF", manifest}, {"WEB-INF/web.xml", ""}}, "ZIP", "ZIP"},
      {{{"META-INF/MANIFEST.MF", manifest}, {"META-INF/application.xml", ""}}, "ZIP", "ZIP"},
      // Trap: a signed add-on's manifest.mf first: JAR before.
      {{{"META-INF/manifest.mf", manifest}, {"manifest.json", "{}"}, {"META-INF/mozilla.rsa", ""}},
       "XPI",
       "XPI"},
      {{{"install.rdf", "<RDF/>"}}, "XPI", "XPI"},
      {{{"manifest.json", "{}"}}, "ZIP", "ZIP"},  // any browser's extension
      {{{"pkg/__init__.py", ""}, {"pkg-1.0.dist-info/WHEEL", "Wheel-Version: 1.0\n"}},
       "WHL",
       "WHL"},
      {{{"a-1.dist-info/WHEEL", ""}, {"b-1.dist-info/WHEEL", ""}}, "ZIP", "ZIP"},
      {{{"pkg-1.0.dist-info/METADATA", ""}}, "ZIP", "ZIP"},
      {{{"lib/pkg-1.0.dist-info/WHEEL", ""}}, "ZIP", "ZIP"},
      {{{"doc.kml", "<kml/>"}}, "KMZ", "KMZ"},
      {{{"files/doc.kml", "<kml/>"}}, "ZIP", "ZIP"},
      {{{"doc.kml", ""}, {"AndroidManifest.xml", ""}, {"classes.dex", ""}}, "ZIP", "ZIP"},  // two
      {{{"[Content_Types].xml", types(ooxml + "wordprocessingml.document.main+xml")}},
       "ZIP",
       "DOCX"},
      {{{"_rels/.rels", ""},
        {"[Content_Types].xml", types(ooxml + "wordprocessingml.template.main+xml")}},
       "ZIP",
       "DOTX"},
      {{{"[Content_Types].xml", types("application/vnd.ms-word.document.macroEnabled.main+xml")}},
       "ZIP",
       "DOCM"},
      {{{"[Content_Types].xml", types(ooxml + "spreadsheetml.sheet.main+xml")}}, "ZIP", "XLSX"},
      {{{"[Content_Types].xml", types("application/vnd.ms-excel.sheet.macroEnabled.main+xml")}},
       "ZIP",
       "XLSM"},
      {{{"[Content_Types].xml", types(ooxml + "presentationml.slideshow.main+xml")}},
       "ZIP",
       "PPSX"},
      {{{"[Content_Types].xml", types(ooxml + "wordprocessingml.document.main+xmlx")}},
       "ZIP",
       "ZIP"},
      {{{"[Content_Types].xml", types(ooxml + "wordprocessingml.document.main+xml") +
                                    types(ooxml + "spreadsheetml.sheet.main+xml")}},
       "ZIP",
       "ZIP"},  // two applications at once
      {{{"[Content_Types].xml", types("application/vnd.ms-package.3dmanufacturing-3dmodel+xml")}},
       "3MF",
       "3MF"},
      {{{"[Content_Types].xml", types(xps_sequence)},
        {"_rels/.rels",
         "<Relationship Type=\"http://schemas.microsoft.com/xps/2005/06/"
         "fixedrepresentation\"/>"}},
       "XPS",
       "XPS"},
      // Trap: OpenXPS has the same sequence, and its own relationship.
      {{{"[Content_Types].xml", types(xps_sequence)},
        {"_rels/.rels",
         "<Relationship Type=\"http://schemas.openxps.org/oxps/v1.0/fixedrepresentation\"/>"}},
       "ZIP",
       "ZIP"},
      {{{"_rels/.rels", ""}, {"x.nuspec", "<package/>"}, {"[Content_Types].xml", "<Types/>"}},
       "ZIP",
       "NUPKG"},
      {{{"x.nuspec", "<package/>"}}, "ZIP", "ZIP"},
      {{{"extension.vsixmanifest", ""}, {"[Content_Types].xml", "<Types/>"}}, "ZIP", "VSIX"},
      {{{"mimetype", odf + "text-template"}, {"content.xml", ""}}, "OTT", "OTT"},
      {{{"mimetype", odf + "spreadsheet-template"}}, "OTS", "OTS"},
      {{{"mimetype", odf + "presentation"}}, "ODP", "ODP"},
      {{{"mimetype", odf + "formula"}}, "ODF", "ODF"},
      {{{"mimetype", odf + "text-templatex"}}, "ZIP", "ZIP"},
      {{{"mimetype", "application/epub+zip"}}, "ZIP", "EPUB"},
      {{{"content.xml", ""}, {"mimetype", odf + "text"}}, "ZIP", "ZIP"},  // not the first member
  };
  for (const Case& c : cases) {
    const std::string zip = zip_archive(c.members);
    EXPECT_EQ(verdict_in_block(zip), c.verdict) << ::testing::PrintToString(zip);
    EXPECT_EQ(verdict_in_block(zip, true), c.whole) << ::testing::PrintToString(zip);
    // Past the first block only the central directory names the members;
    // a mimetype and Java's manifest count as the first member only.
    if (c.whole == "JAR") {
      continue;
    }
    std::string padded =
        c.members.front().first == "mimetype" ? zip_archive(c.members) : zip_archive([&] {
          auto members = c.members;
          members.insert(members.begin(), {"padding", std::string(5000, 'p')});
          return members;
        }());
    EXPECT_EQ(verdict_in_block(padded, true), c.whole) << ::testing::PrintToString(c.members[0]);
    EXPECT_TRUE(same_container("ZIP", c.whole));
  }
}

// Real packages: the Office formats are named under whole names only; under
// 8.3 they stay ZIP, never a three-letter form of another family.
TEST(ZipPackage, OfficeDocumentsOnlyUnderWholeNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"docx.bin", "DOCX"}, {"dotx.bin", "DOTX"}, {"xlsx.bin", "XLSX"},
      {"xltx.bin", "XLTX"}, {"pptx.bin", "PPTX"}, {"whl.bin", "WHL"},
  };
  for (const auto& [file, whole] : cases) {
    const std::string content = testing::file_content(QUELTRIX_FIXTURES "/" + file);
    ASSERT_FALSE(content.empty()) << file;
    EXPECT_EQ(verdict_in_block(content, true), whole) << file;
    EXPECT_EQ(verdict_in_block(content), whole.size() > 3 ? "ZIP" : whole) << file;
    // A fragment of its first block: the content types, written last, are
    // not in it, and the parts' names cannot tell a template.
    EXPECT_EQ(verdict_in_block(content.substr(0, 4096), true),
              content.size() > 4096 ? "ZIP" : whole)
        << file;
  }
}

// A disc image is read at its first volume descriptor only where the first
// block is empty or a hybrid's boot record.
TEST(DiscImage, TheVolumeDescriptorAndItsNearMisses) {
  std::string boot_record(512, '\0');
  boot_record[446] = '\x80';
  boot_record[510] = '\x55';
  boot_record[511] = '\xAA';
  std::string hybrid = disc_image(
      "\x01"
      "CD001\x01"s);
  hybrid.replace(0, 512, boot_record);
  std::string bad_status = hybrid;
  bad_status[462] = '\x12';
  std::string text = disc_image(
      "\x01"
      "CD001\x01"s);
  text.replace(0, 6, "hello\n");
  const std::pair<std::string, std::string> cases[] = {
      {disc_image("\x01"
                  "CD001\x01"s),
       "ISO"},
      {disc_image("\x00"
                  "CD001\x01"s),
       "ISO"},  // a boot record first
      {disc_image("\xFF"
                  "CD001\x01"s),
       "ISO"},
      {hybrid, "ISO"},
      {disc_image("\x01"
                  "CD001\x02"s),
       ""},
      {disc_image("\x04"
                  "CD001\x01"s),
       ""},
      {disc_image("\x00"
                  "BEA01\x01"s),
       ""},
      {disc_image("\x01"
                  "CD001\x01"s)
           .substr(0, 34000),
       ""},  // the descriptor cut
      {bad_status, ""},
      {text, "TXT"},  // no read for a block of text: a fragment padded with zeros
  };
  for (const auto& [content, extension] : cases) {
    EXPECT_EQ(verdict_in_block(content), extension)
        << ::testing::PrintToString(content.substr(32768, 8));
    EXPECT_EQ(verdict_for(content), "");
  }
  EXPECT_EQ(InBlock(hybrid).why(),
            "Why: disc image, bytes 511-512 hold 55 AA; CD001 at byte 32770: ISO 9660");
}

// A fragment of a compound document whose directory lies past its end: the
// first sector after the header names Word or Excel where a main stream
// starts there.
TEST(CompoundDocument, AFragmentByItsFirstSector) {
  const auto fragment = [](const std::string& sector_0, char shift = 9) {
    std::string header = compound_document(std::string(16, '\0'), {}).substr(0, 512);
    header[30] = shift;
    header[48] = 40;  // directory sector 40, past the fragment's end
    std::string content = header + sector_0;
    content.resize(4096, '\0');
    return content;
  };
  const std::pair<std::string, std::string> cases[] = {
      {fragment("\xEC\xA5\xC1\x00"s), "DOC"},
      {fragment("\xEC\xA5\x12\x01"s), "DOC"},
      {fragment("\xDC\xA5\x65\x00"s), "DOC"},  // Word 6
      {fragment("\x09\x08\x10\x00\x00\x06\x05\x00"s), "XLS"},
      {fragment("\x09\x08\x08\x00\x00\x05\x05\x00"s), "XLS"},
      // The allocation table, as LibreOffice writes it, names nothing.
      {fragment("\xFD\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s), ""},
      {fragment("\xEC\xA5\x00\x02"s), ""},
      {fragment("\xEC\xA5\xC0\x00"s), ""},
      {fragment("\x09\x08\x10\x00\x00\x06\x10\x00"s), ""},  // a worksheet's BOF, not the globals
      {fragment("\xEC\xA5\xC1\x00"s, 12), ""},              // sector 0 past the first block
  };
  for (const auto& [content, extension] : cases) {
    EXPECT_EQ(verdict_in_block(content), extension)
        << ::testing::PrintToString(content.substr(512, 8));
  }
  // A whole file's directory decides alone: where it names nothing, the
  // first sector is not asked.
  std::string whole = compound_document(std::string(16, '\0'), {{u"Contents", 2}});
  std::string with_fib = whole.substr(0, 512) + "\xEC\xA5\xC1\x00"s + whole.substr(516);
  EXPECT_EQ(verdict_in_block(with_fib), "");
  EXPECT_EQ(InBlock(fragment("\xEC\xA5\xC1\x00"s)).why(),
            "Why: compound document, bytes 1-8 hold D0 CF ...; sector 0: Word's main stream");
}

TEST(ExtendedTable, MarkupPastTheRecordGetsNoVerdict) {
  EXPECT_EQ(verdict_for(std::string(78, ' ') + "<html>"), "");
  EXPECT_EQ(verdict_for("<!-- a long comment -->" + std::string(60, ' ') + "<html>"), "");
}

}  // namespace
}  // namespace queltrix

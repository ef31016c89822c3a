// The batch with its window read ahead by readers on threads of their own,
// over the host double: every list gives the bytes, the exit status and the
// files the batch gives reading in order, at the window's edges too.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sequence/program.h"
#include "support/fake_os.h"
#include "support/lines.h"

namespace queltrix {
namespace {

using testing::Call;
using testing::FakeOs;
using testing::lines_of;

const std::string GIF = "GIF89a" + std::string(94, 'g');
const std::string ZIP = "PK" + std::string(98, 'z');
const std::string TEXT = std::string(100, 't');

// Two readers and a window of three: names meet an earlier entry inside it.
// The batch waits for the readers, so that they read every name they can.
constexpr ReadAheadPlan SMALL_WINDOW{2, 3, 0, false};

struct Ending {
  std::uint8_t status;
  std::string out;
  std::map<std::string, std::string> files;
};

Ending batch_of(FakeOs os, const std::string& command, const std::string& list,
                std::optional<ReadAheadPlan> plan) {
  os.plan_of_read_ahead = plan.value_or(ReadAheadPlan{});
  os.list_block = 1 << 16;  // the list in one read: its names are in hand, the window fills
  os.command = command;
  os.stdin_bytes = list;
  os.restart();
  queltrix::Run program(os);
  const std::uint8_t status = testing::run_to_end(program);
  EXPECT_TRUE(os.open_handles.empty()) << list;
  return {status, os.stdout_bytes, os.files};
}

void expect_as_in_order(const FakeOs& start, const std::string& command, const std::string& list,
                        ReadAheadPlan plan = SMALL_WINDOW) {
  const Ending in_order = batch_of(start, command, list, std::nullopt);
  const Ending read_ahead = batch_of(start, command, list, plan);
  EXPECT_EQ(read_ahead.status, in_order.status) << command << " " << list;
  EXPECT_EQ(read_ahead.out, in_order.out) << command << " " << list;
  EXPECT_EQ(read_ahead.files, in_order.files) << command << " " << list;
}

FakeOs tree() {
  FakeOs os;
  os.files = {{"A.DAT", GIF},     {"B.DAT", ZIP},     {"C.DAT", TEXT},    {"D.DAT", GIF},
              {"E.DAT", "GIF"},   {"F.GIF", GIF},     {"F.DAT", GIF},     {"G.DAT", ""},
              {"SUB/A.DAT", ZIP}, {"SUB/H.DAT", GIF}, {"SUB/I.DAT", TEXT}};
  return os;
}

// Names an earlier entry renamed, freed or took while they sat in the
// window, names listed twice inside it, a name after its own rename, one
// directory spelled two ways, and names no reader reads (a device, a
// missing name, a name the rules refuse), in a real run, a dry run, under
// the extended table and under whole names.
TEST(ReadAhead, EveryListAsReadInOrder) {
  const std::vector<std::string> lists = {
      "A.DAT\nA.GIF\nB.DAT\nB.ZIP\n",
      "A.DAT\nA.DAT\nA.DAT\nA.GIF\n",
      "F.DAT\nF.GIF\nF.DAT\n",
      "A.DAT\nSUB/A.DAT\nSUB/../A.DAT\nSUB/A.ZIP\nA.GIF\n",
      "SUB/H.DAT\nSUB/./H.DAT\nSUB/H.GIF\nH.GIF\n",
      "NUL\nA.DAT\nX.Y.Z\nNODIR/A.DAT\nMISSING.DAT\nA.GIF\nCON\nE.DAT\nG.DAT\n",
      "C.DAT\nD.DAT\nE.DAT\nG.DAT\nA.DAT\nB.DAT\nD.GIF\nSUB/I.DAT\n",
  };
  for (const std::string& list : lists) {
    for (const char* command : {" (+L)", " (+L+N)", " (+L+X)", " (+L+W)", " (+L+F)", " (+L+N+F)"}) {
      expect_as_in_order(tree(), command, list);
      expect_as_in_order(tree(), command, list, {2, 3, 0, true});  // or reads them itself
    }
  }
}

// Names given as arguments are all in hand: the window fills from the start.
TEST(ReadAhead, NamesGivenAsArguments) {
  FakeOs os = tree();
  os.argument_words = {"(+F)", "A.DAT", "A.GIF", "A.DAT", "B.DAT", "F.DAT", "F.GIF"};
  expect_as_in_order(os, " (+F) A.DAT A.GIF A.DAT B.DAT F.DAT F.GIF", "");
}

// What a reader read stands: each file of a list whose names meet nothing
// is opened once. A name an earlier rename reached is opened again, after
// that rename.
TEST(ReadAhead, ReadOnceUnlessARenameReachedIt) {
  FakeOs os;
  std::string list;
  for (char c = 'A'; c <= 'J'; ++c) {
    os.files[std::string(1, c) + ".DAT"] = GIF;
    list += std::string(1, c) + ".DAT\n";
  }
  os.plan_of_read_ahead = {3, 6, 0, false};
  os.command = " (+L)";
  os.stdin_bytes = list;
  queltrix::Run program(os);
  EXPECT_EQ(testing::run_to_end(program), STATUS_RENAMED);
  EXPECT_EQ(os.count(Call::open_file), 10u);
  EXPECT_EQ(os.reader_opens, 10u);
  EXPECT_EQ(os.count(Call::rename), 10u);

  FakeOs again;
  again.files = {{"A.DAT", GIF}};
  again.plan_of_read_ahead = {2, 4, 0, false};
  again.command = " (+L)";
  again.stdin_bytes = "A.DAT\nA.GIF\n";
  queltrix::Run second(again);
  EXPECT_EQ(testing::run_to_end(second), STATUS_RENAMED);
  const auto renamed = std::find_if(again.requests.begin(), again.requests.end(),
                                    [](const auto& r) { return r.call == Call::rename; });
  const auto last_open =
      std::find_if(again.requests.rbegin(), again.requests.rend(),
                   [](const auto& r) { return r.call == Call::open_file && r.text == "C:A.GIF"; });
  ASSERT_NE(renamed, again.requests.end());
  ASSERT_NE(last_open, again.requests.rend());
  EXPECT_GT(again.requests.rend() - last_open - 1, renamed - again.requests.begin());
  EXPECT_EQ(lines_of(again.stdout_bytes)[2], "A.GIF not changed: it already has its extension");
}

// The interrupt ends the batch at the next entry while readers have files
// of later entries open or queued: every rename made is in the log, the
// rest is counted, no file is left open, and nothing later is renamed.
TEST(ReadAhead, AnInterruptWhileReadsArePending) {
  FakeOs os;
  std::string list;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    os.files[name] = GIF;
    list += name + "\n";
  }
  os.files["LIST"] = list;
  os.on_request = [](FakeOs& self, const testing::Request& request) {
    if (request.call == Call::rename && request.text.starts_with("F1.DAT")) {
      self.interrupt_pending = true;
    }
  };
  for (const char* command : {" (+L) LIST", " (+L)"}) {
    expect_as_in_order(os, command, list, {4, 8, 0, false});
  }
  const Ending ended = batch_of(os, " (+L) LIST", list, ReadAheadPlan{4, 8, 0, false});
  EXPECT_EQ(ended.status, STATUS_INTERRUPTED);
  EXPECT_EQ(lines_of(ended.out).back(), "left untouched: 18");
  EXPECT_TRUE(ended.files.contains("F0.GIF") && ended.files.contains("F1.GIF"));
  EXPECT_TRUE(ended.files.contains("F2.DAT") && ended.files.contains("F19.DAT"));
}

// A read that fails on a reader is the run error it is in order; so is a
// file that ends inside its record, and one that cannot be closed.
TEST(ReadAhead, AReadThatFailsOnAReader) {
  FakeOs os = tree();
  os.unreadable = {"B.DAT", "SUB/H.DAT"};
  expect_as_in_order(os, " (+L)", "A.DAT\nB.DAT\nE.DAT\nSUB/H.DAT\nD.DAT\n");
  expect_as_in_order(os, " (+L+N)", "A.DAT\nB.DAT\nE.DAT\nSUB/H.DAT\nD.DAT\n");
  FakeOs closing = tree();
  closing.close_fails = true;
  expect_as_in_order(closing, " (+L)", "A.DAT\nB.DAT\nC.DAT\n");
}

// Readers the host cannot give (no memory for them), a window with no room
// beyond the name in hand, or readers that start late: the batch reads the
// rest in order, and every byte is the same.
TEST(ReadAhead, AReaderOrAWindowThatCannotBeHad) {
  const std::string list = "A.DAT\nA.GIF\nB.DAT\nD.DAT\nC.DAT\nF.DAT\nF.GIF\n";
  for (const std::size_t available : {0u, 1u}) {
    FakeOs os = tree();
    os.readers_available = available;
    expect_as_in_order(os, " (+L)", list, {4, 8, 0, false});
  }
  expect_as_in_order(tree(), " (+L)", list, {4, 1, 0, false});
  expect_as_in_order(tree(), " (+L)", list, {2, 4, 3, false});
}

}  // namespace
}  // namespace queltrix

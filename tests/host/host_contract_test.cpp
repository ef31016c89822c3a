// One contract for every side of the host layer: the test double, and the
// real side of the host the tests were built for (POSIX, or Windows under
// Wine) in a scratch directory. Every side must answer these cases alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/file_reader.h"
#include "host/host_facts.h"
#include "host/host_services.h"
#include "identify/name_rules.h"
#include "support/fake_os.h"

namespace queltrix {
namespace {

namespace fs = std::filesystem;

// The cases name files as the 8.3 rules write them.
constexpr NameForm EIGHT_THREE = NameForm::eight_three;

// A host side with a place to put files, named as the program names them.
class Side {
 public:
  virtual ~Side() = default;
  virtual OsServices& os() = 0;
  virtual void make_file(const std::string& name, const std::string& content) = 0;
  virtual void make_directory(const std::string& name) = 0;
  virtual std::optional<std::string> content(const std::string& name) = 0;
  // Windows opens COM1, NUL.TXT and the like as devices: no file bears them.
  virtual bool files_can_bear_device_names() const { return true; }
  // Another file under the name: a new identity, the old file gone.
  virtual void replace_file(const std::string& name, const std::string& content) = 0;
  // POSIX renames by name: the file read is checked by the rename stage's
  // look just before, not by the rename itself.
  virtual bool rename_checks_the_file_read() const { return true; }
};

class FakeSide final : public Side {
 public:
  OsServices& os() override { return fake_; }
  void make_file(const std::string& name, const std::string& content) override {
    fake_.files[name] = content;
  }
  void make_directory(const std::string& name) override { fake_.directories.insert(name); }
  void replace_file(const std::string& name, const std::string& content) override {
    fake_.replace_file(name, content);
  }
  std::optional<std::string> content(const std::string& name) override {
    const auto found = fake_.files.find(name);
    return found == fake_.files.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  testing::FakeOs fake_;
};

// The real side, working in a scratch directory made current for the test.
class RealSide final : public Side {
 public:
  RealSide() : services_(make_host_services(0, nullptr)) {
    // Tests of one suite run side by side in processes of their own.
    std::string unique = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(unique.begin(), unique.end(), '/', '-');
    unique += "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    scratch_ = fs::temp_directory_path() / ("queltrix-contract-" + unique);
    fs::create_directories(scratch_);
    previous_ = fs::current_path();
    fs::current_path(scratch_);
  }
  ~RealSide() override {
    fs::current_path(previous_);
    fs::remove_all(scratch_);
  }
  OsServices& os() override { return *services_; }
  bool files_can_bear_device_names() const override { return host_files_can_bear_device_names(); }
  bool rename_checks_the_file_read() const override {
    return services_->rename_checks_the_file_read();
  }
  // Written beside and moved over the name, so the old file is still there
  // when the new one is made and cannot lend it its index.
  void replace_file(const std::string& name, const std::string& content) override {
    std::ofstream(scratch_ / (name + ".new"), std::ios::binary) << content;
    fs::rename(scratch_ / (name + ".new"), scratch_ / name);
  }
  void make_file(const std::string& name, const std::string& content) override {
    std::ofstream(scratch_ / name, std::ios::binary) << content;
  }
  void make_directory(const std::string& name) override { fs::create_directories(scratch_ / name); }
  std::optional<std::string> content(const std::string& name) override {
    if (!fs::is_regular_file(scratch_ / name)) {
      return std::nullopt;
    }
    std::ifstream in(scratch_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::unique_ptr<OsServices> services_;
  fs::path scratch_;
  fs::path previous_;
};

struct SideMaker {
  const char* name;
  std::function<std::unique_ptr<Side>()> make;
};

void PrintTo(const SideMaker& side, std::ostream* out) {
  *out << side.name;
}

std::string side_name(const ::testing::TestParamInfo<SideMaker>& info) {
  return info.param.name;
}

class HostContract : public ::testing::TestWithParam<SideMaker> {
 protected:
  void SetUp() override { side = GetParam().make(); }
  OsServices& os() { return side->os(); }

  OpenAnswer open(const std::string& name) {
    const Resolution resolved = RESOLVE_NAME(name, os());
    EXPECT_EQ(resolved.kind, Resolution::Kind::open_name) << name;
    return os().open_file(resolved.open_name);
  }

  std::unique_ptr<Side> side;
};

const std::string CONTENT = "GIF89a" + std::string(200, 'x');

TEST_P(HostContract, OpenSeekReadClose) {
  side->make_file("FOO.BAR", CONTENT);
  const OpenAnswer opened = open("FOO.BAR");
  ASSERT_EQ(opened.error, OS_OK);
  const SeekAnswer end = os().seek_to_end(opened.handle);
  EXPECT_TRUE(end.ok);
  EXPECT_EQ(end.position, CONTENT.size());
  EXPECT_TRUE(os().seek_to_start(opened.handle).ok);
  unsigned char buffer[4096];
  const ReadAnswer got = os().read(opened.handle, buffer, sizeof buffer);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.count), CONTENT);
  EXPECT_EQ(os().identity_of("FOO.BAR", EIGHT_THREE), opened.identity);
  EXPECT_TRUE(os().close(opened.handle));
}

// Where the open tells the size, it is the file's, and a read straight after
// the open starts at the first byte: the capture relies on both.
TEST_P(HostContract, OpenTellsTheSizeAndStandsAtTheStart) {
  side->make_file("FOO.BAR", CONTENT);
  const OpenAnswer opened = open("FOO.BAR");
  ASSERT_EQ(opened.error, OS_OK);
  ASSERT_TRUE(opened.size.has_value());
  EXPECT_EQ(*opened.size, CONTENT.size());
  unsigned char buffer[4096];
  const ReadAnswer got = os().read(opened.handle, buffer, sizeof buffer);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.count), CONTENT);
  EXPECT_TRUE(os().close(opened.handle));
}

// A read at an offset gets the bytes from there, and none from the end on.
TEST_P(HostContract, ReadAtAnOffset) {
  side->make_file("FOO.BAR", CONTENT);
  const OpenAnswer opened = open("FOO.BAR");
  ASSERT_EQ(opened.error, OS_OK);
  unsigned char buffer[512];
  const ReadAnswer got = os().read_at(opened.handle, 200, buffer, sizeof buffer);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.count), CONTENT.substr(200));
  const ReadAnswer past = os().read_at(opened.handle, CONTENT.size() + 10, buffer, sizeof buffer);
  EXPECT_TRUE(past.ok);
  EXPECT_EQ(past.count, 0u);
  EXPECT_TRUE(os().close(opened.handle));
}

TEST_P(HostContract, OpenErrors) {
  side->make_directory("SUB");
  EXPECT_EQ(open("MISSING.DAT").error, OS_FILE_NOT_FOUND);
  EXPECT_EQ(open("NODIR\\X.DAT").error, OS_PATH_NOT_FOUND);
  EXPECT_EQ(open("SUB").error, OS_ACCESS_DENIED);
}

TEST_P(HostContract, FilesInADirectoryAreReachedByEitherSlash) {
  side->make_directory("SUB");
  side->make_file("SUB/PIC.DAT", CONTENT);
  for (const std::string name : {"SUB/PIC.DAT", "SUB\\PIC.DAT"}) {
    const OpenAnswer opened = open(name);
    ASSERT_EQ(opened.error, OS_OK) << name;
    EXPECT_TRUE(os().close(opened.handle));
  }
}

TEST_P(HostContract, IdentityTellsFilesApartAndFollowsARename) {
  side->make_file("ONE.DAT", "one");
  side->make_file("TWO.DAT", "two");
  const auto one = os().identity_of("ONE.DAT", EIGHT_THREE);
  ASSERT_TRUE(one);
  EXPECT_NE(os().identity_of("TWO.DAT", EIGHT_THREE), one);
  EXPECT_FALSE(os().identity_of("MISSING.DAT", EIGHT_THREE));
  ASSERT_TRUE(os().rename("ONE.DAT", "ONE.GIF", EIGHT_THREE, std::nullopt));
  EXPECT_EQ(os().identity_of("ONE.GIF", EIGHT_THREE), one);
  EXPECT_FALSE(os().identity_of("ONE.DAT", EIGHT_THREE));
}

TEST_P(HostContract, NameTaken) {
  side->make_file("FOO.BAR", "x");
  side->make_directory("SUB");
  EXPECT_TRUE(os().name_taken("FOO.BAR", EIGHT_THREE));
  EXPECT_TRUE(os().name_taken("SUB", EIGHT_THREE));
  EXPECT_FALSE(os().name_taken("FOO.GIF", EIGHT_THREE));
  EXPECT_FALSE(os().name_taken("SUB\\FOO.GIF", EIGHT_THREE));
}

TEST_P(HostContract, RenameNeverReplaces) {
  side->make_file("FOO.BAR", CONTENT);
  side->make_file("FOO.GIF", "older");
  side->make_directory("DIR.GIF");
  EXPECT_FALSE(os().rename("FOO.BAR", "FOO.GIF", EIGHT_THREE, std::nullopt));
  EXPECT_FALSE(os().rename("FOO.BAR", "DIR.GIF", EIGHT_THREE, std::nullopt));
  EXPECT_FALSE(os().rename("FOO.BAR", "FOO.BAR", EIGHT_THREE, std::nullopt));
  EXPECT_FALSE(os().rename("MISSING.DAT", "MISSING.GIF", EIGHT_THREE, std::nullopt));
  EXPECT_FALSE(os().rename("", "X.GIF", EIGHT_THREE, std::nullopt));
  EXPECT_EQ(side->content("FOO.BAR"), CONTENT);
  EXPECT_EQ(side->content("FOO.GIF"), "older");
}

TEST_P(HostContract, RenameTakesOnlyTheFileThatWasRead) {
  if (!side->rename_checks_the_file_read()) {
    GTEST_SKIP() << "renamed by name: the rename stage's look is the check";
  }
  side->make_file("PIC.DAT", "read");
  const auto read = os().identity_of("PIC.DAT", EIGHT_THREE);
  ASSERT_TRUE(read);
  side->replace_file("PIC.DAT", "swapped in");
  EXPECT_FALSE(os().rename("PIC.DAT", "PIC.GIF", EIGHT_THREE, read));
  EXPECT_EQ(side->content("PIC.DAT"), "swapped in");
  EXPECT_FALSE(side->content("PIC.GIF"));
  EXPECT_TRUE(
      os().rename("PIC.DAT", "PIC.GIF", EIGHT_THREE, os().identity_of("PIC.DAT", EIGHT_THREE)));
  EXPECT_EQ(side->content("PIC.GIF"), "swapped in");
}

TEST_P(HostContract, RenameMovesTheFileWithinItsVolume) {
  side->make_directory("SUB");
  side->make_file("SUB/FILE.DAT", CONTENT);
  EXPECT_TRUE(os().rename("SUB\\FILE.DAT", "SUB\\FILE.GIF", EIGHT_THREE, std::nullopt));
  EXPECT_EQ(side->content("SUB/FILE.GIF"), CONTENT);
  EXPECT_FALSE(side->content("SUB/FILE.DAT"));
  EXPECT_TRUE(os().rename("SUB/FILE.GIF", "OUT.GIF", EIGHT_THREE, std::nullopt));
  EXPECT_EQ(side->content("OUT.GIF"), CONTENT);
}

// A reader of the read-ahead opens the names of the directory it is told,
// taken from the directory the program started in, whichever directory the
// batch's own thread is in; and leaves that one as it is.
TEST_P(HostContract, ReaderOpensInTheDirectoryItIsTold) {
  side->make_directory("SUB");
  side->make_directory("OTHER");
  side->make_file("SUB/PIC.DAT", CONTENT);
  side->make_file("OTHER/PIC.DAT", "other");
  ASSERT_EQ(os().enter_directory("OTHER", EIGHT_THREE), OS_OK);
  const std::unique_ptr<FileReader> reader = os().file_reader();
  ASSERT_TRUE(reader);
  reader->begin_on_thread();
  const auto open_in = [&](const std::string& directory, const std::string& name) {
    reader->read_in(directory, EIGHT_THREE);
    const Resolution resolved = RESOLVE_NAME(name, *reader);
    EXPECT_EQ(resolved.kind, Resolution::Kind::open_name) << name;
    return reader->open_file(resolved.open_name);
  };
  for (const std::string directory : {"SUB/", "SUB\\", "OTHER/../SUB/"}) {
    const OpenAnswer opened = open_in(directory, "PIC.DAT");
    ASSERT_EQ(opened.error, OS_OK) << directory;
    EXPECT_EQ(opened.size, CONTENT.size()) << directory;
    unsigned char buffer[512];
    const ReadAnswer got = reader->read_at(opened.handle, 0, buffer, sizeof buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.count), CONTENT) << directory;
    EXPECT_TRUE(reader->close(opened.handle));
  }
  EXPECT_EQ(open_in("SUB/", "MISSING.DAT").error, OS_FILE_NOT_FOUND);
  EXPECT_EQ(open_in("NODIR/", "PIC.DAT").error, OS_PATH_NOT_FOUND);
  EXPECT_EQ(open_in("", "PIC.DAT").error, OS_FILE_NOT_FOUND) << "none where the program started";
  EXPECT_FALSE(reader->left_to_the_batch);
  const OpenAnswer own = open("PIC.DAT");
  ASSERT_EQ(own.error, OS_OK);
  EXPECT_EQ(own.size, 5u) << "the batch's thread is still in OTHER";
  EXPECT_TRUE(os().close(own.handle));
  os().enter_directory({}, EIGHT_THREE);
}

TEST_P(HostContract, CurrentDriveIsALetter) {
  const std::uint8_t drive = os().current_drive();
  EXPECT_GE(drive, 1);
  EXPECT_LE(drive, 26);
}

TEST_P(HostContract, SerialDevicesAreNeverOpened) {
  if (side->files_can_bear_device_names()) {
    side->make_file("COM1", "a user's file");
  }
  EXPECT_NE(os().open_device("COM1").error, OS_OK);
  EXPECT_NE(os().open_device("CLOCK$").error, OS_OK);
  if (side->files_can_bear_device_names()) {
    EXPECT_EQ(side->content("COM1"), "a user's file");
    EXPECT_FALSE(side->content("CLOCK$")) << "nothing is created";
  }
}

TEST_P(HostContract, InterruptRequestIsClearAtStart) {
  os().install_interrupt_handler();
  EXPECT_FALSE(os().take_interrupt_request());
  os().restore_interrupt_key();
}

INSTANTIATE_TEST_SUITE_P(
    Sides, HostContract,
    ::testing::Values(SideMaker{"Double", [] { return std::make_unique<FakeSide>(); }},
                      SideMaker{"ThisHost", [] { return std::make_unique<RealSide>(); }}),
    side_name);

}  // namespace
}  // namespace queltrix

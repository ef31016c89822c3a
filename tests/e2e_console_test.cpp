// The program where a person runs it: at a terminal (a pseudo-terminal the
// test opens; under Wine it is the terminal of Wine's console), and from a
// cmd.exe script under Wine.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;

// Standard error is the terminal; standard output is too, or a pipe.
enum class Streams { both_on_terminal, stderr_on_terminal };

struct AtTerminal {
  std::string shown;  // what the terminal shows, as text (see shown_text)
  std::string out;    // standard output, when it is a pipe
  int status = -1;
};

// The text a terminal shows from the bytes it received: Wine's console
// redraws its lines with controls, a cursor move forward standing for
// blanks; those moves become blanks, other controls and CRs are dropped.
std::string shown_text(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) {
        ++end;
      }
      if (end < bytes.size() && bytes[end] == 'C') {
        const std::string count = bytes.substr(i + 2, end - i - 2);
        text += std::string(count.empty() ? 1 : std::stoul(count), ' ');
      }
      i = end;
    } else if (bytes[i] != '\r') {
      text += bytes[i];
    }
  }
  return text;
}

class Console : public EndToEnd {
 protected:
  // Runs the program with its standard error on a terminal wide enough for
  // every line, standard input empty.
  AtTerminal run_at_terminal(const std::vector<std::string>& args, Streams streams) {
    int master = -1;
    int slave = -1;
    struct winsize size {};
    size.ws_col = 200;
    size.ws_row = 50;
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    const int null = ::open("/dev/null", O_RDONLY);
    const pid_t pid =
        spawn_with_stderr(args, null, streams == Streams::both_on_terminal ? slave : out[1], slave);
    ::close(null);
    ::close(slave);
    ::close(out[1]);
    AtTerminal seen;
    std::string bytes;
    // The terminal is read as the program writes: a full terminal would
    // stop it. It is done when the program has ended and nothing is left.
    for (bool ended = false;;) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 100) > 0) {
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
          break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
      } else if (ended) {
        break;
      } else {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
          ended = true;
          seen.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        }
      }
    }
    if (seen.status == -1) {
      seen.status = wait_for(pid);
    }
    ::close(master);
    seen.out = drain(out[0]);
    ::close(out[0]);
    seen.shown = shown_text(bytes);
    return seen;
  }

  pid_t spawn_with_stderr(const std::vector<std::string>& args, int stdin_fd, int stdout_fd,
                          int stderr_fd) {
    std::vector<std::string> words = program_command();
    words.insert(words.end(), args.begin(), args.end());
    return spawn_words(words, stdin_fd, stdout_fd, stderr_fd);
  }
};

// A name outside ASCII shows as it is named where standard output is the
// console, and goes to a pipe as the UTF-8 it is. Under Wine the console
// hands the terminal UTF-8; before the console was written wide text it
// showed each byte in code page 437 (├ë for É).
TEST_F(Console, NamesShowAsNamedAtTheConsoleAndStayUtf8Redirected) {
  for (const std::string name : {"\xC3\x89t\xC3\xA9.dat", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7.dat"}) {
    const std::string renamed = name.substr(0, name.size() - 3) + "gif";
    write_file(name, GIF);
    const AtTerminal at_console = run_at_terminal({"(+F+N)", name}, Streams::both_on_terminal);
    EXPECT_EQ(at_console.status, 0) << name;
    EXPECT_NE(at_console.shown.find(name + " would change to " + renamed), std::string::npos)
        << at_console.shown;
    const Outcome redirected = run({"(+F+N)", name});
    EXPECT_EQ(redirected.out, BANNER + name + " would change to " + renamed + "\r\n \r\n");
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{name, GIF}}));
    fs::remove(dir / name);
  }
}

// No name, or a word a person asks for usage with, and no file of that
// name: the usage on the terminal, standard output and the status those of
// the same run with standard error elsewhere (004, 013, or on Windows 024
// for a name with "?").
TEST_F(Console, UsageWhereAPersonAsksForIt) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"/?"}, {"-?"}, {"--help"}, {"-h"}}) {
    const std::string word = args.empty() ? "(no name)" : args.front();
    const AtTerminal asked = run_at_terminal(args, Streams::stderr_on_terminal);
    const Outcome plain = run(args);
    EXPECT_EQ(asked.out, plain.out) << word;
    EXPECT_EQ(asked.status, 32) << word;
    EXPECT_EQ(plain.status, 32) << word;
    EXPECT_TRUE(asked.out.starts_with(BANNER + "\r\nRun time error number: ")) << word;
    EXPECT_NE(asked.shown.find("Usage: queltrix [(+LETTERS)] NAME"), std::string::npos)
        << word << ": " << asked.shown;
    EXPECT_NE(asked.shown.find("Manual: man queltrix"), std::string::npos) << word;
  }
  // A file of that name is examined as any other: no usage.
  write_file("-h", GIF);
  const AtTerminal examined = run_at_terminal({"-h"}, Streams::stderr_on_terminal);
  EXPECT_EQ(examined.out, BANNER + report_line("-h changed to -h.GIF"));
  EXPECT_EQ(examined.shown.find("Usage:"), std::string::npos) << examined.shown;
}

// What a person is told on the terminal, beside standard output, which is
// the plain run's byte for byte: a name the 8.3 rules refuse gets a hint at
// (+F), a setting nothing reads a warning before anything is touched.
TEST_F(Console, HintsAndWarningsForAPersonAtATerminal) {
  struct Case {
    std::vector<std::string> args;
    std::string file;  // a GIF of this name
    std::string told;  // on the terminal
    std::string out;   // standard output
    std::string left;  // the file's name afterwards
  };
  const std::string HINT = "queltrix: not an 8.3 name; (+F) takes names as the host has them";
  for (const Case& c : std::vector<Case>{
           {{"LONGFILENAME.DAT"}, "LONGFILENAME.DAT", HINT, error_line("004"), "LONGFILENAME.DAT"},
           {{"FILE.JPEG"}, "FILE.JPEG", HINT, error_line("004"), "FILE.JPEG"},
           {{"(+B)", "FOO.DAT"},
            "FOO.DAT",
            "queltrix: the setting B has no effect; the letters that have one are N, W, X, L, U "
            "and F",
            BANNER + report_line("FOO.DAT changed to FOO.GIF"),
            "FOO.GIF"},
       }) {
    for (const bool at_terminal : {true, false}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      write_file(c.file, GIF);
      const Outcome o = at_terminal ? [&] {
        const AtTerminal seen = run_at_terminal(c.args, Streams::stderr_on_terminal);
        EXPECT_NE(seen.shown.find(c.told), std::string::npos) << c.file << ": " << seen.shown;
        return Outcome{seen.out, seen.status};
      }()
                                    : run(c.args);
      EXPECT_EQ(o.out, c.out) << c.file << at_terminal;
      EXPECT_EQ(files(), (std::map<std::string, std::string>{{c.left, GIF}})) << c.file;
    }
  }
}

// Both streams on one terminal: the text on standard error starts on a line
// of its own, not after the run-error message's digits.
TEST_F(Console, TextOnStandardErrorStartsItsOwnLine) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"LONGFILENAME.DAT"}}) {
    const AtTerminal seen = run_at_terminal(args, Streams::both_on_terminal);
    EXPECT_EQ(seen.status, 32);
    const std::string follows = args.empty() ? "Usage: queltrix" : "queltrix: not an 8.3 name";
    EXPECT_NE(seen.shown.find("Run time error number: 004\n" + follows), std::string::npos)
        << seen.shown;
  }
}

// The forms README and QUICKSTART give for cmd.exe scripts, run by Wine's
// cmd as they are written there (with the scratch tree for D:\RECOVER): a
// loop over a tree's files under F, which takes its full paths and dotted
// folders, and a batch inside a block, its group's parentheses escaped.
// Wine's cmd is not Windows's; a block's end at an unescaped ")" is one rule
// both share.
TEST_F(Console, CmdScriptFormsRunAsDocumented) {
  ONLY_ON_WINDOWS("cmd.exe scripts");
  const std::vector<std::string> script = {
      R"(for /r D:\RECOVER %%f in (*) do queltrix (+F+N+X) "%%f")",
      R"(if exist D:\RECOVER ()",
      R"(  dir /b /s /a-d D:\RECOVER | queltrix ^(+L+X^) > batch.log)",
      R"())",
  };
  const fs::path root = fs::path(QUELTRIX_FIXTURES).parent_path().parent_path().parent_path();
  for (const char* document : {"README.md", "packaging/QUICKSTART.txt"}) {
    std::ifstream in(root / document, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (const std::string& line : script) {
      EXPECT_NE(text.find(line), std::string::npos) << document << " does not hold: " << line;
    }
  }

  write_file("RECOVER/FOUND.000/FILE0001.CHK", GIF);
  write_file("RECOVER/FOUND.000/FILE0002.CHK", std::string(100, 't'));
  write_file("RECOVER/FOUND.001/FILE0003.CHK", ZIP);
  std::vector<std::string> words = program_command();
  std::string folder = "Z:" + fs::path(words.back()).parent_path().string();
  std::replace(folder.begin(), folder.end(), '/', '\\');
  std::string text = "@echo off\r\nset \"PATH=" + folder + ";%PATH%\"\r\n";
  for (std::string line : script) {
    for (std::size_t at; (at = line.find("D:\\RECOVER")) != std::string::npos;) {
      line.replace(at, 10, "RECOVER");
    }
    text += line + "\r\n";
  }
  write_file("script.cmd", text);
  words.back() = "cmd";
  words.insert(words.end(), {"/c", "script.cmd"});
  const Outcome o = run_words(words);
  EXPECT_EQ(o.status, 0) << o.out;
  // The loop's preview: one run per file, each with its banner.
  std::size_t banners = 0;
  for (std::size_t at = 0; (at = o.out.find(BANNER, at)) != std::string::npos;
       at += BANNER.size()) {
    ++banners;
  }
  EXPECT_EQ(banners, 3u) << o.out;
  EXPECT_NE(o.out.find("FILE0001.CHK would change to "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("FILE0003.CHK would change to "), std::string::npos) << o.out;
  const std::string log = read_file("batch.log");
  EXPECT_NE(log.find("Names: 3, renamed: 2, not recognised: 1"), std::string::npos) << log;
  std::map<std::string, std::string> left = files();
  left.erase("script.cmd");
  left.erase("batch.log");
  EXPECT_EQ(left, (std::map<std::string, std::string>{
                      {"RECOVER/FOUND.000/FILE0001.GIF", GIF},
                      {"RECOVER/FOUND.000/FILE0002.CHK", std::string(100, 't')},
                      {"RECOVER/FOUND.001/FILE0003.ZIP", ZIP},
                  }));
}

// The first commands README and QUICKSTART give for cmd.exe, run by Wine's
// cmd as they are written there (with the scratch tree for D:\RECOVER and a
// profile folder with a blank in its name): each preview changes nothing,
// each batch fixes what is misnamed and leaves right names alone, and each
// undo restores all.
TEST_F(Console, CmdFirstRunsRunAsDocumented) {
  ONLY_ON_WINDOWS("cmd.exe");
  const std::vector<std::string> previews = {
      R"(dir /b /s /a-d D:\RECOVER | queltrix (+L+N+X) > preview.log)",
      R"(dir /b /s /a-d "%USERPROFILE%\Downloads" | queltrix (+L+F+N+X) > preview.log)",
  };
  const std::vector<std::string> batches = {
      R"(dir /b /s /a-d D:\RECOVER | queltrix (+L+X) > batch.log)",
      R"(dir /b /s /a-d "%USERPROFILE%\Downloads" | queltrix (+L+F+X) > downloads.log)",
  };
  const std::vector<std::string> undos = {
      R"(queltrix (+U) batch.log > undo.log)",
      R"(queltrix (+U+F) downloads.log > undo.log)",
  };
  const fs::path root = fs::path(QUELTRIX_FIXTURES).parent_path().parent_path().parent_path();
  for (const char* document : {"README.md", "packaging/QUICKSTART.txt"}) {
    std::ifstream in(root / document, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (const std::vector<std::string>* lines : {&previews, &batches, &undos}) {
      for (const std::string& line : *lines) {
        EXPECT_NE(text.find("    " + line + "\n"), std::string::npos)
            << document << " does not hold: " << line;
      }
    }
  }

  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(92, '\0');
  const std::string text(100, 't');
  write_file("RECOVER/FOUND.000/FILE0001.CHK", GIF);
  write_file("RECOVER/FOUND.000/FILE0002.CHK", text);
  write_file("RECOVER/FOUND.001/FILE0003.CHK", ZIP);
  write_file("u s/Downloads/photo.dat", png);
  write_file("u s/Downloads/report.docx", ZIP);
  write_file("u s/Downloads/notes.txt", text);
  const std::map<std::string, std::string> start = files();

  std::vector<std::string> words = program_command();
  std::string folder = "Z:" + fs::path(words.back()).parent_path().string();
  std::replace(folder.begin(), folder.end(), '/', '\\');
  words.back() = "cmd";
  words.insert(words.end(), {"/c", "script.cmd"});
  // Runs the lines as one script; what it leaves, without the script and logs.
  const auto run_script = [&](const std::vector<std::string>& lines) {
    std::string script =
        "@echo off\r\nset \"PATH=" + folder + ";%PATH%\"\r\nset \"USERPROFILE=%CD%\\u s\"\r\n";
    for (std::string line : lines) {
      const std::size_t at = line.find("D:\\RECOVER");
      if (at != std::string::npos) {
        line.replace(at, 10, "RECOVER");
      }
      script += line + "\r\n";
    }
    write_file("script.cmd", script);
    const Outcome o = run_words(words);
    EXPECT_EQ(o.status, 0) << o.out;
    std::map<std::string, std::string> left = files();
    for (const char* name :
         {"script.cmd", "preview.log", "batch.log", "downloads.log", "undo.log"}) {
      left.erase(name);
    }
    return left;
  };

  EXPECT_EQ(run_script(previews), start);
  EXPECT_NE(read_file("preview.log").find("photo.dat would change to "), std::string::npos)
      << read_file("preview.log");
  EXPECT_EQ(run_script(batches), (std::map<std::string, std::string>{
                                     {"RECOVER/FOUND.000/FILE0001.GIF", GIF},
                                     {"RECOVER/FOUND.000/FILE0002.CHK", text},
                                     {"RECOVER/FOUND.001/FILE0003.ZIP", ZIP},
                                     {"u s/Downloads/photo.png", png},
                                     {"u s/Downloads/report.docx", ZIP},
                                     {"u s/Downloads/notes.txt", text},
                                 }));
  const std::string log = read_file("downloads.log");
  EXPECT_NE(log.find("report.docx not changed: .docx is a ZIP format"), std::string::npos) << log;
  EXPECT_EQ(run_script(undos), start);
}

}  // namespace

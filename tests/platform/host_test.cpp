// Host services and the headless machine's own controls: files, random numbers, libraries,
// and the idle limit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "machine.h"
#include "platform/sdl/sdl_backend.h"
#include "status_of.h"

namespace {

using namespace platform;
using platform_test::Machine;
using test_support::StatusOf;

// Exercises the services a program gets from its host (text and byte files, random numbers, shared
// libraries, messages and the clock) together with the scripted controls that stand behind them.
// Tests on the fixture work in a temporary folder named after the process, which is made before
// the body and deleted with its contents afterwards. Failures arrive as RuntimeError, and the
// tests check the number and often the exact words, since both are part of what callers see.
// Results set through machine.backend are read back through machine.Host() or the back end's own
// records.
struct Host : ::testing::Test {
  Host()
      : folder(std::filesystem::temp_directory_path() /
               ("platform_host_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
  }
  // Runs after a failed assertion too, so the next test in this process, which uses the same
  // folder name, starts with an empty one.
  ~Host() override { std::filesystem::remove_all(folder); }

  std::string Path(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
  Machine machine;
};

TEST_F(Host, TextLinesEndInCarriageReturnLineFeed) {
  const std::string log = Path("Error.log");
  machine.Host().WriteTextLine(log, "old run", false);
  machine.Host().WriteTextLine(log, "Log started", false);  // output mode empties the file
  machine.Host().WriteTextLine(log, "    Done.", true);
  // Reading raw bytes keeps the carriage returns visible. The first line is gone because the
  // second write did not append.
  const std::vector<uint8_t> bytes = machine.Host().ReadFileBytes(log);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Log started\r\n    Done.\r\n");
}

// A line stays one line, in the log and on the terminal: control characters (a newline in a
// file's name, a terminal's escape sequence) are written as escapes; other bytes stay as they are.
TEST_F(Host, ControlCharactersInALineAreWrittenEscaped) {
  // The nul case gives its length, 3 + 1 + 4 = 8, because a plain literal would stop at the nul.
  // Backslashes are not doubled, and bytes of UTF-8 letters pass through, as they are not control
  // characters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"File not found: /maps/a\nb.bmp", "File not found: /maps/a\\nb.bmp"},
      {"tab\there, return\r", "tab\\there, return\\r"},
      {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"delete\x7f", "delete\\x7f"},
      {"Gr\u00fc\u00dfe, back\\slash", "Gr\u00fc\u00dfe, back\\slash"},
  };
  const std::string log = Path("Error.log");
  for (const auto& [text, written] : cases) {
    SCOPED_TRACE(text);
    // Not appending empties the log, so the file holds just the current case.
    machine.Host().WriteTextLine(log, text, false);
    const std::vector<uint8_t> bytes = machine.Host().ReadFileBytes(log);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), written + "\r\n");
    machine.Host().WriteErrorLine(text);
    // The recorded terminal line is escaped the same way but has no line end attached.
    EXPECT_EQ(machine.backend.ErrorLines().back(), written);
  }
}

TEST_F(Host, FileErrorsHaveTheirNumbers) {
  EXPECT_EQ(StatusOf([&] { machine.Host().ReadFileBytes(Path("missing")); }), error::kFileNotFound);
  // A folder exists but cannot be read as a file, so it gives the access error and not the one for
  // a missing file.
  EXPECT_EQ(StatusOf([&] { machine.Host().ReadFileBytes(folder.string()); }), error::kPathAccess);
  try {
    // On writing, a missing parent folder counts as an access error, although the system's reason
    // in brackets is that nothing was found.
    machine.Host().WriteTextLine(Path("no/such/folder.log"), "x", true);
    ADD_FAILURE() << "written";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), error::kPathAccess);
    EXPECT_EQ(error.Description(), "Path/File access error: " + Path("no/such/folder.log") +
                                       " (No such file or directory)");
  }
  if (::geteuid() != 0) {  // root reads everything
    const std::string locked = Path("locked");
    std::ofstream(locked) << "secret";
    ::chmod(locked.c_str(), 0);
    // The unreadable file does not hinder the clean-up: deleting it needs rights on the folder,
    // not on the file.
    EXPECT_EQ(StatusOf([&] { machine.Host().ReadFileBytes(locked); }), error::kPathAccess);
  }
  // These are bytes that a text-mode read could alter or stop at, so equality shows that nothing
  // is translated.
  const std::vector<uint8_t> binary = {0, 255, '\r', '\n', 26};
  std::ofstream(Path("raw"), std::ios::binary)
      .write(reinterpret_cast<const char*>(binary.data()), 5);
  EXPECT_EQ(machine.Host().ReadFileBytes(Path("raw")), binary);
  // A bounded read takes the file's first bytes, or all of a shorter file.
  EXPECT_EQ(machine.Host().ReadFileBytes(Path("raw"), 3),
            std::vector<uint8_t>(binary.begin(), binary.begin() + 3));
  // A limit of 0 means no bytes, not no limit.
  EXPECT_EQ(machine.Host().ReadFileBytes(Path("raw"), 0), std::vector<uint8_t>{});
  EXPECT_EQ(machine.Host().ReadFileBytes(Path("raw"), 26), binary);
}

TEST_F(Host, RandomNumbersAreFixedUniformFloatsUnlessScripted) {
  Machine other;
  std::set<float> seen;
  for (int i = 0; i < 1000; ++i) {
    const float value = machine.Host().Random();
    // Both machines must be drawn from in step, once per round, for the sequences to line up.
    ASSERT_EQ(value, other.Host().Random()) << "every run draws the same sequence";
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    // 16777216 is 2 to the power 24. Multiplying by a power of two is exact here, so a value made
    // of 24 random bits gives a whole number and finer fractions would show.
    ASSERT_EQ(value * 16777216.0f, std::floor(value * 16777216.0f)) << "24 random bits";
    seen.insert(value);
  }
  // Distinct values are not guaranteed in a random sequence, so a few repeats are allowed; a stuck
  // or short cycle still fails.
  EXPECT_GT(seen.size(), 990u);

  machine.backend.SetRandomSequence({0.25f, 0.5f});
  EXPECT_EQ(machine.Host().Random(), 0.25f);
  EXPECT_EQ(machine.Host().Random(), 0.5f);
  // A scripted sequence starts over when it runs out: the third draw gives the first value again.
  EXPECT_EQ(machine.Host().Random(), 0.25f);
}

TEST_F(Host, LibraryErrorsNameWhatIsMissing) {
  try {
    machine.Host().OpenLibrary(Path("libGame.so"));
    FAIL() << "loaded";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), error::kDllLoad);
    // Only the beginning is compared, which leaves room for further detail after the path.
    EXPECT_EQ(error.Description().rfind("Error in loading DLL " + Path("libGame.so"), 0), 0u)
        << error.Description();
  }
  // The C library is certain to be loaded in this process, so it gives a real handle for both the
  // found and the missing name.
  void* self = machine.Host().OpenLibrary("libc.so.6");
  EXPECT_NE(machine.Host().FindFunction(self, "strlen"), nullptr);
  try {
    machine.Host().FindFunction(self, "AdvancePState");
    FAIL() << "found";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), error::kEntryPoint);
    EXPECT_EQ(error.Description(), "Can't find DLL entry point AdvancePState in Game");
  }
}

TEST_F(Host, TheMachineIsWhatTheTestSays) {
  machine.backend.SetProgramFolder("/opt/skarrow");
  machine.backend.SetScreenSize(800, 600);
  machine.backend.SetTime(1234);
  machine.platform.Input().ReleaseMouse();  // the cursor goes to the screen's centre
  machine.Host().ShowMessage("Error starting");
  machine.Host().WriteErrorLine("Skarrow: see Error.log");
  EXPECT_EQ(machine.Host().ProgramFolder(), "/opt/skarrow");
  EXPECT_EQ(machine.Host().Milliseconds(), 1234u);
  ASSERT_EQ(machine.backend.CursorMoves().size(), 1u);
  // Half of the 800 x 600 screen set above gives (400, 300).
  EXPECT_EQ(machine.backend.CursorMoves()[0].X, 400);
  EXPECT_EQ(machine.backend.CursorMoves()[0].Y, 300);
  EXPECT_EQ(machine.backend.Messages(), std::vector<std::string>{"Error starting"});
  EXPECT_EQ(machine.backend.ErrorLines(), std::vector<std::string>{"Skarrow: see Error.log"});
  // Date and time are not set by the test, so only their form is checked.
  EXPECT_FALSE(machine.Host().Date().empty());
  EXPECT_NE(machine.Host().Time().find(':'), std::string::npos);
}

// The real program's folder comes from the link to the running program or from nowhere: when
// the link cannot be read, no other folder (the working one, say) stands in for it.
TEST(ProgramFolder, ComesFromTheLinkToTheProgramOrNowhere) {
  // The default lookup must agree with the link Linux keeps to the running program, whatever the
  // working folder is.
  EXPECT_EQ(FindProgramFolder(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
  try {
    FindProgramFolder("/no/such/link");
    ADD_FAILURE() << "a folder was found";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), error::kPathAccess);
    EXPECT_EQ(error.Description(),
              "The program's own folder cannot be found: /no/such/link "
              "(No such file or directory)");
  }
}

TEST_F(Host, AnEndlessLoopEndsAtTheIdleLimitWithAClose) {
  machine.backend.SetIdleLimit(50);
  // Gives the script one event, so the first poll has something to deliver before the machine runs
  // idle.
  machine.backend.Paint(0);
  int32_t pumps = 0;
  while (!machine.platform.Input().Poll().QuitRequested) ++pumps;
  EXPECT_TRUE(machine.backend.IdleLimitReached());
  // The poll that reports the close ends the loop before the counter rises, so 50 polls count as
  // 49.
  EXPECT_EQ(pumps, 49) << "the 50th pump, counting the one that emptied the script, closes";
}

}  // namespace

// Saved files: new names that never replace a file, nothing left behind by a failed save, and
// files replaced whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "platform/saved_file.h"

namespace {

namespace fs = std::filesystem;
using platform::FileWriter;
using platform::SaveNewFile;

// Each test works in a scratch folder under the system's temporary directory, named after the
// process id, made before the test and removed with its contents after it. A test hands a writer
// callback to SaveNewFile, or a text to ReplaceFile, and then checks the returned path or the
// caught RuntimeError, the files' text and the sorted names in the folder, where a leftover
// temporary file would show up. A full disk is played by lowering the process's own file-size
// limit around a single call, so the limit has to be put back before anything else is written.
struct SavedFiles : ::testing::Test {
  SavedFiles() : top(fs::temp_directory_path() / ("saved_files_" + std::to_string(::getpid()))) {
    fs::create_directories(top);
  }
  ~SavedFiles() override { fs::remove_all(top); }

  // A file that cannot be opened reads as an empty string, so a match with some text also shows
  // that the file exists.
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The callback holds its own copy of the text, so it stays valid after the argument is gone.
  static auto Writes(std::string text) {
    return [text](FileWriter& out) { out.Write(text.data(), text.size()); };
  }
  // Every name in the folder, hidden ones too.
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives names in no fixed order. Sorted by bytes, '-' comes before '.',
    // so "shot-2.png" stands ahead of "shot.png".
    std::sort(names.begin(), names.end());
    return names;
  }
  // Returns 0 when nothing is thrown, and then leaves words as it was. An exception of another
  // type is not caught here and fails the test.
  int32_t ErrorOf(const std::function<void()>& save, std::string* words = nullptr) {
    try {
      save();
    } catch (const platform::RuntimeError& error) {
      if (words) *words = error.Description();
      return error.Number();
    }
    return 0;
  }

  fs::path top;
};

TEST_F(SavedFiles, MakesTheFolderAndNeverReplacesAFile) {
  const fs::path folder = top / "a" / "b";
  EXPECT_EQ(SaveNewFile(folder, "shot", ".png", Writes("one")), (folder / "shot.png").string());
  EXPECT_EQ(SaveNewFile(folder, "shot", ".png", Writes("two")), (folder / "shot-2.png").string());
  // A name taken by something else than a save (a folder, a link to nowhere) is passed over too.
  fs::create_directory(folder / "shot-3.png");
  fs::create_symlink(top / "nowhere", folder / "shot-4.png");
  // Plain "shot" and the numbers 2 to 4 are taken, so the first free name is number 5. The
  // dangling link counts as taken although its target does not exist; writing through it would
  // create top/nowhere, which is checked below.
  EXPECT_EQ(SaveNewFile(folder, "shot", ".png", Writes("three")),
            (folder / "shot-5.png").string());
  EXPECT_EQ(Text(folder / "shot.png"), "one");
  EXPECT_EQ(Text(folder / "shot-2.png"), "two");
  EXPECT_EQ(Text(folder / "shot-5.png"), "three");
  EXPECT_FALSE(fs::exists(top / "nowhere"));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"shot-2.png", "shot-3.png", "shot-4.png",
                                                    "shot-5.png", "shot.png"}));
}

TEST_F(SavedFiles, AFailedSaveLeavesNothingBehind) {
  const fs::path folder = top / "saves";
  // The writer's own failure passes through; the half-written temporary file goes.
  auto halfThenFail = [](FileWriter& out) {
    out.Write("half", 4);
    throw platform::RuntimeError(platform::error::kOutOfMemory, "no memory");
  };
  EXPECT_EQ(ErrorOf([&] { SaveNewFile(folder, "t", ".bmp", halfThenFail); }),
            platform::error::kOutOfMemory);
  // Listing a missing folder would throw, so this also shows that the folder was made before the
  // writer failed.
  EXPECT_TRUE(Names(folder).empty());

  // A disk that fills up: writes past the file-size limit fail as a full disk's do.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Lowering the soft limit alone lets the process raise it again without privileges. SIGXFSZ has
  // to be ignored first, as by default it ends the process; ignored, the write of 5000 bytes fails
  // with "File too large" instead.
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string words;
  const int32_t number =
      ErrorOf([&] { SaveNewFile(folder, "t", ".bmp", Writes(std::string(5000, 'x'))); }, &words);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(number, platform::error::kPathAccess);
  EXPECT_NE(words.find("File too large"), std::string::npos) << words;
  EXPECT_TRUE(Names(folder).empty());
}

TEST_F(SavedFiles, AFolderThatIsAFileIsRefusedInWords) {
  std::ofstream(top / "file") << "x";
  // The file stands once as the folder itself and once as its parent. Both give the same words,
  // which name the folder asked for and not the part of the path that is at fault.
  for (const fs::path& folder : {top / "file", top / "file" / "below"}) {
    SCOPED_TRACE(folder);
    std::string words;
    EXPECT_EQ(ErrorOf([&] { SaveNewFile(folder, "t", ".png", Writes("x")); }, &words),
              platform::error::kPathAccess);
    EXPECT_EQ(words, "Path/File access error: " + folder.string() + " (Not a directory)");
  }
  EXPECT_EQ(Text(top / "file"), "x");
}

TEST_F(SavedFiles, AReplacedFileIsWholeAndKeepsItsPermissions) {
  const fs::path file = top / "settings.conf";
  // The file does not exist yet, so this first call creates it.
  platform::ReplaceFile(file, "first\n");
  EXPECT_EQ(Text(file), "first\n");
  // Under a common umask such as 022 a new file would get 0644, so 0600 shows that the old file's
  // permissions were carried over.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  platform::ReplaceFile(file, "second\n");
  EXPECT_EQ(Text(file), "second\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(top), std::vector<std::string>{"settings.conf"});

  // A write that fails on the way leaves the old file as it was, and nothing beside it.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // The 500 bytes below run into this limit after 100, so the failure comes in the middle of the
  // write.
  small.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const int32_t number = ErrorOf([&] { platform::ReplaceFile(file, std::string(500, 'x')); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(number, platform::error::kPathAccess);
  EXPECT_EQ(Text(file), "second\n");
  EXPECT_EQ(Names(top), std::vector<std::string>{"settings.conf"});
}

TEST_F(SavedFiles, ALinkOrAFifoIsNeitherReplacedNorWaitedOn) {
  std::ofstream(top / "target") << "mine";
  fs::create_symlink(top / "target", top / "link");
  std::string words;
  EXPECT_EQ(ErrorOf([&] { platform::ReplaceFile(top / "link", "new"); }, &words),
            platform::error::kPathAccess);
  EXPECT_EQ(words, "Path/File access error: " + (top / "link").string() +
                       " (a symbolic link, which is not replaced)");
  EXPECT_TRUE(fs::is_symlink(top / "link"));
  EXPECT_EQ(Text(top / "target"), "mine");
  // Reading follows the link: nothing is lost by it.
  EXPECT_EQ(platform::ReadSmallFile(top / "link", 100), "mine");

  // Opening a FIFO in the plain way waits for its other end, and nobody opens that here: without
  // the refusals below the test would hang.
  ASSERT_EQ(::mkfifo((top / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(ErrorOf([&] { platform::ReadSmallFile(top / "fifo", 100); }),
            platform::error::kPathAccess);
  EXPECT_EQ(ErrorOf([&] { platform::ReplaceFile(top / "fifo", "x"); }),
            platform::error::kPathAccess);
  // The target holds "mine", 4 bytes. A file over the limit is refused whole and not cut to 3
  // bytes.
  EXPECT_EQ(ErrorOf([&] { platform::ReadSmallFile(top / "target", 3); }, &words),
            platform::error::kPathAccess);
  EXPECT_NE(words.find("it is 4 bytes; at most 3 are read"), std::string::npos) << words;
  EXPECT_EQ(ErrorOf([&] { platform::ReadSmallFile(top / "none", 3); }),
            platform::error::kFileNotFound);
}

}  // namespace

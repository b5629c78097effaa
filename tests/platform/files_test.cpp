// Files read whole up to a limit, written files on the disk and in memory, and names removed:
// what each does at its edges, with the reasons in words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "memory_limit.h"
#include "platform/file_names.h"
#include "platform/readable_file.h"
#include "platform/writable_file.h"

namespace {

namespace fs = std::filesystem;
using platform::FileFault;
using platform::WritableFile;
using Bytes = std::vector<uint8_t>;

struct Files : ::testing::Test {
  Files() : top(fs::temp_directory_path() / ("platform_files_" + std::to_string(::getpid()))) {
    fs::create_directories(top / "folder");
    std::ofstream(Path("raw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(kRaw.data()), static_cast<std::streamsize>(kRaw.size()));
    std::ofstream(Path("empty"));
    fs::create_symlink(Path("raw"), Path("link"));
  }
  ~Files() override { fs::remove_all(top); }

  std::string Path(const std::string& name) const { return (top / name).string(); }
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  const Bytes kRaw = {0, 255, '\r', '\n', 26};
  fs::path top;
};

TEST_F(Files, AWholeFileIsReadUpToItsLimitOrRefusedWithWhy) {
  struct Row {
    const char* Name;
    uint64_t Limit;
    std::optional<Bytes> Read;
    FileFault::Kind What;
    const char* Words;
  };
  using Kind = FileFault::Kind;
  const Row rows[] = {
      {"raw", 5, kRaw, Kind::System, ""},  // the limit itself is read, every byte as it is
      {"link", 5, kRaw, Kind::System, ""},  // a link is read through
      {"empty", 0, Bytes{}, Kind::System, ""},
      {"raw", 4, std::nullopt, Kind::TooLarge, "it has 5 bytes, more than 4"},
      {"missing", 5, std::nullopt, Kind::System, "No such file or directory"},
      {"folder", 5, std::nullopt, Kind::NotRegular, "it is not a regular file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.Name) + " up to " + std::to_string(row.Limit));
    FileFault fault;
    EXPECT_EQ(platform::ReadWholeFile(Path(row.Name), row.Limit, fault), row.Read);
    if (row.Read) continue;
    EXPECT_EQ(fault.What, row.What);
    EXPECT_EQ(fault.Words, row.Words);
    if (row.What == Kind::TooLarge) {
      EXPECT_EQ(fault.Size, kRaw.size());
    }
  }
  if (::geteuid() != 0) {  // root reads everything
    fs::permissions(Path("raw"), fs::perms::none);
    FileFault fault;
    EXPECT_FALSE(platform::ReadWholeFile(Path("raw"), 5, fault));
    EXPECT_EQ(fault.Words, "Permission denied");
  }
}

using FilesDeathTest = Files;

// A file within the limit but larger than the memory left is refused with the system's words,
// not ended by an exception no caller expects.
TEST_F(FilesDeathTest, AWholeFileLargerThanTheMemoryLeftIsRefused) {
#ifdef SKARROW_ADDRESS_SANITIZER
  GTEST_SKIP() << SKARROW_NO_MEMORY_LIMIT_UNDER_ASAN;
#endif
  const std::string huge = Path("huge");
  std::ofstream(huge).close();
  fs::resize_file(huge, uint64_t{1} << 30);  // sparse: no room on the disk
  // In a child process, so that the limit stays there: 256 MiB more than it holds now.
  auto readWithLittleMemory = [&huge] {
    test_support::LimitMemoryTo(uint64_t{256} << 20);
    FileFault fault;
    const bool read = platform::ReadWholeFile(huge, uint64_t{2} << 30, fault).has_value();
    std::fprintf(stderr, "%s\n", read ? "read" : fault.Words.c_str());
    std::_Exit(0);
  };
  EXPECT_EXIT(readWithLittleMemory(), ::testing::ExitedWithCode(0), "^Cannot allocate memory\n$");
}

TEST_F(Files, AWrittenFileIsMadeOrEmptiedButNeverADevice) {
  struct Row {
    const char* Path;
    bool Made;
    FileFault::Kind What;
    const char* Words;
  };
  const std::string raw = Path("raw");
  const std::string fresh = Path("fresh");
  const std::string lost = Path("no/such/folder");
  const Row rows[] = {
      {fresh.c_str(), true, FileFault::Kind::System, ""},
      {raw.c_str(), true, FileFault::Kind::System, ""},
      {"/dev/null", false, FileFault::Kind::NotRegular, "it is not a regular file"},
      {lost.c_str(), false, FileFault::Kind::System, "No such file or directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Path);
    FileFault fault;
    const std::optional<WritableFile> file = WritableFile::Create(row.Path, fault);
    ASSERT_EQ(file.has_value(), row.Made);
    if (row.Made) {
      EXPECT_EQ(file->Path(), row.Path);
      EXPECT_EQ(Text(row.Path), "") << "made or emptied";
    } else {
      EXPECT_EQ(fault.What, row.What);
      EXPECT_EQ(fault.Words, row.Words);
    }
  }
}

// Writes append, also after the file was cut back, so that it never has a hole.
TEST_F(Files, AWrittenFileGrowsAtItsEndAfterACutToo) {
  FileFault fault;
  std::optional<WritableFile> file = WritableFile::Create(Path("run"), fault);
  ASSERT_TRUE(file) << fault.Words;
  std::string why;
  const Bytes abcd = {'a', 'b', 'c', 'd'};
  const Bytes x = {'x'};
  ASSERT_TRUE(file->Write(abcd, why)) << why;
  ASSERT_TRUE(file->CutTo(2));
  ASSERT_TRUE(file->Write(x, why)) << why;
  EXPECT_EQ(Text(Path("run")), "abx");
}

TEST_F(Files, AFileInMemoryOpensByItsPathWhileItLives) {
  std::string path;
  {
    FileFault fault;
    std::optional<WritableFile> file = WritableFile::InMemory("skarrow-test", fault);
    ASSERT_TRUE(file) << fault.Words;
    std::string why;
    ASSERT_TRUE(file->Write(kRaw, why)) << why;
    path = file->Path();
    EXPECT_EQ(platform::ReadWholeFile(path, 100, fault), kRaw) << fault.Words;
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Files, RemovingALinkKeepsItsTarget) {
  EXPECT_TRUE(platform::RemoveFile(Path("link")));
  EXPECT_FALSE(fs::is_symlink(Path("link")));
  EXPECT_EQ(Text(Path("raw")).size(), kRaw.size());
  EXPECT_FALSE(platform::RemoveFile(Path("link")));
}

}  // namespace

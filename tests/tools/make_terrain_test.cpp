// The terrain tool run as the build runs it: what each kind of thing at its output path ends
// as, with the status and the message, and a write cut short by the file-size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

namespace terrain {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolRun {
  int status;  // the exit status, or 128 + the signal that ended the tool
  std::string error;
};

// Runs make_terrain OUTPUT with its standard error in a file of the folder, under a file-size
// limit, with SIGXFSZ at its default action as a shell would leave it.
ToolRun RunTool(const fs::path& folder, const fs::path& output,
                rlim_t fileSizeLimit = RLIM_INFINITY) {
  const fs::path errorFile = folder / "stderr.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    if (error < 0 || ::dup2(error, STDERR_FILENO) < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(126);
    std::signal(SIGXFSZ, SIG_DFL);
    ::execl(MAKE_TERRAIN, MAKE_TERRAIN, output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return {-1, "cannot run the tool"};
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {code, ReadFile(errorFile)};
}

class MakeTerrain : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("make-terrain-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directory(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

// The tool replaces a regular file or makes a new one; anything else at the name (a link, even
// to a regular file, a FIFO, a device, a folder) is left as it is, with a message and status 1.
TEST_F(MakeTerrain, ReplacesOnlyARegularFileAtItsOutput) {
  const std::string terrain = ReadFile(TERRAIN_FILE);
  ASSERT_FALSE(terrain.empty()) << TERRAIN_FILE;
  const struct {
    const char* what;
    // Puts the thing at the output path; false when this machine does not allow it.
    std::function<bool(const fs::path& output, const fs::path& folder)> make;
    bool replaced;
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) { return true; }, true},
      {"a regular file",
       [](const fs::path& output, const fs::path&) { return bool(std::ofstream(output) << "old"); },
       true},
      {"a link to a regular file",
       [](const fs::path& output, const fs::path& folder) {
         std::ofstream(folder / "victim.txt") << "precious";
         fs::create_symlink(folder / "victim.txt", output);
         return true;
       },
       false},
      {"a link to nothing",
       [](const fs::path& output, const fs::path& folder) {
         fs::create_symlink(folder / "never-made.bmp", output);
         return true;
       },
       false},
      {"a FIFO",
       [](const fs::path& output, const fs::path&) { return ::mkfifo(output.c_str(), 0644) == 0; },
       false},
      {"a character device (the null device's numbers)",
       [](const fs::path& output, const fs::path&) {
         return ::mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       false},
      {"a folder",
       [](const fs::path& output, const fs::path&) { return fs::create_directory(output); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("the output is ") + c.what);
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    const fs::path output = folder_ / "out.bmp";
    if (!c.make(output, folder_)) {
      std::cout << "not run here (" << std::strerror(errno) << "): " << c.what << "\n";
      continue;
    }
    const fs::file_type before = fs::symlink_status(output).type();

    const ToolRun run = RunTool(folder_, output);

    EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "out.bmp.part")));
    if (c.replaced) {
      EXPECT_EQ(run.status, 0) << run.error;
      EXPECT_EQ(run.error, "");
      EXPECT_EQ(fs::symlink_status(output).type(), fs::file_type::regular);
      EXPECT_TRUE(ReadFile(output) == terrain) << "the output is not the terrain";
    } else {
      EXPECT_EQ(run.status, 1) << run.error;
      EXPECT_NE(run.error.find("will not replace " + output.string() + ": it is "),
                std::string::npos)
          << run.error;
      EXPECT_EQ(fs::symlink_status(output).type(), before);
      if (fs::exists(folder_ / "victim.txt")) {
        EXPECT_EQ(ReadFile(folder_ / "victim.txt"), "precious");
      }
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "never-made.bmp")));
    }
  }
}

// Past the file-size limit the write fails instead of the signal ending the tool: the reason
// is given, the temporary file is gone and the old output stays.
TEST_F(MakeTerrain, WritePastTheFileSizeLimitFailsAndCleansUp) {
  const fs::path output = folder_ / "out.bmp";
  std::ofstream(output) << "old";

  const ToolRun run = RunTool(folder_, output, 100000);

  EXPECT_EQ(run.status, 1) << run.error;
  EXPECT_NE(run.error.find("File too large"), std::string::npos) << run.error;
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "out.bmp.part")));
  EXPECT_EQ(ReadFile(output), "old");
}

}  // namespace
}  // namespace terrain

// Saved files: written to a temporary name, flushed, then linked under a free name of their own.
#include "platform/saved_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/runtime_error.h"

namespace platform {

namespace {

// How many names stem-2 ... are tried when the first is taken, before the save gives up.
constexpr int kMaxTries = 1000;

[[noreturn]] void FailWith(const std::string& path, const std::string& why) {
  throw RuntimeError(error::kPathAccess, "Path/File access error: " + path + " (" + why + ")");
}

[[noreturn]] void Fail(const std::string& path, int reason) {
  FailWith(path, std::strerror(reason));
}

// The folder, made when missing; it must be a folder (links followed).
void MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  struct stat info{};
  if (::stat(folder.c_str(), &info) != 0) Fail(folder, error ? error.value() : errno);
  if (!S_ISDIR(info.st_mode)) Fail(folder, ENOTDIR);
}

// Gives the temporary file its name, unless that name is taken: 0, EEXIST, or another errno.
// Where the file system cannot rename without replacing, a hard link does the same.
int TakeName(int folder, const char* temporary, const char* name) {
  if (::renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(folder, temporary, folder, name, 0) != 0) return errno;
  ::unlinkat(folder, temporary, 0);
  return 0;
}

// The name of the attempt-th try: stem and extension, then stem-2 and so on. Appended in turn:
// g++ 12 warns falsely (-Wrestrict) on the inlined "-" + std::to_string(n).
std::string NameAt(const std::string& stem, int attempt, const std::string& extension) {
  std::string name = stem;
  if (attempt > 1) name.append("-").append(std::to_string(attempt));
  return name.append(extension);
}

}  // namespace

void FileWriter::Write(const void* bytes, size_t count) {
  if (!detail::WriteFully(fd_, bytes, count)) Fail(path_, errno);
}

std::string SaveNewFile(const std::string& folder, const std::string& stem,
                        const std::string& extension,
                        const std::function<void(FileWriter&)>& write) {
  MakeFolder(folder);
  detail::Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() < 0) Fail(folder, errno);

  std::string temporary = "." + stem + extension + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  // mkostemp works on a path; the folder's descriptor keeps every later step in the same folder.
  std::string patternPath = folder + "/" + pattern.data();
  detail::Descriptor file(::mkostemp(patternPath.data(), O_CLOEXEC));
  if (file.Get() < 0) Fail(folder, errno);
  temporary = std::filesystem::path(patternPath).filename().string();
  const std::string temporaryPath = patternPath;
  auto removeTemporary = [&] { ::unlinkat(directory.Get(), temporary.c_str(), 0); };

  try {
    ::fchmod(file.Get(), 0644);
    FileWriter writer(file.Get(), temporaryPath);
    write(writer);
    if (::fsync(file.Get()) != 0) Fail(temporaryPath, errno);
    if (file.Close() != 0) Fail(temporaryPath, errno);
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
      const std::string name = NameAt(stem, attempt, extension);
      const int result = TakeName(directory.Get(), temporary.c_str(), name.c_str());
      if (result == 0) {
        ::fsync(directory.Get());  // the name itself on the disk too
        return folder + "/" + name;
      }
      if (result != EEXIST) Fail(folder + "/" + name, result);
    }
    Fail(folder + "/" + NameAt(stem, kMaxTries, extension), EEXIST);
  } catch (...) {
    removeTemporary();
    throw;
  }
}

std::string ReadSmallFile(const std::string& path, size_t maxBytes) {
  ReadableFile file(path);
  if (file.Size() > maxBytes) {
    throw RuntimeError(error::kPathAccess, "Path/File access error: " + path + " (it is " +
                                               std::to_string(file.Size()) + " bytes; at most " +
                                               std::to_string(maxBytes) + " are read)");
  }
  std::string text(file.Size(), '\0');
  text.resize(file.ReadAt(0, text.data(), text.size()));
  return text;
}

void ReplaceFile(const std::string& path, const std::string& text) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    FailWith(path, S_ISLNK(info.st_mode) ? "a symbolic link, which is not replaced"
                                         : "no regular file, which is not replaced");
  }
  const std::filesystem::path place(path);
  const std::string folder = place.has_parent_path() ? place.parent_path().string() : ".";
  MakeFolder(folder);
  std::string temporaryPath = folder + "/." + place.filename().string() + ".XXXXXX";
  detail::Descriptor file(::mkostemp(temporaryPath.data(), O_CLOEXEC));
  if (file.Get() < 0) Fail(folder, errno);
  try {
    ::fchmod(file.Get(), info.st_mode != 0 ? (info.st_mode & 07777) : 0644);
    FileWriter(file.Get(), temporaryPath).Write(text.data(), text.size());
    if (::fsync(file.Get()) != 0) Fail(temporaryPath, errno);
    if (file.Close() != 0) Fail(temporaryPath, errno);
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) Fail(path, errno);
  } catch (...) {
    ::unlink(temporaryPath.c_str());
    throw;
  }
}

}  // namespace platform

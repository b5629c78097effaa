// Host services: clock, random numbers, local date and time, files, shared libraries.
#include "platform/host.h"

#include <dlfcn.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/core.h"
#include "platform/files.h"
#include "platform/library_file.h"

namespace platform {

namespace {

// Formats the current local time with a strftime pattern; "%x" and "%X" follow the user's locale,
// while the all-numeric pattern in Timestamp does not depend on it.
std::string LocalTime(const char* format) {
  // Changes the locale of the whole process, but only its time category, so number formatting
  // stays as it was.
  std::setlocale(LC_TIME, "");  // the user's own formats
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  const size_t length = std::strftime(text, sizeof text, format, &local);
  // strftime returns 0 when the result and its terminator do not fit in the buffer, whose contents
  // are then unspecified; taking the length from it gives an empty string in that case.
  return std::string(text, length);
}

}  // namespace

Host::Host(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

uint32_t Host::Milliseconds() { return core_->backend->Milliseconds(); }
void Host::Sleep(uint32_t ms) { core_->backend->Sleep(ms); }

float Host::Random() {
  // A scripted value wins and leaves the generator where it was, so the generated sequence resumes
  // without a gap once the script has none.
  if (const std::optional<float> scripted = core_->backend->ScriptedRandom()) return *scripted;
  return core_->random.NextFloat();
}

void Host::RestartRandom() { core_->random = Pcg32(); }

std::string Host::Date() { return LocalTime("%x"); }
std::string Host::Time() { return LocalTime("%X"); }
std::string Host::Timestamp() { return LocalTime("%Y-%m-%d_%H-%M-%S"); }
std::string Host::ProgramFolder() { return core_->backend->ProgramFolder(); }
bool Host::StopRequested() { return core_->backend->StopRequested(); }

std::vector<uint8_t> Host::ReadFileBytes(const std::string& path, size_t maxBytes) {
  // Comes before the file is touched, so a failure raised here has read nothing.
  core_->CheckFault("ReadFileBytes");
  return detail::ReadWholeFile(path, maxBytes);
}

std::string Host::SaveNewFile(const std::string& folder, const std::string& stem,
                              const std::string& extension,
                              const std::function<void(FileWriter&)>& write) {
  core_->CheckFault("SaveNewFile");
  // The qualifier is needed: a plain SaveNewFile would name this method and recurse without end.
  return platform::SaveNewFile(folder, stem, extension, write);
}

void Host::WriteTextLine(const std::string& path, const std::string& text, bool append) {
  core_->CheckFault("WriteTextLine");
  detail::WriteLine(path, text, append);
}

void Host::WriteTextLineToStandardError(const std::string& text) {
  // Shares its fault name with WriteTextLine, so one injected fault covers both destinations.
  core_->CheckFault("WriteTextLine");
  if (!core_->backend->WriteErrorLine(detail::OneLine(text))) {
    throw RuntimeError(error::kPathAccess, std::string("Path/File access error: standard error (") +
                                               std::strerror(errno) + ")");
  }
}

bool Host::SameFile(const std::string& written, const std::string& other) {
  return detail::SameFile(written, other);
}

std::vector<std::string> Host::FolderEntries(const std::string& folder) {
  return detail::FolderEntries(folder);
}

void Host::ShowMessage(const std::string& text) { core_->backend->ShowMessage(text); }
void Host::WriteErrorLine(const std::string& text) {
  // The result is dropped, so a failed write goes unreported here, unlike in
  // WriteTextLineToStandardError.
  core_->backend->WriteErrorLine(detail::OneLine(text));
}

void* Host::OpenLibrary(const std::string& path) {
  core_->CheckFault("OpenLibrary");
  // Must run before dlopen, which maps the file. A file that cannot be opened yields no problem
  // here and fails in dlopen below.
  if (const std::string problem = detail::SharedLibraryProblem(path); !problem.empty()) {
    throw RuntimeError(error::kDllLoad, "Error in loading DLL " + path + " (" + problem + ")");
  }
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL keeps
  // the library's symbols from resolving those of libraries loaded later.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror clears the message as it returns it, so it is called once and kept.
    const char* reason = ::dlerror();
    throw RuntimeError(error::kDllLoad, "Error in loading DLL " + path +
                                            (reason ? std::string(" (") + reason + ")" : ""));
  }
  return library;
}

void* Host::FindFunction(void* library, const std::string& name) {
  core_->CheckFault("FindFunction");
  // A null handle must not reach dlsym, which may take it as a search of the libraries already
  // loaded.
  void* function = library ? ::dlsym(library, name.c_str()) : nullptr;
  if (!function) {
    throw RuntimeError(error::kEntryPoint, "Can't find DLL entry point " + name + " in Game");
  }
  return function;
}

}  // namespace platform

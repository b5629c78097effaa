// The check of a shared-library file before the system loader maps it.
#pragma once

#include <string>

namespace platform::detail {

// What keeps the file at path from being a complete shared library for this program (its
// class, byte order, type, processor, and every loadable segment inside the file), in words;
// empty when nothing does, or when the file cannot be opened (the loader then says why).
std::string SharedLibraryProblem(const std::string& path);

}  // namespace platform::detail

// Files by their names: two names compared, a folder's names listed, a name removed.
#pragma once

#include <string>
#include <vector>

namespace platform {

// True when a write to `written` (where a link is not followed) would reach the existing file
// `other` (links followed): one file under two names, or under one.
bool SameFile(const std::string& written, const std::string& other);

// True when the two paths, made absolute with their links resolved as far as they exist, are
// one: the same place, whether a file is there yet or not.
bool SamePath(const std::string& one, const std::string& other);

// The names in a folder, without "." and ".."; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// Removes the name path (a link itself, never its target); false when it cannot.
bool RemoveFile(const std::string& path);

}  // namespace platform

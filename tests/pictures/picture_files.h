// A folder of picture files for the pictures' tests, and the pictures read from them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "platform/runtime_error.h"

namespace pictures_test {

struct PictureFiles : ::testing::Test {
  PictureFiles()
      : folder(std::filesystem::temp_directory_path() /
               ("pictures_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
  }
  ~PictureFiles() override { std::filesystem::remove_all(folder); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = (folder / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The picture as a test reads it.
  struct Loaded {
    pictures::Picture Read;
    int32_t Width() const { return Read.Width; }
    int32_t Height() const { return Read.Height; }
    std::span<const uint32_t> Pixels() const {
      return {Read.Pixels->Data(), static_cast<size_t>(Read.Width) * Read.Height};
    }
  };
  // The picture of the file; a width given must be the file's, with its height.
  std::shared_ptr<Loaded> Load(const std::string& path, int32_t width = 0, int32_t height = 0) {
    auto loaded = std::make_shared<Loaded>(
        Loaded{pictures::LoadPicture(path, [this] { return stopAsked.load(); })});
    if (width) {
      EXPECT_EQ(loaded->Width(), width);
      EXPECT_EQ(loaded->Height(), height);
    }
    return loaded;
  }

  // The pixels of the file's picture, top row first.
  std::vector<uint32_t> Pixels(const std::string& path) {
    const auto surface = Load(path);
    const std::span<const uint32_t> pixels = surface->Pixels();
    return {pixels.begin(), pixels.end()};
  }

  // Loading the file fails with kInvalidArgument, in words that start with its path and do not
  // name the operation; the words after the path.
  std::string Refusal(const std::string& path) {
    try {
      Load(path);
    } catch (const platform::RuntimeError& error) {
      EXPECT_EQ(error.Number(), platform::status::kInvalidArgument) << error.Description();
      EXPECT_EQ(error.Description().rfind(path + " ", 0), 0u) << error.Description();
      EXPECT_EQ(error.Description().find("LoadPicture"), std::string::npos);
      return error.Description().substr(std::min(error.Description().size(), path.size() + 1));
    }
    ADD_FAILURE() << path << " loaded";
    return {};
  }

  // Loading the file fails: the error's number and its words, with the file's path as
  // "{file}".
  std::string Failure(const std::string& path) {
    try {
      Load(path);
    } catch (const platform::RuntimeError& error) {
      std::string words = error.Description();
      if (const size_t at = words.find(path); at != std::string::npos) {
        words.replace(at, path.size(), "{file}");
      }
      return std::to_string(error.Number()) + ": " + words;
    }
    ADD_FAILURE() << path << " loaded";
    return {};
  }

  // From now on, every load is asked to stop, as a signal asks the program.
  void RequestStop() { stopAsked = true; }

  std::filesystem::path folder;
  std::atomic<bool> stopAsked = false;
};

}  // namespace pictures_test

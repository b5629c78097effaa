// A folder of picture files for the platform tests, and surfaces made from them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "machine.h"

namespace platform_test {

struct PictureFiles : ::testing::Test {
  PictureFiles()
      : folder(std::filesystem::temp_directory_path() /
               ("platform_pictures_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
    draw = machine.Dx().DirectDrawCreate("");
  }
  ~PictureFiles() override { std::filesystem::remove_all(folder); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = (folder / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The surface of the file; a width given must be the file's, with its height.
  std::shared_ptr<platform::Surface> Load(const std::string& path, int32_t width = 0,
                                          int32_t height = 0) {
    platform::SurfaceDesc desc{platform::DDSD_CAPS, platform::DDSCAPS_OFFSCREENPLAIN, width,
                               height, 0, nullptr};
    if (width) desc.Flags |= platform::DDSD_WIDTH | platform::DDSD_HEIGHT;
    return draw->CreateSurfaceFromFile(path, desc);
  }

  // The pixels of the file's surface, top row first.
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
      EXPECT_EQ(error.Description().find("CreateSurfaceFromFile"), std::string::npos);
      return error.Description().substr(std::min(error.Description().size(), path.size() + 1));
    }
    ADD_FAILURE() << path << " loaded";
    return {};
  }

  std::filesystem::path folder;
  Machine machine;
  std::shared_ptr<platform::DirectDraw> draw;
};

}  // namespace platform_test

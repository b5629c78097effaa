// The bitmap writer: SDL reads back exactly the picture that was encoded, whatever the
// row padding, and a failed write leaves nothing behind.
#include "terrain/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sdl_picture.h"

namespace terrain {
namespace {

// Every pixel distinct, so a swapped channel, a flipped row or a skipped pad byte shows.
Image NumberedPicture(int width, int height) {
  Image image(width, height, Rgb{});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.At(x, y) = {static_cast<uint8_t>(10 + x), static_cast<uint8_t>(100 + y),
                        static_cast<uint8_t>(200 + x + y)};
    }
  }
  return image;
}

TEST(BitmapWriter, SdlDecodesEveryRowPaddingToTheSamePixels) {
  // Widths 1 to 4 need 1, 2, 3 and 0 pad bytes a row.
  const struct {
    int width;
    int height;
  } sizes[] = {{1, 1}, {1, 3}, {2, 2}, {3, 4}, {4, 3}, {5, 2}, {7, 5}};
  for (const auto& size : sizes) {
    const Image picture = NumberedPicture(size.width, size.height);
    const std::vector<uint8_t> bytes = EncodeBitmap(picture);
    ASSERT_EQ(bytes.size(),
              kBitmapHeaderBytes + static_cast<size_t>(BitmapRowStride(size.width)) * size.height)
        << size.width << " x " << size.height;
    const std::optional<Image> decoded = testing::DecodeWithSdl(bytes);
    ASSERT_TRUE(decoded.has_value())
        << size.width << " x " << size.height << ": " << SDL_GetError();
    EXPECT_EQ(testing::FirstDifference(picture, *decoded), "")
        << size.width << " x " << size.height;
  }
}

TEST(BitmapWriter, FailsWithoutLeavingAFileWhenTheFolderIsMissing) {
  const auto folder = std::filesystem::temp_directory_path() / "terrain-missing-folder";
  std::filesystem::remove_all(folder);
  const std::string path = (folder / "black.bmp").string();
  EXPECT_THROW(WriteBitmap(NumberedPicture(2, 2), path), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The temporary file beside the output is made afresh: whatever stood at its name, a link
// included, is replaced and never written through.
TEST(BitmapWriter, NeverWritesThroughWhatStandsAtTheTemporaryName) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "terrain-temporary-name";
  fs::remove_all(folder);
  fs::create_directory(folder);
  const fs::path output = folder / "black.bmp";
  const fs::path temporary = folder / "black.bmp.part";
  const fs::path victim = folder / "victim.txt";
  const fs::path missing = folder / "never-made.txt";
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const Image picture = NumberedPicture(3, 2);
  const std::vector<uint8_t> bytes = EncodeBitmap(picture);

  for (const fs::path& target : {victim, missing}) {
    SCOPED_TRACE(target.string());
    std::ofstream(victim) << "precious";
    fs::create_symlink(target, temporary);
    WriteBitmap(picture, output.string());
    EXPECT_EQ(read(victim), "precious");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    EXPECT_EQ(read(output), std::string(bytes.begin(), bytes.end()));
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace terrain

// The bitmap writer: SDL reads back exactly the picture that was encoded, whatever the
// row padding, and a failed write leaves nothing behind.
#include "terrain/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace terrain

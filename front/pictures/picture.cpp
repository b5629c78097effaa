// Terrain pictures: the first bytes say which decoder reads the file.
#include "pictures/picture.h"

#include "pictures/bitmap.h"
#include "pictures/png_file.h"
#include "platform/runtime_error.h"

namespace pictures {

// Stops once the file is recognised, so no pixel memory is allocated here.
PictureSize ReadPictureSize(const std::string& path) {
  platform::ReadableFile file(path);
  return detail::RecognizePicture(file);
}

Picture LoadPicture(const std::string& path, const StopCheck& stop) {
  platform::ReadableFile file(path);
  // The headers are read and checked first; then memory of their size is filled.
  auto filled = [&](int32_t width, int32_t height, auto decode) {
    Picture picture{platform::PixelMemory::Allocate(static_cast<size_t>(width) * height,
                                                    "the picture of " + path + " of " +
                                                        std::to_string(width) + " x " +
                                                        std::to_string(height) + " pixels"),
                    width, height};
    // The picture is still local here, so when decode throws, as it does on a stop, no half-filled
    // picture reaches the caller.
    decode(picture.Pixels->Data());
    return picture;
  };
  if (detail::RecognizePicture(file).Png) {
    detail::PngReader png(file);
    // The lambda may hold png by reference because filled calls it before returning.
    return filled(png.Width(), png.Height(), [&](uint32_t* pixels) { png.Decode(pixels, stop); });
  }
  // Whatever was not recognised as PNG is read as a bitmap. A header that fails its checks throws
  // here, before memory of its claimed size is requested.
  const detail::BitmapHeader header = detail::ReadBitmapHeader(file);
  return filled(header.Width, header.Height,
                [&](uint32_t* pixels) { detail::DecodeBitmap(file, header, pixels, stop); });
}

namespace detail {

// Leaves by throwing, never by returning. DecodeStraight calls it between chunks, so a band
// finishes the chunk in hand before it notices a stop.
void GiveUpLoading(const platform::ReadableFile& file) {
  throw platform::RuntimeError(platform::status::kAborted,
                               file.Path() + " was left unread: the program was asked to stop");
}

}  // namespace detail

}  // namespace pictures

// SDL's bitmap decoder, reading the file through an SDL stream of our own.
#include "platform/bitmap_decoder.h"

#include <SDL.h>

#include <memory>

#include "platform/runtime_error.h"

namespace platform {

namespace {

// An SDL stream over the file, for SDL's decoder.
struct Stream {
  ReadableFile* file;
  uint64_t position;
};

SDL_RWops* OpenStream(ReadableFile& file) {
  SDL_RWops* ops = SDL_AllocRW();
  if (!ops) return nullptr;
  ops->hidden.unknown.data1 = new Stream{&file, 0};
  ops->size = [](SDL_RWops* self) -> Sint64 {
    return static_cast<Sint64>(static_cast<Stream*>(self->hidden.unknown.data1)->file->Size());
  };
  ops->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
    auto* stream = static_cast<Stream*>(self->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0
                        : whence == RW_SEEK_CUR
                            ? static_cast<Sint64>(stream->position)
                            : static_cast<Sint64>(stream->file->Size());
    if (base + offset < 0) return SDL_SetError("seek before the start of the file");
    stream->position = static_cast<uint64_t>(base + offset);
    return static_cast<Sint64>(stream->position);
  };
  ops->read = [](SDL_RWops* self, void* bytes, size_t size, size_t count) -> size_t {
    auto* stream = static_cast<Stream*>(self->hidden.unknown.data1);
    if (size == 0 || count == 0) return 0;
    try {
      const size_t got = stream->file->ReadAt(stream->position, bytes, size * count);
      stream->position += got;
      return got / size;
    } catch (const RuntimeError& error) {
      SDL_SetError("%s", error.Description().c_str());
      return 0;
    }
  };
  ops->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
  ops->close = [](SDL_RWops* self) -> int {
    delete static_cast<Stream*>(self->hidden.unknown.data1);
    SDL_FreeRW(self);
    return 0;
  };
  return ops;
}

// What failed, with SDL's own reason.
BitmapDecoderFailure Failed(const char* what) {
  const std::string reason = SDL_GetError();
  return {std::string(what) + ": " + reason, reason == "Out of memory"};
}

}  // namespace

// SDL decodes the file at its own depth, and the decoded picture is copied, converted, straight
// into the pixels.
std::optional<BitmapDecoderFailure> DecodeBitmapWithSystem(ReadableFile& file, int32_t width,
                                                           int32_t height, uint32_t* pixels) {
  SDL_RWops* stream = OpenStream(file);
  SDL_Surface* loaded = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
  if (!loaded) return Failed("cannot be decoded");
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> source(loaded, SDL_FreeSurface);
  if (loaded->w != width || loaded->h != height) {
    return BitmapDecoderFailure{"decodes to another size than its header says"};
  }
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> target(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4,
                                         SDL_PIXELFORMAT_XRGB8888),
      SDL_FreeSurface);
  if (!target) return Failed("cannot be converted");
  // A plain copy: an alpha channel in the file is no coverage.
  SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
  if (SDL_BlitSurface(loaded, nullptr, target.get(), nullptr) != 0) {
    return Failed("cannot be converted");
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) pixels[i] &= 0x00FFFFFFu;  // the spare byte is 0
  return std::nullopt;
}

}  // namespace platform

#include "platform/render/ImageDecode.h"

#include <cstring>

// Only the PNG and JPEG loaders: the GIF loader of this stb_image version has known faults,
// and adverts need nothing else. The dimension cap makes the decoder itself refuse what
// stbi_info might have let through.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 2048
#include <stb_image.h>

namespace eng {
namespace {

std::shared_ptr<Texture> refuse(std::string* error, const std::string& message) {
  if (error) *error = "image: " + message;
  return nullptr;
}

uint32_t bigEndian16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t bigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Dimensions from a PNG IHDR or a JPEG frame header, read without decoding. The decoder's own
// cap makes stbi_info fail on oversized images without saying why; this names the size.
bool peekDimensions(const uint8_t* b, size_t n, uint32_t& w, uint32_t& h) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 24 && std::memcmp(b, png, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
    w = bigEndian32(b + 16);
    h = bigEndian32(b + 20);
    return true;
  }
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= n) {
    if (b[i] != 0xFF) return false;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length field
      i += 2;
      continue;
    }
    const size_t length = bigEndian16(b + i + 2);
    const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                             marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (i + 9 > n || length < 7) return false;
      h = bigEndian16(b + i + 5);
      w = bigEndian16(b + i + 7);
      return true;
    }
    if (marker == 0xDA || length < 2) return false;  // scan data before any frame header
    i += 2 + length;
  }
  return false;
}

}  // namespace

std::shared_ptr<Texture> decodeImage(const uint8_t* bytes, size_t size, std::string* error) {
  static_assert(kMaxImageSide == STBI_MAX_DIMENSIONS, "decoder cap and checked cap must agree");
  if (bytes == nullptr || size == 0) return refuse(error, "no data");
  if (size > kMaxImageBytes)
    return refuse(error, "too large (" + std::to_string(size) + " bytes, at most " +
                             std::to_string(kMaxImageBytes) + ")");
  if (size >= 4 && std::memcmp(bytes, "GIF8", 4) == 0)
    return refuse(error, "GIF images are not accepted (PNG or JPEG only)");

  uint32_t peekW = 0, peekH = 0;
  if (peekDimensions(bytes, size, peekW, peekH) &&
      (peekW > static_cast<uint32_t>(kMaxImageSide) || peekH > static_cast<uint32_t>(kMaxImageSide)))
    return refuse(error, "dimensions " + std::to_string(peekW) + " x " + std::to_string(peekH) +
                             " exceed " + std::to_string(kMaxImageSide) + " x " +
                             std::to_string(kMaxImageSide));

  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, len, &w, &h, &channels))
    return refuse(error, std::string("not a readable PNG or JPEG (") + stbi_failure_reason() + ")");
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
    return refuse(error, "dimensions " + std::to_string(w) + " x " + std::to_string(h) +
                             " exceed " + std::to_string(kMaxImageSide) + " x " +
                             std::to_string(kMaxImageSide));

  // Rows stay in file order (top first); the renderer's uv convention expects that.
  stbi_set_flip_vertically_on_load(0);
  int dw = 0, dh = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, len, &dw, &dh, &channels, 4);
  if (!pixels)
    return refuse(error, std::string("broken image data (") + stbi_failure_reason() + ")");
  if (dw != w || dh != h) {
    stbi_image_free(pixels);
    return refuse(error, "broken image data (header and pixel data disagree)");
  }

  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  tex->repeat = false;
  stbi_image_free(pixels);
  return tex;
}

}  // namespace eng

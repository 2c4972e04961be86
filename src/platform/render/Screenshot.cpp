/*
 * Turns a tightly packed RGBA buffer into PNG bytes in memory and, on request, puts them on disk.
 * writePng runs encodePng first, so bad dimensions or a failed encode return before any file is
 * touched. stb_image_write is built here without its stdio functions, so its output arrives
 * through a callback and writePng does the file handling.
 */
#include "platform/render/Screenshot.h"

#include <cstdio>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace eng {
namespace {

// Appends to the vector passed as context, so output delivered in several calls still joins up in
// order.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

bool setError(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool encodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& png,
               std::string* error) {
  png.clear();
  if (width <= 0 || height <= 0)
    return setError(error, "png: empty image (" + std::to_string(width) + " x " +
                               std::to_string(height) + ")");
  // Widening before multiplying avoids int overflow; a 2 x 3 image needs exactly 24 bytes.
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return setError(error, "png: " + std::to_string(rgba.size()) + " bytes do not make a " +
                               std::to_string(width) + " x " + std::to_string(height) +
                               " RGBA image");
  if (!stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba.data(), width * 4))
    return setError(error, "png: encoding failed");
  return true;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error) {
  std::vector<uint8_t> png;
  if (!encodePng(rgba, width, height, png, error)) return false;
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return setError(error, "png: cannot create " + temp);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes buffered bytes, so the check below also catches errors that surface only
    // then, such as a full disk.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return setError(error, "png: cannot write " + temp);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return setError(error, "png: cannot replace " + path);
  }
  return true;
}

}  // namespace eng

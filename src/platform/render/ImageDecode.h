// Decoding of PNG and JPEG bytes from untrusted sources (downloaded advert images) into
// textures, with size limits checked before any pixel is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/RenderTypes.h"

namespace eng {

constexpr size_t kMaxImageBytes = 8u * 1024u * 1024u;  // larger downloads are refused unread
constexpr int kMaxImageSide = 2048;                    // per axis; bounds memory at 16 MiB

// RGBA texture from PNG or JPEG bytes, rows top-down as stored. Anything else (GIF included),
// an image over the limits, or broken data: nullptr and a one-line reason in *error.
std::shared_ptr<Texture> decodeImage(const uint8_t* bytes, size_t size, std::string* error);

}  // namespace eng

// PNG encoding of RGBA frames (screenshots, test images).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Encodes top-down RGBA rows as PNG bytes. False (and *error) on a size mismatch.
bool encodePng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& png,
               std::string* error);

// Writes top-down RGBA rows (as RenderBackend::readPixels returns them) to a PNG file. The
// file is written beside the target and renamed over it, so a failed write leaves an existing
// file intact.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error);

}  // namespace eng

// Data files built into the executable.
#pragma once

namespace assets {
const char* localizationJson();
}  // namespace assets

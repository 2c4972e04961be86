// Data files built into the executable.
#pragma once

namespace content {
const char* localizationJson();
}  // namespace content

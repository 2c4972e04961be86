#include "content/ShowcaseParts.h"

namespace content {
// Filled in once the widget toolkit and the audio source land.
void buildShowcaseUi(eng::Scene&) {}
void buildShowcaseSound(eng::Scene&) {}
}  // namespace content

#include "content/Content.h"

namespace content {

void registerAll() {
  static bool done = false;
  if (done) return;
  done = true;
  registerSampleScene();
  registerShowcaseScene();
}

std::string startScene() { return "sample"; }

}  // namespace content

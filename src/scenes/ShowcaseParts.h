// The showcase scene's widget panel and sound (kept apart from its 3D part).
#pragma once

namespace eng {
class Scene;
}

namespace scenes {
void buildShowcaseUi(eng::Scene& s);
void buildShowcaseSound(eng::Scene& s);
}  // namespace scenes

// The garage scenes "level4" and "carselect_new": the showroom with the cars on their
// platforms, the orbit camera, the garage controller with its stats, upgrade, paint and buy
// panels, the wallet, the free-coins page and the desktop's rewarded video.
#pragma once

class MUICarSelect;
class RewardedVideoService;
namespace eng {
class Scene;
}

namespace scenes {

void registerGarageScenes();
// Builds the garage into the scene; returns its controller. `video`: the rewarded video to
// offer instead of the desktop's sponsored break (tests).
MUICarSelect* buildGarage(eng::Scene& s, RewardedVideoService* video = nullptr);

}  // namespace scenes

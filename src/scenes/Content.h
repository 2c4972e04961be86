// The "scene editor" data: registers every scene and template of the game.
#pragma once

#include <string>

class MUIMain;
namespace eng {
class Scene;
}

namespace scenes {

// Registers scenes, templates and resources once per process.
void registerAll();
// The scene the game starts in.
std::string startScene();

// Individual scene groups.
void registerSampleScene();
void registerShowcaseScene();
void registerFlowScenes();
void registerRunScenes();
void registerModeSelectScene();
// The mode and location select screen (what registerModeSelectScene registers).
void buildModeSelect(eng::Scene& s);
void registerMainMenuScene();

// Builds the main menu "level2" into a scene; returns its controller.
MUIMain* buildMainMenu(eng::Scene& s);

}  // namespace scenes

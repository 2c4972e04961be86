// What the window system around the game window will do for it.
#pragma once

struct SDL_Window;

namespace eng {

// Whether asking for fullscreen gets the window fullscreen: on X11 only when a window
// manager that supports fullscreen windows is running (a bare X server such as Xvfb has
// none); elsewhere (Wayland, Android, Windows, macOS) the system does it.
bool windowManagerDoesFullscreen(SDL_Window* window);

}  // namespace eng

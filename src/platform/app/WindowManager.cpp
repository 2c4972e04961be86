#include "platform/app/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>  // the X11 display and window, where SDL has its X11 driver

// Its own file: the X11 headers' names (Display, Window, None, True...) stay out of the rest
// of the engine.
namespace eng {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(REDLINE_HAVE_X11)
// Reading a window that has gone raises an X error; while the check runs it is ignored.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window a window manager names in _NET_SUPPORTING_WM_CHECK on `owner`, or None.
::Window supportingWindow(Display* d, ::Window owner, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window found = None;
  if (XGetWindowProperty(d, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return found;
}

// An EWMH window manager is running (its check window names itself, so a stale property left
// by one that has gone does not count) and says it supports fullscreen windows.
bool x11WindowManagerDoesFullscreen(Display* d, ::Window root) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom supported = XInternAtom(d, "_NET_SUPPORTED", True);
  const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
  if (check == None || supported == None || fullscreen == None) return false;
  const ::Window wm = supportingWindow(d, root, check);
  if (wm == None) return false;
  // The check window may be gone: the error that reading it raises is ignored, not fatal.
  XSync(d, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreXError);
  const bool alive = supportingWindow(d, wm, check) == wm;
  XSync(d, False);
  XSetErrorHandler(previous);
  if (!alive) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
  }
  if (data) XFree(data);
  return found;
}
#endif

}  // namespace

bool windowManagerDoesFullscreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(REDLINE_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* d = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, info.info.x11.window, &attributes)) return false;
    return x11WindowManagerDoesFullscreen(d, attributes.root);
  }
#else
  (void)window;
#endif
  return true;
}

}  // namespace eng

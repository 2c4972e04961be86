/*
 * Maps a car's body style to the names of its engine loop and its horn clip, through two stateless
 * switches that sort the styles into the same four groups.
 */
#include "audio/CarSounds.h"


namespace audio {

using assets::cars::BodyStyle;

const char* engineClipFor(BodyStyle style) {
  switch (style) {
    case BodyStyle::Hatchback:
    case BodyStyle::Sedan:
    case BodyStyle::Wagon: return "engine/small4";
    case BodyStyle::Coupe:
    case BodyStyle::Supercar:
    case BodyStyle::Roadster: return "engine/sporty";
    case BodyStyle::Muscle:
    case BodyStyle::Suv:
    case BodyStyle::Pickup: return "engine/v8";
    case BodyStyle::Van: return "engine/diesel";
  }
  // Reached only by a value that matches no case; it falls back to the small-car loop, so the
  // caller never gets null.
  return "engine/small4";
}

const char* hornClipFor(BodyStyle style) {
  switch (style) {
    case BodyStyle::Hatchback:
    case BodyStyle::Sedan:
    case BodyStyle::Wagon: return "horn/car/1";
    case BodyStyle::Coupe:
    case BodyStyle::Supercar:
    case BodyStyle::Roadster: return "horn/car/2";
    case BodyStyle::Muscle:
    case BodyStyle::Suv:
    case BodyStyle::Pickup: return "horn/minibus/1";
    case BodyStyle::Van: return "horn/minibus/2";
  }
  return "horn/car/1";
}

}  // namespace audio

/*
 * Turns a Level into its complete visual setup and copies that setup into the renderer's
 * environment data. The six looks are built together on the first locationLook call and kept in a
 * function-local static array, so callers share const references that stay valid until static
 * destruction at exit. The array slot is the numeric value of the Level, which ties the slot order
 * in buildLooks to the enum. Only light, fog, sky and disc pass through apply; ground colours,
 * ridge colours and the weather flags have to be read from the LocationLook itself.
 */
#include "assets/scenery/LocationLook.h"

#include "assets/scenery/PropBatch.h"
#include "platform/core/Log.h"

namespace scenery {
namespace {

using eng::Vec3;
using eng::Vec4;

// Lets the directions below be written as rough proportions. The suburb's (-0.35, -1, 0.45) is
// about 1.15 long and becomes roughly (-0.30, -0.87, 0.39). A zero vector must not be passed, as
// it has no length to divide by.
Vec3 unit(Vec3 v) { return glm::normalize(v); }

// A field that a block leaves out keeps its default from the header, so the flags and the ridge
// snow line appear only where a location departs from "off".
std::array<LocationLook, 6> buildLooks() {
  std::array<LocationLook, 6> looks;

  LocationLook& suburb = looks[0];
  suburb.level = Level::SUBURB;
  suburb.name = "SUBURB";
  // Clear blue sky, noon sun high behind the driver's right shoulder.
  suburb.skyTop = Vec3(0.16f, 0.4f, 0.86f);
  suburb.skyHorizon = Vec3(0.7f, 0.83f, 0.96f);
  suburb.skyBottom = Vec3(0.56f, 0.66f, 0.72f);
  // Copied by value, so this has to come after skyHorizon is set; placed earlier it would pick up
  // the default black. The other five blocks depend on the same order.
  suburb.fogColor = suburb.skyHorizon;
  suburb.fogStart = 380.0f;
  suburb.fogEnd = 1280.0f;
  suburb.ambient = Vec3(0.5f, 0.52f, 0.58f);
  suburb.sunDirection = unit(Vec3(-0.35f, -1.0f, 0.45f));
  suburb.sunColor = Vec3(1.0f, 0.97f, 0.9f);
  suburb.sunIntensity = 0.8f;
  suburb.discColor = Vec3(1.0f, 0.97f, 0.86f);
  suburb.discSize = 2.6f;
  suburb.vergeMaterial = mat::kGrass;
  suburb.vergeColor = Vec4(0.4f, 0.68f, 0.28f, 1);
  suburb.shoulderColor = Vec4(0.56f, 0.56f, 0.54f, 1);
  suburb.groundColor = Vec4(0.44f, 0.64f, 0.32f, 1);
  suburb.ridgeLow = Vec4(0.36f, 0.56f, 0.34f, 1);
  suburb.ridgeHigh = Vec4(0.5f, 0.62f, 0.56f, 1);

  LocationLook& desert = looks[1];
  desert.level = Level::DESERT;
  desert.name = "DESERT";
  // Pale hazy sky; the sun ahead and high enough to glare, flat hot light.
  desert.skyTop = Vec3(0.42f, 0.6f, 0.84f);
  desert.skyHorizon = Vec3(0.95f, 0.87f, 0.74f);
  desert.skyBottom = Vec3(0.86f, 0.76f, 0.6f);
  desert.fogColor = desert.skyHorizon;
  desert.fogStart = 260.0f;
  desert.fogEnd = 1180.0f;
  desert.ambient = Vec3(0.62f, 0.55f, 0.47f);
  desert.sunDirection = unit(Vec3(0.3f, -0.42f, -0.86f));
  desert.sunColor = Vec3(1.0f, 0.93f, 0.8f);
  desert.sunIntensity = 0.7f;
  desert.discColor = Vec3(1.0f, 0.96f, 0.86f);
  desert.discSize = 3.2f;
  desert.vergeMaterial = mat::kSand;
  desert.vergeColor = Vec4(0.9f, 0.74f, 0.5f, 1);
  desert.shoulderColor = Vec4(0.74f, 0.66f, 0.54f, 1);
  desert.groundColor = Vec4(0.9f, 0.72f, 0.5f, 1);
  desert.ridgeLow = Vec4(0.82f, 0.5f, 0.34f, 1);
  desert.ridgeHigh = Vec4(0.88f, 0.66f, 0.52f, 1);

  LocationLook& snow = looks[2];
  snow.level = Level::SNOW;
  snow.name = "SNOW";
  snow.snowFalls = true;
  // Grey-blue overcast: a weak pale sun ahead, a strong cool ambient, falling snow in the mist.
  snow.skyTop = Vec3(0.46f, 0.56f, 0.7f);
  snow.skyHorizon = Vec3(0.8f, 0.85f, 0.9f);
  snow.skyBottom = Vec3(0.84f, 0.87f, 0.91f);
  snow.fogColor = snow.skyHorizon;
  snow.fogStart = 160.0f;
  snow.fogEnd = 1050.0f;
  snow.ambient = Vec3(0.58f, 0.63f, 0.72f);
  snow.sunDirection = unit(Vec3(0.3f, -0.5f, -0.82f));
  snow.sunColor = Vec3(0.86f, 0.9f, 1.0f);
  snow.sunIntensity = 0.45f;
  snow.discColor = Vec3(0.95f, 0.96f, 1.0f);
  snow.discSize = 2.0f;
  snow.vergeMaterial = mat::kSnow;
  snow.vergeColor = Vec4(0.95f, 0.97f, 1.0f, 1);
  snow.shoulderColor = Vec4(0.7f, 0.72f, 0.76f, 1);
  snow.groundColor = Vec4(0.93f, 0.95f, 0.99f, 1);
  snow.ridgeLow = Vec4(0.34f, 0.42f, 0.46f, 1);
  snow.ridgeHigh = Vec4(0.5f, 0.56f, 0.62f, 1);
  // The other looks keep the default of -1, which means bare ridges.
  snow.ridgeSnowLine = 120.0f;

  LocationLook& city = looks[3];
  city.level = Level::CITY_NIGHT;
  city.name = "CITY_NIGHT";
  city.night = true;
  city.lightsOn = true;
  // Blue-black sky with a faint city glow on the horizon and a moon ahead.
  city.skyTop = Vec3(0.02f, 0.03f, 0.08f);
  city.skyHorizon = Vec3(0.1f, 0.12f, 0.22f);
  city.skyBottom = Vec3(0.04f, 0.04f, 0.06f);
  city.fogColor = city.skyHorizon;
  city.fogStart = 220.0f;
  city.fogEnd = 1150.0f;
  city.ambient = Vec3(0.17f, 0.19f, 0.29f);
  city.sunDirection = unit(Vec3(0.35f, -0.4f, -0.85f));
  city.sunColor = Vec3(0.55f, 0.62f, 0.85f);
  city.sunIntensity = 0.25f;
  city.discColor = Vec3(0.92f, 0.94f, 1.0f);
  city.discSize = 1.6f;
  city.vergeMaterial = mat::kConcrete;
  city.vergeColor = Vec4(0.46f, 0.46f, 0.5f, 1);
  city.shoulderColor = Vec4(0.36f, 0.36f, 0.38f, 1);
  city.groundColor = Vec4(0.3f, 0.3f, 0.33f, 1);
  city.ridgeLow = Vec4(0.1f, 0.11f, 0.16f, 1);
  city.ridgeHigh = Vec4(0.14f, 0.15f, 0.22f, 1);

  LocationLook& rainy = looks[4];
  rainy.level = Level::RAINY;
  rainy.name = "RAINY";
  rainy.rain = true;
  // Separate from night, which stays false here: code that lights lamps must test lightsOn, or
  // rain would leave them dark.
  rainy.lightsOn = true;
  // Slate sky, mist, no sun: the lamps are on in the gloom.
  rainy.skyTop = Vec3(0.24f, 0.27f, 0.32f);
  rainy.skyHorizon = Vec3(0.5f, 0.53f, 0.57f);
  rainy.skyBottom = Vec3(0.3f, 0.32f, 0.35f);
  rainy.fogColor = rainy.skyHorizon;
  rainy.fogStart = 90.0f;
  rainy.fogEnd = 1020.0f;
  rainy.ambient = Vec3(0.4f, 0.43f, 0.48f);
  rainy.sunDirection = unit(Vec3(-0.2f, -1.0f, 0.3f));
  rainy.sunColor = Vec3(0.7f, 0.74f, 0.8f);
  rainy.sunIntensity = 0.35f;
  // Zero switches the disc off, so discColor is left at its default. The direction is still filled
  // in by the loop at the end.
  rainy.discSize = 0.0f;
  rainy.vergeMaterial = mat::kGrass;
  rainy.vergeColor = Vec4(0.28f, 0.46f, 0.26f, 1);
  rainy.shoulderColor = Vec4(0.34f, 0.35f, 0.36f, 1);
  rainy.groundColor = Vec4(0.3f, 0.44f, 0.28f, 1);
  rainy.ridgeLow = Vec4(0.26f, 0.34f, 0.3f, 1);
  rainy.ridgeHigh = Vec4(0.36f, 0.4f, 0.42f, 1);

  LocationLook& autumn = looks[5];
  autumn.level = Level::AUTUMN;
  autumn.name = "AUTUMN";
  // Low golden sun ahead on the left: warm rim light and long shading across the trees.
  autumn.skyTop = Vec3(0.28f, 0.44f, 0.76f);
  autumn.skyHorizon = Vec3(0.98f, 0.8f, 0.56f);
  autumn.skyBottom = Vec3(0.7f, 0.58f, 0.44f);
  autumn.fogColor = autumn.skyHorizon;
  autumn.fogStart = 320.0f;
  autumn.fogEnd = 1250.0f;
  autumn.ambient = Vec3(0.48f, 0.43f, 0.4f);
  // The vector is already about 1 long, so its y of -0.2 puts the light some 11.6 degrees below
  // horizontal, against about 60 degrees for the suburb. Negated, it places the disc at about
  // (-0.50, 0.20, 0.84), low over the horizon.
  autumn.sunDirection = unit(Vec3(0.5f, -0.2f, -0.84f));
  autumn.sunColor = Vec3(1.0f, 0.78f, 0.5f);
  autumn.sunIntensity = 0.95f;
  autumn.discColor = Vec3(1.0f, 0.86f, 0.6f);
  autumn.discSize = 3.0f;
  autumn.vergeMaterial = mat::kGrass;
  autumn.vergeColor = Vec4(0.6f, 0.6f, 0.28f, 1);
  autumn.shoulderColor = Vec4(0.55f, 0.52f, 0.48f, 1);
  autumn.groundColor = Vec4(0.62f, 0.58f, 0.3f, 1);
  autumn.ridgeLow = Vec4(0.62f, 0.42f, 0.26f, 1);
  autumn.ridgeHigh = Vec4(0.7f, 0.56f, 0.46f, 1);

  // The disc sits where the light comes from.
  for (LocationLook& l : looks) l.discDirection = -l.sunDirection;
  return looks;
}

}  // namespace

// Overwrites the fields listed here and leaves anything else in env as it was, so it can be used
// on an environment that is already in use.
void LocationLook::apply(eng::EnvironmentData& env) const {
  env.ambient = ambient;
  env.sunDirection = sunDirection;
  env.sunColor = sunColor;
  env.sunIntensity = sunIntensity;
  env.fogEnabled = true;
  env.fogColor = fogColor;
  env.fogStart = fogStart;
  env.fogEnd = fogEnd;
  env.skyEnabled = true;
  env.skyTop = skyTop;
  env.skyHorizon = skyHorizon;
  env.skyBottom = skyBottom;
  env.skyDiscDirection = discDirection;
  env.skyDiscColor = discColor;
  env.skyDiscSize = discSize;
  // Clears a flash in progress; a caller that wants one must set it after this call.
  env.flash = 0.0f;
}

// Starts from a default-constructed EnvironmentData, so fields that apply does not write hold
// their defaults.
eng::EnvironmentData LocationLook::environment() const {
  eng::EnvironmentData env;
  apply(env);
  return env;
}

const std::array<Level, 6>& allLevels() {
  static const std::array<Level, 6> levels = {Level::SUBURB,     Level::DESERT, Level::SNOW,
                                              Level::CITY_NIGHT, Level::RAINY,  Level::AUTUMN};
  return levels;
}

const LocationLook& locationLook(Level level) {
  // Initialised once, on the first call, and thread-safe under the language rules for local
  // statics. Later calls cost a range check and an index.
  static const std::array<LocationLook, 6> looks = buildLooks();
  const int i = static_cast<int>(level);
  // The signed cast lets one test catch both ends: -1 and 6 are each logged and answered with slot
  // 0. The log line is written on every such call, so a bad value used once per frame fills the
  // log.
  if (i < 0 || i >= static_cast<int>(looks.size())) {
    eng::log::error("scenery: no look for location " + std::to_string(i) + "; using SUBURB");
    return looks[0];
  }
  return looks[static_cast<size_t>(i)];
}

}  // namespace scenery

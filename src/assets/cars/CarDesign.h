// The player car catalogue as the model builder sees it: one design per car key (the car id
// written in decimal, or "_daily1" for the daily-bonus car). A design is a body style plus the
// proportions, accessories, factory colours and driving feel of one model.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace assets::cars {

enum class BodyStyle {
  Hatchback,  // short, tall, steep hatch
  Sedan,      // three boxes
  Wagon,      // sedan with the roof carried to the tail
  Coupe,      // low two-door fastback
  Muscle,     // long bonnet, short deck, wide haunches
  Suv,        // tall, boxy, black cladding
  Pickup,     // cab and open bed
  Supercar,   // very low, cab forward, long engine cover
  Roadster,   // open two-seater
  Van,        // one-box people carrier
};

enum class Spoiler { None, Lip, Ducktail, Roof, Wing, BigWing };
enum class TailLamps { Blocks, Bar, Round, Vertical };

struct CarDesign {
  std::string key;  // "12", "_daily1"
  int id = -1;      // -1 for the daily car
  std::string name;
  BodyStyle style = BodyStyle::Sedan;

  // Size. Every player car is 12.4 wide (half width 6.2: body sides at bodyHalfWidth, mirrors
  // reach halfWidth) with its front 17.2 ahead of its origin, so that every car sits the same
  // way on the road and in the lanes.
  float halfWidth = 6.2f;
  float frontLength = 17.2f;
  float length = 34.0f;
  float heightScale = 1.0f;  // roof height relative to the style's
  float rideDrop = 0.0f;     // lowered (positive) or lifted (negative) body, in units
  float wheelRadius = 0.0f;  // 0: the style's
  int rimSpokes = 5;
  float rimShade = 0.85f;  // brightness of the rim face (dark rims read sporty)

  // Accessories.
  Spoiler spoiler = Spoiler::None;
  TailLamps tailLamps = TailLamps::Blocks;
  bool stripes = false;      // dark stripes over bonnet, roof and boot
  bool twoToneRoof = false;  // black roof
  bool hoodScoop = false;
  bool roofRails = false;
  bool roofScoop = false;
  bool mudFlaps = false;
  bool fogLamps = false;
  bool bullBar = false;
  bool spareWheel = false;
  bool lightBar = false;  // police siren bar
  int exhausts = 2;       // 1 or 2 tailpipe anchors (four pipes look like two pairs)
  bool centreExhaust = false;

  // Factory colours (r g b a); the garage repaints body, wheels and glass.
  eng::Vec4 paint{0.8f, 0.1f, 0.1f, 1.0f};
  eng::Vec4 glassTint{0.16f, 0.2f, 0.26f, 1.0f};
  eng::Vec4 wheelPaint{0.82f, 0.83f, 0.86f, 1.0f};

  // Driving feel handed to the car's mover.
  float powerConstant = 1.0f;
  bool hasBlowOff = false;
  float extraCameraDistance = 0.0f;
  float defaultOneEgiklik = 0.0f;
  float engineVolume = 0.5f;
  float extraPitch = 0.0f;
  float hornPitch = 1.0f;
  float oneArkayaYatmaAcisi = 3.15f;
  float yanaYatmaKatsayisi = 4.0f;
};

// Every player car (ids in catalogue order, then the daily car).
const std::vector<CarDesign>& allDesigns();
// The design for a car key, or nullptr.
const CarDesign* findDesign(const std::string& key);
// Ids of the player cars that can be bought and driven (the daily car has no id).
std::vector<int> playerCarIds();

inline constexpr const char* DAILY_CAR_KEY = "_daily1";
inline constexpr int POLICE_CAR_ID = 26;
// Livery variants of the police car (its material numbers).
inline constexpr int POLICE_LIVERIES = 3;

}  // namespace assets::cars

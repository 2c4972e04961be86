#include "assets/cars/GetawayCars.h"

namespace assets::cars {
namespace {

using eng::Vec4;

Vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Dark glass on every suspect: nobody sees who drives.
const Vec4 BLACKED_OUT{0.05f, 0.06f, 0.07f, 1.0f};

CarDesign suspect(int n, const char* name, BodyStyle style, Vec4 paint, float length) {
  CarDesign d;
  d.key = "ai" + std::to_string(n);
  d.id = -1;  // not in the garage
  d.name = name;
  d.style = style;
  d.paint = paint;
  d.length = length;
  d.glassTint = BLACKED_OUT;
  d.wheelPaint = rgb(0.16f, 0.16f, 0.17f);
  d.rimShade = 0.4f;
  d.engineVolume = 0.6f;
  return d;
}

std::vector<CarDesign> build() {
  std::vector<CarDesign> v;
  {
    // A matte-black muscle car with a bull bar: the classic getaway car.
    CarDesign d = suspect(0, "Nightjar", BodyStyle::Muscle, rgb(0.06f, 0.06f, 0.07f), 35.0f);
    d.tailLamps = TailLamps::Bar;
    d.spoiler = Spoiler::Ducktail;
    d.hoodScoop = true;
    d.bullBar = true;
    d.stripes = true;
    d.extraPitch = -0.14f;
    v.push_back(d);
  }
  {
    // A deep purple coupe on a lowered body and a big wing.
    CarDesign d = suspect(1, "Viper Run", BodyStyle::Coupe, rgb(0.28f, 0.05f, 0.36f), 33.0f);
    d.tailLamps = TailLamps::Bar;
    d.spoiler = Spoiler::BigWing;
    d.rideDrop = 0.4f;
    d.twoToneRoof = true;
    d.hasBlowOff = true;
    d.extraPitch = 0.06f;
    v.push_back(d);
  }
  {
    // A gunmetal SUV with fog lamps and a black roof, built for ramming through.
    CarDesign d = suspect(2, "Bruiser", BodyStyle::Suv, rgb(0.24f, 0.26f, 0.28f), 34.0f);
    d.tailLamps = TailLamps::Vertical;
    d.bullBar = true;
    d.fogLamps = true;
    d.twoToneRoof = true;
    d.extraCameraDistance = 3.0f;
    d.yanaYatmaKatsayisi = 4.8f;
    d.extraPitch = -0.08f;
    v.push_back(d);
  }
  {
    // A bottle-green supercar: the fastest thing on the road, and it knows it.
    CarDesign d = suspect(3, "Emerald Heist", BodyStyle::Supercar, rgb(0.03f, 0.24f, 0.12f), 34.0f);
    d.tailLamps = TailLamps::Round;
    d.spoiler = Spoiler::Wing;
    d.centreExhaust = true;
    d.powerConstant = 1.05f;
    d.hasBlowOff = true;
    d.extraPitch = 0.12f;
    d.yanaYatmaKatsayisi = 3.4f;
    d.oneArkayaYatmaAcisi = 2.6f;
    v.push_back(d);
  }
  {
    // A charcoal sedan with a roof scoop and a lowered body: a sleeper.
    CarDesign d = suspect(4, "Ember", BodyStyle::Sedan, rgb(0.13f, 0.12f, 0.12f), 34.0f);
    d.tailLamps = TailLamps::Blocks;
    d.spoiler = Spoiler::Lip;
    d.roofScoop = true;
    d.stripes = true;
    d.rideDrop = 0.25f;
    v.push_back(d);
  }
  return v;
}

}  // namespace

const std::vector<CarDesign>& suspectDesigns() {
  static const std::vector<CarDesign> designs = build();
  return designs;
}

}  // namespace assets::cars

// The catalogue of player car models: ten body styles, each in a few trims. A trim changes
// proportions, accessories and colours, so that neighbours in the garage never look alike.
#include <string>

#include "assets/cars/CarDesign.h"

namespace assets::cars {
namespace {

using eng::Vec4;

// Alpha is fixed at 1, so a catalogue colour states red, green and blue and comes out opaque.
Vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Starts from the CarDesign defaults, fills in the identity and paint, then lets the style
// overwrite the fields in which it differs. The key is the id in decimal, so id 12 is found under
// "12". A trim has to be written after this call: its assignments replace the style's values and
// are not added to them.
CarDesign base(int id, const char* name, BodyStyle style, Vec4 paint) {
  CarDesign d;
  d.id = id;
  d.key = std::to_string(id);
  d.name = name;
  d.style = style;
  d.paint = paint;
  // There is no default case. A field that a style leaves out keeps its CarDesign value, so a
  // wagon has 5 rim spokes and 2 exhausts without saying so. A style added to the enum needs its
  // own case, or its cars come out with the sedan's length and lamps.
  switch (style) {
    case BodyStyle::Hatchback:
      d.length = 30.0f;
      d.tailLamps = TailLamps::Vertical;
      d.exhausts = 1;
      d.yanaYatmaKatsayisi = 4.4f;
      break;
    case BodyStyle::Sedan:
      // Both sedan values equal the CarDesign defaults; they are spelled out so that a change of
      // those defaults leaves the sedans alone.
      d.length = 34.0f;
      d.tailLamps = TailLamps::Blocks;
      break;
    case BodyStyle::Wagon:
      d.length = 34.5f;
      d.tailLamps = TailLamps::Vertical;
      d.roofRails = true;
      break;
    case BodyStyle::Coupe:
      d.length = 33.0f;
      d.tailLamps = TailLamps::Bar;
      d.spoiler = Spoiler::Lip;
      d.rimSpokes = 6;
      d.extraPitch = 0.05f;
      break;
    case BodyStyle::Muscle:
      d.length = 35.0f;
      d.tailLamps = TailLamps::Bar;
      d.spoiler = Spoiler::Ducktail;
      d.hoodScoop = true;
      d.rimSpokes = 5;
      d.rimShade = 0.55f;
      d.engineVolume = 0.6f;
      // Muscle and supercar mark the two ends of this offset, -0.12 and 0.12; the other styles and
      // the trims stay between them.
      d.extraPitch = -0.12f;
      d.hornPitch = 0.9f;
      break;
    case BodyStyle::Suv:
      d.length = 34.0f;
      d.tailLamps = TailLamps::Vertical;
      d.roofRails = true;
      d.rimSpokes = 6;
      // The tall bodies ask for extra distance: 3 for Suv and Pickup, 4 for Van. The other styles
      // keep 0, and no trim changes it.
      d.extraCameraDistance = 3.0f;
      d.yanaYatmaKatsayisi = 4.8f;
      d.extraPitch = -0.06f;
      d.hornPitch = 0.92f;
      break;
    case BodyStyle::Pickup:
      d.length = 36.0f;
      d.tailLamps = TailLamps::Vertical;
      d.exhausts = 1;
      d.rimSpokes = 6;
      d.extraCameraDistance = 3.0f;
      d.yanaYatmaKatsayisi = 4.8f;
      d.extraPitch = -0.1f;
      d.hornPitch = 0.88f;
      break;
    case BodyStyle::Supercar:
      d.length = 34.0f;
      d.tailLamps = TailLamps::Round;
      d.spoiler = Spoiler::Wing;
      d.centreExhaust = true;
      d.rimSpokes = 10;
      d.rimShade = 0.35f;
      // The one style that raises power above 1. A supercar trim that sets its own figure replaces
      // this one: Venom ends at 1.08, not 1.05 times 1.08, while Phantom sets none and keeps 1.05.
      d.powerConstant = 1.05f;
      d.hasBlowOff = true;
      d.engineVolume = 0.6f;
      d.extraPitch = 0.12f;
      // Below the default of 4, where the hatchback, Suv, pickup and van go above it, up to 5 for
      // the van.
      d.yanaYatmaKatsayisi = 3.4f;
      d.oneArkayaYatmaAcisi = 2.6f;
      break;
    case BodyStyle::Roadster:
      d.length = 31.0f;
      d.tailLamps = TailLamps::Round;
      d.rimSpokes = 7;
      d.extraPitch = 0.08f;
      break;
    case BodyStyle::Van:
      d.length = 34.0f;
      d.tailLamps = TailLamps::Vertical;
      d.exhausts = 1;
      d.rimSpokes = 8;
      d.extraCameraDistance = 4.0f;
      d.yanaYatmaKatsayisi = 5.0f;
      d.extraPitch = -0.04f;
      break;
  }
  return d;
}

// The order of the add calls is the order in which allDesigns() and playerCarIds() list the cars.
// Ids run from 0 to 35 without a gap, and the daily car comes last with -1. Each id must be used
// once, since the key is made from it and findDesign() stops at the first match.
std::vector<CarDesign> build() {
  std::vector<CarDesign> v;
  // Takes the design by value: a trim block hands over a copy of its local, and the one-line
  // entries pass the result of base() straight in.
  auto add = [&v](CarDesign d) { v.push_back(std::move(d)); };
  {
    CarDesign d = base(0, "Pico", BodyStyle::Hatchback, rgb(0.85f, 0.12f, 0.1f));
    add(d);
  }
  add(base(1, "Metro", BodyStyle::Sedan, rgb(0.55f, 0.62f, 0.72f)));
  add(base(2, "Vento", BodyStyle::Coupe, rgb(0.95f, 0.75f, 0.1f)));
  add(base(3, "Tourer", BodyStyle::Wagon, rgb(0.18f, 0.45f, 0.3f)));
  add(base(4, "Hauler", BodyStyle::Pickup, rgb(0.9f, 0.45f, 0.1f)));
  add(base(5, "Ridge", BodyStyle::Suv, rgb(0.2f, 0.32f, 0.22f)));
  {
    CarDesign d = base(6, "Brawler", BodyStyle::Muscle, rgb(0.75f, 0.06f, 0.08f));
    d.stripes = true;
    add(d);
  }
  {
    CarDesign d = base(7, "Gravel", BodyStyle::Hatchback, rgb(0.1f, 0.3f, 0.75f));
    d.spoiler = Spoiler::Wing;
    d.roofScoop = true;
    d.mudFlaps = true;
    d.fogLamps = true;
    d.stripes = true;
    d.rideDrop = -0.3f;
    d.rimSpokes = 6;
    d.rimShade = 0.95f;
    d.hasBlowOff = true;
    d.extraPitch = 0.1f;
    add(d);
  }
  add(base(8, "Breeze", BodyStyle::Roadster, rgb(0.35f, 0.65f, 0.9f)));
  add(base(9, "Familia", BodyStyle::Van, rgb(0.92f, 0.92f, 0.9f)));
  add(base(10, "Apex", BodyStyle::Supercar, rgb(0.98f, 0.45f, 0.05f)));
  {
    CarDesign d = base(11, "Metro S", BodyStyle::Sedan, rgb(0.12f, 0.12f, 0.14f));
    d.spoiler = Spoiler::Lip;
    d.rideDrop = 0.35f;
    d.rimShade = 0.5f;
    d.rimSpokes = 10;
    // Replaces the sedan's Blocks; the length of 34 and the two exhausts still come from the style
    // and the defaults.
    d.tailLamps = TailLamps::Bar;
    d.extraPitch = 0.06f;
    add(d);
  }
  {
    CarDesign d = base(12, "Grand", BodyStyle::Coupe, rgb(0.55f, 0.05f, 0.1f));
    d.length = 35.0f;
    d.tailLamps = TailLamps::Round;
    // The coupe style has already fitted a Lip, so a bare tail must be asked for. The length of 35
    // likewise replaces the style's 33.
    d.spoiler = Spoiler::None;
    d.rimSpokes = 7;
    d.powerConstant = 1.02f;
    add(d);
  }
  {
    CarDesign d = base(13, "Pico R", BodyStyle::Hatchback, rgb(0.95f, 0.95f, 0.95f));
    d.spoiler = Spoiler::Roof;
    d.stripes = true;
    d.rideDrop = 0.3f;
    d.rimShade = 0.4f;
    // The hatchback style sets one exhaust, so the pair has to be restored here; Sirocco does the
    // same.
    d.exhausts = 2;
    d.centreExhaust = true;
    d.hasBlowOff = true;
    add(d);
  }
  {
    CarDesign d = base(14, "Ridge X", BodyStyle::Suv, rgb(0.85f, 0.78f, 0.55f));
    d.bullBar = true;
    d.spareWheel = true;
    d.fogLamps = true;
    d.rideDrop = -0.6f;
    // Three designs set a radius: 3.15 here, 3.2 on Hauler 4x4 and 2.7 on Tourer Trail. All three
    // also lift the body with a negative rideDrop. The rest leave 0 and get the wheel of their
    // style.
    d.wheelRadius = 3.15f;
    d.rimShade = 0.45f;
    add(d);
  }
  {
    CarDesign d = base(15, "Stallion", BodyStyle::Muscle, rgb(0.1f, 0.35f, 0.2f));
    d.twoToneRoof = true;
    d.spoiler = Spoiler::Wing;
    // Takes off the scoop that the muscle style switches on; without this line the car would keep
    // it.
    d.hoodScoop = false;
    d.rimShade = 0.85f;
    add(d);
  }
  {
    CarDesign d = base(16, "Venom", BodyStyle::Supercar, rgb(0.45f, 0.85f, 0.1f));
    d.spoiler = Spoiler::BigWing;
    d.tailLamps = TailLamps::Bar;
    d.stripes = true;
    d.powerConstant = 1.08f;
    add(d);
  }
  {
    CarDesign d = base(17, "Tourer GT", BodyStyle::Wagon, rgb(0.15f, 0.18f, 0.35f));
    d.spoiler = Spoiler::Roof;
    d.rideDrop = 0.3f;
    d.rimShade = 0.45f;
    // The wagon style adds rails, so a trim with a plain roof has to clear them. Summit does the
    // same for the Suv style.
    d.roofRails = false;
    d.tailLamps = TailLamps::Bar;
    add(d);
  }
  {
    CarDesign d = base(18, "Hauler 4x4", BodyStyle::Pickup, rgb(0.7f, 0.1f, 0.1f));
    d.rideDrop = -0.8f;
    d.wheelRadius = 3.2f;
    d.bullBar = true;
    d.fogLamps = true;
    d.roofRails = true;
    d.rimShade = 0.4f;
    d.exhausts = 2;
    add(d);
  }
  {
    CarDesign d = base(19, "Breeze V8", BodyStyle::Roadster, rgb(0.1f, 0.1f, 0.12f));
    d.stripes = true;
    d.spoiler = Spoiler::Ducktail;
    d.rimShade = 0.9f;
    d.length = 32.0f;
    d.hasBlowOff = true;
    add(d);
  }
  {
    CarDesign d = base(20, "Sirocco", BodyStyle::Hatchback, rgb(0.1f, 0.55f, 0.6f));
    d.length = 32.0f;
    // Relative to the hatchback's roof: 0.9 makes it a tenth lower, while the body grows from the
    // style's 30 to 32.
    d.heightScale = 0.9f;
    d.rideDrop = 0.25f;
    d.spoiler = Spoiler::Roof;
    d.tailLamps = TailLamps::Bar;
    d.rimSpokes = 10;
    d.exhausts = 2;
    add(d);
  }
  {
    CarDesign d = base(21, "Regent", BodyStyle::Sedan, rgb(0.08f, 0.08f, 0.1f));
    d.length = 36.0f;
    d.heightScale = 1.03f;
    d.rimSpokes = 8;
    d.tailLamps = TailLamps::Bar;
    // The lowest engine volume in the catalogue: the default is 0.5, and the muscle cars and
    // supercars use 0.6.
    d.engineVolume = 0.4f;
    d.hornPitch = 0.95f;
    add(d);
  }
  {
    // Built on the sedan, unlike Gravel, which is a hatchback. It therefore keeps two exhausts and
    // block lamps, and the rally parts are listed again because nothing carries over from one
    // design to another.
    CarDesign d = base(22, "Gravel Evo", BodyStyle::Sedan, rgb(0.95f, 0.85f, 0.1f));
    d.spoiler = Spoiler::BigWing;
    d.hoodScoop = true;
    d.mudFlaps = true;
    d.fogLamps = true;
    d.stripes = true;
    d.rideDrop = -0.3f;
    d.rimShade = 0.95f;
    d.hasBlowOff = true;
    add(d);
  }
  {
    CarDesign d = base(23, "Vento RS", BodyStyle::Coupe, rgb(0.85f, 0.87f, 0.9f));
    d.spoiler = Spoiler::Wing;
    d.twoToneRoof = true;
    d.rideDrop = 0.3f;
    d.rimShade = 0.35f;
    d.hasBlowOff = true;
    add(d);
  }
  {
    CarDesign d = base(24, "Shuttle", BodyStyle::Van, rgb(0.3f, 0.3f, 0.34f));
    d.roofRails = true;
    d.twoToneRoof = true;
    d.rimShade = 0.5f;
    add(d);
  }
  {
    CarDesign d = base(25, "Charger", BodyStyle::Muscle, rgb(0.95f, 0.6f, 0.05f));
    d.stripes = true;
    d.twoToneRoof = true;
    d.spoiler = Spoiler::Wing;
    add(d);
  }
  {
    // The police car: a sedan with a siren bar and a push bar; its paint comes from its
    // livery materials.
    CarDesign d = base(POLICE_CAR_ID, "Interceptor", BodyStyle::Sedan, rgb(0.95f, 0.95f, 0.95f));
    // This flag, not the id, makes registerCarMaterials() add the livery materials. A second
    // design with a light bar would get a set of its own under its own key.
    d.lightBar = true;
    d.bullBar = true;
    d.rimShade = 0.35f;
    d.rimSpokes = 6;
    d.powerConstant = 1.03f;
    d.hornPitch = 1.05f;
    add(d);
  }
  {
    CarDesign d = base(27, "Phantom", BodyStyle::Supercar, rgb(0.1f, 0.1f, 0.12f));
    d.spoiler = Spoiler::Lip;
    d.tailLamps = TailLamps::Bar;
    d.rimShade = 0.9f;
    add(d);
  }
  {
    CarDesign d = base(28, "Summit", BodyStyle::Suv, rgb(0.6f, 0.08f, 0.1f));
    d.heightScale = 0.94f;
    d.rideDrop = 0.2f;
    d.spoiler = Spoiler::Roof;
    d.rimShade = 0.9f;
    d.roofRails = false;
    d.tailLamps = TailLamps::Bar;
    add(d);
  }
  {
    CarDesign d = base(29, "Pico Cabrio", BodyStyle::Roadster, rgb(0.95f, 0.55f, 0.65f));
    d.length = 30.0f;
    // Blocks is the struct's default, but the roadster style has already put Round over it.
    d.tailLamps = TailLamps::Blocks;
    add(d);
  }
  {
    // The premium car.
    CarDesign d = base(30, "Zenith", BodyStyle::Supercar, rgb(0.1f, 0.35f, 0.9f));
    d.spoiler = Spoiler::BigWing;
    d.stripes = true;
    d.rimShade = 0.95f;
    // The highest power figure in the catalogue, ahead of Venom's 1.08.
    d.powerConstant = 1.1f;
    add(d);
  }
  {
    CarDesign d = base(31, "Metro Taxi", BodyStyle::Sedan, rgb(0.98f, 0.78f, 0.1f));
    d.twoToneRoof = true;
    d.rimShade = 0.7f;
    add(d);
  }
  {
    CarDesign d = base(32, "Tourer Trail", BodyStyle::Wagon, rgb(0.45f, 0.3f, 0.2f));
    d.rideDrop = -0.5f;
    d.mudFlaps = true;
    d.fogLamps = true;
    d.wheelRadius = 2.7f;
    add(d);
  }
  {
    CarDesign d = base(33, "Hauler Sport", BodyStyle::Pickup, rgb(0.1f, 0.1f, 0.12f));
    d.rideDrop = 0.4f;
    d.stripes = true;
    d.rimShade = 0.9f;
    d.tailLamps = TailLamps::Bar;
    d.spoiler = Spoiler::Lip;
    add(d);
  }
  {
    CarDesign d = base(34, "Vento Targa", BodyStyle::Roadster, rgb(0.75f, 0.05f, 0.05f));
    d.length = 33.0f;
    d.spoiler = Spoiler::Wing;
    d.tailLamps = TailLamps::Bar;
    d.rimShade = 0.35f;
    d.rimSpokes = 10;
    d.hasBlowOff = true;
    add(d);
  }
  {
    CarDesign d = base(35, "Brawler SS", BodyStyle::Muscle, rgb(0.15f, 0.25f, 0.6f));
    d.stripes = true;
    d.hoodScoop = true;
    d.spoiler = Spoiler::Wing;
    d.rideDrop = 0.25f;
    d.powerConstant = 1.04f;
    add(d);
  }
  {
    // The daily-bonus car: shown with its own colours, never repainted.
    CarDesign d = base(-1, "Daily Gold", BodyStyle::Coupe, rgb(0.85f, 0.65f, 0.2f));
    // base() has just made the key "-1" from the id. It must be replaced, or
    // findDesign(DAILY_CAR_KEY) would return nullptr.
    d.key = DAILY_CAR_KEY;
    d.length = 34.5f;
    d.stripes = true;
    d.spoiler = Spoiler::Wing;
    d.rimShade = 0.3f;
    // The one design with its own wheel colour; the others keep the light default and vary the
    // rims through rimShade.
    d.wheelPaint = rgb(0.2f, 0.2f, 0.22f);
    d.tailLamps = TailLamps::Round;
    add(d);
  }
  return v;
}

}  // namespace

// The list is built on the first call and kept for the rest of the run. It is const and never
// grows afterwards, so references and pointers to its entries stay valid.
const std::vector<CarDesign>& allDesigns() {
  static const std::vector<CarDesign> designs = build();
  return designs;
}

// Compares keys as exact text, one design after another: "26" finds the police car, "026" finds
// nothing and gives nullptr. The result points into the shared list, so the caller must not delete
// it.
const CarDesign* findDesign(const std::string& key) {
  for (const CarDesign& d : allDesigns())
    if (d.key == key) return &d;
  return nullptr;
}

// Builds a new vector on each call, in catalogue order. The test on the sign drops the daily car
// alone, so the result is 0 to 35 and includes the police car's 26.
std::vector<int> playerCarIds() {
  std::vector<int> ids;
  for (const CarDesign& d : allDesigns())
    if (d.id >= 0) ids.push_back(d.id);
  return ids;
}

}  // namespace assets::cars

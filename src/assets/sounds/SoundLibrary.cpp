/*
 * Ties clip names to the functions that synthesize them and keeps the clips already built. One
 * static table holds name, loop flag and maker, and name lookup, family matching and the catalogue
 * all read it. A request finds its row, then under the mutex returns the stored clip or renders,
 * wraps and stores a new one. renderClip() uses the same table but bypasses the stored clips.
 */
#include "assets/sounds/SoundLibrary.h"

#include <algorithm>
#include <cctype>

#include "assets/sounds/Recipes.h"
#include "platform/core/Log.h"

namespace assets::sounds {
namespace {

using namespace recipes;

// The maker is a plain function pointer, so a row's lambda can't capture anything. Filling the
// table renders nothing; samples are made only when make is called.
struct Recipe {
  ClipEntry entry;
  Buffer (*make)();
};

// Row order shows outside: group() and catalogue() follow it, so numbered members must stay
// ascending. Names must be unique, since find() stops at the first match and the maker of a second
// row would never run.
const std::vector<Recipe>& recipeTable() {
  // Never destroyed: the background renders may still read it while the process exits.
  static const std::vector<Recipe>& table = *new std::vector<Recipe>{
      {{"engine/small4", true}, [] { return engine(EngineKind::Small4); }},
      {{"engine/sporty", true}, [] { return engine(EngineKind::Sporty); }},
      {{"engine/v8", true}, [] { return engine(EngineKind::V8); }},
      {{"engine/diesel", true}, [] { return engine(EngineKind::Diesel); }},
      {{"blowoff", false}, [] { return blowoff(); }},
      {{"backfire", false}, [] { return backfire(); }},
      {{"skid/1", false}, [] { return skid(1); }},
      {{"skid/2", false}, [] { return skid(2); }},
      {{"skid/3", false}, [] { return skid(3); }},
      {{"crash/1", false}, [] { return crash(1); }},
      {{"crash/2", false}, [] { return crash(2); }},
      {{"crash/3", false}, [] { return crash(3); }},
      {{"hit/1", false}, [] { return hit(1); }},
      {{"hit/2", false}, [] { return hit(2); }},
      {{"hit/3", false}, [] { return hit(3); }},
      {{"hit/4", false}, [] { return hit(4); }},
      {{"horn/car/1", true}, [] { return horn(HornFamily::Car, 1); }},
      {{"horn/car/2", true}, [] { return horn(HornFamily::Car, 2); }},
      {{"horn/minibus/1", true}, [] { return horn(HornFamily::Minibus, 1); }},
      {{"horn/minibus/2", true}, [] { return horn(HornFamily::Minibus, 2); }},
      {{"horn/truck/1", true}, [] { return horn(HornFamily::Truck, 1); }},
      {{"horn/truck/2", true}, [] { return horn(HornFamily::Truck, 2); }},
      {{"pass/1", false}, [] { return pass(1); }},
      {{"pass/2", false}, [] { return pass(2); }},
      {{"pass/3", false}, [] { return pass(3); }},
      {{"siren/ambulance", true}, [] { return siren(false); }},
      {{"siren/police", true}, [] { return siren(true); }},
      {{"radio/1", false}, [] { return radio(1); }},
      {{"radio/2", false}, [] { return radio(2); }},
      {{"radio/3", false}, [] { return radio(3); }},
      {{"radio/4", false}, [] { return radio(4); }},
      {{"thunder/1", false}, [] { return thunder(1); }},
      {{"thunder/2", false}, [] { return thunder(2); }},
      {{"thunder/3", false}, [] { return thunder(3); }},
      {{"rain", true}, [] { return rain(); }},
      {{"ui/whoosh", false}, [] { return uiWhoosh(); }},
      {{"ui/coin_loop", true}, [] { return uiCoinLoop(); }},
      {{"ui/purchase", false}, [] { return uiPurchase(); }},
      {{"ui/click", false}, [] { return uiClick(); }},
  };
  return table;
}

// The pointer stays valid for the whole run because the table is neither changed nor destroyed.
const Recipe* find(const std::string& name) {
  for (const Recipe& r : recipeTable())
    if (name == r.entry.name) return &r;
  return nullptr;
}

// "skid/2" is member 2 of family "skid": the family, a slash, then only digits.
bool inFamily(const std::string& name, const std::string& family) {
  // The size test demands at least one character after the slash and keeps the index below in
  // range. Family "horn/truck" has 10 characters, so a name needs 12 or more and "horn/truck/1"
  // just passes.
  if (name.size() <= family.size() + 1 || name.compare(0, family.size(), family) != 0 ||
      name[family.size()] != '/')
    return false;
  // Digits to the end keep nested families out: "horn" rejects "horn/car/1" at the 'c'. The cast
  // is needed because isdigit is undefined for negative char values.
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(family.size()) + 1, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

SoundLibrary& SoundLibrary::get() {
  static SoundLibrary library;
  return library;
}

const std::vector<ClipEntry>& SoundLibrary::catalogue() {
  // Never destroyed: the background renders may still read it while the process exits.
  static const std::vector<ClipEntry>& entries = *new std::vector<ClipEntry>([] {
    std::vector<ClipEntry> e;
    for (const Recipe& r : recipeTable()) e.push_back(r.entry);
    return e;
  }());
  return entries;
}

bool SoundLibrary::has(const std::string& name) { return find(name) != nullptr; }

bool SoundLibrary::isLoop(const std::string& name) {
  const Recipe* r = find(name);
  return r != nullptr && r->entry.loop;
}

std::shared_ptr<eng::AudioClip> SoundLibrary::clip(const std::string& name) const {
  const Recipe* r = find(name);
  if (r == nullptr) {
    eng::log::warn("SoundLibrary: no sound named \"" + name + "\"");
    return nullptr;
  }
  // Held through the render, so two threads asking for one clip can't both build it. The price is
  // that requests for other clips, and builtCount(), wait until it finishes.
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = built_.find(name);
  if (it != built_.end()) return it->second;
  std::string error;
  auto made = eng::AudioClip::fromPcm(r->make(), 1, kRate, name, &error);
  if (!made) {
    eng::log::error("SoundLibrary: could not make \"" + name + "\": " + error);
    return nullptr;
  }
  // Only successes are stored; after a failure the next request renders again.
  built_.emplace(name, made);
  return made;
}

// clip() takes the lock for each member, so mutex_ must not be held here: std::mutex isn't
// recursive. Members that fail to build are left out, and the warning also appears when all of
// them fail.
std::vector<std::shared_ptr<eng::AudioClip>> SoundLibrary::group(const std::string& family) const {
  std::vector<std::shared_ptr<eng::AudioClip>> clips;
  for (const Recipe& r : recipeTable())
    if (inFamily(r.entry.name, family))
      if (auto c = clip(r.entry.name)) clips.push_back(std::move(c));
  if (clips.empty()) eng::log::warn("SoundLibrary: no sounds in family \"" + family + "\"");
  return clips;
}

std::size_t SoundLibrary::builtCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return built_.size();
}

Buffer renderClip(const std::string& name) {
  const Recipe* r = find(name);
  return r ? r->make() : Buffer{};
}

}  // namespace assets::sounds

/*
 * Turns the command line into an Options struct, or into one error message for the first argument
 * that does not fit. parseArgs walks the arguments once from left to right, and options that take
 * a value pull in the argument after them. Numbers go through strict converters that must use up
 * the whole text, and language names are reduced to the label table's own spelling. Rules that
 * involve two options wait until the walk is over, so the order in which they were typed does not
 * matter.
 */
#include "app/Cli.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "frontend/LocalizeAtlas.h"

namespace app {
namespace {
// from_chars takes no leading spaces or plus sign and reports overflow as an error. The end
// pointer check refuses trailing text: "12x" stops at the x and fails. Empty text fails too, and a
// minus sign is accepted, so callers check the range themselves.
bool toInt(const std::string& s, long long& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}
// With an unsigned target from_chars refuses a minus sign, so "-1" fails instead of wrapping round
// to a huge seed.
bool toU64(const std::string& s, uint64_t& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}
// stod throws when there is no number or it is out of range, and the catch turns that into false.
// It stops quietly at trailing text, hence the comparison with used ("5s" uses 1 of 2 characters),
// and it reads "inf" and "nan", which isfinite refuses.
bool toDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
// A language's table name from its name in any letter case ("german") or its code or locale
// ("de", "pt_BR.UTF-8"); empty when it is none of the twelve.
std::string languageNamed(const std::string& s) {
  // The casts matter for bytes above 127: tolower is undefined for negative values, which a plain
  // char can hold.
  auto same = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  for (const char* name : LocalizeAtlas::kLanguages)
    if (same(s, name)) return name;
  const std::string mapped = LocalizeAtlas::languageForLocale(s);
  // English counts as a match only if the text itself begins with "en"; any other text that maps
  // to English is treated as unknown, so a mistyped language gives an error instead of silently
  // choosing English.
  if (mapped != "English" || same(s.substr(0, 2), "en")) return mapped;
  return "";
}
}  // namespace

std::string usage() {
  return "usage: redline [options]\n"
         "  --headless              run without a window or sound\n"
         "  --scene NAME            start in the scene NAME instead of the start-up scene\n"
         "  --frames N              stop after N frames\n"
         "  --seed N                seed the random source (replayable runs)\n"
         "  --data-dir DIR          keep saved progress in DIR\n"
         "  --screenshot FILE       write frame N (see --frames) to FILE as PNG, then exit (windowed)\n"
         "  --fullscreen            start in fullscreen (F11 toggles)\n"
         "  --autoplay MODE:LOCATION  drive a run automatically\n"
         "  --seconds S             autoplay length in game seconds\n"
         "  --quality low|high      graphics quality (saved, as the settings page does)\n"
         "  --lang NAME             label language, e.g. German, Russian or de (saved)\n"
         "  --help                  show this text\n";
}

// Options are written as they are read, so after a failure o still holds those that came before
// the bad one. A repeated option overwrites its earlier value.
bool parseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      // A following argument that starts with "--" counts as the next option, so "--scene
      // --headless" reports a missing value. A single dash passes, which lets "--frames -5" reach
      // its own range message.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = "option " + a + " needs a value";
        return false;
      }
      // Moving i on here keeps the loop from reading the value as an option of its own.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      // Negative counts are refused because -1 in Options means run until quit; 0 is accepted.
      if (!toInt(v, o.frames) || o.frames < 0) {
        error = "--frames needs a whole number of frames, not \"" + v + "\"";
        return false;
      }
    } else if (a == "--seed") {
      if (!value(v)) return false;
      uint64_t s = 0;
      if (!toU64(v, s)) {
        error = "--seed needs a whole number, not \"" + v + "\"";
        return false;
      }
      // Stored only after a successful parse, so an explicit seed of 0 stays distinct from no seed
      // at all.
      o.seed = s;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--autoplay") {
      if (!value(o.autoplay)) return false;
      // Only the colon is checked here; parseAutoplay knows the valid mode and location names.
      if (o.autoplay.find(':') == std::string::npos) {
        error = "--autoplay needs MODE:LOCATION, not \"" + o.autoplay + "\"";
        return false;
      }
    } else if (a == "--quality") {
      if (!value(o.quality)) return false;
      if (o.quality != "low" && o.quality != "high") {
        error = "--quality is low or high, not \"" + o.quality + "\"";
        return false;
      }
    } else if (a == "--lang") {
      if (!value(v)) return false;
      o.language = languageNamed(v);
      if (o.language.empty()) {
        error = "--lang is one of English, Dutch, French, German, Hungarian, Italian, Polish, "
                "Brazilian_Portuguese, Russian, Spanish, Swedish, Turkish, not \"" + v + "\"";
        return false;
      }
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      if (!toDouble(v, o.seconds) || o.seconds <= 0) {
        error = "--seconds needs a positive number, not \"" + v + "\"";
        return false;
      }
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  if (!o.screenshot.empty() && o.headless) {
    // Nothing is drawn without a window, so there would be no picture to write.
    error = "--screenshot needs a window; it cannot be used with --headless";
    return false;
  }
  // Frames still negative means --frames was not given, so the picture is taken at frame 1; an
  // explicit count is kept.
  if (!o.screenshot.empty() && o.frames < 0) o.frames = 1;
  return true;
}

}  // namespace app

/*
 * Turns the command line into an Options value by way of a table. ParseOptions splits each
 * argument into a name and perhaps a value, looks the name up in kRows, and the row found decides
 * whether a switch is set, a count parsed, a function called or a text printed. Reasons for
 * refusal travel back as strings, empty meaning accepted, and Refuse turns them into an exit
 * status. A status of 0 or more ends the parsing at once; conditions that span two options wait
 * until the loop is over, so the order of the options doesn't matter to them.
 */
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/focus_option.h"
#include "app/options.h"
#include "common/process.h"
#include "export/mp4_export.h"

// The strict comparison demands something before the suffix and also guards the subtraction:
// "a.GIF" against ".gif" compares from offset 5 - 4 = 1, while ".gif" alone or an empty view is
// false before any character is read.
bool EndsWith(std::string_view text, const char* suffix) {
  size_t length = std::strlen(suffix);
  return text.size() > length && strncasecmp(text.data() + text.size() - length, suffix, length) == 0;
}

namespace {

// Joined at compile time, so ELLIPSE_VERSION has to be defined as a string literal.
constexpr char kVersion[] = "ellipse-envelope " ELLIPSE_VERSION "\n";

// The limits quoted here are plain text, separate from the ones enforced by kRows and by the
// checks in ParseOptions; a change to one needs the same change in the other.
constexpr char kUsage[] =
    "usage: ellipse-envelope [options]\n"
    "Shows the ellipse as the envelope of the perpendicular bisectors of F2 and a\n"
    "point running round the director circle. Reads the abscissa of F2 from\n"
    "standard input; any key freezes the picture, Esc ends.\n"
    "\n"
    "options:\n"
    "  --headless       draw in memory, without a window or keyboard\n"
    "  --frames N       a key is pressed once N frames are complete (N >= 1;\n"
    "                   headless default 628, one turn)\n"
    "  --export FILE    write the final picture (FILE.png, or FILE.svg as vector\n"
    "                   graphics) or the whole run (FILE.gif, or FILE.webp: smaller,\n"
    "                   for current browsers; FILE.mp4: an H.264 video)\n"
    "  --focus X[,Y]    F2 = (X, Y) (Y default 0) instead of the typed abscissa:\n"
    "                   anywhere on the screen (|X| <= 320/230, |Y| <= 240/230);\n"
    "                   inside the director circle the bisectors envelop an\n"
    "                   ellipse, outside it a hyperbola, on it nothing\n"
    "  --director D     circle (default) or line: the director is the line y = -1\n"
    "                   and the bisectors envelop the parabola with focus F2\n"
    "                   and that directrix (L while exploring switches it)\n"
    "  --explore        play with the animation in the window: a drag or the\n"
    "                   arrows (Shift: tenfold) move F2, Home puts it back;\n"
    "                   Space pauses, . and , step (paused, a drag at the circle\n"
    "                   moves P), + and - change the pace, T the trace, C clears\n"
    "                   it, Q shows why the bisector touches, L switches the\n"
    "                   director, H or F1 the help line, S saves the picture\n"
    "  --trace          leave each chord behind in dark grey: the envelope emerges\n"
    "  --paper          the same picture for print and bright rooms: on white, in\n"
    "                   dark inks, without the \"esc\" in its corner (the window and\n"
    "                   every export)\n"
    "  --pause-ms MS    wall-clock length of a frame's pause (window default 10,\n"
    "                   headless default 0)\n"
    "  --export-scale K write each picture pixel as a K x K block in PNG, GIF,\n"
    "                   WebP and MP4 (1 to 8, 1 to 4 for MP4; default 1, 2 for MP4)\n"
    "  --scale K        window scale factor (default: the largest that fits)\n"
    "  --fullscreen     open on the whole screen, the picture filling it (F11 in\n"
    "                   the window toggles it, = shows it pixel-exact)\n"
    "  --fit            fill the window, scaled smoothly, instead of the largest\n"
    "                   whole scale that fits (= in the window toggles it)\n"
    "  --help           show this help\n"
    "  --version        show the version\n";

// Writes `value` only on success, so a refused count leaves the option's default in place. Null,
// which means the value is missing, and empty text are refused first.
bool ParseCount(const char* text, int low, int high, int& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  long parsed = std::strtol(text, &end, 10);
  // "12x" stops at the x, and text without digits leaves `end` at its first character, so both
  // fail the first test. The range is checked as a long, before the narrowing to int.
  if (*end != '\0' || errno == ERANGE || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

// --help's text is the whole result: a failed write is an error.
int Print(const char* text) {
  errno = 0;
  // Anything still buffered in stdout goes out first, because the text itself bypasses the buffer
  // and would otherwise overtake it.
  bool ok = std::fflush(stdout) == 0;
  ok = WriteAll(STDOUT_FILENO, text, std::strlen(text)) && ok;  // a signal's interruption goes on
  if (ok) return 0;
  std::fprintf(stderr, "ellipse-envelope: cannot write standard output: %s\n",
               std::strerror(errno != 0 ? errno : EIO));
  return kOutputFailedStatus;
}

// Why the export's file name is refused, or empty when it is fine.
std::string ExportNameFault(std::string_view path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  bool known = false;
  for (const char* suffix : {".png", ".gif", ".svg", ".webp", ".mp4"}) {
    // Tested on the name, not the path: "out/.png" would satisfy EndsWith, since "out/" counts as
    // something before the suffix.
    if (name.size() == std::strlen(suffix) && strncasecmp(name.data(), suffix, name.size()) == 0)
      return std::string("the file name has nothing before ") + suffix;
    known = known || EndsWith(path, suffix);
  }
  return known ? "" : "the file name must end in .png, .gif, .svg, .webp or .mp4";
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "ellipse-envelope: %s\n%s", why.c_str(), kUsage);
  return kUsageStatus;
}

// The values not counted: why one is refused, or empty when it is taken.
std::string TakeFocus(Options& options, const char* value) {
  if (options.focusGiven) return "--focus is given once";
  // A missing value arrives as null, which ParseFocus refuses, so it gets the same message as a
  // malformed one.
  if (!ParseFocus(value, options.focusX, options.focusY)) return std::string("--focus needs ") + kFocusNeeds;
  options.focusGiven = true;
  return "";
}

std::string TakeDirector(Options& options, const char* value) {
  // A string_view can't be built from null; the empty text used instead matches neither word and
  // is refused. Given twice, the last --director wins, unlike --focus and --export.
  const std::string_view director = value ? value : "";
  if (director != "line" && director != "circle") return "--director needs circle or line";
  options.directorLine = director == "line";
  return "";
}

std::string TakeExport(Options& options, const char* path) {
  if (!path || !*path) return "--export needs a file name";
  // One run writes one file: the first would silently not be written.
  if (!options.exportPath.empty())
    return "--export is given twice (" + std::string(options.exportPath) + " and " + path + "): a run writes one file";
  if (std::string fault = ExportNameFault(path); !fault.empty())
    return std::string("cannot export to ") + path + ": " + fault;
  // kMp4Unavailable serves both as the condition and as the reason shown to the user.
  if (kMp4Unavailable && EndsWith(path, ".mp4"))
    return std::string("cannot export to ") + path + ": " + kMp4Unavailable + " (PNG, GIF, WebP and SVG are)";
  // Keeps a view into argv rather than a copy.
  options.exportPath = path;
  return "";
}

// A switch, a count within limits, a value taken otherwise, or a text printed;
// views and pointers only, so a run out of memory still reads its options.
struct Row {
  // Compared whole, dashes included, so abbreviations don't match.
  std::string_view name;
  // Pointers to members let the constant table name a field before any Options exists;
  // ParseOptions applies them to its own object.
  bool Options::*flag = nullptr;
  int Options::*count = nullptr;
  // Both limits are inclusive and are read only for a count.
  int low = 0, high = 0;
  const char* refusal = nullptr;  // of a count missing or out of its limits
  // Gets null when the command line ends before the value; returns the reason for refusal, or
  // empty.
  std::string (*take)(Options&, const char* value) = nullptr;
  const char* print = nullptr;
};

// Each row sets exactly one of flag, count, take and print, and ParseOptions relies on that to
// choose its branch.
constexpr Row kRows[] = {
    {.name = "--help", .print = kUsage}, {.name = "--version", .print = kVersion},
    {"--headless", &Options::headless}, {"--explore", &Options::explore}, {"--trace", &Options::trace},
    {"--paper", &Options::paper}, {"--fullscreen", &Options::fullscreen}, {"--fit", &Options::fit},
    {"--frames", nullptr, &Options::frames, 1, 1000000000, "--frames needs a whole number from 1 to 1000000000"},
    {"--pause-ms", nullptr, &Options::pauseMs, 0, 60000,
     "--pause-ms needs a whole number of milliseconds from 0 to 60000"},
    {"--export-scale", nullptr, &Options::exportScale, 1, 8, "--export-scale needs a whole number from 1 to 8"},
    {"--scale", nullptr, &Options::scale, 1, 64, "--scale needs a whole number from 1 to 64"},
    {.name = "--focus", .take = TakeFocus}, {.name = "--export", .take = TakeExport},
    {.name = "--director", .take = TakeDirector},
};

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  // The first refusal or printed text stops the loop, so with "--help --nonsense" the second
  // argument is never looked at.
  for (int i = 1; i < argc && options.endStatus < 0; ++i) {
    const std::string_view argument = argv[i];
    std::string_view name = argument;
    const char* value = nullptr;  // --name=value
    // For "--frames=10" the first '=' is at 8, so the name is "--frames" and the value starts at
    // 9. The value is the tail of the argument and therefore still ends in a null character, as
    // strtol needs. Later '=' signs stay in the value.
    if (size_t equals = argument.find('='); argument.starts_with("--") && equals != argument.npos) {
      name = argument.substr(0, equals);
      value = argv[i] + equals + 1;
    }
    const Row* row = nullptr;
    // A switch or a printing option matches only without "=value", so "--trace=1" is reported as
    // unknown instead of the value being dropped.
    for (const Row& candidate : kRows)
      if (candidate.name == name && (candidate.count || candidate.take || !value)) row = &candidate;
    if (!row) {
      options.endStatus = Refuse("unknown option " + std::string(argument));
      continue;
    }
    if (row->print) {
      options.endStatus = Print(row->print);
    } else if (row->flag) {
      options.*row->flag = true;
    } else if (!value && i + 1 < argc) {
      // The next argument is consumed whatever it looks like: "--export --trace" takes "--trace"
      // as the file name, which then fails for its ending. An empty value from "--frames=" is not
      // null, so it takes nothing more and is refused.
      value = argv[++i];
    }
    if (!row->count && !row->take) continue;
    // The count goes straight into the field that the row points to.
    if (row->count && !ParseCount(value, row->low, row->high, options.*row->count))
      options.endStatus = Refuse(row->refusal);
    else if (std::string why = row->take ? row->take(options, value) : ""; !why.empty())
      options.endStatus = Refuse(why);
  }
  // Checked here because --export-scale may come before or after --export. A scale not given is 0
  // and passes.
  if (options.endStatus < 0 && EndsWith(options.exportPath, ".mp4") &&
      options.exportScale > kMp4LargestScale)
    options.endStatus =
        Refuse("--export-scale for an MP4 is 1 to " + std::to_string(kMp4LargestScale) +
               ": a larger video is beyond H.264 level 5.1, which phones and tablets play");
  // Testing endStatus again keeps a second refusal from being printed after an earlier one.
  if (options.endStatus < 0 && options.explore && options.headless)
    options.endStatus =
        Refuse("--explore needs the window: a headless run has nobody to press the keys");
  return options;
}

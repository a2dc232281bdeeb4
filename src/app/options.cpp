#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/focus_option.h"
#include "app/options.h"
#include "common/process.h"
#include "display/graphics.h"
#include "export/mp4_export.h"

namespace {

constexpr char kVersion[] = "ellipse-envelope " ELLIPSE_VERSION "\n";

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

bool ParseCount(const char* text, int low, int high, int& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

bool EndsWith(std::string_view text, const char* suffix) {
  size_t length = std::strlen(suffix);
  return text.size() > length && strncasecmp(text.data() + text.size() - length, suffix, length) == 0;
}

namespace {

// What --help or --version prints is the whole result: a failed write
// (a full device, a closed pipe) is an error, not a success.
void Print(const char* text, bool& exitNow, int& status) {
  exitNow = true;
  errno = 0;
  bool ok = std::fflush(stdout) == 0;
  ok = WriteAll(STDOUT_FILENO, text, std::strlen(text)) && ok;  // a signal's interruption goes on
  if (ok) return;
  std::fprintf(stderr, "ellipse-envelope: cannot write standard output: %s\n",
               std::strerror(errno != 0 ? errno : EIO));
  status = kOutputFailedStatus;
}

// Why the export's file name is refused, or empty when it is fine.
std::string ExportNameFault(std::string_view path) {
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  for (const char* suffix : {".png", ".gif", ".svg", ".webp", ".mp4"})
    if (name.size() == std::strlen(suffix) && strncasecmp(name.data(), suffix, name.size()) == 0)
      return std::string("the file name has nothing before ") + suffix;
  if (!EndsWith(path, ".png") && !EndsWith(path, ".gif") && !EndsWith(path, ".svg") &&
      !EndsWith(path, ".webp") && !EndsWith(path, ".mp4"))
    return "the file name must end in .png, .gif, .svg, .webp or .mp4";
  return "";
}

void Refuse(const std::string& why, bool& exitNow, int& status) {
  std::fprintf(stderr, "ellipse-envelope: %s\n%s", why.c_str(), kUsage);
  exitNow = true;
  status = kUsageStatus;
}

}  // namespace

Options ParseOptions(int argc, char** argv, bool& exitNow, int& status) {
  Options options;
  exitNow = false;
  status = 0;
  for (int i = 1; i < argc && !exitNow; ++i) {
    // Views of the arguments: a run that is out of memory from the start
    // still knows what it was asked.
    const std::string_view argument = argv[i];
    std::string_view name = argument;
    const char* value = nullptr;
    if (size_t equals = argument.find('='); argument.starts_with("--") && equals != argument.npos) {
      name = argument.substr(0, equals);
      value = argv[i] + equals + 1;
    }
    const bool hasInlineValue = value != nullptr;
    auto takeValue = [&]() -> const char* {
      if (hasInlineValue) return value;
      if (i + 1 < argc) return argv[++i];
      return nullptr;
    };
    if (name == "--help" && !hasInlineValue) {
      Print(kUsage, exitNow, status);
    } else if (name == "--version" && !hasInlineValue) {
      Print(kVersion, exitNow, status);
    } else if (name == "--headless" && !hasInlineValue) {
      options.headless = true;
    } else if (name == "--explore" && !hasInlineValue) {
      options.explore = true;
    } else if (name == "--trace" && !hasInlineValue) {
      options.trace = true;
    } else if (name == "--fullscreen" && !hasInlineValue) {
      options.fullscreen = true;
    } else if (name == "--fit" && !hasInlineValue) {
      options.fit = true;
    } else if (name == "--frames") {
      if (!ParseCount(takeValue(), 1, 1000000000, options.frames))
        Refuse("--frames needs a whole number from 1 to 1000000000", exitNow, status);
    } else if (name == "--pause-ms") {
      if (!ParseCount(takeValue(), 0, 60000, options.pauseMs))
        Refuse("--pause-ms needs a whole number of milliseconds from 0 to 60000", exitNow, status);
    } else if (name == "--export-scale") {
      if (!ParseCount(takeValue(), 1, 8, options.exportScale))
        Refuse("--export-scale needs a whole number from 1 to 8", exitNow, status);
    } else if (name == "--scale") {
      if (!ParseCount(takeValue(), 1, 64, options.scale))
        Refuse("--scale needs a whole number from 1 to 64", exitNow, status);
    } else if (name == "--focus") {
      if (options.focusGiven)
        Refuse("--focus is given once", exitNow, status);
      else if (!ParseFocus(takeValue(), options.focusX, options.focusY))
        Refuse(std::string("--focus needs ") + kFocusNeeds, exitNow, status);
      else
        options.focusGiven = true;
    } else if (name == "--director") {
      const char* director = takeValue();
      if (director && std::strcmp(director, "line") == 0)
        options.directorLine = true;
      else if (director && std::strcmp(director, "circle") == 0)
        options.directorLine = false;
      else
        Refuse("--director needs circle or line", exitNow, status);
    } else if (name == "--export") {
      const char* path = takeValue();
      if (!path || !*path) {
        Refuse("--export needs a file name", exitNow, status);
      } else if (!options.exportPath.empty()) {
        // One run writes one file: the first would silently not be written.
        Refuse("--export is given twice (" + std::string(options.exportPath) + " and " + path +
                   "): a run writes one file",
               exitNow, status);
      } else if (std::string fault = ExportNameFault(path); !fault.empty()) {
        Refuse(std::string("cannot export to ") + path + ": " + fault, exitNow, status);
      } else {
        options.exportPath = path;
      }
    } else {
      Refuse("unknown option " + std::string(argument), exitNow, status);
    }
  }
  if (!exitNow && EndsWith(options.exportPath, ".mp4") && options.exportScale > kMp4LargestScale)
    Refuse("--export-scale for an MP4 is 1 to " + std::to_string(kMp4LargestScale) +
               ": a larger video is beyond H.264 level 5.1, which phones and tablets play",
           exitNow, status);
  if (!exitNow && options.explore && options.headless)
    Refuse("--explore needs the window: a headless run has nobody to press the keys", exitNow,
           status);
  return options;
}


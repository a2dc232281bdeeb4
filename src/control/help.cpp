// The overlay: over the picture, never in it, so no export holds it.
#include <string>
#include <vector>

#include "control/control.h"
#include "display/graphics.h"

namespace {

// Plain arrays, so that nothing is made before main (memory may be short).
constexpr const char* kDemonstrationKeys[] = {
    "Any key: the final picture", "Esc: the final picture, then the end", "F1: hide this help"};
constexpr const char* kExploreKeys[] = {
    "Drag: F2 (paused, at the director: P)", "Arrows: F2 (Shift: tenfold)", "Home: F2 back",
    "Space: pause", ". and ,: a frame on or back", "+ and -: pace", "T: trace",
    "C: clear the trace", "Q: proof", "I: F2 and its curve", "L: circle or line", "S: save the picture",
    "H or F1: hide this help", "other keys: the final picture"};
constexpr const char* kFinalKeys[] = {"S: save the picture", "Esc: end", "F1: hide this help"};
constexpr const char* kExploreFinalKeys[] = {"S: save the picture", "I: F2 and its curve",
                                             "Esc: end", "F1: hide this help"};

template <size_t N>
std::vector<std::string> Entries(const char* const (&keys)[N]) {
  return std::vector<std::string>(keys, keys + N);
}

bool finalShown = false;  // the final picture is up
Overlay overlay;

// A notice goes once; the rest stays until changed.
void SendOverlay() {
  overlay.help = modes.help ? KeysShown(modes.exploring, finalShown) : std::vector<std::string>();
  overlay.captionAsked = modes.captionAsked;
  SurfaceShowOverlay(overlay);
  overlay.notice.clear();
}

}  // namespace

std::vector<std::string> KeysShown(bool exploring, bool finalPicture) {
  if (finalPicture) return exploring ? Entries(kExploreFinalKeys) : Entries(kFinalKeys);
  return exploring ? Entries(kExploreKeys) : Entries(kDemonstrationKeys);
}

void ToggleHelp() {
  modes.help = !modes.help;
  SendOverlay();
}

void ShowHelpFor(bool finalPicture) {
  finalShown = finalPicture;
  if (modes.help) SendOverlay();
}

void ShowCaption(const std::string& caption) {
  overlay.caption = caption;
  SendOverlay();
}

void ToggleCaption() {
  modes.captionAsked = !modes.captionAsked;
  SendOverlay();
}

void ShowNotice(const std::string& notice) {
  overlay.notice = notice;
  SendOverlay();
}

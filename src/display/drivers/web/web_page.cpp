/*
 * Carries the program's calls over to the page's script and brings its answers back. Numbers and
 * flags cross as they are, while strings and blocks of bytes cross as heap addresses that the
 * script side decodes, views or copies. Where a C++ string cannot cross or an answer needs more
 * work, a js_ import does the crossing and a C++ function further down wraps it.
 */
#include "display/drivers/web/web_page.h"

#include <emscripten.h>

#include "display/keys.h"

// The page's script (index.html) defines `ellipsePage`; these only pass
// things over. The heap is handed over afresh at every call, as memory
// growth replaces it.

EM_JS(void, PageConsoleClear, (int background, int foreground),
      { ellipsePage.consoleClear(background, foreground); });
// The bytes are a view into the heap, not a copy, so they hold only as long as the caller's string
// does.
EM_JS(void, js_console_write, (const char* text, int length, int background, int foreground), {
  ellipsePage.consoleWrite(HEAPU8.subarray(text, text + length), background, foreground);
});
EM_JS(void, PageConsoleErase, (int count), { ellipsePage.consoleErase(count); });
EM_JS(void, js_use_scan_codes, (const char* keys),
      { ellipsePage.useScanCodes(UTF8ToString(keys)); });
EM_JS(bool, PageKeyWaiting, (), { return ellipsePage.keyWaiting() ? 1 : 0; });
EM_JS(int, js_take_key, (), { return ellipsePage.takeKey(); });
EM_JS(int, PageTakeDrag, (), { return ellipsePage.takeDrag(); });
EM_JS(bool, PagePointerDown, (), { return ellipsePage.pointerHeld() ? 1 : 0; });
EM_JS(void, PageShowStatus, (const char* status),
      { ellipsePage.showStatus(UTF8ToString(status)); });
// A page without showOverlay still gets the help; the caption and the notice are then dropped.
EM_JS(void, PageShowOverlay, (const char* help, const char* caption, bool captionAsked,
                              const char* notice, double noticeMs), {
  ellipsePage.showHelp(UTF8ToString(help));
  if (!ellipsePage.showOverlay) return;
  ellipsePage.showOverlay(UTF8ToString(caption), captionAsked !== 0, UTF8ToString(notice),
                          noticeMs);
});
// The memory is handed over as a function: the page may look at the picture
// later, after the heap has grown.
EM_JS(void, PagePresent, (const uint8_t* rgba, int left, int top, int right, int bottom), {
  ellipsePage.present(() => HEAPU8, rgba, left, top, right - left + 1, bottom - top + 1);
});
EM_ASYNC_JS(void, js_await_refresh, (double at), { await ellipsePage.awaitRefresh(at); });
EM_JS(void, PageSetPhase, (const char* phase), { ellipsePage.setPhase(UTF8ToString(phase)); });
EM_JS(void, PageAskLine, (), { ellipsePage.askLine(); });
EM_JS(void, PageFrameDone, (int frames), { ellipsePage.frameDone(frames); });
// slice copies the bytes, so the page's file does not depend on the program's buffer afterwards.
EM_JS(void, PageTakeFile, (const char* kind, const uint8_t* bytes, int size), {
  ellipsePage.takeFile(UTF8ToString(kind), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, PageExportMessage, (const char* text),
      { ellipsePage.exportMessage(UTF8ToString(text)); });
EM_JS(void, PageRecordingStopped, (int frames), { ellipsePage.recordingStopped(frames); });
EM_JS(int, PageQueryInt, (const char* name, int fallback),
      { return ellipsePage.queryInt(UTF8ToString(name), fallback); });
// Returns the value's length in UTF-8 bytes, or -1 when there is none, and writes only if all of
// it fits, with no closing zero. An "é" gives 2 both times: nothing is written with room for 0,
// both bytes with room for 2.
EM_JS(int, js_query_text, (const char* name, char* value, int most), {
  const text = ellipsePage.queryText(UTF8ToString(name));
  if (text === null) return -1;
  const bytes = new TextEncoder().encode(text);
  if (bytes.length <= most) HEAPU8.set(bytes, value);
  return bytes.length;
});
EM_JS(void, PageRefuseSetting, (const char* name, const char* needs),
      { ellipsePage.refuseSetting(UTF8ToString(name), UTF8ToString(needs)); });
// The buffer must hold the whole picture, 640 * 480 * 4 = 1228800 bytes, whatever part of it
// changed.
EM_JS(void, PageSavePng, (const char* name, const uint8_t* rgba), {
  ellipsePage.savePng(UTF8ToString(name), HEAPU8.slice(rgba, rgba + 640 * 480 * 4));
});
EM_JS(void, PageShowPicture, (double x, double y, int conic, bool exploring, bool tracing,
                              bool proof, bool line), {
  ellipsePage.showPicture({ f2x: x, f2y: y, conic, exploring: exploring !== 0,
                            tracing: tracing !== 0, proof: proof !== 0, line: line !== 0 });
});
EM_JS(void, PageShowHeld, (bool held), { ellipsePage.showHeld(held !== 0); });

void PageConsoleWrite(const std::string& text, int background, int foreground) {
  js_console_write(text.data(), static_cast<int>(text.size()), background, foreground);
}

namespace {

// The page marks a key taken with Shift held by this bit.
constexpr int kShiftedKey = 0x200;

}  // namespace

// The Shift bit lies above the largest scan key, 0x100 + 0xFF = 0x1FF, so taking it off leaves the
// key whole: F1 with Shift comes as 0x33B and is returned as 0x13B, scan code 59.
int PageNextKey(bool* shifted) {
  const int key = js_take_key();
  if (shifted) *shifted = (key & kShiftedKey) != 0;
  return key & ~kShiftedKey;
}

// "F1 59 Home 71 ...": the keys the browser leaves to the page.
void PageUseScanCodes() {
  std::string text;
  // Keys with an empty page name are left out, as a missing name would shift the pairs.
  for (const ScanKey& key : kScanKeys)
    if (*key.page) text += std::string(text.empty() ? "" : " ") + key.page + " " + std::to_string(key.scan);
  js_use_scan_codes(text.c_str());
}

// EM_ASYNC_JS imports under another name, which other files' calls would miss.
void PageAwaitRefresh(double atMs) { js_await_refresh(atMs); }

// Without the setting, value keeps what it held; a setting present but empty returns true and
// empties it.
bool PageQueryText(const char* name, std::string& value) {
  const int length = js_query_text(name, nullptr, 0);  // its length first
  if (length < 0) return false;
  value.assign(static_cast<size_t>(length), '\0');
  js_query_text(name, value.data(), length);
  return true;
}

#include "display/drivers/web/web_page.h"

#include <emscripten.h>

#include <cstdint>

#include "display/keys.h"

// The page's script (index.html) defines `ellipsePage`; these only pass
// things over. The heap is handed over afresh at every call, as memory
// growth replaces it.

EM_JS(void, js_console_clear, (int background, int foreground),
      { ellipsePage.consoleClear(background, foreground); });
EM_JS(void, js_console_write, (const char* text, int length, int background, int foreground), {
  ellipsePage.consoleWrite(HEAPU8.subarray(text, text + length), background, foreground);
});
EM_JS(void, js_console_erase, (int count), { ellipsePage.consoleErase(count); });
EM_JS(int, js_key_waiting, (), { return ellipsePage.keyWaiting() ? 1 : 0; });
EM_JS(int, js_take_key, (), { return ellipsePage.takeKey(); });
EM_JS(int, js_take_drag, (), { return ellipsePage.takeDrag(); });
EM_JS(int, js_pointer_held, (), { return ellipsePage.pointerHeld() ? 1 : 0; });
// The page method `method` called with one text, read byte by byte.
EM_JS(void, js_call_text, (const char* method, int methodLength, const char* text, int length), {
  const name = String.fromCharCode.apply(null, HEAPU8.subarray(method, method + methodLength));
  ellipsePage[name](String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
});
EM_JS(void, js_show_overlay, (const char* caption, int captionLength, int captionAsked,
                              const char* notice, int noticeLength, double noticeMs), {
  if (!ellipsePage.showOverlay) return;
  ellipsePage.showOverlay(String.fromCharCode.apply(null, HEAPU8.subarray(caption, caption + captionLength)),
                          captionAsked !== 0,
                          String.fromCharCode.apply(null, HEAPU8.subarray(notice, notice + noticeLength)),
                          noticeMs);
});
// The memory is handed over as a function: the page may look at the picture
// later, after the heap has grown.
EM_JS(void, js_present, (const uint8_t* rgba, int left, int top, int width, int height), {
  ellipsePage.present(() => HEAPU8, rgba, left, top, width, height);
});
EM_ASYNC_JS(void, js_await_refresh, (double at), { await ellipsePage.awaitRefresh(at); });
EM_JS(void, js_ask_line, (), { ellipsePage.askLine(); });
EM_JS(void, js_frame_done, (int frames), { ellipsePage.frameDone(frames); });
EM_JS(void, js_take_file, (const char* kind, int kindLength, const uint8_t* bytes, int size), {
  ellipsePage.takeFile(String.fromCharCode.apply(null, HEAPU8.subarray(kind, kind + kindLength)),
                       HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, js_recording_stopped, (int frames), { ellipsePage.recordingStopped(frames); });
EM_JS(int, js_query_int, (const char* name, int length, int fallback), {
  return ellipsePage.queryInt(String.fromCharCode.apply(null, HEAPU8.subarray(name, name + length)),
                              fallback);
});
EM_JS(int, js_query_text, (const char* name, int length, char* value, int most), {
  const text = ellipsePage.queryText(String.fromCharCode.apply(null, HEAPU8.subarray(name, name + length)));
  if (text === null) return -1;
  const bytes = new TextEncoder().encode(text);
  if (bytes.length <= most) HEAPU8.set(bytes, value);
  return bytes.length;
});
EM_JS(void, js_refuse_setting, (const char* name, int nameLength, const char* needs, int needsLength), {
  ellipsePage.refuseSetting(String.fromCharCode.apply(null, HEAPU8.subarray(name, name + nameLength)),
                            String.fromCharCode.apply(null, HEAPU8.subarray(needs, needs + needsLength)));
});
EM_JS(void, js_save_png, (const char* name, int length, const uint8_t* rgba), {
  ellipsePage.savePng(String.fromCharCode.apply(null, HEAPU8.subarray(name, name + length)),
                      HEAPU8.slice(rgba, rgba + 640 * 480 * 4));
});
EM_JS(void, js_show_picture, (double x, double y, int conic, int exploring, int tracing, int proof,
                              int line), {
  ellipsePage.showPicture({ f2x: x, f2y: y, conic, exploring: exploring !== 0, tracing: tracing !== 0,
                            proof: proof !== 0, line: line !== 0 });
});
EM_JS(void, js_show_held, (int held), { ellipsePage.showHeld(held !== 0); });

void PageConsoleClear(int background, int foreground) { js_console_clear(background, foreground); }

void PageConsoleWrite(const std::string& text, int background, int foreground) {
  js_console_write(text.data(), static_cast<int>(text.size()), background, foreground);
}

void PageConsoleErase(int count) { js_console_erase(count); }
bool PageKeyWaiting() { return js_key_waiting() != 0; }

namespace {

// The page marks a key taken with Shift held by this bit.
constexpr int kShiftedKey = 0x200;
bool lastShifted = false;

void CallText(const char* method, const std::string& text) {
  js_call_text(method, static_cast<int>(std::char_traits<char>::length(method)), text.data(),
               static_cast<int>(text.size()));
}

}  // namespace

int PageNextKey() {
  int key = js_take_key();
  lastShifted = (key & kShiftedKey) != 0;
  return key & ~kShiftedKey;
}

bool PageLastKeyShifted() { return lastShifted; }

// "F1 59 Home 71 ...": the keys the browser leaves to the page.
void PageUseScanCodes() {
  std::string text;
  for (const ScanKey& key : kScanKeys)
    if (*key.page) text += std::string(text.empty() ? "" : " ") + key.page + " " + std::to_string(key.scan);
  CallText("useScanCodes", text);
}

bool PageNextDrag(int& x, int& y) {
  int at = js_take_drag();  // x * 1024 + y, or -1
  if (at < 0) return false;
  x = at / 1024;
  y = at % 1024;
  return true;
}

bool PagePointerDown() { return js_pointer_held() != 0; }

void PageShowStatus(const std::string& status) { CallText("showStatus", status); }

void PageShowHelp(const std::string& help) { CallText("showHelp", help); }

void PageShowOverlay(const std::string& caption, bool captionAsked, const std::string& notice,
                     double noticeMs) {
  js_show_overlay(caption.data(), static_cast<int>(caption.size()), captionAsked ? 1 : 0,
                  notice.data(), static_cast<int>(notice.size()), noticeMs);
}

void PagePresent(const uint8_t* rgba, const PixelBox& box) {
  if (box.Empty()) return;
  js_present(rgba, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
}

void PageAwaitRefresh(double atMs) { js_await_refresh(atMs); }

void PageSetPhase(const char* phase) { CallText("setPhase", phase); }

void PageAskLine() { js_ask_line(); }

void PageFrameDone(int frames) { js_frame_done(frames); }

void PageTakeFile(const char* kind, const std::vector<uint8_t>& bytes) {
  js_take_file(kind, static_cast<int>(std::char_traits<char>::length(kind)), bytes.data(),
               static_cast<int>(bytes.size()));
}

void PageExportMessage(const std::string& text) { CallText("exportMessage", text); }

void PageRecordingStopped(int frames) { js_recording_stopped(frames); }

int PageQueryInt(const char* name, int fallback) {
  return js_query_int(name, static_cast<int>(std::char_traits<char>::length(name)), fallback);
}

bool PageQueryText(const char* name, std::string& value) {
  const int nameLength = static_cast<int>(std::char_traits<char>::length(name));
  const int length = js_query_text(name, nameLength, nullptr, 0);  // its length first
  if (length < 0) return false;
  value.assign(static_cast<size_t>(length), '\0');
  js_query_text(name, nameLength, value.data(), length);
  return true;
}

void PageRefuseSetting(const char* name, const std::string& needs) {
  js_refuse_setting(name, static_cast<int>(std::char_traits<char>::length(name)), needs.data(),
                    static_cast<int>(needs.size()));
}

void PageSavePng(const std::string& name, const uint8_t* rgba) {
  js_save_png(name.data(), static_cast<int>(name.size()), rgba);
}

void PageShowPicture(const PagePicture& picture) {
  js_show_picture(picture.f2x, picture.f2y, picture.conic, picture.exploring, picture.tracing,
                  picture.proof, picture.directorLine);
}

void PageShowHeld(bool held) { js_show_held(held); }

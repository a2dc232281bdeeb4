// Every export from every place a user makes one: headless, the window and
// the explore window, each format written and read back to its end by a
// decoder of its own; the window's file is the headless run's for the same
// frames (the MP4 decoded frame for frame), as both modules, the window's
// and the encoder's, are loaded in one run.
#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/mp4_frames.h"
#include "support/test_support.h"
#include "support/webp_frames.h"
#include "support/x_session.h"

namespace {

enum class Place { kHeadless, kWindow, kExplore };

const char* Name(Place place) {
  switch (place) {
    case Place::kHeadless:
      return "headless";
    case Place::kWindow:
      return "window";
    case Place::kExplore:
      return "explore window";
  }
  return "";
}

// A PNG of any kind decoded whole, at 640 x 480.
bool DecodesAtPictureSize(const std::string& path) {
  png_image read = {};
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&read, path.c_str())) return false;
  read.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(read));
  return png_image_finish_read(&read, nullptr, rgb.data(), 0, nullptr) != 0 && read.width == 640 &&
         read.height == 480;
}

// What a decoder made of a file: how many frames (1 for a picture), and
// for an MP4 the frames themselves.
struct Decoded {
  bool whole = false;
  size_t frames = 0;
  std::vector<Mp4Frame> video;
};

Decoded Decode(const std::string& path, const std::string& ext) {
  Decoded d;
  if (ext == ".png") {
    PngImage png;
    d.whole = ReadPalettePng(path, png) && png.width == 640 && png.height == 480;
    d.frames = 1;
  } else if (ext == ".gif") {
    Gif gif;
    d.whole = ReadGif(path, gif) && gif.width == 640 && !gif.images.empty();
    Compose(gif, [&](size_t, const std::vector<uint8_t>&) { ++d.frames; });
  } else if (ext == ".webp") {
    WebpAnimation webp;
    d.whole = ReadWebpAnimation(path, webp) && webp.width == 640;
    d.frames = webp.frames.size();
  } else if (ext == ".svg") {
    ChildSetup setup;
    setup.program = "/bin/sh";
    setup.arguments = {"-c", "rsvg-convert -w 640 -h 480 -o '" + path + ".png' '" + path + "'"};
    ChildResult rendered = RunChild(setup);
    d.whole = rendered.exited && rendered.status == 0 && DecodesAtPictureSize(path + ".png");
    d.frames = 1;
  } else if (ext == ".mp4") {
    Mp4Reader mp4;
    if (!mp4.Open(path)) return d;
    Mp4Frame frame;
    while (mp4.Next(frame)) d.video.push_back(frame);
    d.whole = !mp4.failed() && !d.video.empty();
    d.frames = d.video.size();
  }
  return d;
}

class ExportPlaces : public testing::Test {
 protected:
  static void SetUpTestSuite() { x_ = new XSession(); }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }

  // The run's export at `target`, after 40 frames: headless as a script
  // makes it, in the window as a user does (the final picture then waits
  // for Esc).
  void Export(Place place, const std::string& target, bool line) {
    std::vector<std::string> options = {"--frames", "40", "--pause-ms", "20", "--export", target};
    if (line) options.insert(options.end(), {"--director", "line"});
    if (place == Place::kHeadless) {
      options.push_back("--headless");
      ChildResult run = RunEllipse(options, "0.5\n");
      EXPECT_EQ(run.status, 0) << run.err;
      return;
    }
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start (scripts/test.sh installs it)";
    options.insert(options.end(), {"--scale", "1"});
    if (place == Place::kExplore) options.push_back("--explore");
    ChildSetup setup;
    setup.arguments = options;
    setup.inputBytes = "0.5\n";
    setup.environment = x_->ChildEnvironment();
    Child program(setup);
    unsigned long w = x_->WaitForWindow(place != Place::kExplore ? "ellipse-envelope"
                                        : line ? "ellipse-envelope - F2 = (0.50, 0.00) parabola"
                                               : "ellipse-envelope - F2 = (0.50, 0.00) ellipse");
    ASSERT_NE(w, 0u) << "no window appeared";
    // Written at the final picture, renamed into place whole.
    EXPECT_TRUE(WaitUntil([&] { return !ReadWholeFile(target).empty() || !program.Running(); }));
    ASSERT_EQ(x_->SendKeys(w, "Escape"), "");
    EXPECT_EQ(program.Wait(), 0) << program.err();
  }

  static XSession* x_;
};

XSession* ExportPlaces::x_ = nullptr;

// With the director circle and with the director line.
TEST_F(ExportPlaces, EveryExportFromEveryPlaceIsWrittenAndDecodes) {
  TempDir dir;
  for (bool line : {false, true})
  for (const std::string ext : {".png", ".gif", ".webp", ".svg", ".mp4"}) {
    Decoded headless;
    std::string headlessBytes;
    for (Place place : {Place::kHeadless, Place::kWindow, Place::kExplore}) {
      SCOPED_TRACE(std::string(Name(place)) + " " + ext + (line ? " line" : ""));
      const std::string target =
          dir.Path(std::string(line ? "line-" : "run-") + std::to_string(int(place)) + ext);
      ASSERT_NO_FATAL_FAILURE(Export(place, target, line));
      Decoded got = Decode(target, ext);
      ASSERT_TRUE(got.whole) << "not written, or it does not decode to its end";
      if (place == Place::kHeadless) {
        headless = got;
        headlessBytes = ReadWholeFile(target);
        continue;
      }
      EXPECT_EQ(got.frames, headless.frames);
      if (place != Place::kWindow) continue;  // explore's picture may name its points
      if (ext != ".mp4") {
        EXPECT_TRUE(ReadWholeFile(target) == headlessBytes) << "the window's file is not the headless one";
        continue;
      }
      ASSERT_EQ(got.video.size(), headless.video.size());
      for (size_t i = 0; i < got.video.size(); ++i) {
        ASSERT_EQ(got.video[i].startMs, headless.video[i].startMs) << "frame " << i;
        ASSERT_TRUE(got.video[i].rgb == headless.video[i].rgb) << "frame " << i;
      }
    }
  }
}

}  // namespace

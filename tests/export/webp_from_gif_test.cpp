#include "export/webp_from_gif.h"

#include <gtest/gtest.h>

#include <string>

#include "control/control.h"
#include "display/console.h"
#include "export/gif_export.h"
#include "export/webp_export.h"
#include "support/files.h"
#include "support/test_support.h"

namespace {

constexpr int kSpace = ' ';

struct RecordedRun {
  const char* name;
  Extended f2x;
  int frames;
  double pauseMs;
  bool trace;
};

// The run recorded as a GIF and a WebP side by side, as the program does.
void RecordRun(const RecordedRun& run, const std::string& gifPath, const std::string& webpPath) {
  UseTrace(run.trace);
  OpenScene(run.f2x);
  SetDelayLength(run.pauseMs);
  AddSurfaceRecorder(MakeGifRecorder(gifPath));
  AddSurfaceRecorder(MakeWebpRecorder(webpPath));
  ScriptKey(run.frames, kSpace);
  Animate();
  std::string error;
  EXPECT_TRUE(RecordFinalPicture(error)) << error;
  ClearSurfaceRecorders();
  UseTrace(false);
  SetDelayLength(0);
}

// The WebP made afterwards from the GIF, a few images at a time, is the
// WebP the run wrote, byte for byte: the same pictures, rectangles and
// delays. A key in the first pause, the demonstration with a pause of its
// own (delays other than the shortest), and the trace.
TEST(WebpFromGif, IsTheWebpTheRunWrote) {
  const RecordedRun runs[] = {
      {"first pause", 0.5L, 1, 0, false},
      {"paced", -0.3L, 30, 30, false},
      {"trace", 0.7L, 80, 0, true},
  };
  for (const RecordedRun& run : runs) {
    SCOPED_TRACE(run.name);
    TempDir temp;
    RecordRun(run, temp.Path("run.gif"), temp.Path("run.webp"));
    WebpFromGif convert;
    std::string error;
    ASSERT_TRUE(convert.Open(temp.Path("run.gif"), temp.Path("made.webp"), error)) << error;
    EXPECT_EQ(convert.Images(), run.frames + 1) << "every frame and the final picture";
    int steps = 0;
    while (convert.Done() < convert.Images() && steps++ < 1000) ASSERT_TRUE(convert.Step(7, error)) << error;
    const std::string made = ReadWholeFile(temp.Path("made.webp"));
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(made == ReadWholeFile(temp.Path("run.webp")));
  }
}

// What is not a whole GIF of the export's is refused before anything is
// written: a missing file (named with its reason), another kind of file,
// and a GIF cut short.
TEST(WebpFromGif, RefusesWhatIsNotAWholeGif) {
  TempDir temp;
  RecordRun({"run", 0.5L, 5, 0, false}, temp.Path("run.gif"), temp.Path("run.webp"));
  const std::string whole = ReadWholeFile(temp.Path("run.gif"));
  WriteWholeFile(temp.Path("cut.gif"), whole.substr(0, whole.size() / 2));
  WriteWholeFile(temp.Path("other.gif"), ReadWholeFile(temp.Path("run.webp")));
  for (const char* name : {"missing.gif", "cut.gif", "other.gif"}) {
    SCOPED_TRACE(name);
    WebpFromGif convert;
    std::string error;
    EXPECT_FALSE(convert.Open(temp.Path(name), temp.Path("made.webp"), error));
    EXPECT_NE(error.find(temp.Path(name)), std::string::npos) << error;
    EXPECT_TRUE(ReadWholeFile(temp.Path("made.webp")).empty());
  }
  WebpFromGif convert;
  std::string error;
  EXPECT_FALSE(convert.Open(temp.Path("missing.gif"), temp.Path("made.webp"), error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// Damaged image data is found when its image is reached: the conversion
// stops with a message and writes no file.
TEST(WebpFromGif, DamagedImageStopsTheConversion) {
  TempDir temp;
  RecordRun({"run", 0.5L, 5, 0, false}, temp.Path("run.gif"), temp.Path("run.webp"));
  std::string bytes = ReadWholeFile(temp.Path("run.gif"));
  // The first image's data starts after the header, the table, the loop
  // extension, the graphic control and the image descriptor; its first
  // code after the clear code is set to one not yet defined.
  const size_t data = 13 + 96 + 19 + 8 + 10 + 1 + 1;
  bytes[data] = static_cast<char>(0xFF);
  bytes[data + 1] = static_cast<char>(0xFF);
  WriteWholeFile(temp.Path("damaged.gif"), bytes);
  WebpFromGif convert;
  std::string error;
  ASSERT_TRUE(convert.Open(temp.Path("damaged.gif"), temp.Path("made.webp"), error)) << error;
  EXPECT_FALSE(convert.Step(100, error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_FALSE(convert.Step(100, error));
  EXPECT_TRUE(ReadWholeFile(temp.Path("made.webp")).empty());
}

}  // namespace

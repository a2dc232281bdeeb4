#include "export/webp_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control.h"
#include "export/webp_encoder.h"
#include "support/files.h"
#include "support/test_support.h"
#include "support/webp_frames.h"

namespace {

// A frame that shows nothing new still takes its place and its time, and a
// change whose rectangle starts in an odd column and row lands where it is.
TEST(WebpRecorder, UnchangedAndOddPlacedFramesKeepTheirPlace) {
  TempDir temp;
  std::string path = temp.Path("still.webp");
  OpenScene(0.5L);
  AddSurfaceRecorder(MakeWebpRecorder(path));
  SurfaceDelay(0);
  SurfaceDelay(50);
  PutPixel(101, 77, 13);
  SurfaceDelay(0);
  DrawConstruction(0.0L, 15);
  std::string error;
  ASSERT_TRUE(RecordFinalPicture(error)) << error;

  WebpAnimation webp;
  ASSERT_TRUE(ReadWebpAnimation(path, webp));
  ASSERT_EQ(webp.frames.size(), 4u);
  EXPECT_EQ(webp.frames[1], webp.frames[0]);
  EXPECT_EQ(webp.timestamps, (std::vector<int>{20, 70, 90, 3090}));
  const Raster& last = CurrentRaster();
  const std::vector<uint8_t>& shown = webp.frames[3];
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t* pixel = &shown[(static_cast<size_t>(y) * kScreenWidth + x) * 4];
      Rgb colour = last.Shown(last.pixels[y][x]);
      ASSERT_TRUE(pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b)
          << x << ", " << y;
    }
  EXPECT_EQ(webp.frames[2][(77 * kScreenWidth + 101) * 4], 0xFF) << "light magenta's red";
  EXPECT_NE(webp.frames[1][(77 * kScreenWidth + 101) * 4], 0xFF);
}

// The file is laid out as libwebpmux lays out the same frames, byte for
// byte: frames over the one before and a first frame that replaces the
// canvas, frames with and without transparent pixels; and a run of a
// single frame, which is a still picture.
TEST(WebpRecorder, TheFileIsWhatLibwebpmuxMakesOfItsFrames) {
  for (int delays : {0, 1, 4}) {
    SCOPED_TRACE(std::to_string(delays) + " frames before the final one");
    TempDir temp;
    std::string path = temp.Path("laid-out.webp");
    OpenScene(0.5L);
    AddSurfaceRecorder(MakeWebpRecorder(path));
    for (int i = 0; i < delays; ++i) {
      if (i % 2) DrawConstruction(0.3L * i, 14);
      SurfaceDelay(10.0 * i);
    }
    DrawConstruction(1.0L, 15);
    std::string error;
    ASSERT_TRUE(RecordFinalPicture(error)) << error;
    EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{"laid-out.webp"});

    std::string assembled;
    ASSERT_TRUE(AssembleWithLibwebpmux(path, assembled));
    EXPECT_TRUE(ReadWholeFile(path) == assembled) << "the bytes differ from libwebpmux's";
    WebpAnimation webp;
    ASSERT_TRUE(ReadWebpAnimation(path, webp));
    ASSERT_EQ(webp.frames.size(), static_cast<size_t>(delays + 1));
    const Raster& last = CurrentRaster();
    for (int y = 0; y < kScreenHeight; y += 7)
      for (int x = 0; x < kScreenWidth; x += 3) {
        const uint8_t* pixel = &webp.frames.back()[(static_cast<size_t>(y) * kScreenWidth + x) * 4];
        Rgb colour = last.Shown(last.pixels[y][x]);
        ASSERT_TRUE(pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b)
            << x << ", " << y;
      }
  }
}

// The frames in hand keep to the pixels allowed, a frame larger than them
// alone; with nothing in hand any frame is taken.
TEST(WebpFrameEncoder, FramesInHandKeepToThePixelsAllowed) {
  auto frameOf = [](int pixels) {
    WebpFrame frame;
    frame.width = pixels;
    frame.height = 1;
    frame.argb.assign(static_cast<size_t>(pixels), 0xFF0000AAu);
    return frame;
  };
  for (int workers : {1, 3}) {  // (with none, one frame is in hand at a time)
    SCOPED_TRACE(std::to_string(workers) + " threads");
    WebpFrameEncoder encoder(workers, 1000);
    EXPECT_FALSE(encoder.Full(5000)) << "nothing in hand: any frame is taken";
    encoder.Submit(frameOf(600));
    EXPECT_FALSE(encoder.Full(400));
    EXPECT_TRUE(encoder.Full(401));
    encoder.Submit(frameOf(400));
    EXPECT_TRUE(encoder.Full(1));
    WebpFrame done;
    ASSERT_TRUE(encoder.Next(done, true));
    EXPECT_EQ(done.width, 600);
    EXPECT_FALSE(encoder.Full(600));
    EXPECT_TRUE(encoder.Full(601));
    ASSERT_TRUE(encoder.Next(done, true));
    EXPECT_FALSE(encoder.Full(5000));
    EXPECT_FALSE(encoder.Next(done, true)) << "none left";
  }
}

// Frames of every size come back in the order they went in, each encoded
// as it would be alone, on any number of threads and on none (the caller's
// thread then encodes them).
TEST(WebpFrameEncoder, FramesComeBackInOrderOnAnyNumberOfThreads) {
  auto frameNumber = [](int n) {
    WebpFrame frame;
    frame.width = 1 + (n * 97) % 640;
    frame.height = 1 + (n * 53) % 480;
    frame.milliseconds = n;
    frame.argb.resize(static_cast<size_t>(frame.width) * frame.height);
    for (size_t p = 0; p < frame.argb.size(); ++p)
      frame.argb[p] = (p + n) % 5 ? 0 : 0xFF000000u | static_cast<uint32_t>(p * 2654435761u >> 8);
    return frame;
  };
  constexpr int kFrames = 20;
  std::vector<std::string> alone;
  for (int n = 0; n < kFrames; ++n) {
    WebpFrame frame = frameNumber(n);
    EncodeWebpFrame(frame);
    ASSERT_EQ(frame.outcome, WebpFrame::Outcome::kEncoded);
    EXPECT_TRUE(frame.argb.empty()) << "the pixels are let go once encoded";
    alone.emplace_back(reinterpret_cast<const char*>(frame.encoded.get()), frame.encodedSize);
  }
  for (int workers : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(workers) + " threads");
    WebpFrameEncoder encoder(workers);
    EXPECT_EQ(encoder.Workers(), workers);
    std::vector<std::string> back;
    auto take = [&](WebpFrame& frame) {
      ASSERT_EQ(frame.outcome, WebpFrame::Outcome::kEncoded);
      EXPECT_EQ(frame.milliseconds, static_cast<int>(back.size()));
      back.emplace_back(reinterpret_cast<const char*>(frame.encoded.get()), frame.encodedSize);
    };
    WebpFrame done;
    for (int n = 0; n < kFrames; ++n) {
      while (encoder.Full() && encoder.Next(done, true)) take(done);
      encoder.Submit(frameNumber(n));
      while (encoder.Next(done, false)) take(done);
    }
    while (encoder.Next(done, true)) take(done);
    EXPECT_FALSE(encoder.Next(done, true)) << "none left";
    EXPECT_TRUE(back == alone);
  }
}

}  // namespace

// The file written whole or not at all where the names are not ASCII (a
// teacher's "Übungen" folder): the same rules on every system, Windows'
// wide-character names included. Runs under wine too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "support/files.h"

namespace {

// Each test gets a fresh temporary directory holding one folder whose name mixes Latin, Greek and
// Japanese letters, and does all its writing in there.
class AtomicFileNames : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = "Übungen ε 楕円";
    folder_ = temp_.Path(name);
    // The u8string makes the path read the bytes as UTF-8; from a plain std::string Windows would
    // decode them in its own code page and make a folder of another name.
    std::filesystem::create_directory(std::u8string(folder_.begin(), folder_.end()));
    ASSERT_EQ(ListDirectory(temp_.path()), std::vector<std::string>{name});
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  bool Write(const std::string& target, const char* bytes, std::string& error) {
    AtomicFile file;
    if (!file.Open(target, error)) return false;
    std::fputs(bytes, file.Stream());
    return file.Commit(error);
  }

  TempDir temp_;
  std::string folder_;
};

TEST_F(AtomicFileNames, AFileIsWrittenAndReplacedThere) {
  const std::string target = Path("Ellipse ü.png");
  std::string error;
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(target, error)) << error;
    std::fputs("first", file.Stream());
    // Without the flush the bytes could still sit in the stream's buffer, and the empty target
    // below would prove nothing.
    std::fflush(file.Stream());
    EXPECT_EQ(ListDirectory(folder_).size(), 1u) << "only the temporary file, beside the target";
    EXPECT_EQ(ReadWholeFile(target), "") << "the target waits for Commit";
  }  // not committed: discarded
  EXPECT_EQ(ListDirectory(folder_), std::vector<std::string>{});

  ASSERT_TRUE(Write(target, "first", error)) << error;
  // The first write makes the file and this one replaces it. In text mode Windows would store 8
  // bytes here, "\r\n" for "\n", instead of 7.
  ASSERT_TRUE(Write(target, "second\n", error)) << error;
  EXPECT_EQ(ReadWholeFile(target), "second\n") << "bytes as written, no line-end translation";
  EXPECT_EQ(ListDirectory(folder_), std::vector<std::string>{"Ellipse ü.png"});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWhole(target, bytes, error)) << error;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second\n");
}

// The save key's way: a name already taken is never replaced, and the same
// written file goes under the next name.
TEST_F(AtomicFileNames, ANewNameNeverReplacesAFile) {
  std::string error;
  ASSERT_TRUE(Write(Path("Bild é.png"), "kept", error)) << error;
  AtomicFile file;
  ASSERT_TRUE(file.Open(Path("Bild é.png"), error)) << error;
  std::fputs("new", file.Stream());
  bool taken = false;
  // The refusal must keep the written bytes, as the next CommitNew succeeds without writing them
  // again.
  EXPECT_FALSE(file.CommitNew(Path("Bild é.png"), taken, error));
  EXPECT_TRUE(taken);
  EXPECT_EQ(ReadWholeFile(Path("Bild é.png")), "kept");
  ASSERT_TRUE(file.CommitNew(Path("Bild é-2.png"), taken, error)) << error;
  // It was true after the refusal, so CommitNew has to clear it on success.
  EXPECT_FALSE(taken);
  EXPECT_EQ(ReadWholeFile(Path("Bild é-2.png")), "new");
  // '-' sorts before '.', so the second name comes first. No temporary file remains, though `file`
  // is still alive.
  EXPECT_EQ(ListDirectory(folder_), (std::vector<std::string>{"Bild é-2.png", "Bild é.png"}));
}

TEST_F(AtomicFileNames, WhatCannotBeWrittenIsRefusedWithItsName) {
  struct Case {
    std::string target;
    std::string message;
  };
  // An existing folder as the target, then a missing parent folder; the reasons are worded alike
  // on every system.
  const Case cases[] = {
      {folder_, "cannot write " + folder_ + ": not a regular file"},
      {Path("nowhere ö/a.png"), "cannot write " + Path("nowhere ö/a.png") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    AtomicFile file;
    std::string error;
    EXPECT_FALSE(file.Open(c.target, error)) << c.target;
    EXPECT_EQ(error, c.message);
  }
  // A refused Open leaves no temporary file and does not create the missing folder.
  EXPECT_EQ(ListDirectory(folder_), std::vector<std::string>{});
}

}  // namespace

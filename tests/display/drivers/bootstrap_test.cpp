// The driver table: a name gives that driver, set up as asked; a name the
// build has no driver for gives none.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/drivers/bootstrap.h"
#include "display/drivers/memory/memory_driver.h"

namespace {

TEST(DriverBootstrap, EveryEntryIsFoundByItsName) {
  int entries = 0;
  for (const DriverBootstrap* entry = kDriverBootstraps; entry->name; ++entry, ++entries) {
    std::unique_ptr<GraphicsDriver> driver = CreateDriver(entry->name, {});
    EXPECT_EQ(driver != nullptr, entry->available()) << entry->name;
  }
  EXPECT_GE(entries, 2) << "the native build has the window and the memory driver";
}

TEST(DriverBootstrap, TheMemoryDriverGetsItsScriptedKey) {
  DriverSettings settings;
  settings.keyAfterFrames = 3;
  settings.scriptedKey = 'x';
  std::unique_ptr<GraphicsDriver> driver = CreateDriver("memory", settings);
  auto* memory = dynamic_cast<MemoryDriver*>(driver.get());
  ASSERT_NE(memory, nullptr);
  Raster raster = {};
  struct : ChangesSince {
    const FrameChanges& Take() override { return changes; }
    FrameChanges changes;
  } none;
  for (int frame = 0; frame < 2; ++frame) memory->Frame(raster, none, 0);
  EXPECT_FALSE(memory->KeyWaiting());
  memory->Frame(raster, none, 0);
  ASSERT_TRUE(memory->KeyWaiting());
  EXPECT_EQ(memory->WaitKey(), 'x');
}

TEST(DriverBootstrap, TheWindowIsNotTheMemoryDriver) {
  std::unique_ptr<GraphicsDriver> window = CreateDriver("sdl", {});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dynamic_cast<MemoryDriver*>(window.get()), nullptr);
}

TEST(DriverBootstrap, UnknownNamesGiveNoDriver) {
  for (const char* name : {"", "Memory", "memory ", "web", "no-such-driver"})
    EXPECT_EQ(CreateDriver(name, {}), nullptr) << '"' << name << '"';
}

}  // namespace

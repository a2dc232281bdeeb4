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
    EXPECT_NE(driver, nullptr) << entry->name;
  }
  EXPECT_GE(entries, 2) << "the native build has the window and the memory driver";
}

TEST(DriverBootstrap, TheWindowIsNotTheMemoryDriver) {
  std::unique_ptr<GraphicsDriver> window = CreateDriver("sdl", {});
  // A dynamic_cast of null gives null as well, so without this check the next one would pass with
  // no driver at all.
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dynamic_cast<MemoryDriver*>(window.get()), nullptr);
}

TEST(DriverBootstrap, UnknownNamesGiveNoDriver) {
  // "Memory" and "memory " differ from a real name by case or a trailing blank, so the match must
  // be exact.
  for (const char* name : {"", "Memory", "memory ", "web", "no-such-driver"})
    EXPECT_EQ(CreateDriver(name, {}), nullptr) << '"' << name << '"';
}

}  // namespace

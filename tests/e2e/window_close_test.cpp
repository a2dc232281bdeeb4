// The close button acts at once from the moment the window is shown, with
// and without a window manager, in the demonstration, while exploring and
// full screen: the run ends with status 0, long before its animation would.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/x_session.h"

namespace {

TEST(WindowClose, ARequestSoonAfterTheWindowIsShownEndsTheRunAtOnce) {
  struct Case {
    bool windowManager;
    std::vector<std::string> options;
    int afterMs;
  } cases[] = {
      {false, {}, 200},           {false, {}, 1000},          {true, {}, 200},
      {true, {}, 1000},           {false, {"--explore"}, 200}, {true, {"--explore"}, 200},
      {false, {"--fullscreen"}, 200}, {true, {"--fullscreen"}, 200},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.windowManager ? "with" : "without") + " a window manager, " +
                       std::to_string(c.afterMs) + " ms";
    for (const std::string& option : c.options) what += " " + option;
    SCOPED_TRACE(what);
    XSession x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start (scripts/test.sh installs it)";
    if (c.windowManager) {
      ASSERT_TRUE(x.StartWindowManager()) << "evilwm did not start";
    }
    ChildSetup setup;
    setup.arguments = c.options;
    setup.arguments.insert(setup.arguments.end(), {"--frames", "100000"});
    setup.inputBytes = "0.5\n";
    setup.environment = x.ChildEnvironment();
    Child program(setup);
    const bool exploring = !c.options.empty() && c.options[0] == "--explore";
    unsigned long w = x.WaitForWindow(exploring ? "ellipse-envelope - F2 = (0.50, 0.00) ellipse"
                                                : "ellipse-envelope");
    ASSERT_NE(w, 0u) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
    x.RequestClose(w);
    EXPECT_EQ(program.Wait(std::chrono::milliseconds(5000)), 0) << "the close was lost";
    EXPECT_EQ(program.err(), "");
  }
}

}  // namespace

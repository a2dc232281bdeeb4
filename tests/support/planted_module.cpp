// A module that leaves a mark when anything loads it: its constructor runs
// before the loader hands it over, so a test that plants it where the
// program must not look sees from the marker file whether it was loaded.
#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::constructor]] void LeaveMarker() {
  const char* marker = std::getenv("ELLIPSE_PLANTED_MARKER");
  if (!marker) return;
  if (FILE* file = std::fopen(marker, "w")) std::fclose(file);
}

}  // namespace

// The page's exports: the run recorded as the program's exports record it
// (the GIF and the SVG, into the module's memory files), and handed to the
// page when it asks, once the picture is final; the WebP is made from the
// GIF on request, a few images at a time, so that encoding costs nothing
// while the animation runs. The page's PNG is its canvas's.
#pragma once

// Records the run; the GIF takes at most `mostFrames` frames, then the
// final picture, and the page is told when the recording stopped.
void UsePageExports(int mostFrames);

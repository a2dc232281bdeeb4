// The page's exports: the GIF and SVG recorded into memory files, handed over
// once the picture is final; the WebP made from the GIF on request, a few
// images at a time, so that it costs nothing while the animation runs.
#pragma once

// Records the run: at most `mostFrames` GIF frames, then the final picture.
void UsePageExports(int mostFrames);

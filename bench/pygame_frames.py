"""The animation's frames drawn with pygame, for bench/pygame_comparison.sh.

Draws what the program's frame loop draws, frame after frame, on a 640 x 480
8-bit surface with SDL's dummy video driver: the construction in white, then
in the background colour, then the ellipse, the director circle and the
auxiliary circle; the angle steps by 0.01 and starts again at 0 past 20 pi.
The construction is worked out in Python's floats, as a pygame program
would; its ends can differ from the program's (which rounds every value to
a 6-byte real) by a pixel now and then, which changes nothing in the cost.

usage: pygame_frames.py ENTRY FRAMES
"""
import math
import os
import sys

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
import pygame  # noqa: E402

BLUE, GREEN, YELLOW, WHITE, BACKGROUND = 1, 2, 14, 15, 0


def intersect(a, b, c):
    """Where a x + b y = c meets the unit circle, in the program's order."""
    if a == 0:
        x1 = math.sqrt(abs(c * c / b / b - 1))
        return (x1, (c - a * x1) / b), (-x1, (c + a * x1) / b)
    if b == 0:
        x = c / a
        y = math.sqrt(abs(1 - x * x))
        return (x, y), (x, -y)
    qa = a * a / b / b + 1
    qb = c * -2 * a / b / b
    qc = c * c / b / b - 1
    root = math.sqrt(abs(qb * qb - qa * 4 * qc))
    x1 = (-qb - root) / 2 / qa
    x2 = (-qb + root) / 2 / qa
    return (x1, (c - a * x1) / b), (x2, (c - a * x2) / b)


def screen(point):
    return int(point[0] * 230) + 320, 240 - int(point[1] * 230)


def construction(t, f2x):
    cos_t, sin_t = math.cos(t), math.sin(t)
    mid_x, mid_y = (f2x + cos_t) / 2, sin_t / 2
    dir_x, dir_y = f2x - cos_t, -sin_t
    end1, end2 = intersect(dir_x, dir_y, dir_x * mid_x + dir_y * mid_y)
    p1, p2 = intersect(-dir_y, dir_x, -dir_y * mid_x + dir_x * mid_y)
    far = p2 if abs(cos_t - p1[0]) < 0.001 and abs(sin_t - p1[1]) < 0.001 else p1
    a, b, f = screen(end1), screen(end2), screen(far)
    return (a, b), (a, f), (b, f)


def main():
    f2x, frames = float(sys.argv[1]), int(sys.argv[2])
    pygame.display.init()
    surface = pygame.Surface((640, 480), depth=8)
    surface.set_palette([(0, 0, 0xAA)] * 256)
    f2sx = int(f2x * 230) + 320
    centre = ((320 + f2sx) // 2, 240)
    half_height = int(math.sqrt(1 - f2x * f2x) * 114)
    ellipse = pygame.Rect(centre[0] - 115, centre[1] - half_height, 231, 2 * half_height + 1)
    surface.fill(BACKGROUND)
    pygame.draw.circle(surface, WHITE, (320, 240), 230, 1)
    angle = 0.0
    for _ in range(frames):
        segments = construction(angle, f2x)
        for start, end in segments:
            pygame.draw.line(surface, WHITE, start, end)
        for start, end in segments:
            pygame.draw.line(surface, BACKGROUND, start, end)
        pygame.draw.ellipse(surface, YELLOW, ellipse, 1)
        pygame.draw.circle(surface, WHITE, (320, 240), 230, 1)
        pygame.draw.circle(surface, GREEN, centre, 114, 1)
        angle += 0.01
        if angle > 62.83185307179586:
            angle = 0.0
    pygame.quit()


if __name__ == "__main__":
    main()

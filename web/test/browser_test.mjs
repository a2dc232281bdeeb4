// Drives the web page in headless Chromium. On the desktop: the prompt, a
// run with frames advancing, the final picture (checked against the native
// program's PNG pixel for pixel), saving it, Esc back to the prompt, the
// refused entry and the run-time stops, the line editing and the pause
// setting. At device scales 1 to 3, and on an emulated phone and tablet
// (touch): the picture crisp on screen at the largest whole scale that fits,
// nothing scrolling sideways, entry and keys by touch. Exploring: the focus
// moved by keys, the mouse and a finger, the pause, the step and the trace.
// And the native program's MP4 export played in a <video> element to its
// end, where it shows the final picture. The run's exports: the GIF, WebP
// and SVG saved from the final picture are the native program's exports of
// the same run, byte for byte (the director line's too); a recording stopped
// at its limit keeps its frames and the final picture. The keys of each mode
// beside the picture, and the Explore, Trace, Line and Paper buttons. Over
// the picture, never in it: the whole help, the caption and the save's
// notice. Installable, and offline after one visit; a new build taken at the
// next visit.
//
// usage: node browser_test.mjs PAGE_DIR NATIVE_PROGRAM [GROUP...]
// (GROUP: desktop, deviceScales, phone, tablet, narrow, explore, touch,
// escape, settings, overlay, video, exports, exploreExports, modes or
// paper or offline; all when none)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { chromium } from 'playwright-core';
import { servePage, chromiumPath } from './serve.mjs';
import { decodePng } from './png.mjs';
import { readGif, finalPicture } from './gif.mjs';

const [pageDir, nativeProgram, ...only] = process.argv.slice(2);
if (!pageDir || !nativeProgram) {
  console.error('usage: node browser_test.mjs PAGE_DIR NATIVE_PROGRAM');
  process.exit(2);
}

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}`);
  if (!condition) failures++;
}

function nativeExport(entry, frames, name, options = []) {
  const dir = mkdtempSync(join(tmpdir(), 'ellipse-web-'));
  try {
    const file = join(dir, name);
    execFileSync(nativeProgram, ['--headless', ...options, '--frames', String(frames), '--export', file],
      { input: entry + '\n', stdio: ['pipe', 'ignore', 'inherit'] });
    return readFileSync(file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const nativePicture = (entry, frames) => decodePng(nativeExport(entry, frames, 'native.png'));

// ---- The page ------------------------------------------------------------
// The canvas's own pixels (as a PNG, which carries them exactly and fast).
async function canvasRgb(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64')).rgb;
}

function countColour(rgb, colour, x0 = 0, y0 = 0, x1 = 640, y1 = 480) {
  let n = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      const i = 3 * (y * 640 + x);
      if (rgb[i] === colour[0] && rgb[i + 1] === colour[1] && rgb[i + 2] === colour[2]) n++;
    }
  }
  return n;
}

function differences(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 3) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
}

const RED = [0xaa, 0, 0], YELLOW = [0xff, 0xff, 0x55];
const SAVED_NAME = /^ellipse-envelope-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$/;
const HINT_106 = 'Type the abscissa as a number with a decimal point, for example 0.6.';
const HINT_205 = 'The abscissa lies between -0.999 and +0.999.';
const PROMPT = 'Enter the abscissa of the focus (from -0.999 to +0.999)';

async function waitFor(page, condition, arg, what) {
  try {
    await page.waitForFunction(condition, arg, { timeout: 20000 });
    return true;
  } catch {
    check(false, `waiting for ${what}`);
    return false;
  }
}

const waitPhase = (page, phase) =>
  waitFor(page, (p) => document.body.dataset.phase === p, phase, `phase ${phase}`);
const waitRuns = (page, runs) =>
  waitFor(page, (r) => Number(document.body.dataset.runs) >= r && document.body.dataset.phase === 'console',
    runs, `run ${runs} to end`);
const consoleText = (page) => page.evaluate(() => document.getElementById('console').textContent);
const messageText = (page) => page.evaluate(() => document.getElementById('message').textContent);
const frames = (page) => page.evaluate(() => Number(document.body.dataset.frames));

async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// ---- The picture on screen ----------------------------------------------
// Where the canvas is and how many device pixels each picture pixel covers.
const layout = (page) => page.evaluate(() => {
  const c = document.getElementById('screen').getBoundingClientRect();
  const stage = document.getElementById('stage').getBoundingClientRect();
  return { left: c.left, top: c.top, width: c.width, right: c.right, stageBottom: stage.bottom,
    ratio: devicePixelRatio, clientWidth: document.documentElement.clientWidth, innerHeight,
    scrollWidth: document.documentElement.scrollWidth };
});

// Judges crispness from a screenshot in device pixels: the canvas covers a
// whole number k of device pixels per picture pixel, starting on a device
// pixel, each k x k block one colour, the picture's, with nothing of the
// picture spilling beyond it. Returns k.
async function checkCrisp(page, what) {
  const shot = decodePng(await page.screenshot());
  const at = await layout(page);
  const picture = await canvasRgb(page);
  const k = Math.round(at.width * at.ratio / 640);
  const left = Math.round(at.left * at.ratio), top = Math.round(at.top * at.ratio);
  let wrong = 0;
  if (k < 1 || Math.abs(at.width * at.ratio - 640 * k) > 0.05 || Math.abs(at.left * at.ratio - left) > 0.05 ||
      Math.abs(at.top * at.ratio - top) > 0.05 || left < 1 || top < 1 || left + 640 * k >= shot.width ||
      top + 480 * k > shot.height) {
    check(false, `${what}: the picture at ${k} device pixels per pixel on whole device pixels (${JSON.stringify(at)})`);
    return k;
  }
  for (let y = 0; y < 480 * k; ++y) {
    for (let x = -1; x <= 640 * k; ++x) {
      const s = 3 * ((top + y) * shot.width + left + x);
      const outside = x < 0 || x === 640 * k;
      const p = 3 * (Math.floor(y / k) * 640 + Math.floor(x / k));
      const want = outside ? [0, 0, 0] : [picture[p], picture[p + 1], picture[p + 2]];
      if (shot.rgb[s] !== want[0] || shot.rgb[s + 1] !== want[1] || shot.rgb[s + 2] !== want[2]) wrong++;
    }
  }
  check(wrong === 0, `${what}: every picture pixel is a ${k} x ${k} block of its own colour on screen ` +
    `(${wrong} device pixels differ, device scale ${at.ratio})`);
  return k;
}

// No horizontal scrolling, and what is shown lies inside the page's width.
async function checkFits(page, what) {
  const seen = await page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const shown = [...document.querySelectorAll('#console, #screen, #bar button')]
      .map((e) => e.getBoundingClientRect()).filter((r) => r.width > 0);
    return { width, scrollWidth: document.documentElement.scrollWidth, shown: shown.length,
      outside: shown.filter((r) => r.left < 0 || r.right > width + 0.01).length };
  });
  check(seen.scrollWidth <= seen.width && seen.outside === 0 && seen.shown >= 3,
    `${what}: no horizontal scrolling (${seen.scrollWidth} of ${seen.width} px wide), nothing cut off`);
}

// The scale is the largest whole one that fits: one device pixel more per
// picture pixel would make the picture wider than the page or push the
// buttons below the bottom.
async function checkLargest(page, k, what) {
  const at = await layout(page);
  const fits = at.right <= at.clientWidth && (k === 1 || at.stageBottom <= at.innerHeight + 0.01);
  const larger = at.width + 640 / at.ratio > at.clientWidth || at.stageBottom + 480 / at.ratio > at.innerHeight;
  check(fits && larger, `${what}: ${k} device pixels per pixel is the largest scale that fits ` +
    `(${at.clientWidth} x ${at.innerHeight} CSS px at device scale ${at.ratio})`);
}

const consoleLine = (page) => page.evaluate(() => {
  const lines = document.getElementById('console').textContent.split('\n');
  return lines[lines.length - 1].replace(/_$/, '');  // less the cursor
});
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const keysTaken = (page) => page.evaluate(() => Number(document.body.dataset.keysTaken));

async function tapConsole(page) {
  const box = await page.locator('#console').boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

async function finalMatchesNative(page, entry, what) {
  const at = await frames(page);
  const diff = differences(await canvasRgb(page), nativePicture(entry, at).rgb);
  check(diff === 0, `${what}: the final picture after ${at} frames is the native PNG (${diff} pixels differ)`);
}

const touchDevice = (width, height, deviceScaleFactor) =>
  ({ viewport: { width, height }, deviceScaleFactor, hasTouch: true, isMobile: true });

// ---- Desktop -------------------------------------------------------------
async function desktop(browser, origin, track) {
  const context = track(await browser.newContext({ acceptDownloads: true }));
  const page = await context.newPage();
  watch(page);

  // The prompt, in light cyan on blue.
  await page.goto(`${origin}/index.html`);
  await waitPhase(page, 'console');
  await waitFor(page, (p) => document.getElementById('console').textContent.includes(p), PROMPT, 'the prompt');
  const colours = await page.evaluate(() => {
    const box = document.getElementById('console');
    return [getComputedStyle(box).backgroundColor, getComputedStyle(box.querySelector('span')).color];
  });
  check(colours[0] === 'rgb(0, 0, 170)' && colours[1] === 'rgb(85, 255, 255)', `prompt colours ${colours}`);

  // A run: frames advance, a key freezes the final picture.
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  await waitFor(page, () => Number(document.body.dataset.frames) >= 5, null, 'the first frames');
  const before = await frames(page);
  await page.waitForTimeout(300);
  const after = await frames(page);
  check(after > before, `frames advance (${before} -> ${after})`);
  await page.keyboard.press('x');
  await waitPhase(page, 'final');
  const stoppedAt = await frames(page);
  const named = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { role: c.getAttribute('role'), label: c.getAttribute('aria-label') || '' };
  });
  check(named.role === 'img' && /ellipse/.test(named.label) && /Esc/.test(named.label),
    `the final picture has a text alternative: "${named.label}"`);
  const picture = await canvasRgb(page);
  check(countColour(picture, RED) > 200, `the red chord is drawn (${countColour(picture, RED)} pixels)`);
  check(countColour(picture, YELLOW, 0, 0, 24, 8) > 10, 'the "esc" text at the top left');
  check(countColour(picture, YELLOW, 315, 245, 331, 253) > 10, 'the F1 label at (315, 245)');
  check(countColour(picture, YELLOW, 430, 245, 446, 253) > 10, 'the F2 label at (430, 245)');
  const native = nativePicture('0.5', stoppedAt);
  check(differences(picture, native.rgb) === 0,
    `the final picture after ${stoppedAt} frames is the native one (${differences(picture, native.rgb)} pixels differ)`);

  // S saves the picture as a PNG, named as the window names it.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.keyboard.press('s')]);
  const saved = decodePng(readFileSync(await download.path()));
  check(SAVED_NAME.test(download.suggestedFilename()) && saved.width === 640 && saved.height === 480 &&
    differences(saved.rgb, picture) === 0, `S saves the picture (${download.suggestedFilename()})`);

  const [clicked] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click('#save')]);
  check(differences(decodePng(readFileSync(await clicked.path())).rgb, picture) === 0, 'the Save PNG button saves it');
  const scale = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.getBoundingClientRect().width / 640, c.getBoundingClientRect().height / 480,
      getComputedStyle(c).imageRendering];
  });
  check(Number.isInteger(scale[0]) && scale[0] >= 1 && scale[0] === scale[1] && scale[2] === 'pixelated',
    `the canvas is scaled by a whole factor, pixelated (${scale})`);

  // Esc brings the prompt back; the next entries are refused or stopped.
  await page.keyboard.press('Escape');
  await waitRuns(page, 1);
  check((await consoleText(page)).startsWith(PROMPT), 'the prompt is back after Esc');
  check(await page.evaluate(() => document.body.dataset.status === '0'), 'the run ended with status 0');
  await typeLine(page, '2');
  await waitRuns(page, 2);
  check((await messageText(page)).includes('the focus must lie strictly between -1 and +1'),
    `the refusal of 2 is shown: "${await messageText(page)}"`);
  // A refused entry: the program's own line, then what to type instead.
  for (const [entry, status, hint] of [['abc', 106, HINT_106], ['0,6', 106, HINT_106], ['2e38', 205, HINT_205]]) {
    await typeLine(page, entry);
    await waitFor(page, (n) => Number(document.body.dataset.runs) > n && document.body.dataset.phase === 'console',
      Number(await page.evaluate(() => document.body.dataset.runs)), `the end of the run for ${entry}`);
    const lines = (await messageText(page)).split('\n');
    check(lines.length === 2 && new RegExp(`^Runtime error ${status} at [0-9A-F]{4}:[0-9A-F]{4}\\.$`).test(lines[0]) &&
      lines[1] === hint && await page.evaluate(() => document.body.dataset.status) === String(status),
      `${entry} is run-time error ${status}, and the page says what to type: ${JSON.stringify(lines)}`);
  }
  check((await consoleText(page)).startsWith(PROMPT), 'the prompt is back after the stops');

  // Line editing (Esc and Ctrl+U clear the line, Ctrl+W takes back a word,
  // Backspace one character, an empty line is skipped) and a fixed number
  // of frames: the picture after 157 frames is the native one.
  const fixed = await context.newPage();
  await fixed.goto(`${origin}/index.html?frames=157&pause=0`);
  await waitPhase(fixed, 'console');
  await fixed.keyboard.type('xyz');
  await fixed.keyboard.press('Escape');
  await fixed.keyboard.press('Enter');
  await fixed.keyboard.type('0.7');
  await fixed.keyboard.press('Control+u');
  await fixed.keyboard.type('0.59 12');
  await fixed.keyboard.press('Control+w');
  await fixed.keyboard.press('Backspace');
  await fixed.keyboard.press('Backspace');
  await fixed.keyboard.press('Enter');
  await waitFor(fixed, (text) => document.getElementById('console').textContent.startsWith(text),
    `${PROMPT}\n\n0.5\n`, 'the typed lines echoed as edited');
  check((await consoleText(fixed)).startsWith(`${PROMPT}\n\n0.5\n`),
    `the typed lines are echoed as edited: ${JSON.stringify(await consoleText(fixed))}`);
  check(await fixed.evaluate(() => document.getElementById('refused').textContent) === '',
    'valid ?frames and ?pause are not refused');
  await waitPhase(fixed, 'final');
  check(await frames(fixed) === 157, `the picture is frozen after 157 frames (${await frames(fixed)})`);
  const fixedPicture = await canvasRgb(fixed);
  const native157 = nativePicture('0.5', 157);
  check(differences(fixedPicture, native157.rgb) === 0,
    `the canvas after 157 frames is the native PNG pixel for pixel (${differences(fixedPicture, native157.rgb)} differ)`);
  await fixed.close();

  // ?pause=MS sets the frame's pause: 400 ms frames are slow.
  const slow = await context.newPage();
  await slow.goto(`${origin}/index.html?pause=400`);
  await waitPhase(slow, 'console');
  await typeLine(slow, '-0.3');
  await waitFor(slow, () => Number(document.body.dataset.frames) >= 1, null, 'the first slow frame');
  const slowStart = await frames(slow);
  await slow.waitForTimeout(1000);
  const slowEnd = await frames(slow);
  check(slowEnd - slowStart <= 3, `?pause=400 gives at most 3 frames a second (${slowEnd - slowStart})`);
  await slow.close();

  // At the default pace every frame is worked out at its pace, but the
  // canvas is drawn at most every other display refresh: the frames in
  // between are drawn with the next one shown.
  const paced = await context.newPage();
  await paced.addInitScript(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.canvasDraws = 0;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) { ++window.canvasDraws; return put.apply(this, args); };
  });
  await paced.goto(`${origin}/index.html`);
  await waitPhase(paced, 'console');
  await typeLine(paced, '0.5');
  await waitFor(paced, () => Number(document.body.dataset.frames) >= 10, null, 'the animation under way');
  const pacedStart = await paced.evaluate(() => [Number(document.body.dataset.frames), window.canvasDraws, performance.now()]);
  await paced.waitForTimeout(2000);
  const pacedEnd = await paced.evaluate(() => [Number(document.body.dataset.frames), window.canvasDraws, performance.now()]);
  const pacedSeconds = (pacedEnd[2] - pacedStart[2]) / 1000;
  const framesPerSecond = (pacedEnd[0] - pacedStart[0]) / pacedSeconds;
  const drawsPerSecond = (pacedEnd[1] - pacedStart[1]) / pacedSeconds;
  // The frames between two shown are worked out at once, up to one showing
  // ahead of their time, so a count over a short while runs a little over.
  check(framesPerSecond > 80 && framesPerSecond <= 106,
    `the default pace is a frame each 10 ms (${framesPerSecond.toFixed(1)} frames a second)`);
  // A frame is drawn at the refresh nearest its time, so two may come a
  // refresh closer than their interval: a short count allows one more.
  check(drawsPerSecond >= 10 && drawsPerSecond <= 32,
    `the canvas is drawn at most 30 times a second while it turns (${drawsPerSecond.toFixed(1)})`);
  await paced.close();

  // ?frames and ?pause are checked as --frames and --pause-ms are: a value
  // refused is named under the prompt, and the page runs with its defaults
  // (no key after a count of frames, 10 ms frames).
  for (const setting of ['frames=abc', 'frames=0', 'frames=1000000001', 'pause=-1', 'pause=60001', 'frames=2&pause=x']) {
    const refused = await context.newPage();
    await refused.goto(`${origin}/index.html?${setting}`);
    await waitPhase(refused, 'console');
    const bad = setting.split('&').pop();
    const said = await refused.evaluate(() => document.getElementById('refused').textContent);
    const under = await refused.evaluate(() => document.getElementById('refused').getBoundingClientRect().top >=
      document.getElementById('console').getBoundingClientRect().bottom);
    check(said.includes(`?${bad} is refused: ${bad.split('=')[0]} needs `) && said.split('\n').length === 1 && under,
      `?${setting}: the refusal of ${bad} is shown under the prompt: "${said}"`);
    if (bad.startsWith('frames=')) check(said.includes('from 1 to 1000000000'), `?${setting}: the range is named`);
    await typeLine(refused, '0.5');
    if (setting.startsWith('frames=2')) {
      check(await waitPhase(refused, 'final') && await frames(refused) === 2, `?${setting}: the valid frames=2 still holds`);
    } else {
      await waitPhase(refused, 'graphics');
      await waitFor(refused, () => Number(document.body.dataset.frames) >= 30, null, `?${setting}: 30 frames`);
      check(await refused.evaluate(() => document.body.dataset.phase) === 'graphics',
        `?${setting}: the page runs with its defaults (${await frames(refused)} frames, no key pressed)`);
    }
    await refused.close();
  }
  await context.close();
}

// Desktop windows at device scales 1, 1.5, 2 and 3: the picture at the
// largest whole number of device pixels that fits, crisp; by keyboard alone
// Tab reaches the Esc button, which shows its focus and ends the picture.
async function deviceScales(browser, origin, track) {
  for (const ratio of [1, 1.5, 2, 3]) {
    const context = track(await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: ratio }));
    const page = await context.newPage();
    watch(page);
    await page.goto(`${origin}/index.html?frames=40&pause=0`);
    await waitPhase(page, 'console');
    if (ratio === 2) {
      // A click on the console, then the keyboard: the typed line's element
      // takes the keys, Ctrl+W and Esc still edit the line through the editor.
      await page.click('#textscreen');
      await page.keyboard.type('xyz 12');
      await page.keyboard.press('Control+w');
      await waitFor(page, () => !ellipsePage.keyWaiting(), null, 'the keys taken');
      check((await consoleLine(page)) === 'xyz ' &&
        (await page.evaluate(() => document.getElementById('typed').value)) === 'xyz ',
        `Ctrl+W in the typed line's element takes back the word on the console line and in the element ` +
        `("${await consoleLine(page)}")`);
      await page.keyboard.press('Escape');
      await waitFor(page, () => !ellipsePage.keyWaiting(), null, 'the keys taken');
      check((await focused(page)) === 'typed' && (await consoleLine(page)) === '' &&
        (await page.evaluate(() => document.getElementById('typed').value)) === '',
        'typed into the clicked console, Esc clears the console line and the element');
    }
    await typeLine(page, '0.3');
    await waitPhase(page, 'final');
    const k = await checkCrisp(page, `desktop at device scale ${ratio}`);
    await checkLargest(page, k, `desktop at device scale ${ratio}`);
    if (ratio === 1) {
      // A change of device scale alone (zoom, another monitor) re-fits too.
      // (The browser's own screenshots reset it, so it is judged by layout.)
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 800, deviceScaleFactor: 2, mobile: false });
      await waitFor(page, (old) => devicePixelRatio === 2 &&
        document.getElementById('screen').getBoundingClientRect().width !== old, k * 640, 'the re-fit at scale 2');
      const at = await layout(page);
      const zoomed = at.width * at.ratio / 640;
      check(Number.isInteger(zoomed), `changed to device scale 2: ${zoomed} device pixels per pixel`);
      await checkLargest(page, zoomed, 'changed to device scale 2');
      await cdp.send('Emulation.clearDeviceMetricsOverride');
      await waitFor(page, () => devicePixelRatio === 1, null, 'device scale 1 again');
    }
    await finalMatchesNative(page, '0.3', `desktop at device scale ${ratio}`);
    if (ratio === 1) {
      for (let i = 0; i < 4 && (await focused(page)) !== 'esc'; ++i) await page.keyboard.press('Tab');
      const ring = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
      check((await focused(page)) === 'esc' && ring !== 'none', `Tab reaches the Esc button, its focus shown (${ring})`);
      await page.keyboard.press('Enter');
      await waitRuns(page, 1);
      check((await consoleText(page)).startsWith(PROMPT) && (await page.evaluate(() => document.body.dataset.status)) === '0',
        'Enter on the Esc button ends the picture: the prompt is back');
    }
    await context.close();
  }
}

// ---- Phone ---------------------------------------------------------------
// 390 x 844 at device scale 3, by touch: a tap on the console opens the
// typed line's element; text inserted and Backspace from an on-screen
// keyboard, and its Enter, go through the program's line editor; a tap on
// the picture freezes it, a tap on the final picture does not end it, the
// Esc button does; a rotation re-fits the picture.
async function phone(browser, origin, track) {
  const context = track(await browser.newContext({ ...touchDevice(390, 844, 3), acceptDownloads: true }));
  const page = await context.newPage();
  watch(page);
  await page.goto(`${origin}/index.html`);
  await waitPhase(page, 'console');
  await waitFor(page, (p) => document.getElementById('console').textContent.includes(p), PROMPT, 'the prompt');
  check(await page.evaluate(() => innerWidth) === 390, 'the phone lays the page out at its own width');
  await checkFits(page, 'phone, prompt');
  const names = await page.evaluate(() => ({
    input: document.getElementById('typed').getAttribute('aria-label'),
    fontSize: parseFloat(getComputedStyle(document.getElementById('console')).fontSize),
  }));
  check(/abscissa/i.test(names.input) && names.fontSize >= 14,
    `the typed line has a name, the prompt readable text (${names.fontSize} px)`);

  await page.evaluate(() => {
    window.inputTypes = [];
    document.getElementById('typed').addEventListener('input', (event) => window.inputTypes.push(event.inputType));
  });
  await tapConsole(page);
  check((await focused(page)) === 'typed', `a tap on the console focuses the typed line (${await focused(page)})`);

  // A line longer than the editor takes: the element keeps what the console
  // shows; deleting the selection takes it all back.
  await page.keyboard.insertText('1'.repeat(130));
  await waitFor(page, () => !ellipsePage.keyWaiting() && document.getElementById('typed').value.length === 126,
    null, 'the typed line cut to 126 characters');
  check((await consoleLine(page)) === '1'.repeat(126), 'the console line holds the 126 characters the editor takes');
  await page.evaluate(() => document.getElementById('typed').select());
  await page.keyboard.press('Backspace');
  await waitFor(page, () => !ellipsePage.keyWaiting(), null, 'the Backspaces taken');
  check((await consoleLine(page)) === '', `deleting the whole selection empties the console line`);

  await page.keyboard.insertText('0.7');
  await page.keyboard.press('Backspace');
  await page.keyboard.insertText('5');
  await waitFor(page, () => !ellipsePage.keyWaiting(), null, 'the typed keys taken');
  const types = await page.evaluate(() => window.inputTypes);
  check((await consoleLine(page)) === '0.5' &&
    JSON.stringify(types.slice(-3)) === '["insertText","deleteContentBackward","insertText"]',
    `inserted text and deleteContentBackward show on the console line "${await consoleLine(page)}" (${types.slice(-3)})`);
  await page.keyboard.press('Enter');
  await waitPhase(page, 'graphics');
  await checkFits(page, 'phone, animation');
  await waitFor(page, () => Number(document.body.dataset.frames) >= 5, null, 'the first frames');
  await page.tap('#screen');
  check(await waitPhase(page, 'final'), 'a tap on the picture during the animation freezes it');
  const k = await checkCrisp(page, 'phone');
  await checkLargest(page, k, 'phone');
  await finalMatchesNative(page, '0.5', 'phone');

  // A plain tap on the final picture is no key: after it, a key sent as a
  // marker is the only one taken, and the picture stays.
  const takenBefore = await keysTaken(page);
  await page.tap('#screen');
  await page.keyboard.press('x');
  await waitFor(page, (n) => !ellipsePage.keyWaiting() && Number(document.body.dataset.keysTaken) > n,
    takenBefore, 'the marker key taken');
  check((await keysTaken(page)) === takenBefore + 1 && (await page.evaluate(() => document.body.dataset.phase)) === 'final',
    'a tap on the final picture does not end it');

  // Rotation: the picture is re-fitted, larger, and still crisp.
  await page.setViewportSize({ width: 844, height: 390 });
  await waitFor(page, () => document.documentElement.clientWidth === 844 &&
    document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio > 640, null, 'the re-fit');
  const turned = await checkCrisp(page, 'phone turned');
  await checkLargest(page, turned, 'phone turned');
  await checkFits(page, 'phone turned');
  await page.setViewportSize({ width: 390, height: 844 });
  await waitFor(page, () => document.documentElement.clientWidth === 390, null, 'the phone upright');
  await checkFits(page, 'phone upright again');

  const escButton = page.getByRole('button', { name: /^Esc/ });
  const saveButton = page.getByRole('button', { name: 'Save PNG' });
  const box = await escButton.boundingBox();
  check(await escButton.isVisible() && await saveButton.isVisible() && box.y + box.height <= 844 && box.height >= 44,
    'the Esc and Save PNG buttons are named, visible and large enough to tap');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), saveButton.tap()]);
  check(SAVED_NAME.test(download.suggestedFilename()), 'Save PNG saves the picture by touch');
  await escButton.tap();
  await waitRuns(page, 1);
  check((await consoleText(page)).startsWith(PROMPT) && (await page.evaluate(() => document.body.dataset.status)) === '0',
    'the Esc button ends the final picture: the prompt is back');

  // A run-time stop shows its message at the prompt; the next picture
  // starts without it.
  await tapConsole(page);
  await page.keyboard.insertText('2e38');
  await page.keyboard.press('Enter');
  await waitRuns(page, 2);
  check(/^Runtime error 205 at .*\n/.test(await messageText(page)) && (await messageText(page)).endsWith(HINT_205),
    `2e38 by touch is run-time error 205: "${await messageText(page)}"`);
  check((await focused(page)) === 'typed' && (await page.evaluate(() => document.getElementById('typed').value)) === '',
    'the typed line stays open and starts empty at the new prompt');
  await page.keyboard.insertText('-0.5');
  await page.keyboard.press('Enter');
  await waitPhase(page, 'graphics');
  check((await messageText(page)) === '', `the message is cleared when the next picture starts: "${await messageText(page)}"`);
  await context.close();
}

// ---- Tablet --------------------------------------------------------------
// 820 x 1180 at device scale 2, upright and turned: crisp, the largest
// scale, and after ?frames=N the native picture.
async function tablet(browser, origin, track) {
  const context = track(await browser.newContext(touchDevice(820, 1180, 2)));
  const page = await context.newPage();
  watch(page);
  await page.goto(`${origin}/index.html?frames=90&pause=0`);
  await waitPhase(page, 'console');
  await checkFits(page, 'tablet, prompt');
  await tapConsole(page);
  await page.keyboard.insertText('-0.3');
  await page.keyboard.press('Enter');
  await waitPhase(page, 'final');
  check(await frames(page) === 90, `the tablet's picture is frozen after 90 frames (${await frames(page)})`);
  const k = await checkCrisp(page, 'tablet');
  await checkLargest(page, k, 'tablet');
  await finalMatchesNative(page, '-0.3', 'tablet');
  const upright = (await layout(page)).width;
  await page.setViewportSize({ width: 1180, height: 820 });
  await waitFor(page, (old) => document.documentElement.clientWidth === 1180 &&
    document.getElementById('screen').getBoundingClientRect().width !== old, upright, 'the re-fit');
  const turned = await checkCrisp(page, 'tablet turned');
  await checkLargest(page, turned, 'tablet turned');
  await context.close();
}

// ---- Narrow phones -------------------------------------------------------
// 360 px wide: nothing scrolls sideways; at device scale 3 the picture is
// crisp, at scale 1 (too few device pixels for it) shrunk to the width.
async function narrow(browser, origin, track) {
  for (const ratio of [1, 3]) {
    const context = track(await browser.newContext(touchDevice(360, 740, ratio)));
    const page = await context.newPage();
    watch(page);
    await page.goto(`${origin}/index.html?frames=20&pause=0`);
    await waitPhase(page, 'console');
    await checkFits(page, `360 px at device scale ${ratio}, prompt`);
    await tapConsole(page);
    await page.keyboard.insertText('0.9');
    await page.keyboard.press('Enter');
    await waitPhase(page, 'final');
    await checkFits(page, `360 px at device scale ${ratio}, final picture`);
    if (ratio === 3) await checkCrisp(page, '360 px at device scale 3');
    else await finalMatchesNative(page, '0.9', '360 px at device scale 1');
    await context.close();
  }
}

// ---- Exploring -----------------------------------------------------------
// ?explore=1: arrows (with Shift) and a drag move the focus in the plane,
// shown under the canvas; the picture follows, the hyperbola outside the
// circle; Home puts it back. Q shows the proof, F1 and H the help line over
// the canvas. Space holds the frame, "." steps one, T traces, C clears; a
// finger drags too. ?trace=1 traces from the start.
const DARK_GREY = [0x55, 0x55, 0x55], LIGHT_GREEN = [0x55, 0xff, 0x55], LIGHT_RED = [0xff, 0x55, 0x55];
const WHITE = [0xff, 0xff, 0xff];
const focusText = (page) => page.evaluate(() => document.getElementById('focus').textContent);
const waitFocus = (page, text) =>
  waitFor(page, (t) => document.getElementById('focus').textContent === t, text, `"${text}" under the canvas`);

function isColour(rgb, x, y, colour) {
  const i = 3 * (y * 640 + x);
  return rgb[i] === colour[0] && rgb[i + 1] === colour[1] && rgb[i + 2] === colour[2];
}

// F2 and the ellipse's two ends on the axis for c, each to within a pixel
// (where c's last stored bit puts the truncation).
function showsFocus(rgb, c) {
  const f2 = 320 + Math.trunc(c * 230), centre = Math.trunc((320 + f2) / 2);
  const near = (x) => [x - 1, x, x + 1].some((u) => isColour(rgb, u, 240, YELLOW));
  return near(f2) && near(centre - 115) && near(centre + 115);
}

async function waitShowsFocus(page, c, what) {
  const deadline = Date.now() + 20000;
  let rgb;
  do rgb = await canvasRgb(page);
  while (!showsFocus(rgb, c) && Date.now() < deadline);
  check(showsFocus(rgb, c), `${what}: F2 and the ellipse of c = ${c} on the picture`);
  return rgb;
}

// The canvas once two looks a few frames apart give the same picture and
// no frame passed between them.
async function stillPicture(page) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const before = await canvasRgb(page), framesBefore = await frames(page);
    await page.waitForTimeout(100);
    const after = await canvasRgb(page);
    if ((differences(before, after) === 0 && framesBefore === await frames(page)) || Date.now() > deadline) return after;
  }
}

// Some pixel of the 3 x 3 about (x, y) is `colour`.
function nearColour(rgb, x, y, colour) {
  for (let dy = -1; dy <= 1; ++dy) for (let dx = -1; dx <= 1; ++dx) if (isColour(rgb, x + dx, y + dy, colour)) return true;
  return false;
}

// Looks at the canvas until `ready` holds for it, or for twenty seconds.
async function waitPicture(page, ready) {
  const deadline = Date.now() + 20000;
  do if (ready(await canvasRgb(page))) return true;
  while (Date.now() < deadline);
  return false;
}

async function mouseDrag(page, x1, y1, x2, y2) {
  const from = await clientPoint(page, x1, y1), to = await clientPoint(page, x2, y2);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2);
  await page.mouse.move(to.x, to.y);
  await page.mouse.up();
}

// The client point of a picture pixel.
async function clientPoint(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: box.left + (x + 0.5) * box.width / 640, y: box.top + (y + 0.5) * box.height / 480 };
}

async function explore(browser, origin, track) {
  const context = track(await browser.newContext());
  const page = await context.newPage();
  watch(page);
  await page.goto(`${origin}/index.html?explore=1`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  await waitFocus(page, 'F2 = (0.50, 0.00) ellipse');
  await waitShowsFocus(page, 0.5, 'at the start');

  for (let i = 0; i < 10; ++i) await page.keyboard.press('ArrowRight');
  await waitFocus(page, 'F2 = (0.60, 0.00) ellipse');
  const moved = await waitShowsFocus(page, 0.6, 'ten times Right');
  check(!isColour(moved, 262, 240, YELLOW), 'the old ellipse is gone');
  await page.keyboard.press('Shift+ArrowLeft');
  await waitFocus(page, 'F2 = (0.50, 0.00) ellipse');

  // A mouse drag: F2 follows the pointer in the plane, ((500 - 320) / 230,
  // (240 - 100) / 230), and the ellipse tilts along F1F2: its co-vertex 15
  // pixels across the axis from (410, 170).
  await mouseDrag(page, 400, 300, 500, 100);
  await waitFocus(page, 'F2 = (0.783, 0.609) ellipse');
  const along = Math.hypot(180, 140);
  const coVertex = [Math.round(410 + 15 * 140 / along), Math.round(170 + 15 * 180 / along)];
  check(await waitPicture(page, (rgb) => nearColour(rgb, coVertex[0], coVertex[1], YELLOW)),
    'a mouse drag in two dimensions: the tilted ellipse');
  check(await page.evaluate(() => document.body.dataset.phase) === 'graphics', 'a drag is no key: still animating');

  // L: the director line, the parabola with its vertex at (0.5, -0.5) and
  // the line at the bottom; L again: the circle.
  await page.keyboard.press('l');
  await waitFocus(page, 'F2 = (0.783, 0.609) parabola');
  check(await waitPicture(page, (rgb) => isColour(rgb, 10, 470, WHITE) && isColour(rgb, 630, 470, WHITE) &&
    !isColour(rgb, 320, 10, WHITE)), 'L: the director line in place of the circle');
  await page.keyboard.press('l');
  await waitFocus(page, 'F2 = (0.783, 0.609) ellipse');

  // Outside the circle: the hyperbola, and Home puts F2 back.
  await mouseDrag(page, 500, 100, 600, 200);
  await waitFocus(page, 'F2 = (1.217, 0.174) hyperbola');
  check(await waitPicture(page, (rgb) => countColour(rgb, YELLOW) > 600), 'the hyperbola across the picture');
  await page.keyboard.press('Home');
  await waitFocus(page, 'F2 = (0.50, 0.00) ellipse');
  await waitShowsFocus(page, 0.5, 'Home');

  // Q: the proof's marks in the picture; Q again takes them away.
  await page.keyboard.press('q');
  check(await waitPicture(page, (rgb) => countColour(rgb, LIGHT_GREEN) > 20 && countColour(rgb, LIGHT_RED) > 20),
    'Q: F1Q in light green, QF2 and QP in light red');
  await page.keyboard.press('q');
  check(await waitPicture(page, (rgb) => countColour(rgb, LIGHT_GREEN) === 0 && countColour(rgb, LIGHT_RED) === 0),
    'Q again: the marks are gone');

  // F1 (and H): the help line over the picture, not in it.
  const helpText = () => page.evaluate(() => document.getElementById('help').textContent);
  const helpShown = () => page.evaluate(() => getComputedStyle(document.getElementById('help')).display !== 'none');
  await page.keyboard.press('F1');
  await waitFor(page, () => document.getElementById('help').textContent.includes('Q: proof'), null, 'F1: the help line');
  check(await helpShown(), 'the help line is shown over the canvas');
  await page.keyboard.press('h');
  await waitFor(page, () => document.getElementById('help').textContent === '', null, 'H: the help line hidden');
  check(!(await helpShown()) && (await helpText()) === '', 'H hides it');

  // Paused, the frame stays; "." one frame on; Space goes on.
  await page.keyboard.press(' ');
  const held = await stillPicture(page);
  const heldFrames = await frames(page);
  await page.waitForTimeout(500);  // fifty frames' time at 10 ms a frame
  check(differences(held, await canvasRgb(page)) === 0 && await frames(page) === heldFrames,
    'Space holds the frame: the picture stays still');
  await page.keyboard.press('.');
  await waitFor(page, (n) => Number(document.body.dataset.frames) === n + 1, heldFrames, 'one frame on');
  const stepped = await stillPicture(page);
  check(differences(stepped, held) > 0 && await frames(page) === heldFrames + 1, '"." steps exactly one frame');
  await page.keyboard.press('t');
  await page.keyboard.press(' ');
  await waitFor(page, (n) => Number(document.body.dataset.frames) > n + 20, heldFrames, 'running again');
  check(countColour(await canvasRgb(page), DARK_GREY) > 500, 'T: the chords stay in dark grey');
  await page.keyboard.press(' ');
  await page.keyboard.press('c');
  check(await waitPicture(page, (rgb) => countColour(rgb, DARK_GREY) === 0 && countColour(rgb, YELLOW) > 300),
    'C (paused): the trace cleared, the ellipse kept');
  await page.keyboard.press(' ');
  const tracing = await frames(page);
  await waitFor(page, (n) => Number(document.body.dataset.frames) > n + 30, tracing, 'tracing on');
  check(countColour(await canvasRgb(page), DARK_GREY) > 500, 'and still traced');

  await page.keyboard.press('x');
  await waitPhase(page, 'final');
  await page.keyboard.press('Escape');
  await waitRuns(page, 1);
  check(await page.evaluate(() => getComputedStyle(document.getElementById('focus')).display) === 'none',
    'the line under the canvas goes with the picture');
  await context.close();

  // A finger drags on a phone, and ?trace=1 traces from the start.
  const phoneContext = track(await browser.newContext(touchDevice(412, 915, 2.625)));
  const phonePage = await phoneContext.newPage();
  watch(phonePage);
  await phonePage.goto(`${origin}/index.html?explore=1&trace=1`);
  await waitPhase(phonePage, 'console');
  await tapConsole(phonePage);
  await phonePage.keyboard.insertText('0.5');
  await phonePage.keyboard.press('Enter');
  await waitPhase(phonePage, 'graphics');
  await waitFocus(phonePage, 'F2 = (0.50, 0.00) ellipse');
  await waitFor(phonePage, () => Number(document.body.dataset.frames) > 30, null, 'frames on the phone');
  check(countColour(await canvasRgb(phonePage), DARK_GREY) > 500, '?trace=1: the chords stay in dark grey');
  const start = await clientPoint(phonePage, 300, 240), end = await clientPoint(phonePage, 228, 240);
  const cdp = await phoneContext.newCDPSession(phonePage);
  const touch = (type, point) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: point ? [{ x: point.x, y: point.y }] : [] });
  await touch('touchStart', start);
  await touch('touchMove', { x: (start.x + end.x) / 2, y: start.y });
  await touch('touchMove', end);
  await touch('touchEnd');
  await waitFocus(phonePage, 'F2 = (-0.40, 0.00) ellipse');  // (228 - 320) / 230
  await waitShowsFocus(phonePage, -0.4, 'a finger drag');
  await phoneContext.close();
}

// ---- The run's exports ---------------------------------------------------
// What a key or a click in the final picture downloads: its name and bytes.
async function downloaded(page, action, timeout = 10000) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout }), action()]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// The frames of an animated WebP: its ANMF chunks.
function webpFrameCount(bytes) {
  let count = 0;
  for (let at = 12; at + 8 <= bytes.length; at += 8 + bytes.readUInt32LE(at + 4) + (bytes.readUInt32LE(at + 4) & 1)) {
    if (bytes.toString('latin1', at, at + 4) === 'ANMF') count++;
  }
  return count;
}

const exportButtons = (page) => page.evaluate(() =>
  ['save-gif', 'save-webp', 'save-svg'].map((id) => document.getElementById(id).disabled));

async function exportsGroup(browser, origin, track) {
  const context = track(await browser.newContext({ acceptDownloads: true }));
  const page = await context.newPage();
  watch(page);

  // After ?frames=157 at the page's own pace: G, the buttons and W save the
  // native program's files of --frames 157.
  await page.goto(`${origin}/index.html?frames=157`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  check((await exportButtons(page)).every((disabled) => disabled), 'the exports wait for the final picture');
  await waitPhase(page, 'final');
  check((await exportButtons(page)).every((disabled) => !disabled), 'the final picture offers GIF, WebP and SVG');
  const gif = await downloaded(page, () => page.keyboard.press('g'));
  check(gif.name === 'ellipse-envelope.gif' && gif.bytes.equals(nativeExport('0.5', 157, 'native.gif')),
    `G saves the GIF of --frames 157, byte for byte (${gif.name}, ${gif.bytes.length} bytes)`);
  const svg = await downloaded(page, () => page.click('#save-svg'));
  check(svg.name === 'ellipse-envelope.svg' && svg.bytes.equals(nativeExport('0.5', 157, 'native.svg')),
    `Save SVG saves the SVG of --frames 157, byte for byte (${svg.name}, ${svg.bytes.length} bytes)`);
  const webp = await downloaded(page, () => page.keyboard.press('w'), 120000);
  check(webp.name === 'ellipse-envelope.webp' && webp.bytes.equals(nativeExport('0.5', 157, 'native.webp')),
    `W makes and saves the WebP of --frames 157, byte for byte (${webp.name}, ${webp.bytes.length} bytes)`);
  const again = await downloaded(page, () => page.click('#save-webp'));
  check(again.bytes.equals(webp.bytes), 'Save WebP saves the WebP made once again');
  await page.keyboard.press('Escape');
  await waitRuns(page, 1);

  // With ?director=line the parabola's run: its GIF and SVG are the native
  // program's of --director line, byte for byte.
  await page.goto(`${origin}/index.html?frames=157&pause=0&director=line`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.3');
  await waitPhase(page, 'final');
  const lineOptions = ['--director', 'line'];
  const lineGif = await downloaded(page, () => page.keyboard.press('g'));
  check(lineGif.bytes.equals(nativeExport('0.3', 157, 'native.gif', lineOptions)),
    `the director line's GIF is --director line's, byte for byte (${lineGif.bytes.length} bytes)`);
  const lineSvg = await downloaded(page, () => page.keyboard.press('v'));
  check(lineSvg.bytes.equals(nativeExport('0.3', 157, 'native.svg', lineOptions)) &&
    /<path stroke="#ffff55" d="M[^"]*Q[^"]*"/.test(lineSvg.bytes.toString()),
    'and its SVG, the parabola a quadratic piece');
  await page.keyboard.press('Escape');
  await waitRuns(page, 1);

  // A recording stopped at its limit (set small by ?recordframes) says so
  // while the animation runs; its GIF holds the native run's first frames
  // and then the final picture of the run shown, and its WebP as many.
  await page.goto(`${origin}/index.html?frames=60&pause=0&recordframes=25`);
  await waitPhase(page, 'console');
  await typeLine(page, '-0.5');
  await waitFor(page, () => /stopped after 25 frames/.test(document.getElementById('exports').textContent), null,
    'the recording stopped');
  await waitPhase(page, 'final');
  const limited = await downloaded(page, () => page.click('#save-gif'));
  const nativeBytes = nativeExport('-0.5', 60, 'native.gif');
  const stopped = readGif(limited.bytes);
  const prefix = readGif(nativeBytes).images[24].end;
  check(stopped.images.length === 26 && limited.bytes.subarray(0, prefix).equals(nativeBytes.subarray(0, prefix)),
    `the stopped GIF holds the native run's first 25 frames, byte for byte, and one more image (${stopped.images.length})`);
  const last = differences(finalPicture(stopped), nativePicture('-0.5', 60).rgb);
  check(last === 0 && stopped.images[25].delay === 300,
    `its last image is the final picture, held 3 s (${last} pixels differ)`);
  const limitedWebp = await downloaded(page, () => page.click('#save-webp'), 120000);
  check(webpFrameCount(limitedWebp.bytes) === 26, `the stopped WebP holds as many (${webpFrameCount(limitedWebp.bytes)})`);
  await context.close();
}

// ---- Paper ---------------------------------------------------------------
// ?paper=1 (the Paper button at the prompt): the picture on the canvas, the
// saved PNG and the GIF, WebP and SVG are the native --paper run's, while
// exploring too.
async function paper(browser, origin, track) {
  const context = track(await browser.newContext({ acceptDownloads: true }));
  const page = await context.newPage();
  watch(page);
  await page.goto(`${origin}/index.html?frames=60`);
  await waitPhase(page, 'console');
  check(await pressed(page, 'paper-mode') === 'false', 'Paper is not pressed in the demonstration');
  await Promise.all([page.waitForNavigation(), page.click('#paper-mode')]);
  check(new URL(page.url()).searchParams.get('paper') === '1' && await pressed(page, 'paper-mode') === 'true',
    `Paper reloads the page on paper (${page.url()})`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.5');
  await waitPhase(page, 'final');
  const shown = await canvasRgb(page);
  const native = decodePng(nativeExport('0.5', 60, 'native.png', ['--paper'])).rgb;
  check(differences(shown, native) === 0 && countColour(shown, [255, 255, 255]) > 200000,
    `the final picture on paper is the native --paper one (${differences(shown, native)} pixels differ)`);
  for (const [key, name, ext] of [['g', 'GIF', 'gif'], ['v', 'SVG', 'svg'], ['w', 'WebP', 'webp']]) {
    const saved = await downloaded(page, () => page.keyboard.press(key), 120000);
    check(saved.bytes.equals(nativeExport('0.5', 60, `native.${ext}`, ['--paper'])),
      `${key.toUpperCase()} saves the ${name} of --paper --frames 60, byte for byte (${saved.bytes.length} bytes)`);
  }
  await page.keyboard.press('Escape');
  await waitRuns(page, 1);

  // Exploring on paper: the frames on the canvas are the paper colours.
  await page.goto(`${origin}/index.html?paper=1&explore=1&focus=0.5,0.3`);
  await waitPhase(page, 'graphics');
  await waitFor(page, () => Number(document.body.dataset.frames) >= 10, null, 'the explorer\'s frames');
  const frame = await canvasRgb(page);
  const palette = new Set(['255,255,255', '12,105,19', '15,20,44', '0,0,0', '5,88,104', '221,25,18', '111,16,142',
    '6,38,111', '117,117,117', '6,121,63', '166,71,4']);
  let others = 0;
  for (let i = 0; i < frame.length; i += 3) others += !palette.has(`${frame[i]},${frame[i + 1]},${frame[i + 2]}`);
  check(others === 0 && countColour(frame, [255, 255, 255]) > 200000,
    `exploring on paper, every pixel is a paper colour (${others} are not)`);
  await context.close();
}

// ---- Modes and keys ------------------------------------------------------
// The keys of the mode shown under the picture, and the Explore and Trace
// buttons, which reload the page with the mode turned on and off.
const keysLine = (page) => page.evaluate(() => document.getElementById('keys').textContent);
const pressed = (page, id) => page.evaluate((i) => document.getElementById(i).getAttribute('aria-pressed'), id);

async function modes(browser, origin, track) {
  const context = track(await browser.newContext());
  const page = await context.newPage();
  watch(page);
  await page.goto(`${origin}/index.html?pause=0`);
  await waitPhase(page, 'console');
  check(await keysLine(page) === '', 'no keys are listed at the prompt');
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  const animating = await keysLine(page);
  check(/any key.*freezes/.test(animating) && /Esc/.test(animating) && !/Space/.test(animating),
    `the demonstration's keys: "${animating}"`);
  await page.keyboard.press('x');
  await waitPhase(page, 'final');
  const final = await keysLine(page);
  check(/S saves/.test(final) && /G W V/.test(final) && /Esc ends/.test(final), `the final picture's keys: "${final}"`);

  // At the prompt, Explore reloads with ?explore=1, pressed; the keys are
  // the explorer's; Trace adds ?trace=1; each again takes its mode away.
  check(!await page.isVisible('#explore-mode'), 'the mode buttons leave the bar under the picture as it is');
  await page.keyboard.press('Escape');
  await waitRuns(page, 1);
  check(await pressed(page, 'explore-mode') === 'false', 'Explore is not pressed in the demonstration');
  await Promise.all([page.waitForNavigation(), page.click('#explore-mode')]);
  check(new URL(page.url()).searchParams.get('explore') === '1' && new URL(page.url()).searchParams.get('pause') === '0' &&
    await pressed(page, 'explore-mode') === 'true', `Explore reloads the page exploring (${page.url()})`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  const exploring = await keysLine(page);
  check(['drag', 'arrows', 'Home', 'Space', '+ -', 'T the trace', 'Q', 'S saves the picture', 'any other key',
    'Esc back to the prompt'].every((k) => exploring.includes(k)),
    `the explorer's keys: "${exploring}"`);
  const beside = await page.evaluate(() => {
    const keys = document.getElementById('keys').getBoundingClientRect();
    const picture = document.getElementById('screen').getBoundingClientRect();
    return keys.left >= picture.right && keys.top >= picture.top && keys.bottom <= picture.bottom;
  });
  check(beside, 'on a wide screen the keys are listed beside the picture');
  await page.reload();
  await waitPhase(page, 'console');
  await Promise.all([page.waitForNavigation(), page.click('#trace-mode')]);
  const traced = new URL(page.url()).searchParams;
  check(traced.get('trace') === '1' && traced.get('explore') === '1' && await pressed(page, 'trace-mode') === 'true',
    `Trace reloads the page tracing too (${page.url()})`);
  await Promise.all([page.waitForNavigation(), page.click('#explore-mode')]);
  await Promise.all([page.waitForNavigation(), page.click('#trace-mode')]);
  const plain = new URL(page.url()).searchParams;
  check(!plain.has('explore') && !plain.has('trace') && await pressed(page, 'explore-mode') === 'false',
    `pressed again, each takes its mode away (${page.url()})`);

  // Line reloads with ?director=line: the typed 0.5's parabola, vertex at
  // (435, 355); again, the circle. ?director=other is named and refused.
  await waitPhase(page, 'console');
  await Promise.all([page.waitForNavigation(), page.click('#line-mode')]);
  check(new URL(page.url()).searchParams.get('director') === 'line' && await pressed(page, 'line-mode') === 'true',
    `Line reloads the page with the director line (${page.url()})`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  check(await waitPicture(page, (rgb) => nearColour(rgb, 435, 355, YELLOW) && isColour(rgb, 10, 470, WHITE)),
    'the parabola of the typed focus and the director line');
  await page.keyboard.press('Escape');
  await waitRuns(page, 1);
  await Promise.all([page.waitForNavigation(), page.click('#line-mode')]);
  check(!new URL(page.url()).searchParams.has('director') && await pressed(page, 'line-mode') === 'false',
    `Line again takes it away (${page.url()})`);
  await page.goto(`${origin}/index.html?pause=0&director=ellipse`);
  await waitPhase(page, 'console');
  check(await waitFor(page, () => /director=ellipse is refused: director needs circle or line/.test(
    document.getElementById('refused').textContent), null, 'the refusal'), '?director=ellipse is named and refused');
  await context.close();
}

// ---- Touch controls while exploring --------------------------------------
// On a phone (390 x 844) and a tablet (768 x 1024), by touch: every control
// of the explorer on the screen with the picture, at least 44 CSS px each
// way, each doing what its key does; Save PNG in the final picture too.
const CONTROLS = ['pause', 'frame-back', 'frame-on', 'slower', 'faster', 'trace', 'clear', 'proof', 'help-key',
  'caption-key', 'director', 'save', 'freeze', 'esc', 'fullscreen'];

async function controlsOnScreen(page, ids) {
  return page.evaluate((list) => {
    const picture = document.getElementById('screen').getBoundingClientRect();
    const bad = [];
    for (const id of list) {
      const r = document.getElementById(id).getBoundingClientRect();
      if (r.width < 44 || r.height < 44 || r.top < 0 || r.bottom > innerHeight || r.left < 0 || r.right > innerWidth) {
        bad.push(`${id} ${Math.round(r.width)}x${Math.round(r.height)} at ${Math.round(r.left)},${Math.round(r.top)}`);
      }
    }
    if (picture.top < 0 || picture.bottom > innerHeight) bad.push('the picture');
    return bad;
  }, ids);
}

const framesPerSecond = async (page, ms = 1000) => {
  const before = await frames(page), start = Date.now();
  await page.waitForTimeout(ms);
  return (await frames(page) - before) * 1000 / (Date.now() - start);
};
const label = (page) => page.evaluate(() => document.getElementById('screen').getAttribute('aria-label'));
const pressedNow = (page, id) => page.evaluate((i) => document.getElementById(i).getAttribute('aria-pressed'), id);

async function touch(browser, origin, track) {
  for (const [width, height, ratio] of [[390, 844, 3], [768, 1024, 2]]) {
    const size = `${width} x ${height}`;
    const context = track(await browser.newContext({ ...touchDevice(width, height, ratio), acceptDownloads: true }));
    const page = await context.newPage();
    watch(page);
    await page.goto(`${origin}/index.html?explore=1`);
    await waitPhase(page, 'console');
    await tapConsole(page);
    await page.keyboard.insertText('0.5');
    await page.keyboard.press('Enter');
    await waitPhase(page, 'graphics');
    await waitFor(page, () => Number(document.body.dataset.frames) > 10, null, 'the first frames');
    const bad = await controlsOnScreen(page, CONTROLS);
    check(bad.length === 0, `${size}: every control on the screen with the picture, 44 px or more (${bad.join('; ') || 'all'})`);
    check(/^Exploring, F2 = \(0\.5, 0\): .*ellipse/.test(await label(page)) && !/tap or press/.test(await label(page)),
      `${size}: the picture's name says what is drawn: "${await label(page)}"`);

    // Slower twice (40 ms frames), then faster twice (10 ms again).
    await page.tap('#slower');
    await page.tap('#slower');
    const slow = await framesPerSecond(page);
    await page.tap('#faster');
    await page.tap('#faster');
    const fast = await framesPerSecond(page);
    check(slow < 32 && fast > 60, `${size}: Slower and Faster change the pace (${slow.toFixed(0)}, then ${fast.toFixed(0)} frames a second)`);

    // Pause holds the frame; Step one on, Back one back to the same picture.
    await page.tap('#pause');
    await waitFor(page, () => document.body.dataset.held === '1', null, 'paused');
    const held = await stillPicture(page), heldAt = await frames(page);
    check(await pressedNow(page, 'pause') === 'true' && /paused/.test(await label(page)),
      `${size}: Pause holds the frame, and the name says so`);
    await page.tap('#frame-on');
    await waitFor(page, (n) => Number(document.body.dataset.frames) === n + 1 && document.body.dataset.held === '1',
      heldAt, 'Step');
    const stepped = await stillPicture(page);
    await page.tap('#frame-back');
    await waitFor(page, (n) => Number(document.body.dataset.frames) === n + 2 && document.body.dataset.held === '1',
      heldAt, 'Back');
    const back = await stillPicture(page);
    check(differences(stepped, held) > 0 && differences(back, held) === 0,
      `${size}: Step draws the next frame, Back the one before it again (${differences(back, held)} pixels differ)`);

    // Proof, Help, Trace and Clear, while paused.
    await page.tap('#proof');
    check(await waitPicture(page, (rgb) => countColour(rgb, LIGHT_GREEN) > 20) &&
      await waitFor(page, () => document.getElementById('proof').getAttribute('aria-pressed') === 'true', null, 'Proof pressed') &&
      /proof/.test(await label(page)), `${size}: Proof shows the proof, pressed, named`);
    await page.tap('#help-key');
    check(await waitFor(page, () => document.getElementById('help').textContent.length > 20, null, 'the help'),
      `${size}: Help shows the help line`);
    await page.tap('#help-key');
    await page.tap('#trace');
    await waitFor(page, () => document.getElementById('trace').getAttribute('aria-pressed') === 'true', null, 'Trace pressed');
    await page.tap('#pause');
    await waitFor(page, (n) => Number(document.body.dataset.frames) > n + 30, heldAt, 'running traced');
    check(countColour(await canvasRgb(page), DARK_GREY) > 300 && /traced/.test(await label(page)),
      `${size}: Trace leaves the chords in grey`);
    await page.tap('#pause');
    await waitFor(page, () => document.body.dataset.held === '1', null, 'paused again');
    await page.tap('#clear');
    check(await waitPicture(page, (rgb) => countColour(rgb, DARK_GREY) === 0 && countColour(rgb, YELLOW) > 300),
      `${size}: Clear takes the trace away, the ellipse kept`);

    // Line: the director line and its parabola (vertex at 435, 355), pressed and named; again, the circle.
    await page.tap('#director');
    check(await waitPicture(page, (rgb) => nearColour(rgb, 435, 355, YELLOW) && isColour(rgb, 10, 470, WHITE)) &&
      await waitFor(page, () => document.getElementById('director').getAttribute('aria-pressed') === 'true', null,
        'Line pressed') && /director line.*parabola/.test(await label(page)),
      `${size}: Line shows the parabola of the director line, pressed, named: "${await label(page)}"`);
    await page.tap('#director');
    check(await waitFor(page, () => document.getElementById('director').getAttribute('aria-pressed') === 'false', null,
      'Line not pressed') && /director circle.*ellipse/.test(await label(page)), `${size}: Line again: the circle`);

    // Save: the picture shown; the focus stays on the control.
    const shown = await stillPicture(page);
    const saved = await downloaded(page, () => page.tap('#save'));
    const png = decodePng(saved.bytes);
    check(SAVED_NAME.test(saved.name) && differences(png.rgb, shown) === 0,
      `${size}: Save saves the picture shown (${saved.name}, ${differences(png.rgb, shown)} pixels differ)`);
    check(await focused(page) === 'save', `${size}: after Save the focus stays on it (${await focused(page)})`);

    // Final picture, Save PNG there, then Esc back to a prompt that takes the next entry.
    await page.tap('#freeze');
    check(await waitPhase(page, 'final'), `${size}: Final picture freezes it`);
    const finalPicture = await canvasRgb(page);
    const again = await downloaded(page, () => page.tap('#save'));
    check(SAVED_NAME.test(again.name) && differences(decodePng(again.bytes).rgb, finalPicture) === 0,
      `${size}: Save PNG saves the final picture`);
    await page.tap('#esc');
    await waitRuns(page, 1);
    check(await focused(page) === 'typed', `${size}: Esc brings back the prompt, the focus in the typed line`);
    await context.close();
  }
}

// ---- Esc at any moment ----------------------------------------------------
// Esc at the first frame, during the run, just after a freezing key, in
// the demonstration and while exploring (and there paused too): each ends
// the run, and the prompt takes a second entry, which runs.
async function escape(browser, origin, track) {
  const context = track(await browser.newContext());
  for (const query of ['', '?explore=1']) {
    for (const moment of ['first frame', 'mid-run', 'after a freezing key', ...(query ? ['while paused'] : [])]) {
      const what = `Esc ${moment}${query ? ' exploring' : ''}`;
      const page = await context.newPage();
      watch(page);
      await page.goto(`${origin}/index.html${query}`);
      await waitPhase(page, 'console');
      if (moment === 'first frame') {
        await page.keyboard.type('0.5');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Escape');
      } else {
        await typeLine(page, '0.5');
        await waitFor(page, () => Number(document.body.dataset.frames) >= 30, null, '30 frames');
        if (moment === 'after a freezing key') await page.keyboard.press('x');
        if (moment === 'while paused') {
          await page.keyboard.press(' ');
          await waitFor(page, () => document.body.dataset.held === '1', null, 'paused');
        }
        await page.keyboard.press('Escape');
      }
      const ended = await waitRuns(page, 1);
      check(ended && await page.evaluate(() => document.body.dataset.status) === '0' &&
        (await consoleText(page)).startsWith(PROMPT) && await focused(page) === 'typed',
        `${what}: the run ends (status 0), the prompt is back, the focus in the typed line`);
      check(await waitFor(page, () => document.getElementById('announce').textContent.includes('Enter the abscissa'),
        null, 'the announcement'), `${what}: the new prompt is announced`);
      await typeLine(page, '-0.3');
      await waitPhase(page, 'graphics');
      check(await waitFor(page, () => Number(document.body.dataset.frames) >= 10, null, 'the second run'),
        `${what}: a second entry runs`);
      await page.close();
    }
  }
  await context.close();
}

// ---- Settings and full screen ---------------------------------------------
// ?focus=X,Y as --focus (no prompt, the native picture); a refused one
// named under the prompt; the full-screen button fills the screen with the
// picture, = makes it pixel-exact, and the button again leaves.
async function settingsGroup(browser, origin, track) {
  const context = track(await browser.newContext({ viewport: { width: 1280, height: 800 } }));
  const page = await context.newPage();
  watch(page);
  await page.goto(`${origin}/index.html?focus=0.5,0.3&frames=90&pause=0`);
  await waitPhase(page, 'final');
  const native = decodePng(nativeExport('', 90, 'native.png', ['--focus', '0.5,0.3']));
  check(await frames(page) === 90 && differences(await canvasRgb(page), native.rgb) === 0,
    '?focus=0.5,0.3: no prompt, and the picture is the native --focus 0.5,0.3 one');
  check(/F2 = \(0\.5, 0\.3\).*ellipse/.test(await label(page)), `its name gives F2: "${await label(page)}"`);
  // A value as long as the command line takes (a URL has room for it).
  await page.goto(`${origin}/index.html?focus=0.5${'0'.repeat(300)}1,0.3&frames=90&pause=0`);
  await waitPhase(page, 'final');
  check(differences(await canvasRgb(page), native.rgb) === 0, '?focus with 300 digits: taken as --focus takes it');
  for (const value of ['abc', '2,0', '0.5,', '0.5,0.3,1']) {
    await page.goto(`${origin}/index.html?focus=${value}`);
    await waitPhase(page, 'console');
    const said = await page.evaluate(() => document.getElementById('refused').textContent);
    check(said.startsWith(`?focus=${value} is refused: focus needs X or X,Y`) && (await consoleText(page)).startsWith(PROMPT),
      `?focus=${value}: refused and named under the prompt: "${said}"`);
  }

  // Full screen.
  await page.goto(`${origin}/index.html?pause=0`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  const before = (await layout(page)).width;
  await page.click('#fullscreen');
  await waitFor(page, () => document.fullscreenElement === document.getElementById('stage'), null, 'full screen');
  await waitFor(page, (old) => document.getElementById('screen').getBoundingClientRect().width !== old, before, 'the fill');
  const filled = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    return { width: r.width, height: r.height, left: r.left, top: r.top, bottom: r.bottom, barBottom: bar.bottom,
      innerWidth, innerHeight, rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
  });
  const fills = Math.abs(filled.width - filled.innerWidth) < 1 || filled.barBottom > filled.innerHeight - 12;
  check(fills && Math.abs(filled.width * 3 - filled.height * 4) < 1 && filled.width > before && filled.rendering === 'auto',
    `the full-screen button fills the screen's width or height with the picture, aspect kept, smoothly (${JSON.stringify(filled)})`);
  await page.keyboard.press('=');
  await waitFor(page, () => getComputedStyle(document.getElementById('screen')).imageRendering === 'pixelated', null, '=');
  const exact = (await layout(page)).width * await page.evaluate(() => devicePixelRatio) / 640;
  check(Number.isInteger(exact) && await page.evaluate(() => document.body.dataset.phase) === 'graphics',
    `= in full screen: the picture pixel-exact (${exact} device pixels a pixel), no key for the program`);
  await page.click('#fullscreen');
  await waitFor(page, () => document.fullscreenElement === null, null, 'full screen left');
  check(Math.abs((await layout(page)).width - before) < 0.5, 'the button again leaves full screen, the picture as before');
  await context.close();
}

// ---- Over the picture ------------------------------------------------------
// While exploring, at a phone's size (touch) and a desktop's, and in full
// screen: the help's every entry whole on the screen over the picture; the
// caption (F2 and its curve) on I or the Caption control and in full
// screen, gone on I again; S's notice over the picture for about two
// seconds. None of them is ever in the canvas or in a saved picture.
const EXPLORE_HELP = ['Drag:', 'Arrows:', 'Home:', 'Space:', '. and ,:', '+ and -:', 'T:', 'C:', 'Q:', 'I:', 'S:',
  'H or F1:', 'other keys:'];

// What of the overlay is wrong: an entry missing, cut or off the picture,
// a line at the top off it or over the help.
const overlayFaults = (page) => page.evaluate((starts) => {
  const bad = [];
  const picture = document.getElementById('screen').getBoundingClientRect();
  const inside = (r) => r.left >= picture.left - 0.5 && r.right <= picture.right + 0.5 && r.top >= picture.top - 0.5 &&
    r.bottom <= picture.bottom + 0.5 && r.bottom <= innerHeight && r.right <= innerWidth;
  const help = document.getElementById('help');
  const entries = [...help.querySelectorAll('.entry')];
  for (const start of starts) if (!entries.some((e) => e.textContent.startsWith(start))) bad.push(`no "${start}"`);
  for (const e of [help, ...entries]) {
    const r = e.getBoundingClientRect();
    if (!inside(r) || e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1) {
      bad.push(`"${e.textContent.slice(0, 20)}" cut or off the picture`);
    }
  }
  const helpBox = help.getBoundingClientRect();
  for (const id of ['caption', 'notice']) {
    const e = document.getElementById(id);
    if (!e.textContent) continue;
    const r = e.getBoundingClientRect();
    if (!inside(r) || e.scrollWidth > e.clientWidth + 1) bad.push(`${id} off the picture`);
    if (help.textContent && r.bottom > helpBox.top + 0.5) bad.push(`${id} over the help`);
  }
  if (parseFloat(getComputedStyle(help).fontSize) < 8) bad.push(`the help in ${getComputedStyle(help).fontSize}`);
  return bad;
}, EXPLORE_HELP);

const overText = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden' ? e.textContent : '';
}, id);

async function overlay(browser, origin, track) {
  for (const [width, height, phone] of [[390, 844, true], [1280, 800, false]]) {
    const size = `${width} x ${height}`;
    const device = phone ? touchDevice(width, height, 3) : { viewport: { width, height } };
    const context = track(await browser.newContext({ ...device, acceptDownloads: true }));
    const page = await context.newPage();
    watch(page);
    await page.goto(`${origin}/index.html?explore=1`);
    await waitPhase(page, 'console');
    await typeLine(page, '0.5');
    await waitPhase(page, 'graphics');
    await waitFocus(page, 'F2 = (0.50, 0.00) ellipse');
    const keyList = await page.evaluate(() => document.getElementById('keys').textContent);
    check(/S saves the picture/.test(keyList) && /I F2 and its curve/.test(keyList),
      `${size}: the page's key list names S and I while exploring ("${keyList}")`);

    // I (or the Caption control): the caption, what the line under the picture says.
    if (phone) await page.tap('#caption-key');
    else await page.keyboard.press('i');
    check(await waitFor(page, () => document.getElementById('caption').textContent !== '', null, 'the caption') &&
      await overText(page, 'caption') === 'F2 = (0.50, 0.00) ellipse' && await pressedNow(page, 'caption-key') === 'true',
      `${size}: ${phone ? 'Caption' : 'I'} shows the caption over the picture ("${await overText(page, 'caption')}"), pressed`);

    // S, paused, with the help and the caption on: the notice names the
    // file; the canvas and the PNG are the picture alone. (Space and Enter
    // would press the control the focus is on.)
    const pause = () => (phone ? page.tap('#pause') : page.keyboard.press(' '));
    await pause();
    await waitFor(page, () => document.body.dataset.held === '1', null, 'paused');
    const bare = await stillPicture(page);
    await page.keyboard.press('F1');
    await waitFor(page, () => document.getElementById('help').textContent !== '', null, 'the help');
    // The notice is shown after S is pressed and before its download is
    // seen: its two seconds are bounded from the press below and from the
    // download above, however late a loaded machine hands the download over.
    const pressedAt = Date.now();
    const saved = await downloaded(page, () => page.keyboard.press('s'));
    const savedAt = Date.now();
    check(await waitFor(page, () => document.getElementById('notice').textContent !== '', null, 'the notice') &&
      await overText(page, 'notice') === `saved ${saved.name}`,
      `${size}: S shows "saved ${saved.name}" over the picture ("${await overText(page, 'notice')}")`);
    const faults = await overlayFaults(page);
    check(faults.length === 0, `${size}: the help whole over the picture, the caption and notice clear of it (${faults.join('; ') || 'so'})`);
    const withOverlay = await canvasRgb(page);
    check(differences(withOverlay, bare) === 0 && differences(decodePng(saved.bytes).rgb, bare) === 0,
      `${size}: neither the canvas nor the saved PNG holds the overlay (${differences(decodePng(saved.bytes).rgb, bare)} pixels differ)`);
    await waitFor(page, () => document.getElementById('notice').textContent === '', null, 'the notice gone');
    const gone = Date.now();
    const lasted = (gone - pressedAt) / 1000;
    check(lasted > 1.5 && (gone - savedAt) / 1000 < 3.5 && await overText(page, 'caption') !== '',
      `${size}: the notice goes after about two seconds (${lasted.toFixed(1)} s after S), the caption stays`);

    // I again: the caption goes; running, S shows the notice too.
    await page.keyboard.press('i');
    check(await waitFor(page, () => document.getElementById('caption').textContent === '', null, 'no caption') &&
      await pressedNow(page, 'caption-key') === 'false', `${size}: I again takes the caption away`);
    await pause();
    await waitFor(page, () => document.body.dataset.held === '0', null, 'running');
    const running = await downloaded(page, () => page.keyboard.press('s'));
    check(await waitFor(page, (t) => document.getElementById('notice').textContent === t, `saved ${running.name}`,
      'the notice while running'), `${size}: S while running shows its notice`);

    if (!phone) {
      // Full screen: the caption without I, the help whole; gone on leaving.
      await page.click('#fullscreen');
      await waitFor(page, () => document.fullscreenElement !== null, null, 'full screen');
      check(await waitFor(page, () => document.getElementById('caption').textContent === 'F2 = (0.50, 0.00) ellipse',
        null, 'the caption in full screen'), 'full screen: the caption shown without I');
      await page.waitForTimeout(200);  // the fill
      const full = await overlayFaults(page);
      check(full.length === 0, `full screen: the help whole over the picture (${full.join('; ') || 'so'})`);
      await page.click('#fullscreen');
      check(await waitFor(page, () => !document.fullscreenElement && document.getElementById('caption').textContent === '',
        null, 'the caption gone'), 'leaving full screen takes the caption away');
    }

    // The final picture's own keys: S, and I while exploring.
    await page.keyboard.press('x');
    await waitPhase(page, 'final');
    const finalKeys = await page.evaluate(() => document.getElementById('keys').textContent);
    check(/S saves the picture/.test(finalKeys) && /I F2 and its curve/.test(finalKeys),
      `${size}: the final picture's key list names S and I ("${finalKeys}")`);
    await page.keyboard.press('Escape');
    await waitRuns(page, 1);
    check(await overText(page, 'help') === '' && await overText(page, 'caption') === '' &&
      await overText(page, 'notice') === '', `${size}: the overlay goes with the picture`);
    await context.close();
  }
}

// ---- The exports of an explored run ------------------------------------
// S while exploring and, in the final picture, S, G, W and V: each file
// written and decoding completely, the GIF's and WebP's last image and the
// PNG the final picture.
async function decodeInPage(page, bytes, type) {
  return page.evaluate(async ({ data, mime }) => {
    const decoder = new ImageDecoder({ data: Uint8Array.from(atob(data), (c) => c.charCodeAt(0)), type: mime });
    await decoder.tracks.ready;
    await decoder.completed;
    const count = decoder.tracks.selectedTrack.frameCount;
    let last = null;
    for (let i = 0; i < count; ++i) last = (await decoder.decode({ frameIndex: i, completeFramesOnly: true })).image;
    const canvas = new OffscreenCanvas(last.displayWidth, last.displayHeight);
    const drawn = canvas.getContext('2d');
    drawn.drawImage(last, 0, 0);
    const pixels = drawn.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 4) text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    return { count, width: canvas.width, height: canvas.height, rgb: btoa(text) };
  }, { data: bytes.toString('base64'), mime: type });
}

async function exploreExports(browser, origin, track) {
  const context = track(await browser.newContext({ acceptDownloads: true }));
  const page = await context.newPage();
  watch(page);
  await page.goto(`${origin}/index.html?explore=1`);
  await waitPhase(page, 'console');
  await typeLine(page, '0.5');
  await waitPhase(page, 'graphics');
  await page.keyboard.press('q');
  await page.keyboard.press('t');
  await waitFor(page, () => Number(document.body.dataset.frames) > 60, null, 'frames');
  const running = await downloaded(page, () => page.keyboard.press('s'));
  const runningPng = decodePng(running.bytes);
  check(SAVED_NAME.test(running.name) && runningPng.width === 640 && await page.evaluate(() => document.body.dataset.phase) === 'graphics',
    `S while exploring saves a PNG (${running.name}) and the run goes on`);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await waitPhase(page, 'final');
  const picture = await canvasRgb(page);
  const png = await downloaded(page, () => page.keyboard.press('s'));
  check(differences(decodePng(png.bytes).rgb, picture) === 0, `S in the final picture: its PNG (${png.name})`);
  const shownFrames = await frames(page);
  for (const [key, type] of [['g', 'image/gif'], ['w', 'image/webp']]) {
    const file = await downloaded(page, () => page.keyboard.press(key), 120000);
    const decoded = await decodeInPage(page, file.bytes, type);
    const last = differences(Buffer.from(decoded.rgb, 'base64'), picture);
    check(decoded.count === shownFrames + 1 && decoded.width === 640 && last === 0,
      `${file.name}: all ${decoded.count} images decode (${shownFrames} frames and the final picture), the last the picture shown (${last} differ)`);
  }
  const svg = await downloaded(page, () => page.keyboard.press('v'));
  const drawn = await page.evaluate(async (text) => {
    const image = new Image();
    image.src = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  }, svg.bytes.toString('utf8'));
  check(drawn[0] === 640 && drawn[1] === 480, `${svg.name}: the SVG decodes, 640 x 480 (${drawn})`);
  await context.close();
}

// ---- The video -------------------------------------------------------------
// The largest difference, in any of R, G and B, between a pixel of the
// video as shown and the colour of the picture pixel it stands for (each a
// 2 x 2 block): the video is lossy, but only just.
const MOST_VIDEO_ERROR = 6;
const GIF_FINAL_HOLD_S = 3;

// The native program's MP4, handed to the page as a blob (no request made),
// played from start to end; at its end the video shows the final picture,
// which is the native PNG's.
async function video(browser, origin, track) {
  const context = track(await browser.newContext());
  const page = await context.newPage();
  watch(page);
  const frameCount = 60;
  const mp4 = nativeExport('0.5', frameCount, 'native.mp4');
  const png = nativePicture('0.5', frameCount);
  await page.setContent('<video id="v" muted playsinline></video>');
  const support = await page.evaluate(() => document.getElementById('v').canPlayType('video/mp4; codecs="avc1.640028"'));
  check(support !== '', `this Chromium plays H.264 in MP4 ("${support}")`);
  const played = await page.evaluate(async ({ bytes, waitMs }) => {
    const v = document.getElementById('v');
    const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    v.src = URL.createObjectURL(new Blob([data], { type: 'video/mp4' }));
    await new Promise((resolve, reject) => {
      v.onloadedmetadata = resolve;
      v.onerror = () => reject(new Error(`the video does not load: ${v.error && v.error.message}`));
    });
    const ended = new Promise((resolve) => { v.onended = () => resolve(true); });
    await v.play();
    const reached = await Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve(false), waitMs))]);
    const canvas = document.createElement('canvas');
    canvas.width = v.videoWidth;
    canvas.height = v.videoHeight;
    const context2d = canvas.getContext('2d');
    context2d.drawImage(v, 0, 0);
    const pixels = context2d.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 4) text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    return { reached, width: v.videoWidth, height: v.videoHeight, duration: v.duration, at: v.currentTime,
      frames: v.getVideoPlaybackQuality().totalVideoFrames, rgb: btoa(text) };
  }, { bytes: mp4.toString('base64'), waitMs: 30000 });
  const expectedS = frameCount * 0.02 + GIF_FINAL_HOLD_S;
  check(played.width === 1280 && played.height === 960, `the video is 1280 x 960 (${played.width} x ${played.height})`);
  check(Math.abs(played.duration - expectedS) < 0.01,
    `it lasts the frames' pauses and the final picture's hold (${played.duration} s, ${expectedS} s expected)`);
  check(played.reached && Math.abs(played.at - played.duration) < 0.01,
    `the <video> plays to its end (ended: ${played.reached}, at ${played.at} s)`);
  check(played.frames === frameCount + 1, `every frame is decoded (${played.frames} of ${frameCount + 1})`);
  const shown = Buffer.from(played.rgb, 'base64');
  let largest = 0;
  for (let y = 0; y < 960; ++y) {
    for (let x = 0; x < 1280; ++x) {
      const s = 3 * (y * 1280 + x), p = 3 * ((y >> 1) * 640 + (x >> 1));
      for (let c = 0; c < 3; ++c) largest = Math.max(largest, Math.abs(shown[s + c] - png.rgb[p + c]));
    }
  }
  check(largest <= MOST_VIDEO_ERROR,
    `at its end the video shows the final picture, the native PNG's, each pixel a 2 x 2 block ` +
    `(largest difference ${largest}, at most ${MOST_VIDEO_ERROR})`);
  await context.close();
}

// ---- Installable and offline ---------------------------------------------
// The zip's folder, served by a server of its own that is stopped to go
// offline, in a Chromium profile of its own (installability is not judged
// in an incognito context): installable; after one visit, with no network,
// the page starts and runs the demonstration; a new build served is shown
// at the next visit and kept in place of the old one. Opened as a file, it
// says that it must be served.
const PAGE_FILES = ['index.html', 'ellipse-envelope.js', 'ellipse-envelope.wasm', 'sw.js', 'manifest.json',
  'icon-192.png', 'icon-480.png'];

function unzipPage() {
  const dir = mkdtempSync(join(tmpdir(), 'ellipse-zip-'));
  execFileSync('python3', ['-m', 'zipfile', '-e', join(pageDir, '..', 'ellipse-envelope-page.zip'), dir]);
  return { dir, folder: join(dir, 'ellipse-envelope-page') };
}

function stopServer(server) {
  return new Promise((resolve) => {
    if (server.exitCode !== null || server.signalCode !== null) resolve();
    server.on('exit', resolve);
    server.kill();
  });
}

const pageBuild = (page) => page.evaluate(() => document.documentElement.dataset.build);
const keptCaches = (page) => page.evaluate(() => caches.keys());

// Waits until this build's cache is the only one kept.
async function waitKept(page, build, what) {
  let kept = [];
  for (let tries = 0; tries < 100; ++tries) {
    kept = await keptCaches(page);
    if (kept.length === 1 && kept[0] === `ellipse-envelope-${build}`) return;
    await page.waitForTimeout(200);
  }
  check(false, `waiting for ${what} (caches: ${kept.join(' ') || 'none'})`);
}

// A run to the final picture, which must be the native one: `entry` typed
// at the prompt, or none when the page's settings give the focus.
async function runsDemonstration(page, entry, options, what) {
  if (entry !== '') {
    if (!await waitPhase(page, 'console')) return;
    await typeLine(page, entry);
  }
  if (!await waitPhase(page, 'graphics')) return;
  await waitFor(page, () => Number(document.body.dataset.frames) >= 20, null, `${what}: frames`);
  await page.keyboard.press('x');
  if (!await waitPhase(page, 'final')) return;
  const at = await frames(page);
  const diff = differences(await canvasRgb(page), decodePng(nativeExport(entry, at, 'native.png', options)).rgb);
  check(diff === 0, `${what}: the demonstration runs to its final picture, the native one (${diff} pixels differ)`);
}

async function offline(browser, origin, track) {
  const { dir, folder } = unzipPage();
  const profile = mkdtempSync(join(tmpdir(), 'ellipse-profile-'));
  let { server, port } = await servePage(folder);
  const here = `http://127.0.0.1:${port}`;
  ownOrigins.add(here);
  const context = track(await chromium.launchPersistentContext(profile, { executablePath: chromiumPath(),
    args: BROWSER_ARGS }));
  try {
    const readme = readFileSync(join(folder, 'README.txt'), 'utf8').trim().split('\n');
    check(readme.length === 2 && readme[0].includes('python3 -m http.server') && /file/.test(readme[1]),
      `the zip holds a two-line README on hosting it: "${readme.join(' / ')}"`);
    const same = PAGE_FILES.filter((name) => readFileSync(join(folder, name)).equals(readFileSync(join(pageDir, name))));
    check(same.length === PAGE_FILES.length, `the zip's folder holds the page's files (${same.join(' ')})`);
    const makeIcon = join(dirname(nativeProgram), 'ellipse_make_icon');
    for (const size of [192, 480]) {
      const scratch = mkdtempSync(join(tmpdir(), 'ellipse-icon-'));
      writeFileSync(join(scratch, 'picture.png'), nativeExport('0.5', 628, 'picture.png'));
      execFileSync(makeIcon, [join(scratch, 'picture.png'), join(scratch, 'icon.png'), String(size)]);
      const icon = decodePng(readFileSync(join(folder, `icon-${size}.png`)));
      check(icon.width === size && differences(icon.rgb, decodePng(readFileSync(join(scratch, 'icon.png'))).rgb) === 0,
        `the ${size} px icon is the program's final picture, scaled by its icon maker`);
      rmSync(scratch, { recursive: true, force: true });
    }

    const page = context.pages()[0] || await context.newPage();
    watch(page);
    await page.goto(`${here}/`);
    await waitPhase(page, 'console');
    const first = await pageBuild(page);
    await waitFor(page, () => navigator.serviceWorker.controller !== null, null, 'the service worker to take over');
    await waitKept(page, first, 'the page kept in its build\'s cache');
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
      `Chromium finds the page installable (${JSON.stringify(installabilityErrors)})`);
    const manifest = await cdp.send('Page.getAppManifest');
    const data = JSON.parse(manifest.data || '{}');
    check(manifest.errors.length === 0 && data.display === 'standalone' && /^#[0-9a-f]{6}$/.test(data.theme_color) &&
      data.name && data.icons.some((i) => i.sizes === '192x192'),
      `the manifest: a name, standalone, a theme colour, the icons (${JSON.stringify(manifest.errors)})`);

    // No network: the server gone and the context offline.
    await stopServer(server);
    await context.setOffline(true);
    for (const [path, entry, options] of [['/', '0.5', []], ['/index.html?trace=1', '-0.3', ['--trace']],
      ['/?focus=0.5,0.3', '', ['--focus', '0.5,0.3']]]) {
      const opened = await page.goto(`${here}${path}`).then(() => true, () => false);
      check(opened && await pageBuild(page) === first, `offline, ${path} opens the kept page`);
      if (!opened) continue;
      await runsDemonstration(page, entry, options, `offline, ${path}`);
    }

    // A new build (another hash, as the build stamps it) served where the
    // old one was: shown at once online, then kept in its place.
    const next = first.split('').reverse().join('') === first ? 'f'.repeat(16) : first.split('').reverse().join('');
    for (const name of ['index.html', 'sw.js']) {
      const file = join(folder, name);
      writeFileSync(file, readFileSync(file, 'utf8').replaceAll(first, next));
    }
    ({ server } = await servePage(folder, port));
    await context.setOffline(false);
    await page.goto(`${here}/`);
    check(await pageBuild(page) === next, `online again, the new build is shown (${await pageBuild(page)})`);
    await waitKept(page, next, 'the new build kept in place of the old');
    await stopServer(server);
    await context.setOffline(true);
    await page.goto(`${here}/`);
    const reopened = await pageBuild(page);
    check(reopened === next, `offline, the new build opens (${reopened})`);
    await runsDemonstration(page, '0.5', [], 'offline, the new build');

    // Opened as a file: no WebAssembly, and the page says to serve it.
    await page.goto(`file://${join(folder, 'index.html')}`);
    await waitFor(page, () => /serve this folder over HTTP/.test(document.getElementById('message').textContent), null,
      'the page opened as a file to say it must be served');
  } finally {
    await stopServer(server);
    await context.close();
    rmSync(dir, { recursive: true, force: true });
    rmSync(profile, { recursive: true, force: true });
  }
}

function watch(page) {
  page.on('pageerror', (error) => check(false, `no page error (${error.message})`));
}

// The servers of the page this test started.
const ownOrigins = new Set();

// sRGB throughout, so the screenshots hold the canvas's own colours.
const BROWSER_ARGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--force-color-profile=srgb'];

async function main() {
  const { server, port } = await servePage(pageDir);
  const origin = `http://127.0.0.1:${port}`;
  ownOrigins.add(origin);
  const browser = await chromium.launch({ executablePath: chromiumPath(), args: BROWSER_ARGS });
  const requests = new Set();
  const track = (context) => {
    context.on('request', (request) => requests.add(request.url()));
    return context;
  };
  try {
    const groups = { desktop, deviceScales, phone, tablet, narrow, explore, touch, escape, settings: settingsGroup,
      overlay, video, exports: exportsGroup, exploreExports, modes, paper, offline };
    for (const [name, group] of Object.entries(groups)) {
      if (only.length > 0 && !only.includes(name)) continue;
      console.log(`-- ${name}`);
      await group(browser, origin, track);
    }
  } finally {
    server.kill();  // first: closing the browser may throw
    await browser.close();
  }
  const allowed = new Set(['/', '/index.html', ...PAGE_FILES.map((name) => `/${name}`)]);
  const others = [...requests].filter((url) => {
    if (url.startsWith('blob:') || url.startsWith('file:')) return false;  // the saved picture; the page as a file
    const parsed = new URL(url);
    return !ownOrigins.has(parsed.origin) || !allowed.has(parsed.pathname);
  });
  check(others.length === 0, `the page makes no other requests (${others.join(' ') || 'none'})`);
  console.log(failures === 0 ? 'browser test passed' : `browser test: ${failures} failure(s)`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

// Drives the web page in headless Chromium: the prompt, a run with frames
// advancing, the final picture (checked against the native program's PNG
// pixel for pixel), saving it, Esc back to the prompt, the refused entry and
// the run-time stops, the line editing and the pause setting.
//
// usage: node browser_test.mjs PAGE_DIR NATIVE_PROGRAM
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const [pageDir, nativeProgram] = process.argv.slice(2);
if (!pageDir || !nativeProgram) {
  console.error('usage: node browser_test.mjs PAGE_DIR NATIVE_PROGRAM');
  process.exit(2);
}

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? 'ok  ' : 'FAIL'} ${what}`);
  if (!condition) failures++;
}

// ---- PNG decoding (8-bit palette or RGB(A), not interlaced) -------------
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0, palette = null;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const name = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      type = data[9];
    } else if (name === 'PLTE') palette = data;
    else if (name === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const channels = { 3: 1, 2: 3, 6: 4 }[type];
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (v + predictor) & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    for (let k = 0; k < 3; ++k) {
      rgb[3 * i + k] = type === 3 ? palette[3 * rows[i] + k] : rows[i * channels + k];
    }
  }
  return { width, height, rgb };
}

function nativePicture(entry, frames) {
  const dir = mkdtempSync(join(tmpdir(), 'ellipse-web-'));
  try {
    const file = join(dir, 'native.png');
    execFileSync(nativeProgram, ['--headless', '--frames', String(frames), '--export', file],
      { input: entry + '\n', stdio: ['pipe', 'ignore', 'inherit'] });
    return decodePng(readFileSync(file));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// ---- The page ------------------------------------------------------------
async function canvasRgb(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  const rgb = Buffer.alloc(640 * 480 * 3);
  for (let i = 0; i < 640 * 480; ++i) for (let k = 0; k < 3; ++k) rgb[3 * i + k] = data[4 * i + k];
  return rgb;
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

async function main() {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', pageDir],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) resolve(Number(match[1]));
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  const origin = `http://127.0.0.1:${port}`;
  let executablePath = '/usr/bin/chromium';
  try {
    executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim() || executablePath;
  } catch {}
  const browser = await chromium.launch({
    executablePath,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const requests = new Set();
  try {
    const context = await browser.newContext({ acceptDownloads: true });
    context.on('request', (request) => requests.add(request.url()));
    const page = await context.newPage();
    page.on('pageerror', (error) => check(false, `no page error (${error.message})`));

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
    const picture = await canvasRgb(page);
    check(countColour(picture, RED) > 200, `the red chord is drawn (${countColour(picture, RED)} pixels)`);
    check(countColour(picture, YELLOW, 0, 0, 24, 8) > 10, 'the "esc" text at the top left');
    check(countColour(picture, YELLOW, 315, 245, 331, 253) > 10, 'the F1 label at (315, 245)');
    check(countColour(picture, YELLOW, 430, 245, 446, 253) > 10, 'the F2 label at (430, 245)');
    const native = nativePicture('0.5', stoppedAt);
    check(differences(picture, native.rgb) === 0,
      `the final picture after ${stoppedAt} frames is the native one (${differences(picture, native.rgb)} pixels differ)`);

    // S saves the picture as a PNG.
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.keyboard.press('s')]);
    const saved = decodePng(readFileSync(await download.path()));
    check(download.suggestedFilename() === 'ellipse-envelope.png' && saved.width === 640 && saved.height === 480 &&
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
    await typeLine(page, 'abc');
    await waitRuns(page, 3);
    check(/^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.$/.test(await messageText(page)),
      `abc is run-time error 106: "${await messageText(page)}"`);
    await typeLine(page, '2e38');
    await waitRuns(page, 4);
    check(/^Runtime error 205 at /.test(await messageText(page)), `2e38 is run-time error 205: "${await messageText(page)}"`);
    check((await consoleText(page)).startsWith(PROMPT), 'the prompt is back after the stops');

    // Line editing (Esc clears the line, Backspace one character, an empty
    // line is skipped) and a fixed number of frames: the picture after 157
    // frames is the native one.
    const fixed = await context.newPage();
    await fixed.goto(`${origin}/index.html?frames=157&pause=0`);
    await waitPhase(fixed, 'console');
    await fixed.keyboard.type('xyz');
    await fixed.keyboard.press('Escape');
    await fixed.keyboard.press('Enter');
    await fixed.keyboard.type('0.59');
    await fixed.keyboard.press('Backspace');
    await fixed.keyboard.press('Enter');
    await waitFor(fixed, (text) => document.getElementById('console').textContent.startsWith(text),
      `${PROMPT}\n\n0.5\n`, 'the typed lines echoed as edited');
    check((await consoleText(fixed)).startsWith(`${PROMPT}\n\n0.5\n`),
      `the typed lines are echoed as edited: ${JSON.stringify(await consoleText(fixed))}`);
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
  } finally {
    await browser.close();
    server.kill();
  }
  const allowed = new Set(['/', '/index.html', '/ellipse-envelope.js', '/ellipse-envelope.wasm']);
  const others = [...requests].filter((url) => {
    if (url.startsWith('blob:')) return false;  // the saved picture
    const parsed = new URL(url);
    return parsed.origin !== origin || !allowed.has(parsed.pathname);
  });
  check(others.length === 0, `the page makes no other requests (${others.join(' ') || 'none'})`);
  console.log(failures === 0 ? 'browser test passed' : `browser test: ${failures} failure(s)`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

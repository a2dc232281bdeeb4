// What the page costs the machine: the processor time of all of headless
// Chromium's processes together, read from /proc, while the animation runs
// at the page's default pace and then while the final picture is shown.
// Prints the share of one core for each, with the animation's frames a
// second; it judges nothing.
//
// usage: node page_cpu.mjs PAGE_DIR [SECONDS]
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { servePage, chromiumPath } from './serve.mjs';

const [pageDir, secondsArg] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node page_cpu.mjs PAGE_DIR [SECONDS]');
  process.exit(2);
}
const seconds = Number(secondsArg || 10);
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

// Each process's parent and its user and system time, in clock ticks.
function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from the state on
      table.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {}  // ended while read
  }
  return table;
}

// The ticks of every process below this one (the browser's), less the
// server's.
function browserTicks(server) {
  const table = processTable();
  let ticks = 0;
  for (const [pid, entry] of table) {
    for (let at = entry.parent; at > 1 && at !== server; at = table.get(at)?.parent ?? 0) {
      if (at === process.pid) {
        if (pid !== server) ticks += entry.ticks;
        break;
      }
    }
  }
  return ticks;
}

async function measure(page, server, what) {
  const framesBefore = await page.evaluate(() => Number(document.body.dataset.frames));
  const ticksBefore = browserTicks(server), started = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const ticksAfter = browserTicks(server), elapsed = (Date.now() - started) / 1000;
  const framesAfter = await page.evaluate(() => Number(document.body.dataset.frames));
  const core = 100 * (ticksAfter - ticksBefore) / ticksPerSecond / elapsed;
  console.log(`${what}: ${core.toFixed(1)} % of a core over ${elapsed.toFixed(1)} s, ` +
    `${((framesAfter - framesBefore) / elapsed).toFixed(1)} frames a second`);
}

async function main() {
  const { server, port } = await servePage(pageDir);
  const executablePath = chromiumPath();
  const browser = await chromium.launch({
    executablePath,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--force-color-profile=srgb'],
  });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${port}/index.html`);
    await page.waitForFunction(() => document.body.dataset.phase === 'console');
    await page.keyboard.type('0.5');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.phase === 'graphics');
    await page.waitForTimeout(2000);  // past the start
    await measure(page, server.pid, 'animating at the default pace');
    await page.keyboard.press('x');
    await page.waitForFunction(() => document.body.dataset.phase === 'final');
    await page.waitForTimeout(1000);
    await measure(page, server.pid, 'the final picture');
  } finally {
    server.kill();
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

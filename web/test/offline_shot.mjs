// The README's picture of the page offline: visited once, then with its
// server stopped and the browser offline, opened again and run to the
// final picture; the screenshot is written to OUT.
//
// usage: node offline_shot.mjs PAGE_DIR OUT.png
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { servePage, chromiumPath } from './serve.mjs';

const [pageDir, out] = process.argv.slice(2);
if (!pageDir || !out) {
  console.error('usage: node offline_shot.mjs PAGE_DIR OUT.png');
  process.exit(2);
}
const profile = mkdtempSync(join(tmpdir(), 'ellipse-shot-'));
const { server, port } = await servePage(pageDir);
const context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath(),
  args: ['--headless', '--disable-gpu', '--force-color-profile=srgb'], viewport: { width: 900, height: 620 } });
try {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  server.kill();
  await context.setOffline(true);
  await page.goto(`http://127.0.0.1:${port}/?frames=200`);
  await page.waitForFunction(() => document.body.dataset.phase === 'console');
  await page.keyboard.type('0.5');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.phase === 'final', null, { timeout: 30000 });
  writeFileSync(out, await page.screenshot());
} finally {
  server.kill();
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}

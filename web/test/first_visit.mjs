// What a first visit fetches from the server, the service worker's keeping
// included: each request the server answered, and the bytes it sent.
//
// usage: node first_visit.mjs PAGE_DIR
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { servePage, chromiumPath } from './serve.mjs';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node first_visit.mjs PAGE_DIR');
  process.exit(2);
}
const { server, port } = await servePage(pageDir, 0, true);
let log = '';
server.stderr.on('data', (chunk) => { log += chunk; });
const profile = mkdtempSync(join(tmpdir(), 'ellipse-visit-'));
const context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath(),
  args: ['--headless', '--disable-gpu'] });
try {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await page.waitForFunction((name) => caches.keys().then((k) => k.length === 1), null);
  await page.waitForTimeout(500);
} finally {
  await context.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
let bytes = 0;
for (const [, path, status] of log.matchAll(/"GET (\S+) [^"]*" (\d+)/g)) {
  const file = join(pageDir, new URL(path, 'http://x').pathname.replace(/\/$/, '/index.html'));
  const sent = status === '200' ? statSync(file).size : 0;
  bytes += sent;
  console.log(`${status} ${path} ${sent}`);
}
console.log(`first visit: ${bytes} bytes of files sent`);

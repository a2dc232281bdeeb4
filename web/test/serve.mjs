// What the browser test and the CPU script share: the page served on a free
// port of 127.0.0.1, and the Chromium found on PATH.
import { spawn, execFileSync } from 'node:child_process';

// Starts Python's file server on `pageDir` (on `port`, else a free one),
// its request log on the server's stderr when `logged`; resolves to
// { server, port }.
export async function servePage(pageDir, port = 0, logged = false) {
  const server = spawn('python3', ['-u', '-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', pageDir],
    { stdio: ['ignore', 'pipe', logged ? 'pipe' : 'ignore'] });
  const taken = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) resolve(Number(match[1]));
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  return { server, port: taken };
}

// The chromium on PATH, or Debian's place for it.
export function chromiumPath() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim() || '/usr/bin/chromium';
  } catch {
    return '/usr/bin/chromium';
  }
}

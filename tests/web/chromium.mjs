// Debian's Chromium for the tests and the measurement: never a downloaded browser.
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

// Playwright adds --headless, --no-sandbox and a fresh --user-data-dir itself.
export const CHROMIUM_FLAGS = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH (apt-get install chromium)');
  }
}

// The tests and the measurement launch it alike.
export function launchChromium() {
  return chromium.launch({ executablePath: chromiumPath(), args: CHROMIUM_FLAGS });
}

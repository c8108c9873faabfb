// The system's Chromium, headless, drawing WebGL 2 on SwiftShader.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

export function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  return null;
}

export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error("no chromium on PATH; run scripts/deps.sh");
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "broadside-chromium-"));
  const args = [
    "--headless=new",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--disable-quic",
    "--autoplay-policy=no-user-gesture-required",
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir,
    args,
    protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

// Waits until fn(page) is truthy, polling; the game's own clock runs meanwhile.
export async function until(page, what, fn, timeoutMs = 60000) {
  const start = Date.now();
  for (;;) {
    const value = await fn(page);
    if (value) return value;
    if (Date.now() - start > timeoutMs) {
      const now = await page.evaluate(() => JSON.stringify(broadsideStatus())).catch(() => "?");
      throw new Error(`timed out waiting for ${what}; the game: ${now}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

export const status = (page) => page.evaluate(() => broadsideStatus());
export const locate = (page, p) => page.evaluate((q) => broadsideLocate(q), p);

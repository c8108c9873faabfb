// Browser figures in headless Chromium on SwiftShader: time from page load
// to the first drawn frame, the gzip size of what a player downloads, and
// frame times of 50 ships at 1280 × 720 (?bench=50).
//
//   node tests/web/bench.mjs [build/web] [--json FILE]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { startServer } from "./server.mjs";
import { launch, until } from "./chromium.mjs";

const args = process.argv.slice(2);
const jsonAt = args.indexOf("--json");
const jsonFile = jsonAt >= 0 ? args[jsonAt + 1] : null;
const root = path.resolve(args.find((a, i) => !a.startsWith("--") && i !== jsonAt + 1) || "build/web");

const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(root, f)), { level: 9 }).length;
const sizes = Object.fromEntries(["index.wasm", "index.data", "index.js", "index.html"].map((f) => [f, gz(f)]));
const downloadMB = (sizes["index.wasm"] + sizes["index.data"]) / 1e6;

const { server, url } = await startServer(root);
const browser = await launch();
const result = {};
try {
  const starts = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(url + "?noaudio=1");
    // performance.now() counts from the start of the navigation.
    starts.push(await until(page, "the first frame", () => page.evaluate(() => broadside.firstFrameAt), 60000));
    await context.close();
  }
  starts.sort((a, b) => a - b);

  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(url + "?bench=50");
  const frames = await until(page, "330 frames", async () => {
    const t = await page.evaluate(() => broadsideFrameTimes());
    return t.frames >= 300 && t;
  }, 300000);
  // The page's own cadence: animation frames drawn per second while the
  // scene plays (capped by the display's 60 Hz when a frame is quicker).
  const intervals = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (times.length < 181) requestAnimationFrame(step);
      else resolve(times.slice(1).map((v, i) => v - times[i]));
    };
    requestAnimationFrame(step);
  }));
  intervals.sort((a, b) => a - b);
  const renderer = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl2");
    const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "unknown";
  });
  Object.assign(result, {
    frame_interval_median_ms: Number(intervals[90].toFixed(2)),
    first_frame_ms: Math.round(starts[1]),
    first_frame_runs_ms: starts.map(Math.round),
    download_gzip_mb: Number(downloadMB.toFixed(2)),
    gzip_bytes: sizes,
    ships: 50,
    frame_median_ms: frames.median_ms,
    frame_p99_ms: frames.p99_ms,
    frames: frames.frames,
    renderer,
  });
} finally {
  await browser.close();
  server.close();
}
console.log(`first frame     ${result.first_frame_ms} ms after the page load (runs: ${result.first_frame_runs_ms.join(", ")})`);
console.log(`download (gzip) ${result.download_gzip_mb} MB of .wasm and .data (.js ${(sizes["index.js"] / 1e3).toFixed(0)} kB)`);
console.log(`frame, 50 ships median ${result.frame_median_ms} ms, p99 ${result.frame_p99_ms} ms over ${result.frames} frames at 1280x720 (work of one frame, read back)`);
console.log(`animation frame median interval ${result.frame_interval_median_ms} ms`);
console.log(`renderer        ${result.renderer}`);
if (jsonFile) fs.writeFileSync(jsonFile, JSON.stringify(result, null, 2) + "\n");

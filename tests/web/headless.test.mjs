// The browser build's engine and game without the page: the headless walk
// compiled to WebAssembly, run by node, wins level 1 as the desktop build's does.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const tree = process.env.BROADSIDE_WEB_TREE || path.join(here, "..", "..", "build", "web-cmake");
const program = path.join(tree, "platform", "web", "broadside_wasm_headless.js");

test("the headless walk in WebAssembly wins level 1", { skip: !fs.existsSync(program) && `no ${program}` }, () => {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "broadside-wasm-"));
  try {
    // This Emscripten's loader reads the .wasm with fetch() when node has it.
    const out = execFileSync(process.execPath, ["--no-experimental-fetch", program, data], {
      encoding: "utf8",
      timeout: 300000,
      stdio: ["ignore", "pipe", "pipe"],
    });
    assert.match(out, /outcome level 1 complete, reward 100/);
    assert.match(out, /kill {4}3 of 3/);
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
});

test("the random-play tester in WebAssembly finds no broken rule", { skip: !fs.existsSync(program) && `no ${program}` }, () => {
  for (const seed of [3, 11]) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), "broadside-wasm-"));
    try {
      execFileSync(process.execPath, ["--no-experimental-fetch", program, data, "monkey", String(seed), "1500"], {
        encoding: "utf8",
        timeout: 300000,
        stdio: ["ignore", "pipe", "pipe"],
      });
    } finally {
      fs.rmSync(data, { recursive: true, force: true });
    }
  }
});

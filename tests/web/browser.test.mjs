// The browser build played in the system's headless Chromium, as a player
// would: the consent screen, a tap on YES, a reload, two fingers on the
// controls, and level 1 won by the scripted player (?autoplay=1).
//
//   node --test tests/web/            (after make web; BROADSIDE_WEB_DIR=build/web)
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startServer } from "./server.mjs";
import { launch, locate, status, until } from "./chromium.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = process.env.BROADSIDE_WEB_DIR || path.join(here, "..", "..", "build", "web");

let server, site, browser;
before(async () => {
  ({ server, url: site } = await startServer(root));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A page of its own browser profile (its own local storage), 1280 × 720,
// with touch; the game's log goes to the test's output.
async function openPage(context, query = "") {
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720, hasTouch: true });
  page.log = [];
  page.on("console", (m) => page.log.push(m.text()));
  page.on("pageerror", (e) => page.log.push("page error: " + e.message));
  await page.goto(site + "?noaudio=1" + query);
  await until(page, "the first frame", () => page.evaluate(() => broadside.firstFrameAt !== null));
  return page;
}

// Waits until the UI object is on screen with nothing over it. A daily
// reward offered meanwhile is claimed first, as a player would.
const shown = (page, p) => until(page, `${p} on screen`, async () => {
  const s = await status(page);
  if (s.ad) return null;
  const at = await locate(page, p);
  if (at && at.top) return at;
  const reward = await locate(page, "Canvas/DailyRewardPanel/Box/Claim");
  if (reward && reward.top && p !== "Canvas/DailyRewardPanel/Box/Claim") {
    await tapAt(page, reward);
    // Once: a second tap would land on what lies under the panel.
    await until(page, "the reward claimed", async () => !(await locate(page, "Canvas/DailyRewardPanel/Box/Claim")));
  }
  return null;
});

// Fingers through the DevTools protocol: several at once, as a phone gives them.
// One session per page: the browser tracks the fingers down per session.
async function touch(page, type, points) {
  page.cdp ??= await page.createCDPSession();
  await page.cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}
async function tapAt(page, at) {
  await touch(page, "touchStart", [[at.x, at.y, 1]]);
  await touch(page, "touchEnd", []);
}
async function tap(page, p) {
  const at = await shown(page, p);
  await tapAt(page, at);
  return at;
}

// The picture on screen: how many distinct colours, and the colour at points.
async function picture(page, points) {
  const png = await page.screenshot({ encoding: "base64" });
  const decoder = await browser.newPage();
  try {
    return await decoder.evaluate(async (data, points) => {
      const image = new Image();
      image.src = "data:image/png;base64," + data;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      const px = g.getImageData(0, 0, image.width, image.height).data;
      const colours = new Set();
      for (let i = 0; i < px.length; i += 4 * 7) colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      const at = points.map(([x, y]) => {
        const i = (Math.round(y) * image.width + Math.round(x)) * 4;
        return [px[i], px[i + 1], px[i + 2]];
      });
      return { colours: colours.size, at };
    }, png, points);
  } finally {
    await decoder.close();
  }
}

describe("a first visit", () => {
  let context, page;
  before(async () => {
    context = await browser.createBrowserContext();
    page = await openPage(context);
  });
  after(async () => context.close());

  test("the consent screen draws its question and buttons", async () => {
    const yes = await shown(page, "Canvas/TermsPanel/Yes");
    const no = await shown(page, "Canvas/TermsPanel/No");
    const s = await status(page);
    assert.equal(s.scene, "Consent");
    assert.deepEqual([s.width, s.height], [1280, 720]);
    const shot = await picture(page, [[yes.x, yes.y - yes.h / 3], [no.x, no.y - no.h / 3], [8, 8]]);
    // Text, rounded corners and two buttons: far more than a cleared screen.
    assert.ok(shot.colours > 50, `only ${shot.colours} colours on screen`);
    const [yesColour, noColour, corner] = shot.at;
    assert.ok(yesColour[1] > yesColour[0] + 60, `YES is not green: ${yesColour}`);
    assert.notDeepEqual(yesColour, noColour);
    assert.notDeepEqual(yesColour, corner);
  });

  test("a tap on YES reaches the main menu", async () => {
    await tap(page, "Canvas/TermsPanel/Yes");
    await until(page, "the menu", async () => (await status(page)).scene === "Menu");
    await shown(page, "Canvas/MenuPanel/Play");
    const s = await status(page);
    assert.equal(s.consent, 1);
    const stored = await page.evaluate(() => localStorage.getItem("broadside/userConsent"));
    assert.equal(stored, "i:1");
  });

  test("a reload keeps the answer and the cash", async () => {
    // The daily reward of the first visit (claimed on the way) put cash in the wallet.
    const cash = await until(page, "the reward", async () => (await status(page)).cash);
    assert.ok(cash > 0, "no cash to keep");
    await page.reload();
    await until(page, "the first frame", () => page.evaluate(() => broadside.firstFrameAt !== null));
    await until(page, "the menu", async () => (await status(page)).scene === "Menu");
    const s = await status(page);
    assert.equal(s.consent, 1);
    assert.equal(s.cash, cash);
    assert.equal(await locate(page, "Canvas/TermsPanel/Yes"), null);
  });

  test("two fingers steer and throttle at once", async () => {
    await tap(page, "Canvas/MenuPanel/Play");
    await tap(page, "Canvas/LevelSelectionPanel/Level1");
    await tap(page, "Canvas/LevelSelectionPanel/Play");
    await until(page, "the level", async () => (await status(page)).scene === "GamePlay", 90000);
    await tap(page, "Canvas/LevelDescriptionPanel/Box/OK");
    const stick = await shown(page, "Canvas/GamePlayPanel/ShipControls/Joystick");
    const lever = await shown(page, "Canvas/GamePlayPanel/ShipControls/Throttle");

    // The left thumb goes down on the stick, the right on the lever, and both move.
    await touch(page, "touchStart", [[stick.x, stick.y, 1]]);
    await touch(page, "touchStart", [[stick.x, stick.y, 1], [lever.x, lever.y, 2]]);
    await touch(page, "touchMove", [[stick.x + 90, stick.y, 1], [lever.x, lever.y - lever.h * 0.45, 2]]);
    const held = await until(page, "steering and throttle together", async () => {
      const s = await status(page);
      return s.fingers === 2 && s.shipSteer > 0 && s.shipThrottle > 0.5 && s;
    }, 20000);
    assert.ok(held.ship);

    // Lifting the stick's thumb stops the turn; the lever keeps its place.
    // (The protocol's touchEnd lists the fingers that lift.)
    await touch(page, "touchEnd", [[stick.x + 90, stick.y, 1]]);
    const steady = await until(page, "the stick let go", async () => {
      const s = await status(page);
      return s.fingers === 1 && s.horizontal === 0 && s;
    }, 20000);
    assert.ok(steady.shipThrottle > 0.5, `throttle fell to ${steady.shipThrottle}`);
    await touch(page, "touchEnd", []);
    assert.ok(!page.log.some((l) => l.startsWith("page error")), page.log.join("\n"));
  });
});

test("with ?autoplay=1 the scripted player wins level 1", async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, "&autoplay=1&speed=12");
    const outcome = await until(page, "an outcome", () =>
      page.log.find((l) => l.includes("outcome ")), 600000);
    assert.match(outcome, /outcome level 1 complete/, page.log.join("\n"));
    const cash = await page.evaluate(() => localStorage.getItem("broadside/TotalCash"));
    assert.match(cash, /^i:[1-9]\d*$/);
  } finally {
    await context.close();
  }
});

describe("a returning visit", () => {
  let context, page;
  before(async () => {
    context = await browser.createBrowserContext();
    page = await openPage(context);
    await tap(page, "Canvas/TermsPanel/Yes");
    await until(page, "the menu", async () => (await status(page)).scene === "Menu");
  });
  after(async () => context.close());

  test("a damaged saved value starts that key afresh, with a message, and keeps the rest", async () => {
    await page.evaluate(() => localStorage.setItem("broadside/TotalCash", "i:12abc"));
    page.log = [];
    await page.reload();
    await until(page, "the menu", async () => (await status(page)).scene === "Menu");
    const s = await status(page);
    assert.equal(s.consent, 1);
    assert.ok(page.log.some((l) => l.includes('"TotalCash" is damaged')), page.log.join("\n"));
    assert.equal(await page.evaluate(() => localStorage.getItem("broadside-damaged/TotalCash")), "i:12abc");
    const cash = await page.evaluate(() => localStorage.getItem("broadside/TotalCash"));
    assert.ok(cash === null || /^i:\d+$/.test(cash), `TotalCash is ${cash}`);
  });

  test("PRIVACY opens the privacy page in a new tab", async () => {
    const opened = new Promise((resolve) => {
      const seen = (target) => {
        if (target.type() === "page" && !target.url().startsWith(site)) {
          context.off("targetcreated", seen);
          resolve(target.url());
        }
      };
      context.on("targetcreated", seen);
    });
    await tap(page, "Canvas/MenuPanel/Privacy");
    const url = await Promise.race([opened, new Promise((_, no) => setTimeout(() => no(new Error("no new tab: " + page.log.slice(-8).join(" / "))), 30000))]);
    assert.match(url, /^https?:\/\//);
    assert.ok(page.log.some((l) => l.includes("in a new tab")), page.log.join("\n"));
  });
});

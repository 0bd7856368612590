// The page in two browser engines, Debian's Chromium (over the DevTools protocol) and Firefox ESR
// (over WebDriver BiDi), driven by puppeteer-core against build-web/ on the loopback address:
// what a class sees. Usage:
//   node engines.mjs BUILD_WEB REFERENCES ARTIFACTS [chromium|firefox ...]
// REFERENCES holds the terminal program's --json of examples/sirius.txt (sirius/sirius.json) and
// of examples/vega.txt (vega/vega.json); ARTIFACTS receives, for each engine, a screenshot of
// every view and the time until the page was ready.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const [buildWeb, references, artifacts, ...asked] = process.argv.slice(2);
const root = resolve(new URL('.', import.meta.url).pathname, '../..');
const engines = asked.length > 0 ? asked : ['chromium', 'firefox'];
mkdirSync(resolve(artifacts), { recursive: true });

let failures = 0;
let engine = '';
function check(condition, what, detail = '') {
  if (condition) {
    console.log(`ok ${engine}: ${what}`);
  } else {
    failures += 1;
    console.log(`FAIL ${engine}: ${what}${detail ? `: ${detail}` : ''}`);
  }
}

const which = (name) => execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();

// A browser of the engine, headless, with a fresh profile of its own.
async function launch(name, profile) {
  if (name === 'chromium') {
    return puppeteer.launch({
      browser: 'chrome', executablePath: which('chromium'), headless: true, userDataDir: profile,
      args: [
        ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
        '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ],
    });
  }
  return puppeteer.launch({
    browser: 'firefox', executablePath: which('firefox-esr'), headless: true, userDataDir: profile,
    extraPrefsFirefox: { 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false },
  });
}

// The JSON record's value under a path such as "luminosity_mass_radius/luminosity_Lsun".
const at = (object, path) => path.split('/').reduce((value, key) => value?.[key], object);

// The record's field that each number of a results card shows.
const CARD_FIELDS = {
  luminosityLsun: 'luminosity_mass_radius/luminosity_Lsun',
  massMsun: 'luminosity_mass_radius/mass_Msun',
  radiusRsun: 'luminosity_mass_radius/radius_Rsun',
  surfaceTemperatureK: 'input/surface_temperature_K',
  centralTemperatureK: 'fusion_state/central_temperature_final_K',
  lifetimeYr: 'luminosity_mass_radius/main_sequence_lifetime_yr',
  fitLuminosityLsun: 'fusion_luminosities/pp_chiu_screened_Lsun',
  fitLeastErrorLsun: 'fit/least_error_Lsun',
};

const SUPERSCRIPT_DIGITS = { '⁻': '-', '⁰': '0', '¹': '1', '²': '2', '³': '3', '⁴': '4', '⁵': '5', '⁶': '6', '⁷': '7', '⁸': '8', '⁹': '9' };

// A number as the card writes it ("1,234", "1.461 × 10⁷") read back.
function readShown(text) {
  const match = /^(-?[\d,.]+)(?: × 10([⁻⁰¹²³⁴⁵⁶⁷⁸⁹]+))?$/.exec(text.trim());
  if (!match) return NaN;
  const mantissa = Number(match[1].replace(/,/g, ''));
  const power = match[2] ? Number([...match[2]].map((ch) => SUPERSCRIPT_DIGITS[ch]).join('')) : 0;
  return mantissa * 10 ** power;
}

// Checks each number of the card of model in the form's results against the record json: its
// value exactly the record's (within 1e-12 for the last digits of the C libraries), its text
// that value to the four digits shown.
async function checkCard(page, model, json, name) {
  const numbers = await page.$$eval(`#form-results .result-card[data-model="${model}"] .number`,
    (spans) => spans.map((s) => ({ key: s.dataset.key, value: s.dataset.value, text: s.textContent })));
  const wrong = [];
  for (const { key, value, text } of numbers) {
    const expected = at(json.models[model], CARD_FIELDS[key] ?? '?');
    const close = typeof expected === 'number' &&
      Math.abs(Number(value) - expected) <= 1e-12 * Math.abs(expected);
    const shown = readShown(text);
    if (!close || !(Math.abs(shown - expected) <= 5e-4 * Math.abs(expected))) {
      wrong.push(`${key}: ${value} shown as ${text}, the record has ${expected}`);
    }
  }
  const keys = new Set(numbers.map((n) => n.key));
  const six = ['luminosityLsun', 'massMsun', 'radiusRsun', 'surfaceTemperatureK', 'centralTemperatureK', 'lifetimeYr'];
  check(wrong.length === 0 && six.every((k) => keys.has(k)),
    `form: ${name}'s card shows L, M, R, both temperatures and the lifetime of the JSON record`,
    wrong.join('; ') || [...keys].join(' '));
}

// Bright pixels (the console's text on its dark ground) in the CSS-pixel box of the screen,
// counted in its top and bottom half, from a screenshot decoded by the page itself.
async function brightPixels(page, box) {
  const data = await page.screenshot({ clip: box, encoding: 'base64' });
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(image, 0, 0);
    const { data: pixels } = ctx.getImageData(0, 0, image.width, image.height);
    const count = { top: 0, bottom: 0, rows: image.height };
    for (let y = 0; y < image.height; y += 1) {
      for (let x = 0; x < image.width; x += 1) {
        const i = 4 * (y * image.width + x);
        if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 3 * 110) count[y < image.height / 2 ? 'top' : 'bottom'] += 1;
      }
    }
    return count;
  }, data);
}

// The box of the character at index of the console row that holds text, its full row high.
function cellOf(page, text, index) {
  return page.evaluate((wanted, offset) => {
    const rows = [...document.querySelectorAll('#console .xterm-rows > div')];
    const row = rows.find((r) => r.textContent.includes(wanted));
    if (!row) return null;
    const start = row.textContent.indexOf(wanted) + offset;
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    let seen = 0;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (start < seen + node.length) {
        const range = document.createRange();
        range.setStart(node, start - seen);
        range.setEnd(node, start - seen + 1);
        const glyph = range.getBoundingClientRect();
        const line = row.getBoundingClientRect();
        return { x: glyph.left, y: line.top, width: glyph.width, height: line.height };
      }
      seen += node.length;
    }
    return null;
  }, text, index);
}

const waitFor = (page, fn, arg, timeout = 30000) => page.waitForFunction(fn, { timeout }, arg);

async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  return { page, problems };
}

// Types text into the field in place of what it held, as a user who cleared it first.
async function retype(page, selector, text) {
  await page.$eval(selector, (input) => {
    input.value = '';
    input.focus();
  });
  await page.keyboard.type(text);
}

async function selectSample(page, label) {
  const value = await page.$eval('fieldset.model select', (select, wanted) =>
    [...select.options].find((o) => o.textContent === wanted)?.value, label);
  await page.select('fieldset.model select', value);
}

// Refuses the form's magnitude, mends it and presses Run while the mended field's check comes
// back; checks that the button stayed under the pointer and the star was modelled.
async function mendAndRun(page, shot, where) {
  await page.click('#tab-form');
  await selectSample(page, 'Sirius A Alpha CMa');
  const magnitude = 'fieldset.model input[name="magnitude"]';
  await retype(page, magnitude, '1,5');
  await page.click('fieldset.model legend');
  await waitFor(page, (s) => document.querySelector(s).getAttribute('aria-invalid') === 'true', magnitude);
  await page.$eval('#form-run', (b) => b.scrollIntoView({ block: 'center' }));
  await page.screenshot({ path: shot, fullPage: true });
  await retype(page, magnitude, '-1.46');
  const before = await page.$eval('#form-run', (b) => b.getBoundingClientRect().toJSON());
  await page.mouse.move(before.x + before.width / 2, before.y + before.height / 2);
  await page.mouse.down();
  // Held until the check of the mended field has come back, as a slow hand would.
  await new Promise((done) => setTimeout(done, 1500));
  const held = await page.$eval('#form-run', (b) => b.getBoundingClientRect().top);
  await page.mouse.up();
  const ran = await page.waitForSelector('#form-results .result-card', { timeout: 15000 }).then(() => true, () => false);
  check(held === before.top, `form, ${where}: the Run button stays where it was pressed while a mended field's refusal goes`,
    `${before.top} then ${held}`);
  check(ran && await page.$eval(magnitude, (i) => i.getAttribute('aria-invalid')) === 'false',
    `form, ${where}: Run after a mended field models the star`,
    ran ? 'the refusal stayed' : `nothing ran; the form says: ${await page.$eval('#form-status', (s) => s.textContent)}`);
}

// The plots of a run of two models (Sirius and Rigel, each also a sample star) at a size: the
// HR diagram spans the letters O to M with a tick at each, every name written lies inside the
// plotting area and crosses no other (the boxes the page reports, in CSS pixels of the canvas),
// and a name left out for want of room is listed under the plot; the legends name their series
// without "--"; each luminosity plot marks the observed luminosity and says what a negative
// convective part means; the structure table's end is said once when the models share it.
async function checkPlots(browser, server, viewport, shots) {
  const size = `${viewport.width}x${viewport.height}@${viewport.deviceScaleFactor}`;
  const { page, problems } = await openPage(browser, server.url, viewport);
  await page.click('#tab-form');
  await selectSample(page, 'Sirius A Alpha CMa');
  await page.click('#form-add');
  await page.evaluate(() => {
    const selects = [...document.querySelectorAll('fieldset.model')].map((f) => f.querySelector('select'));
    const last = selects.at(-1);
    last.value = [...last.options].find((o) => o.textContent === 'Rigel Beta Ori').value;
    last.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await page.click('#form-run');
  await waitFor(page, () => document.querySelectorAll('#form-results .result-card').length === 2, undefined, 60000);
  await page.click('#tab-plots');
  await waitFor(page, () => document.querySelector('figure.plot[data-plot="hr"]')?.dataset.labelBoxes !== undefined &&
    Number(document.body.dataset.hrStars) > 0);
  await page.waitForFunction(() => JSON.parse(document.querySelector('figure.plot[data-plot="hr"]').dataset.labels).length > 2, { timeout: 30000 });
  const hr = await page.$eval('figure.plot[data-plot="hr"]', (f) => ({
    x: JSON.parse(f.dataset.xRange), ticks: JSON.parse(f.dataset.xTicks), labels: JSON.parse(f.dataset.labels),
    boxes: JSON.parse(f.dataset.labelBoxes), area: JSON.parse(f.dataset.plotArea), unplaced: JSON.parse(f.dataset.unplaced),
    note: [...f.querySelectorAll('.plot-note')].map((n) => n.textContent).join(' '),
  }));
  await page.screenshot({ path: join(shots, `plots-two-models-${size}.png`), fullPage: true });
  await (await page.$('figure.plot[data-plot="hr"]')).screenshot({ path: join(shots, `plots-hr-${size}.png`) });
  check(hr.x[0] <= 2500 && hr.x[1] >= 40000, `plots at ${size}: the HR diagram spans O to M, 2,500 to 40,000 K`, JSON.stringify(hr.x));
  const letters = hr.ticks.map((t) => t.trim()[0]).join('');
  const tickBoxes = await page.$eval('figure.plot[data-plot="hr"]', (f) => JSON.parse(f.dataset.xTickBoxes ?? '[]'));
  // Texts on the same row (a crowded one goes a row lower) do not meet.
  const meeting = tickBoxes.filter((b, i) => tickBoxes.slice(0, i).some((a) => a.row === b.row &&
    Math.min(b.right, a.right) > Math.max(b.left, a.left)));
  check(tickBoxes.length === 7 && meeting.length === 0, `plots at ${size}: the HR diagram's tick texts stand apart`,
    JSON.stringify(tickBoxes.map((b) => [b.text, b.row, Math.round(b.left), Math.round(b.right)])));
  check(letters === 'OBAFGKM', `plots at ${size}: the HR diagram's ticks are the spectral letters`, hr.ticks.join(' | '));
  const crossing = [];
  hr.boxes.forEach((a, i) => {
    if (a.left < hr.area.left || a.right > hr.area.right || a.top < hr.area.top || a.bottom > hr.area.bottom) crossing.push(`${a.text} crosses an axis`);
    hr.boxes.slice(i + 1).forEach((b) => {
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) crossing.push(`${a.text} / ${b.text}`);
    });
  });
  const accounted = hr.boxes.map((b) => b.text).concat(hr.unplaced);
  check(crossing.length === 0 && hr.boxes.length >= 2 && hr.labels.every((l) => accounted.includes(l)) &&
    hr.unplaced.every((l) => hr.note.includes(l)),
  `plots at ${size}: no name on the HR diagram crosses another or an axis, and every name is written or listed`,
  `${crossing.join('; ')}; unplaced: ${hr.unplaced.join('; ')}`);
  check(hr.boxes.some((b) => b.text === 'Model 0: Sirius_A_Alpha_CMa') && hr.boxes.some((b) => b.text === 'Model 1: Rigel_Beta_Ori'),
    `plots at ${size}: both models are named on the HR diagram`, hr.boxes.map((b) => b.text).join('; '));
  const legends = await page.$$eval('#plots .u-legend', (ls) => ls.map((l) => l.textContent));
  check(legends.length > 0 && legends.every((l) => !l.includes('--')), `plots at ${size}: the legends show no "--" before a hover`, legends.find((l) => l.includes('--')));
  const luminosity = await page.$$eval('#plots figure.plot[data-plot^="luminosity-"]', (fs) => fs.map((f) => ({
    series: JSON.parse(f.dataset.series), note: f.querySelector('.plot-note')?.textContent ?? '',
  })));
  check(luminosity.length === 2 && luminosity.every((l) => l.series.some((t) => /^observed L, [0-9.e+-]+ Lsun$/.test(t)) && /negative/.test(l.note)),
    `plots at ${size}: each luminosity plot marks the observed luminosity and says what a negative convective part means`, JSON.stringify(luminosity.map((l) => l.series)));
  const endNote = await page.$eval('#plots figure.plot[data-plot="density"] .plot-note', (n) => n.textContent);
  const ends = endNote.match(/r\/R = ([^(]*?) \(/)?.[1] ?? endNote;
  check(!/^(\S+), \1$/.test(ends), `plots at ${size}: the structure table's end is said once for models that share it`, endNote);
  check(problems.length === 0, `plots at ${size}: no console error and no page error`, problems.join('; '));
  await page.close();
}

// The form's samples offer the stars of the dialogue's opening table: each star of
// web/page/bannerstars.toml fills the form with the distance, magnitude and type of its line in
// the table the console shows.
async function checkBannerSamples(browser, server) {
  const { page, problems } = await openPage(browser, server.url, { width: 1280, height: 900, deviceScaleFactor: 1 });
  await waitFor(page, () => document.querySelector('#console').dataset.waits === '1');
  const rows = await page.$$eval('#console .xterm-rows > div', (divs) => divs.map((d) => d.textContent));
  const names = readFileSync(join(root, 'web/page/bannerstars.toml'), 'utf8').match(/^name = "([^"]+)"/gm).map((l) => l.slice(8, -1));
  await page.click('#tab-form');
  const wrong = [];
  for (const star of names) {
    const line = rows.find((r) => r.startsWith(`${star}(`));
    const told = line && /\s([\d,]+) LY\s+(-?[\d.]+)\s+([OBAFGKM])([\d.]*)\s+(I{1,3}|IV|V|Ia|Ib)\s/.exec(line);
    await selectSample(page, star);
    const form = await page.evaluate(() => Object.fromEntries(['unit', 'distance', 'magnitude', 'letter', 'subtype', 'class']
      .map((n) => [n, document.querySelector(`fieldset.model [name="${n}"]`).value])));
    // The numbers by their values (the table writes 2.00 where the form shows 2).
    const expected = told && { unit: 'light-years', distance: Number(told[1]), magnitude: Number(told[2]), letter: told[3], subtype: told[4], class: told[5] };
    const shown = { ...form, distance: Number(form.distance), magnitude: Number(form.magnitude) };
    if (!expected || JSON.stringify(shown) !== JSON.stringify(expected)) wrong.push(`${star}: ${JSON.stringify(form)} against ${line?.trim()}`);
  }
  check(names.length === 7 && wrong.length === 0, `form: the samples offer the opening table's ${names.join(', ')} with its distances, magnitudes and types`, wrong.join('; '));
  check(problems.length === 0, 'form samples: no console error and no page error', problems.join('; '));
  await page.close();
}

// The form's choices whole in their boxes on a phone and a desktop: each option's text, as the
// select draws it in its own font, no wider than the select's box less its padding and 20 pixels
// for the drop-down arrow.
async function checkOptionsFit(browser, server) {
  for (const viewport of [{ width: 390, height: 844, deviceScaleFactor: 3 }, { width: 1280, height: 800, deviceScaleFactor: 1 }]) {
    const { page } = await openPage(browser, server.url, viewport);
    await page.click('#tab-form');
    const cut = await page.evaluate(() => {
      const ctx = document.createElement('canvas').getContext('2d');
      const out = [];
      for (const select of document.querySelectorAll('fieldset.model select')) {
        const style = getComputedStyle(select);
        ctx.font = style.font || `${style.fontSize} ${style.fontFamily}`;
        const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
        for (const option of select.options) {
          const width = ctx.measureText(option.textContent).width;
          if (width > room) out.push(`${select.name}: "${option.textContent}" ${width.toFixed(0)} px in ${room.toFixed(0)}`);
        }
      }
      return out;
    });
    check(cut.length === 0, `form at ${viewport.width} px: every choice's text fits its box`, cut.join('; '));
    await page.close();
  }
}

async function testEngine(name, server, shots) {
  const profile = mkdtempSync(join(tmpdir(), `quelmar-${name}-`));
  const browser = await launch(name, profile);
  try {
    const sirius = JSON.parse(readFileSync(join(references, 'sirius/sirius.json'), 'utf8'));
    const vega = JSON.parse(readFileSync(join(references, 'vega/vega.json'), 'utf8'));

    // The console at three device pixel ratios: the underscores of a typed name are drawn (their
    // pixels lie in the lower half of their cell, the blank's cell has none) and the last row
    // lies inside the console.
    for (const ratio of [1, 1.5, 2]) {
      const { page } = await openPage(browser, server.url, { width: 1280, height: 900, deviceScaleFactor: ratio });
      const ready = await page.$eval('body', (body) => Number(body.dataset.readyMs));
      if (ratio === 1) {
        console.log(`  ${name}: the page was ready ${ready} ms after it began to load`);
        writeFileSync(join(shots, 'ready-ms.txt'), `${ready}\n`);
      }
      await waitFor(page, () => document.querySelector('#console').dataset.waits === '1');
      await page.click('#console');
      await page.keyboard.type('2');
      await page.keyboard.press('Enter');
      await waitFor(page, () => document.querySelector('#console').dataset.waits === '2');
      await page.keyboard.type('Sirius_CMa');
      await waitFor(page, () => [...document.querySelectorAll('#console .xterm-rows > div')]
        .some((row) => row.textContent.includes('Sirius_CMa')));
      await page.screenshot({ path: join(shots, `console-ratio-${ratio}.png`) });
      const underscore = await cellOf(page, 'Sirius_CMa', 6);
      const blank = await cellOf(page, 'MODELS: Sirius', 7);
      const lit = underscore && await brightPixels(page, underscore);
      const dark = blank && await brightPixels(page, blank);
      check(lit && lit.bottom > 0 && lit.top === 0 && dark && dark.top + dark.bottom === 0,
        `console at ratio ${ratio}: the underscore of "Sirius_CMa" is drawn in its cell, the blank before it is empty`,
        JSON.stringify({ underscore: lit, blank: dark }));
      const fits = await page.evaluate(() => {
        const box = document.querySelector('#console');
        const screen = box.querySelector('.xterm-screen').getBoundingClientRect();
        const style = getComputedStyle(box);
        const inner = box.getBoundingClientRect().top + box.clientTop + box.clientHeight - parseFloat(style.paddingBottom);
        return { bottom: screen.bottom, inner };
      });
      check(fits.bottom <= fits.inner + 0.5, `console at ratio ${ratio}: the last row is inside the console`, JSON.stringify(fits));
      await page.close();
    }

    // The star form: a refused magnitude mended, then Run pressed while the refusal goes away;
    // the press and the release land on the button and the run happens: on a wide screen,
    // where the refusal stands beside its field, and on a phone's, where it stands below it.
    let page = null;
    let problems = [];
    for (const viewport of [{ width: 390, height: 844, deviceScaleFactor: 2 }, { width: 1280, height: 900, deviceScaleFactor: 1 }]) {
      const wide = `${viewport.width} pixels wide`;
      const mending = await openPage(browser, server.url, viewport);
      await mendAndRun(mending.page, join(shots, `form-refused-${viewport.width}.png`), wide);
      if (viewport.width > 400) {
        page = mending.page;
        problems = mending.problems;
      } else {
        await mending.page.close();
      }
    }
    await checkCard(page, 0, sirius, 'Sirius');
    check(await page.$('#form-results .short-fit') === null, 'form: Sirius, of fixed chemistry, has no fit flag');
    await page.screenshot({ path: join(shots, 'form-sirius-card.png'), fullPage: true });

    // Vega with its molecular weight fitted (chemistry 4): flagged short, by the record's numbers.
    await selectSample(page, 'Vega Alpha Lyr');
    await waitFor(page, () => document.querySelector('fieldset.model select[name="chemistry"]').value === 'metals');
    await page.click('#form-run');
    await waitFor(page, () => document.querySelector('#form-results .result-card h3')?.textContent.includes('Vega'));
    await checkCard(page, 0, vega, 'Vega');
    const flag = await page.$eval('#form-results .short-fit', (p) => ({
      text: p.textContent,
      numbers: Object.fromEntries([...p.querySelectorAll('.number')].map((n) => [n.dataset.key, Number(n.dataset.value)])),
    })).catch(() => null);
    const vegaModel = vega.models[0];
    check(flag !== null && flag.numbers.fitLeastErrorLsun === vegaModel.fit.least_error_Lsun &&
      flag.numbers.luminosityLsun === vegaModel.luminosity_mass_radius.luminosity_Lsun &&
      /66\.69 Lsun too little/.test(flag.text) && /71\.1 Lsun observed/.test(flag.text),
    'form: Vega with its molecular weight fitted is flagged short, 66.69 of 71.1 Lsun missing', JSON.stringify(flag));
    await page.screenshot({ path: join(shots, 'form-vega-card.png'), fullPage: true });

    // The HR diagram: temperature decreasing to the right on a log axis scaled to the stars with
    // a margin, every sample star named, the model named, the main sequence drawn.
    await page.click('#tab-plots');
    await page.waitForSelector('figure.plot[data-plot="hr"] canvas');
    await waitFor(page, () => Number(document.body.dataset.mainSequence) > 0 && Number(document.body.dataset.hrStars) > 0);
    await waitFor(page, () => JSON.parse(document.querySelector('figure.plot[data-plot="hr"]').dataset.points)[0] > 0);
    const hr = await page.$eval('figure.plot[data-plot="hr"]', (f) => ({
      x: JSON.parse(f.dataset.xRange), direction: f.dataset.xDirection, ticks: JSON.parse(f.dataset.xTicks),
      labels: JSON.parse(f.dataset.labels), points: JSON.parse(f.dataset.points), series: JSON.parse(f.dataset.series),
    }));
    const sampleStars = readFileSync(join(root, 'examples/stars.toml'), 'utf8')
      .match(/^name = "([^"]+)"/gm).map((line) => line.slice(8, -1));
    check(hr.direction === '-1' && hr.x[0] <= 2500 && hr.x[0] > 2000 && hr.x[1] >= 40000 && hr.x[1] < 50000,
      'plots: the HR diagram\'s temperature axis spans O to M with a margin and decreases to the right', JSON.stringify(hr.x));
    check(hr.ticks.map((t) => t.trim()[0]).join('') === 'OBAFGKM' && hr.ticks.every((t) => /^[OBAFGKM]\d(\.\d)?(\n\d+)?$/.test(t.trim())) && hr.ticks.some((t) => /\d\n\d/.test(t)),
      'plots: the HR diagram\'s temperature ticks are the letters\' types with their temperatures', hr.ticks.join(' | '));
    check(await page.$eval('#download-lightcurve-csv', (b) => b.hidden),
      'results: no light curve CSV is offered for Vega, no supernova progenitor');
    const named = hr.labels.flatMap((label) => label.split(', '));
    const unnamed = sampleStars.filter((s) => s !== 'Vega_Alpha_Lyr' && !named.includes(s));
    check(unnamed.length === 0 && hr.labels.includes('Model 0: Vega_Alpha_Lyr'),
      'plots: every sample star and the model are named on the HR diagram', unnamed.join(' '));
    check(hr.series[0].startsWith('main sequence') && hr.points[0] > 20, 'plots: the main sequence is drawn', JSON.stringify(hr.points));
    await page.screenshot({ path: join(shots, 'plots-vega.png'), fullPage: true });
    await page.click('#tab-report');
    await page.screenshot({ path: join(shots, 'report-vega.png'), fullPage: true });
    // A star file through the file picker, modelled in the engine's worker.
    await page.click('#tab-files');
    const picker = await page.$('#files-input');
    await picker.uploadFile(join(root, 'examples/stars.toml'));
    await page.waitForSelector('#files-loaded:not([hidden])');
    await page.click('#files-run');
    await waitFor(page, () => / modelled\.$|error|failed/.test(document.querySelector('#files-status').textContent));
    const listed = await page.$$eval('#files-stars li', (items) => items.length);
    check(listed === sampleStars.length, `files: the example star file's ${sampleStars.length} stars are modelled and listed`,
      `${listed}: ${await page.$eval('#files-status', (s) => s.textContent)}`);
    await page.screenshot({ path: join(shots, 'files.png'), fullPage: true });
    check(problems.length === 0, 'page: no console error and no page error', problems.join('; '));
    await page.close();

    for (const viewport of [{ width: 1280, height: 800, deviceScaleFactor: 1 }, { width: 1280, height: 800, deviceScaleFactor: 2 },
      { width: 390, height: 844, deviceScaleFactor: 3 }]) await checkPlots(browser, server, viewport, shots);
    await checkBannerSamples(browser, server);
    await checkOptionsFit(browser, server);

    // A phone: the page no wider than the screen, the report's lines whole inside a box that
    // scrolls sideways, the console's lines whole on rows of at least 80 columns.
    const phone = await openPage(browser, server.url, { width: 390, height: 844, deviceScaleFactor: 3 });
    await phone.page.click('#tab-form');
    await selectSample(phone.page, 'Sirius A Alpha CMa');
    await phone.page.click('#form-run');
    await phone.page.waitForSelector('#form-results .result-card', { timeout: 30000 });
    await phone.page.screenshot({ path: join(shots, 'phone-form.png'), fullPage: true });
    await phone.page.click('#tab-report');
    const report = await phone.page.evaluate(() => ({
      wider: document.documentElement.scrollWidth - window.innerWidth,
      boxes: [...document.querySelectorAll('#report .report-page')].map((p) => ({
        scrolls: getComputedStyle(p).overflowX, fits: p.getBoundingClientRect().right <= window.innerWidth + 0.5,
        longest: Math.max(...p.textContent.split('\n').map((l) => l.length)),
        whole: p.scrollWidth >= p.clientWidth,
      })),
    }));
    await phone.page.screenshot({ path: join(shots, 'phone-report.png'), fullPage: true });
    check(report.wider <= 0 && report.boxes.length > 0 && report.boxes.every((b) => b.scrolls === 'auto' && b.fits),
      'phone: the report\'s pages lie within the screen and scroll sideways inside their boxes', JSON.stringify(report).slice(0, 300));
    await phone.page.click('#tab-console');
    await waitFor(phone.page, () => document.querySelector('#console').dataset.waits === '1');
    const consoleLines = await phone.page.evaluate(() => ({
      wider: document.documentElement.scrollWidth - window.innerWidth,
      whole: [...document.querySelectorAll('#console .xterm-rows > div')].some((r) => /Sirius\(Ca\.Ma\.\).*10265K/.test(r.textContent)),
      scrolls: document.querySelector('#console').scrollWidth > document.querySelector('#console').clientWidth,
    }));
    await phone.page.screenshot({ path: join(shots, 'phone-console.png') });
    check(consoleLines.wider <= 0 && consoleLines.whole && consoleLines.scrolls,
      'phone: the console keeps the sample table\'s Sirius line whole on one row and scrolls sideways', JSON.stringify(consoleLines));
    // The cursor, and the end of the line being typed, inside the console's visible box: at the
    // first question, as a long answer is typed, and after Enter at the next question.
    const cursorNow = () => phone.page.evaluate(() => {
      const box = document.querySelector('#console').getBoundingClientRect();
      const cursor = document.querySelector('#console .xterm-rows .xterm-cursor')?.getBoundingClientRect();
      return cursor ? { inside: cursor.left >= box.left - 0.5 && cursor.right <= box.right + 0.5 && cursor.right <= window.innerWidth + 0.5, x: cursor.left } : null;
    });
    // The console follows the cursor once the terminal has drawn it, a frame or more after the
    // text arrives (more on a loaded machine): the cursor's place once it settles, within 5 s.
    const cursorShown = async () => {
      let seen = await cursorNow();
      for (let tries = 0; !seen?.inside && tries < 50; tries += 1) {
        await new Promise((done) => setTimeout(done, 100));
        seen = await cursorNow();
      }
      return seen;
    };
    const atFirst = await cursorShown();
    await phone.page.click('#console');
    await phone.page.keyboard.type('2');
    await phone.page.keyboard.press('Enter');
    await waitFor(phone.page, () => document.querySelector('#console').dataset.waits === '2');
    const atSecond = await cursorShown();
    // The menu's answer typed long enough to run past the screen's edge, short of the 80th column.
    const longName = '1111122222333334444';
    await phone.page.keyboard.type(longName);
    await waitFor(phone.page, (n) => [...document.querySelectorAll('#console .xterm-rows > div')].some((r) => r.textContent.includes(n)), longName);
    const typing = await cursorShown();
    const typedEnd = await phone.page.evaluate((n) => {
      const box = document.querySelector('#console').getBoundingClientRect();
      const row = [...document.querySelectorAll('#console .xterm-rows > div')].find((r) => r.textContent.includes(n));
      const range = document.createRange();
      const text = [...row.querySelectorAll('span')].reverse().find((sp) => sp.textContent.includes(n.slice(-4)));
      if (!text) return null;
      range.selectNodeContents(text);
      const rect = range.getBoundingClientRect();
      return rect.right <= box.right + 0.5 && rect.right >= box.left;
    }, longName);
    await phone.page.screenshot({ path: join(shots, 'phone-console-typing.png') });
    check([atFirst, atSecond, typing].every((c) => c?.inside) && typedEnd === true,
      'phone: the cursor and the end of the line being typed stay inside the console\'s visible box',
      JSON.stringify({ atFirst, atSecond, typing, typedEnd }));
    check(phone.problems.length === 0, 'phone: no console error and no page error', phone.problems.join('; '));
    await phone.page.close();
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const server = await serve(resolve(buildWeb));
try {
  for (const name of engines) {
    engine = name;
    const shots = join(resolve(artifacts), name);
    mkdirSync(shots, { recursive: true });
    try {
      await testEngine(name, server, shots);
    } catch (error) {
      failures += 1;
      console.log(`FAIL ${name}: the test stopped: ${error.stack ?? error}`);
    }
  }
} finally {
  await server.close();
}
console.log(failures === 0 ? 'engines test: passed' : `engines test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);

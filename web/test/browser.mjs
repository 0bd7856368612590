// The page in a real browser: Debian's Chromium, headless, driven by playwright-core, against
// build-web/ served on the loopback address. Usage:
//   node browser.mjs BUILD_WEB REFERENCES ARTIFACTS
// REFERENCES holds what the terminal program gave for the same inputs (test.sh makes them):
// sun-typed.txt (the Sun session as a terminal shows it typed), sirius.txt (the report of
// examples/sirius.txt), stars/reports/*.txt and stars/stars.json (examples/stars.toml with
// --report-dir reports --json). ARTIFACTS receives a screenshot of each view.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [buildWeb, references, artifacts] = process.argv.slice(2).map((p) => resolve(p));
const here = new URL('.', import.meta.url).pathname;
const root = resolve(here, '../..');
mkdirSync(artifacts, { recursive: true });

let failures = 0;
function check(condition, what, detail = '') {
  if (condition) {
    console.log(`ok ${what}`);
  } else {
    failures += 1;
    console.log(`FAIL ${what}${detail ? `: ${detail}` : ''}`);
  }
}

// The report without its date line (line 2), which tells when it was written.
const undated = (text) => text.split('\n').filter((_, i) => i !== 1).join('\n');

// Where two texts first differ, for a failure's message.
function firstDifference(a, b) {
  const lines = [a.split('\n'), b.split('\n')];
  for (let i = 0; i < Math.max(lines[0].length, lines[1].length); i += 1) {
    if (lines[0][i] !== lines[1][i]) {
      return `line ${i + 1}: ${JSON.stringify(lines[0][i])} against ${JSON.stringify(lines[1][i])}`;
    }
  }
  return 'same lines';
}

// Compares two JSON values: the same keys, strings, booleans and nulls, and numbers equal within
// a relative 1e-12. Returns how many numbers differ at all, how many there are, and the first
// mismatch beyond that (null when none).
function compareJson(a, b, path = '') {
  if (typeof a === 'number' && typeof b === 'number') {
    const close = a === b || Math.abs(a - b) <= 1e-12 * Math.max(Math.abs(a), Math.abs(b));
    return { differing: a === b ? 0 : 1, total: 1, mismatch: close ? null : `${path}: ${a} against ${b}` };
  }
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') {
    return { differing: 0, total: 0, mismatch: a === b ? null : `${path}: ${JSON.stringify(a)} against ${JSON.stringify(b)}` };
  }
  const keys = Object.keys(a);
  if (JSON.stringify(keys) !== JSON.stringify(Object.keys(b))) return { differing: 0, total: 0, mismatch: `${path}: other keys` };
  const sum = { differing: 0, total: 0, mismatch: null };
  for (const key of keys) {
    const part = compareJson(a[key], b[key], `${path}/${key}`);
    sum.differing += part.differing;
    sum.total += part.total;
    sum.mismatch ??= part.mismatch;
  }
  return sum;
}

function sameText(actual, expected, what) {
  check(actual === expected, what, actual === expected ? '' : firstDifference(actual, expected));
}

const executable = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const profile = mkdtempSync(join(tmpdir(), 'quelmar-chromium-'));
// The fresh profile lets the page save several files in a row, as a reader who answered the
// browser's "download multiple files" question with Allow would.
mkdirSync(join(profile, 'Default'));
writeFileSync(join(profile, 'Default', 'Preferences'), JSON.stringify({
  profile: { default_content_setting_values: { automatic_downloads: 1 } },
}));
const downloads = mkdtempSync(join(tmpdir(), 'quelmar-downloads-'));
const server = await serve(buildWeb);
const context = await chromium.launchPersistentContext(profile, {
  executablePath: executable,
  headless: true,
  acceptDownloads: true,
  downloadsPath: downloads,
  viewport: { width: 1100, height: 900 },
  args: [
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ],
});

const problems = [];
const lateRequests = [];
let page = null;

// A fresh tab on the page, watched: console errors, page errors, failed requests, dialogs, and
// every request made after the page had loaded. Each part of the test has its own tab, as the
// browser limits the downloads that one tab may start.
async function openPage(name, url = server.url) {
  if (page) await page.close();
  const tab = await context.newPage();
  let loaded = false;
  tab.on('console', (message) => {
    if (message.type() === 'error') problems.push(`${name}: console error: ${message.text()}`);
  });
  tab.on('pageerror', (error) => problems.push(`${name}: page error: ${error.message}`));
  tab.on('requestfailed', (request) => problems.push(`${name}: failed request: ${request.url()}`));
  tab.on('dialog', (dialog) => {
    problems.push(`${name}: dialog opened: ${dialog.message()}`);
    dialog.dismiss();
  });
  tab.on('request', (request) => {
    const url = request.url();
    if (loaded && !url.startsWith('blob:') && !url.startsWith('data:')) lateRequests.push(url);
  });
  await tab.addInitScript(() => {
    window.quelmarViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.quelmarViolations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await tab.goto(url);
  await tab.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  loaded = true;
  return tab;
}

// Saves what clicking selector downloads; resolves with its name and bytes.
async function downloaded(selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const path = join(downloads, `${Date.now()}-${download.suggestedFilename()}`);
  await download.saveAs(path);
  return { name: download.suggestedFilename(), bytes: readFileSync(path) };
}

// The report as the page shows it: its pages joined by the form feeds they stand for.
const shownReport = () => page.$$eval('#report .report-page', (pages) => pages.map((p) => p.textContent).join('\f'));

// What each plot says it drew: its id, series labels and points per series.
const drawnPlots = () => page.$$eval('figure.plot', (figures) => figures.map((f) => ({
  id: f.dataset.plot, series: JSON.parse(f.dataset.series), points: JSON.parse(f.dataset.points),
  canvas: Boolean(f.querySelector('canvas')),
})));

try {
  page = await openPage('console');
  await page.screenshot({ path: join(artifacts, 'console-start.png') });

  // The Sun session typed into the console, a line each time the program waits for one.
  const answers = readFileSync(join(root, 'examples/sun.txt'), 'utf8').split('\n').filter((l) => l !== '');
  await page.click('#console');
  for (const [index, answer] of answers.entries()) {
    await page.waitForFunction((n) => document.querySelector('#console').dataset.waits === String(n), index + 1, { timeout: 30000 });
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction(() => document.querySelector('#console').dataset.state === 'ended', null, { timeout: 30000 });
  await page.screenshot({ path: join(artifacts, 'console-sun.png') });
  const consoleText = (await downloaded('#console-save')).bytes.toString('latin1');
  sameText(consoleText.replace(/\s+$/, ''), readFileSync(join(references, 'sun-typed.txt'), 'latin1').replace(/\s+$/, ''),
    'console: the typed Sun session shows the terminal program\'s text');
  check((await page.textContent('#console-status')).includes('exit status 0'), 'console: the program ended with status 0');
  await page.click('#tab-report');
  sameText(undated(await shownReport()), undated(readFileSync(join(references, 'sun.txt'), 'latin1')),
    'console: the session\'s report is shown, the terminal program\'s');
  await page.click('#tab-console');

  // Paste and line editing: a wrong answer pasted, then mended with the arrow keys and
  // Backspace before Enter.
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  await page.click('#console-restart');
  await page.waitForFunction(() => document.querySelector('#console').dataset.waits === '1');
  await page.evaluate(() => navigator.clipboard.writeText('52'));
  await page.keyboard.press('Control+V');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#console').dataset.waits === '2');
  const edited = (await downloaded('#console-save')).bytes.toString('latin1');
  check(/temp\.: 2\n/.test(edited) && edited.includes('DISTANCE ENTRY - model=0.'),
    'console: the pasted line edited to "2" starts the model entry', edited.slice(-300));

  // Sirius from the star form: the shown and the downloaded report are the terminal program's.
  page = await openPage('form');
  await page.click('#tab-form');
  const firstSample = page.locator('fieldset.model').first().locator('select').first();
  await firstSample.selectOption({ label: 'Sirius A Alpha CMa' });
  await page.screenshot({ path: join(artifacts, 'form-sirius.png'), fullPage: true });
  await page.click('#form-run');
  await page.waitForSelector('#form-results .result-card', { timeout: 30000 });
  await page.click('#tab-report');
  const siriusReport = readFileSync(join(references, 'sirius.txt'), 'latin1');
  sameText(undated(await shownReport()), undated(siriusReport), 'form: the shown Sirius report is the terminal program\'s');
  const siriusDownload = await downloaded('#download-report');
  check(siriusDownload.name === 'quelmar.txt', 'form: the report downloads as quelmar.txt', siriusDownload.name);
  sameText(undated(siriusDownload.bytes.toString('latin1')), undated(siriusReport), 'form: the downloaded Sirius report is the terminal program\'s');
  await page.screenshot({ path: join(artifacts, 'report-sirius.png') });
  const siriusJsonText = (await downloaded('#download-json')).bytes.toString('utf8');
  const siriusJson = JSON.parse(siriusJsonText);
  const nativeSirius = readFileSync(join(references, 'sirius/sirius.json'), 'utf8');
  const { differing: siriusDiffering, total: siriusTotal, mismatch: siriusMismatch } =
    compareJson(siriusJson, JSON.parse(nativeSirius));
  check(siriusMismatch === null, `form: the JSON is the terminal program's --json (${siriusDiffering} of ${siriusTotal} numbers differ in their last digits)`, siriusMismatch ?? '');
  check(siriusDiffering > 0 || siriusJsonText === nativeSirius, 'form: the JSON is byte for byte the terminal program\'s --json');
  const csvSame = [];
  let profilesCsv = '';
  // Sirius is no supernova progenitor: its light curve is not offered (the terminal program's
  // lightcurve.csv would be its header alone).
  check(await page.isHidden('#download-lightcurve-csv') && readFileSync(join(references, 'sirius/csv/lightcurve.csv'), 'utf8').trim().split('\n').length === 1,
    'form: no light curve CSV is offered for Sirius, no progenitor');
  for (const table of ['models', 'profiles']) {
    const mine = (await downloaded(`#download-${table}-csv`)).bytes.toString('utf8');
    if (table === 'profiles') profilesCsv = mine;
    if (mine === readFileSync(join(references, `sirius/csv/${table}.csv`), 'utf8')) csvSame.push(table);
  }
  check(csvSame.length === 2 || siriusDiffering > 0, 'form: the CSV tables are byte for byte the terminal program\'s --csv', csvSame.join(' '));
  const profileRows = siriusJson.models[0].profile.length;
  check(profilesCsv.split('\r\n').filter((l) => l !== '').length === profileRows + 1,
    'form: the profiles CSV has a header and a line per profile row', `${profileRows} rows`);

  // Its plots: the right series, as many points as the run has rows; the HR diagram once its
  // sample stars and main sequence have come.
  await page.waitForSelector('body[data-hr-stars]', { timeout: 60000 });
  await page.click('#tab-plots');
  await page.waitForSelector('figure.plot canvas');
  await page.screenshot({ path: join(artifacts, 'plots-sirius.png'), fullPage: true });
  const plots = await drawnPlots();
  const byId = Object.fromEntries(plots.map((p) => [p.id, p]));
  const label = 'Model 0: Sirius_A_Alpha_CMa';
  for (const id of ['density', 'temperature', 'pressure']) {
    check(byId[id]?.canvas && JSON.stringify(byId[id].series) === JSON.stringify([label]) &&
      byId[id].points[0] === profileRows, `plots: ${id} against r/R, one series of ${profileRows} points`,
      JSON.stringify(byId[id]));
  }
  const partitioned = siriusJson.models[0].profile.filter((r) => r.luminosity_Lsun !== null).length;
  check(JSON.stringify(byId['luminosity-0']?.series) ===
    JSON.stringify(['radiative', 'conductive', 'convective', 'L, fusion (screened Chiu pp), the total',
      `observed L, ${siriusJson.models[0].luminosity_mass_radius.luminosity_Lsun} Lsun`]) &&
    byId['luminosity-0'].points.every((n) => n === partitioned),
  `plots: cumulative luminosity, its three parts and the observed luminosity (the record's), ${partitioned} points each`, JSON.stringify(byId['luminosity-0']));
  const samples = readFileSync(join(root, 'examples/stars.toml'), 'utf8').match(/^\[\[star\]\]/gm).length;
  check(JSON.stringify(byId.hr?.points.slice(1)) === JSON.stringify([samples, 1]),
    `plots: the HR diagram shows the ${samples} sample stars and the model`, JSON.stringify(byId.hr));
  check(!plots.some((p) => p.id.startsWith('lightcurve')), 'plots: Sirius, no progenitor, has no light curve');
  const png = await downloaded('figure.plot[data-plot="density"] button');
  check(png.bytes.subarray(1, 4).toString('latin1') === 'PNG', 'plots: a plot saves as PNG');
  // The saved picture is the plot with a title and the star's name above it and its legend
  // below: taller than the plot's own canvas, and named after the star.
  const canvasHeight = await page.$eval('figure.plot[data-plot="density"] canvas', (c) => c.height);
  const pictureHeight = png.bytes.readUInt32BE(20);
  check(png.name === 'quelmar-density-Sirius_A_Alpha_CMa.png' && pictureHeight > canvasHeight + 40,
    'plots: the saved PNG is named after the star and has room for its title and legend', `${png.name}, ${pictureHeight} against ${canvasHeight} pixels`);

  // A refusal in words beside its field, and a star named as an HTML tag shown as text.
  await page.click('#tab-form');
  const card = page.locator('fieldset.model').first();
  await card.locator('input[name="magnitude"]').fill('1,5');
  await card.locator('input[name="magnitude"]').dispatchEvent('change');
  await page.waitForFunction(() => document.querySelector('input[name="magnitude"]').getAttribute('aria-invalid') === 'true');
  const refusal = await card.locator('input[name="magnitude"] ~ .refusal').textContent();
  check(refusal.includes('has a comma where the decimal point belongs'), 'form: a comma decimal is refused beside its field', refusal);
  // In a line of several fields, the refusal stands beside the one at fault: Y too large for X.
  await card.locator('select[name="chemistry"]').selectOption('custom');
  for (const [name, value] of [['x', '0.9'], ['y', '0.5'], ['cno', '0.01']]) {
    await card.locator(`input[name="${name}"]`).fill(value);
  }
  await card.locator('input[name="cno"]').dispatchEvent('change');
  await page.waitForFunction(() => document.querySelector('input[name="y"]').getAttribute('aria-invalid') === 'true');
  const chemistryRefusals = await card.locator('.refusal').evaluateAll((spans) => spans.map((s) => s.textContent).filter(Boolean));
  const yRefusal = await card.locator('input[name="y"] ~ .refusal').textContent();
  check(yRefusal.startsWith('Y must be at least 0 and at most 1 - X') && chemistryRefusals.length === 2,
    'form: a composition refused beside Y, the comma decimal still beside the magnitude', chemistryRefusals.join(' | '));
  await page.screenshot({ path: join(artifacts, 'form-refusal.png'), fullPage: true });
  await card.locator('select[name="chemistry"]').selectOption('population I');
  await card.locator('input[name="magnitude"]').fill('-1.46');
  const tag = '<img/src=x/onerror=alert(1)>';
  await card.locator('input[name="name"]').fill(tag);
  await card.locator('input[name="name"]').dispatchEvent('change');
  await page.click('#form-run');
  await page.waitForFunction((t) => document.querySelector('#report').textContent.includes(t), tag);
  await page.click('#tab-report');
  check(await page.$$eval('img', (images) => images.length) === 0, 'form: a star named as an HTML tag is shown as text, no element made of it');

  // Three models in one run from the form: the Sun with each structure, one report of three
  // pages, as examples/sun-three-structures.txt gives it.
  page = await openPage('form, three models');
  await page.click('#tab-form');
  for (const [index, label] of ['Sun n3', 'Sun n1.5', 'Sun n3.5'].entries()) {
    if (index > 0) await page.click('#form-add');
    await page.locator('fieldset.model').nth(index).locator('select').first().selectOption({ label });
  }
  check(await page.isDisabled('#form-add'), 'form: no fourth model can be added');
  await page.click('#form-run');
  await page.waitForFunction(() => document.querySelectorAll('#form-results .result-card').length === 3, null, { timeout: 30000 });
  await page.click('#tab-report');
  sameText(undated(await shownReport()), undated(readFileSync(join(references, 'sun-three.txt'), 'latin1')),
    'form: three models give the terminal program\'s report of three pages');
  check(await page.locator('#report .page-break').count() >= 2, 'report: its page breaks are shown');
  const threeJson = JSON.parse((await downloaded('#download-json')).bytes.toString('utf8'));
  // A logarithmic axis shows the rows of positive density (the surface row of n = 1.5 and 3.5 has none).
  const densityRows = threeJson.models.map((m) => m.profile.filter((r) => r.density_kg_m3 > 0).length);
  await page.click('#tab-plots');
  await page.waitForSelector('figure.plot canvas');
  const three = Object.fromEntries((await drawnPlots()).map((p) => [p.id, p]));
  check(JSON.stringify(three.density?.series) === JSON.stringify(['Model 0: Sun_n3', 'Model 1: Sun_n1.5', 'Model 2: Sun_n3.5']) &&
    JSON.stringify(three.density.points) === JSON.stringify(densityRows) &&
    JSON.stringify(threeJson.models.map((m) => m.profile.length)) === JSON.stringify([28, 23, 35]),
  `plots: three models, three density series of ${densityRows.join(', ')} of 28, 23 and 35 rows`, JSON.stringify(three.density));
  await page.screenshot({ path: join(artifacts, 'plots-three-models.png'), fullPage: true });

  // A star file through the file picker: each star's report and JSON are the terminal program's.
  page = await openPage('files');
  await page.click('#tab-files');
  await page.setInputFiles('#files-input', join(root, 'examples/stars.toml'));
  await page.click('#files-run');
  await page.waitForSelector('#files-stars li');
  await page.screenshot({ path: join(artifacts, 'files-stars.png'), fullPage: true });
  const nativeJson = JSON.parse(readFileSync(join(references, 'stars/stars.json'), 'utf8'));
  const items = await page.locator('#files-stars li').count();
  check(items === nativeJson.models.length, `files: ${nativeJson.models.length} stars modelled`, String(items));
  let same = 0;
  for (let i = 0; i < items; i += 1) {
    const item = page.locator('#files-stars li').nth(i);
    const text = await item.locator('span').textContent();
    const reportName = text.replace(/^.*: /, '').trim();
    await item.locator('button', { hasText: 'Show report and plots' }).click();
    await page.waitForFunction((n) => document.querySelector('#report').dataset.source.endsWith(`, ${n}`), text.replace(/: .*$/, ''));
    const native = readFileSync(join(references, 'stars', reportName), 'latin1');
    const mine = await shownReport();
    if (undated(mine) === undated(native)) same += 1;
    else console.log(`  ${reportName}: ${firstDifference(undated(mine), undated(native))}`);
    await page.click('#tab-files');
  }
  check(same === items, 'files: every star\'s shown report is the terminal program\'s', `${same} of ${items}`);
  // A star file with a mistake: its error listed above the text box as a link that puts the
  // cursor on its line; mended in the text box, the file models.
  page = await openPage('files, editing');
  await page.click('#tab-files');
  const broken = 'stars.toml';
  const brokenText = readFileSync(join(root, 'examples/stars.toml'), 'utf8').replace('magnitude = -1.46', 'magnitude = 1,46');
  await page.setInputFiles('#files-input', { name: broken, mimeType: 'text/plain', buffer: Buffer.from(brokenText) });
  await page.click('#files-run');
  await page.waitForSelector('#files-errors li a');
  const wrongLine = brokenText.split('\n').findIndex((l) => l.includes('1,46')) + 1;
  const errorLink = page.locator('#files-errors li a').first();
  check(await errorLink.getAttribute('data-line') === String(wrongLine) && (await errorLink.textContent()).startsWith(`line ${wrongLine},`),
    `files: the star file's error is listed above the text, at line ${wrongLine}`, await errorLink.textContent());
  await errorLink.click();
  const cursor = await page.evaluate(() => {
    const box = document.querySelector('#files-content');
    return { focused: document.activeElement === box, line: box.value.slice(0, box.selectionStart).split('\n').length };
  });
  check(cursor.focused && cursor.line === wrongLine, 'files: the error\'s link puts the cursor on its line', JSON.stringify(cursor));
  // The gutter counts the text box's lines and numbers the lines in view: the number beside the
  // box's first visible line is that line's (the box scrolled to the error's line above).
  const numbering = await page.evaluate(async () => {
    // After the frames in which the box's scroll events are handled.
    await new Promise((resolve) => { requestAnimationFrame(() => requestAnimationFrame(resolve)); });
    const gutter = document.querySelector('#files-gutter');
    const box = document.querySelector('#files-content');
    const numbers = gutter.querySelector('.gutter-numbers');
    const lineHeight = parseFloat(getComputedStyle(box).lineHeight);
    const top = box.getBoundingClientRect().top + parseFloat(getComputedStyle(box).paddingTop);
    const beside = Number(gutter.dataset.first) + Math.round((top - numbers.getBoundingClientRect().top) / lineHeight);
    const shown = numbers.textContent.split('\n').map(Number);
    return { lines: Number(gutter.dataset.lines), boxLines: box.value.split('\n').length, beside,
      firstInView: Math.round(box.scrollTop / lineHeight) + 1, scrolled: box.scrollTop, consecutive: shown.every((n, i) => n === shown[0] + i) };
  });
  check(numbering.lines === numbering.boxLines && numbering.beside === numbering.firstInView && numbering.scrolled > 0 && numbering.consecutive,
    'files: the gutter numbers the text box\'s lines, the line in view beside its number', JSON.stringify(numbering));
  const boxes = await page.evaluate(() => [document.querySelector('#files-gutter'), document.querySelector('#files-content')]
    .map((e) => e.getBoundingClientRect().height));
  check(Math.abs(boxes[0] - boxes[1]) < 1, 'files: the line numbers stand beside the text box, as high as it', boxes.join(' against '));
  await page.screenshot({ path: join(artifacts, 'files-error.png'), fullPage: true });
  await page.locator('#files-content').fill(brokenText.replace('magnitude = 1,46', 'magnitude = -1.46'));
  await page.click('#files-run');
  await page.waitForSelector('#files-stars li');
  check(await page.locator('#files-stars li').count() === nativeJson.models.length && await page.isHidden('#files-errors'),
    'files: the star file mended in its text box models every star');
  page = await openPage('files, again');
  await page.click('#tab-files');
  await page.setInputFiles('#files-input', join(root, 'examples/stars.toml'));
  await page.click('#files-run');
  await page.waitForSelector('#files-stars li');

  // A star file larger than one string argument could carry (1.4 MB, written into the engine's
  // file system): modelled in the worker with its progress shown, every star listed up to the
  // page's limit, a late star's report modelled again when asked for; then the same file
  // cancelled while it runs, and the worker fresh for the next file.
  {
    const blocks = readFileSync(join(root, 'examples/stars.toml'), 'utf8').split(/^(?=\[\[star\]\])/m).slice(1);
    const many = [];
    for (let size = 0, i = 0; size < 1.4e6; i += 1) {
      const block = blocks[i % blocks.length].replace(/name = "([^"]+)"/, (_, n) => `name = "${n}_${i}"`);
      many.push(block);
      size += block.length;
    }
    const big = { name: 'many.toml', mimeType: 'text/plain', buffer: Buffer.from(many.join('')) };
    page = await openPage('files, a large star file');
    await page.click('#tab-files');
    await page.setInputFiles('#files-input', big);
    await page.click('#files-run');
    await page.waitForFunction(() => document.querySelector('#files-progress').value > 0, null, { timeout: 120000 });
    await page.screenshot({ path: join(artifacts, 'files-progress.png') });
    await page.waitForFunction(() => / modelled\.$|error|failed/.test(document.querySelector('#files-status').textContent), null, { timeout: 600000 });
    const bigStatus = await page.textContent('#files-status');
    check(bigStatus === `many.toml: ${many.length} stars modelled.`, `files: a star file of ${big.buffer.length} bytes models its ${many.length} stars`, bigStatus);
    check(await page.locator('#files-stars li').count() === 1000 && await page.isVisible('#files-more'),
      'files: the first 1000 stars are listed, the others reached by number');
    await page.fill('#files-more-number', String(many.length));
    await page.click('#files-more-show');
    const lastName = /name = "([^"]+)"/.exec(many[many.length - 1])[1];
    await page.waitForFunction((n) => document.querySelector('#report').dataset.source?.endsWith(`, ${n}`), lastName, { timeout: 120000 });
    check((await shownReport()).includes(lastName), 'files: the last star\'s report is modelled again and shown', lastName);
    await page.click('#tab-files');
    await page.click('#files-run');
    // Cancelled once its stars are being modelled (the file is read first).
    await page.waitForFunction(() => / stars modelled…$/.test(document.querySelector('#files-status').textContent) &&
      document.querySelector('#files-progress').value > 0, null, { timeout: 120000 });
    await page.click('#files-cancel');
    await page.waitForFunction(() => /cancelled after/.test(document.querySelector('#files-status').textContent), null, { timeout: 30000 });
    const cancelled = await page.textContent('#files-status');
    const after = Number(/after (\d+)/.exec(cancelled)[1]);
    check(after > 0 && after < many.length, 'files: a star file is cancelled while it runs', cancelled);
    await page.setInputFiles('#files-input', join(root, 'examples/stars.toml'));
    await page.click('#files-run');
    await page.waitForSelector('#files-stars li');
    check(await page.locator('#files-stars li').count() === nativeJson.models.length, 'files: after a cancel, the next star file models');

    // A 20 MB star file, dropped: no task of the page's thread over 100 ms from the drop until
    // its first lines and line numbers are shown (the file's bytes go to the worker; only the
    // lines shown are decoded and numbered). After Run, the reading of the file shows progress
    // within a second and moves on, still with no task over 100 ms; Cancel stops it while it
    // reads.
    const twenty = await page.evaluate((parts) => {
      const list = [];
      for (let size = 0, i = 0; size < 20e6; i += 1) {
        const block = parts[i % parts.length].replace(/name = "([^"]+)"/, (_, n) => `name = "${n}_${i}"`);
        list.push(block);
        size += block.length;
      }
      window.quelmarTwenty = new File(list, 'twenty.toml');
      window.quelmarLong = [];
      new PerformanceObserver((entries) => {
        for (const entry of entries.getEntries()) window.quelmarLong.push(Math.round(entry.duration));
      }).observe({ type: 'longtask' });
      return { bytes: window.quelmarTwenty.size, stars: list.length };
    }, blocks);
    await page.waitForTimeout(500);
    await page.evaluate(() => {
      window.quelmarLong.length = 0;
      const transfer = new DataTransfer();
      transfer.items.add(window.quelmarTwenty);
      document.querySelector('#files-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => document.querySelector('#files-name').textContent.startsWith('twenty.toml') &&
      Number(document.querySelector('#files-gutter').dataset.lines) > 100, null, { timeout: 60000 });
    await page.waitForTimeout(300);
    const loading = await page.evaluate(() => Math.max(0, ...window.quelmarLong));
    check(loading < 100, `files: a star file of ${twenty.bytes} bytes is shown with no task of the page's thread over 100 ms`, `${loading} ms`);
    // The moment of Run and of the first progress, taken in the page: the click as it reaches
    // the button, and each change of the progress bar's value as the page makes it.
    await page.evaluate(() => {
      window.quelmarLong.length = 0;
      const bar = document.querySelector('#files-progress');
      window.quelmarSeen = [];
      document.querySelector('#files-run').addEventListener('click', () => { window.quelmarRunAt = performance.now(); },
        { capture: true, once: true });
      new MutationObserver(() => {
        if (bar.value > 0) window.quelmarSeen.push({ at: performance.now(), value: bar.value, status: document.querySelector('#files-status').textContent });
      }).observe(bar, { attributes: true, attributeFilter: ['value'] });
    });
    await page.click('#files-run');
    await page.waitForFunction(() => window.quelmarSeen.length > 0, null, { timeout: 300000 });
    const first = await page.evaluate(() => ({ ...window.quelmarSeen[0], after: window.quelmarSeen[0].at - window.quelmarRunAt }));
    check(first.after < 1000, `files: a star file of ${twenty.bytes} bytes shows progress within 1 s of Run`, `${Math.round(first.after)} ms`);
    check(/^twenty\.toml: reading the star file, \d+\.\d of 20\.\d MB…$/.test(first.status),
      'files: the first progress tells how much of the star file is read', first.status);
    // Two seconds more of reading: the bar moves, and no task of the page's thread passes 100 ms.
    await page.waitForTimeout(2000);
    const reading = await page.evaluate(() => {
      const read = window.quelmarSeen.filter((seen) => /reading the star file/.test(seen.status));
      return { longest: Math.max(0, ...window.quelmarLong), values: read.length, last: read.at(-1)?.value };
    });
    check(reading.values > 1 && reading.last > first.value, 'files: the progress of reading the star file moves on',
      `${reading.values} values, first ${first.value}, last ${reading.last}`);
    check(reading.longest < 100, `files: from Run through 2 s of reading ${twenty.stars} stars, no task of the page's thread over 100 ms`, `${reading.longest} ms`);
    console.log(`measured: ${twenty.bytes} bytes, ${twenty.stars} stars: longest task ${loading} ms loading, ${reading.longest} ms from Run; first progress ${Math.round(first.after)} ms after Run`);
    const stage = await page.textContent('#files-status');
    await page.click('#files-cancel');
    await page.waitForFunction(() => /cancelled/.test(document.querySelector('#files-status').textContent), null, { timeout: 30000 });
    const cancelledTwenty = await page.textContent('#files-status');
    check(/reading the star file/.test(stage) ? cancelledTwenty === 'twenty.toml: cancelled while reading the star file.'
      : /^twenty\.toml: cancelled after \d+ stars?\.$/.test(cancelledTwenty),
    'files: a star file is cancelled as it is read', `${stage} then ${cancelledTwenty}`);
  }
  page = await openPage('files, once more');
  await page.click('#tab-files');
  await page.setInputFiles('#files-input', join(root, 'examples/stars.toml'));
  await page.click('#files-run');
  await page.waitForSelector('#files-stars li');

  // A link that carries the star file: opened, the page shows the file and models it.
  await page.click('#files-link button');
  const link = await page.inputValue('#files-link-text');
  check(link.startsWith(server.url) && link.includes('#starfile='), 'files: a link carries the star file', link.slice(0, 60));

  // The progenitor's JSON: the same document as the terminal program's, every number equal or,
  // where the C libraries' cube roots and powers round apart, within 1e-12 of it.
  const rigel = nativeJson.models.findIndex((m) => m.supernova);
  await page.locator('#files-stars li').nth(rigel).locator('button', { hasText: 'Show report and plots' }).click();
  const rigelName = nativeJson.models[rigel].name;
  const rigelReport = await downloaded('#download-report');
  check(rigelReport.name === `${rigelName}.txt` && undated(rigelReport.bytes.toString('latin1')) ===
    undated(readFileSync(join(references, 'stars/reports', `${rigelName}.txt`), 'latin1')),
  'files: the progenitor\'s downloaded report is the terminal program\'s', rigelReport.name);
  const rigelJson = JSON.parse((await downloaded('#download-json')).bytes.toString('utf8'));
  const { differing, total, mismatch } = compareJson(rigelJson.models[0], { ...nativeJson.models[rigel], model: 0 });
  check(mismatch === null, `files: the progenitor's JSON is the terminal program's (${differing} of ${total} numbers differ in their last digits)`, mismatch ?? '');
  // The progenitor's light curve is offered: a row for each point of the JSON's light curve.
  const rigelCurve = (await downloaded('#download-lightcurve-csv')).bytes.toString('utf8').trim().split('\n');
  check(rigelCurve.length === nativeJson.models[rigel].supernova.light_curve.length + 1,
    'files: the progenitor\'s light curve CSV is offered, a row for each point', `${rigelCurve.length} lines`);
  await page.click('#tab-plots');
  await page.waitForSelector('figure.plot[data-plot="lightcurve-0"] canvas');
  const curve = (await drawnPlots()).find((p) => p.id === 'lightcurve-0');
  check(curve.points[0] === nativeJson.models[rigel].supernova.light_curve.length,
    `plots: the progenitor's light curve has its ${nativeJson.models[rigel].supernova.light_curve.length} points`, JSON.stringify(curve));
  await page.screenshot({ path: join(artifacts, 'plots-progenitor.png'), fullPage: true });

  // An answer file dropped on the page runs as `quelmar < FILE` does.
  await page.click('#tab-files');
  const answerFile = readFileSync(join(root, 'examples/sirius.txt'));
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'sirius.txt', { type: 'text/plain' }));
    document.querySelector('#files-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...answerFile]);
  await page.waitForFunction(() => document.querySelector('#files-name').textContent.startsWith('sirius.txt'));
  await page.click('#files-run');
  await page.waitForFunction(() => /exit status/.test(document.querySelector('#files-status').textContent));
  sameText(await page.textContent('#files-output'), readFileSync(join(references, 'sirius-console.txt'), 'latin1'),
    'files: a dropped answer file prints the terminal program\'s console output');
  const droppedStatus = await page.textContent('#files-status');
  check(droppedStatus.includes('exit status 0, report written'), 'files: it ends with status 0 and a report', droppedStatus);
  sameText(undated(await shownReport()), undated(siriusReport), 'files: its report is the terminal program\'s');

  // The link opened in a tab of its own shows the star file and models it.
  page = await openPage('link', link);
  await page.waitForFunction(() => document.querySelector('#tab-files').getAttribute('aria-selected') === 'true');
  check((await page.textContent('#files-name')).startsWith('stars.toml'), 'files: the link opens the page with its star file');
  await page.click('#files-run');
  await page.waitForSelector('#files-stars li');
  check(await page.locator('#files-stars li').count() === nativeJson.models.length, 'files: the link\'s star file models every star');

  // The Content-Security-Policy holds: an inline script does not run, and no request was made
  // after the page had loaded.
  const violationsBefore = await page.evaluate(() => window.quelmarViolations.slice());
  check(violationsBefore.length === 0, 'csp: the page itself breaks no rule of its policy', violationsBefore.join('; '));
  const ran = await page.evaluate(async () => {
    window.quelmarInline = false;
    const script = document.createElement('script');
    script.textContent = 'window.quelmarInline = true;';
    document.body.append(script);
    await new Promise((done) => setTimeout(done, 200));
    return window.quelmarInline;
  });
  const violations = await page.evaluate(() => window.quelmarViolations.slice());
  check(!ran && violations.some((v) => v.startsWith('script-src')), 'csp: an inserted inline script is refused', violations.join('; '));
  // The refused script's console message is the one error expected.
  const expected = problems.filter((p) => !/Content Security Policy/.test(p));
  check(lateRequests.length === 0, 'network: no request after the page had loaded', lateRequests.join(' '));
  check(expected.length === 0, 'page: no console error, no failed request, no dialog', expected.join('; '));
  check(server.requests.every((path) => ['/', '/app.js', '/app.css'].includes(path)),
    'network: the page loaded only its own three files', server.requests.join(' '));
  // The served folder holds the page and nothing else: no objects, header links, source map or
  // node engine that a server would hand out beside it.
  const served = readdirSync(buildWeb, { recursive: true }).sort();
  check(JSON.stringify(served) === JSON.stringify(['app.css', 'app.js', 'app.js.LEGAL.txt', 'index.html']),
    'build: the page\'s folder holds only what is served', served.join(' '));
  const asked = await Promise.all(['include/nlohmann/json.hpp', 'obj/', 'app.js.map', 'quelmar.js', 'engine/quelmar-page.wasm']
    .map(async (path) => `${path} ${(await fetch(server.url + path)).status}`));
  check(asked.every((answer) => answer.endsWith(' 404')), 'build: nothing but the page answers when served', asked.join(', '));

  // The same files open from the disk, without a server.
  const before = problems.length;
  page = await openPage('file', `file://${join(buildWeb, 'index.html')}`);
  await page.waitForFunction(() => document.querySelector('#console').dataset.waits === '1', null, { timeout: 30000 });
  const banner = (await downloaded('#console-save')).bytes.toString('latin1');
  // A phone-sized screen: the form in one column.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.click('#tab-form');
  await page.screenshot({ path: join(artifacts, 'phone-form.png'), fullPage: true });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  check(overflow <= 0, 'phone: the form fits a 390-pixel-wide screen without scrolling sideways', `${overflow} pixels wider`);
  check(banner.trimStart().startsWith('QUELMAR - MAIN SEQUENCE STAR MODELING.'), 'file: the page opened from file:// runs the dialogue', banner.slice(0, 80));
  // There the form's engine runs on the page's own thread: Run still models the star.
  await page.click('#form-run');
  await page.waitForSelector('#form-results .result-card', { timeout: 30000 });
  check((await page.textContent('#form-results .result-card h3')) === 'Model 0: Sun', 'file: the form models its star without a worker');
  check(problems.length === before, 'file: no console error there either', problems.slice(before).join('; '));
} catch (error) {
  failures += 1;
  console.log(`FAIL the browser test stopped: ${error.stack ?? error}`);
  await page?.screenshot({ path: join(artifacts, 'stopped.png'), fullPage: true }).catch(() => {});
} finally {
  await context.close();
  await server.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(downloads, { recursive: true, force: true });
}
writeFileSync(join(artifacts, 'result.txt'), failures === 0 ? 'passed\n' : `${failures} failed\n`);
console.log(failures === 0 ? 'browser test: passed' : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);

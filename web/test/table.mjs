// The page's Table view in Chromium and Firefox ESR (puppeteer-core, as engines.mjs): catalogue
// tables dropped on the page, or its sample, modelled in the workers; models.csv and refused.csv
// byte for byte the terminal program's for the same table and options, the refused rows listed
// as it tells them, a header it refuses told in its words, a clicked star's report its
// --report-dir report, Cancel; and a large table (big.csv: 12,000 rows in the suite, 120,000
// with QUELMAR_WEB_BIG=1) with the longest main-thread task measured (PerformanceObserver
// 'longtask', in Chromium) and the page's rate against the terminal program's on the same table.
// Usage:
//   node table.mjs BUILD_WEB TABLES ARTIFACTS NATIVE
// TABLES holds the tables (make_tables.py) and, for each, NAME.out/ with what `quelmar --csv
// NAME.out NAME` left and NAME.err its standard error (test.sh makes them); NATIVE is the
// terminal program, run on big.csv beside the page for the rates.
import { createHash } from 'node:crypto';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const [buildWeb, tables, artifacts, native] = process.argv.slice(2).map((p) => resolve(p));
mkdirSync(artifacts, { recursive: true });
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
async function launch(name, profile) {
  if (name === 'chromium') {
    return puppeteer.launch({
      browser: 'chrome', executablePath: which('chromium'), headless: true, userDataDir: profile,
      protocolTimeout: 600000,
      args: [
        ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
        '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ],
    });
  }
  return puppeteer.launch({
    browser: 'firefox', executablePath: which('firefox-esr'), headless: true, userDataDir: profile,
    protocolTimeout: 600000,
    extraPrefsFirefox: { 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false },
  });
}
const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The terminal program's rate on big.csv on threads threads (rows/s, from its closing line).
function nativeRate(threads) {
  if (!native) return NaN;
  const out = mkdtempSync(join(tmpdir(), 'quelmar-rate-'));
  try {
    const run = spawnSync(native, ['-j', String(threads), '--csv', out, join(tables, 'big.csv')], { encoding: 'utf8', maxBuffer: 1 << 26 });
    const rate = /\((\d+) rows\/s, \d+ threads?\)/.exec(run.stderr ?? '');
    return rate ? Number(rate[1]) : NaN;
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// The page, with every Blob it hands to a download kept, so that the test can read what a
// download would save, and the long tasks of its main thread recorded where the browser tells.
async function openPage(browser, url, viewport, workers = 0) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  // As many workers as asked: the page starts one per core the browser reports.
  if (workers > 0) {
    await page.evaluateOnNewDocument((n) => {
      Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => n });
    }, workers);
  }
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  await page.evaluateOnNewDocument(() => {
    window.quelmarBlobs = [];
    const original = URL.createObjectURL;
    URL.createObjectURL = (object) => {
      if (object instanceof Blob && !(object.type === 'text/javascript')) window.quelmarBlobs.push(object);
      return original(object);
    };
    HTMLAnchorElement.prototype.click = function noNavigation() { window.quelmarSaved = this.download; };
    window.quelmarLongTasks = [];
    try {
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.quelmarLongTasks.push({ start: entry.startTime, duration: entry.duration });
      }).observe({ type: 'longtask', buffered: true });
    } catch { /* a browser without long-task timing */ }
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
  await page.waitForFunction(() => Number(document.body.dataset.mainSequence) > 0, { timeout: 60000 });
  await page.click('#tab-table');
  return { page, problems };
}

// Drops the file at path on the Table view, as a reader would, and waits for the run's end.
async function dropTable(page, path, name, timeout = 120000) {
  const bytes = readFileSync(path).toString('base64');
  await page.evaluate((base64, fileName) => {
    const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([raw], fileName));
    document.querySelector('#table-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes, name);
  await page.waitForFunction(() => ['done', 'refused', 'cancelled'].includes(document.querySelector('#table-result').dataset.state), { timeout });
}

// What clicking the download button saves: its file name and the sha256 and size of its bytes
// (the bytes themselves too, when asked).
async function saved(page, selector, withBytes = true) {
  const answer = await page.evaluate(async (s, whole) => {
    window.quelmarBlobs.length = 0;
    document.querySelector(s).click();
    const blob = window.quelmarBlobs.at(-1);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const digest = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
    let text = '';
    if (whole) for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
    return { name: window.quelmarSaved, digest, size: bytes.length, base64: whole ? btoa(text) : '' };
  }, selector, withBytes);
  return { ...answer, bytes: Buffer.from(answer.base64, 'base64') };
}

const undated = (text) => text.split('\n').filter((_, i) => i !== 1).join('\n');

// The table's outputs against the terminal program's: models.csv and refused.csv byte for byte,
// and the refused rows as its standard error tells them.
async function compareOutputs(page, table, reference, what) {
  const native = join(tables, reference);
  for (const file of ['models.csv', 'refused.csv']) {
    const mine = await saved(page, file === 'models.csv' ? '#table-models' : '#table-refused');
    const theirs = readFileSync(join(native, file));
    if (!mine.bytes.equals(theirs)) writeFileSync(join(artifacts, `${engine}-${table}-${file}`), mine.bytes);
    check(mine.name === file && mine.bytes.equals(theirs), `${what}: ${file} is the terminal program's, byte for byte`,
      `${mine.name}, ${mine.size} bytes against ${theirs.length}`);
  }
  const told = readFileSync(join(tables, `${table}.err`), 'utf8').split('\n').filter((l) => l.startsWith(`${table}:`));
  const listed = await page.$$eval('#table-refusals li', (items) => items.map((i) => i.textContent));
  check(JSON.stringify(listed) === JSON.stringify(told), `${what}: the refused rows are listed with the terminal program's reasons`,
    `${listed.length} listed against ${told.length}: ${listed[0]} / ${told[0]}`);
}

async function testEngine(name, server) {
  engine = name;
  const profile = mkdtempSync(join(tmpdir(), `quelmar-table-${name}-`));
  const browser = await launch(name, profile);
  try {
    for (const viewport of [{ width: 1280, height: 800, deviceScaleFactor: 1 }, { width: 1280, height: 800, deviceScaleFactor: 2 },
      { width: 390, height: 844, deviceScaleFactor: 3 }]) {
      const size = `${viewport.width}x${viewport.height}@${viewport.deviceScaleFactor}`;
      const { page, problems } = await openPage(browser, server.url, viewport);
      // A catalogue as one is exported (a byte-order mark, CRLF, quoted commas and line breaks,
      // rows refused), and a TSV with its own structure and chemistry columns.
      await dropTable(page, join(tables, 'catalogue.csv'), 'catalogue.csv');
      await compareOutputs(page, 'catalogue.csv', 'catalogue.csv.out', `catalogue.csv at ${size}`);
      await page.screenshot({ path: join(artifacts, `${name}-catalogue-${size}.png`), fullPage: true });
      if (viewport.deviceScaleFactor !== 1) {
        await page.close();
        continue;
      }
      await dropTable(page, join(tables, 'named.tsv'), 'named.tsv');
      await compareOutputs(page, 'named.tsv', 'named.tsv.out', 'named.tsv');
      // The options for rows without their own, as --structure and --chemistry.
      await page.select('#table-structure', '1.5');
      await page.select('#table-chemistry', 'helium-rich');
      await dropTable(page, join(tables, 'catalogue.csv'), 'catalogue.csv');
      await compareOutputs(page, 'catalogue.csv', 'catalogue-options.out', 'catalogue.csv, n = 1.5 and helium-rich');
      await page.select('#table-structure', '0');
      await page.select('#table-chemistry', '');
      // A header the reader refuses: the terminal program's line, and nothing to download.
      await dropTable(page, join(tables, 'noheader.csv'), 'noheader.csv');
      const told = readFileSync(join(tables, 'noheader.csv.err'), 'utf8').trim().replace(/^quelmar: /, '');
      const shown = await page.$eval('#table-status', (s) => s.textContent);
      check(shown === told && await page.$eval('#table-models', (b) => b.disabled), 'a refused header is told in the terminal program\'s words', shown);

      // The sample table: every modelled star a point; hovering one names its row, clicking
      // it opens its report, the terminal program's --report-dir report of that row.
      await page.click('#table-sample');
      await page.waitForFunction(() => document.querySelector('#table-result').dataset.state === 'done', { timeout: 60000 });
      const sampleRows = readFileSync(join(tables, 'sample-stars.csv.out/models.csv'), 'utf8').trim().split('\r\n').length - 1;
      const points = Number(await page.$eval('#table-plots', (p) => p.dataset.points));
      check(points === sampleRows, `the sample table's ${sampleRows} modelled stars are points of its HR diagram`, String(points));
      await compareOutputs(page, 'sample-stars.csv', 'sample-stars.csv.out', 'the sample table');
      await page.screenshot({ path: join(artifacts, `${name}-sample-${size}.png`), fullPage: true });
      // The Sun at 10 pc, found by its place: hover along the canvas until the tip names it.
      const hit = await page.evaluate(async () => {
        const canvas = document.querySelector('figure[data-plot="table-hr"] canvas');
        canvas.scrollIntoView({ block: 'center' });
        const box = canvas.getBoundingClientRect();
        for (let y = box.top + 2; y < box.bottom; y += 2) {
          for (let x = box.left + 2; x < box.right; x += 2) {
            canvas.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, bubbles: true }));
            const tip = document.querySelector('#table-tip');
            if (!tip.hidden && tip.textContent.startsWith('Sirius_A ')) return { x, y, tip: tip.textContent };
          }
        }
        return null;
      });
      check(hit?.tip === 'Sirius_A (line 3): click for its report', 'hovering a point names its row', JSON.stringify(hit));
      if (hit) {
        await page.evaluate(({ x, y }) => {
          document.querySelector('figure[data-plot="table-hr"] canvas').dispatchEvent(new MouseEvent('click', { clientX: x, clientY: y, bubbles: true }));
        }, hit);
        const opened = await page.waitForFunction(() => document.querySelector('#tab-report').getAttribute('aria-selected') === 'true', { timeout: 30000 })
          .then(() => true, () => false);
        check(opened, 'clicking a point opens the Report view', await page.$eval('#table-status', (s) => s.textContent) + problems.join('; '));
        const report = await page.$$eval('#report .report-page', (pages) => pages.map((p) => p.textContent).join('\f'));
        const native = readFileSync(join(tables, 'reports/Sirius_A.txt'), 'latin1');
        check(undated(report) === undated(native), 'clicking a point opens its star\'s report, the terminal program\'s --report-dir report');
        await page.click('#tab-table');
      }
      check(problems.length === 0, 'no page or console error', problems.join('; '));
      await page.close();
    }

    // Cancel while a large table runs: the run stops, nothing to download. QUELMAR_WEB_WORKERS
    // gives the page that many workers for it, in place of one per core (on a shared machine,
    // fewer workers than cores keeps the rate per worker a measure of the engine).
    const { page } = await openPage(browser, server.url, { width: 1280, height: 800, deviceScaleFactor: 1 },
      Number(process.env.QUELMAR_WEB_WORKERS ?? 0));
    const big = readFileSync(join(tables, 'big.csv'));
    const bigRows = (big.toString('latin1').match(/\n/g).length - 1).toLocaleString('en-US');
    await page.evaluate((base64) => {
      const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      window.quelmarBig = new File([raw], 'big.csv');
    }, big.toString('base64'));
    const startRun = () => page.evaluate(() => {
      window.quelmarLongTasks.length = 0;
      window.quelmarRunStart = performance.now();
      const transfer = new DataTransfer();
      transfer.items.add(window.quelmarBig);
      document.querySelector('#table-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await startRun();
    // Cancel is pressed in the page as soon as the first rows are done (the progress bar's value
    // changes its attribute): a table of 12,000 rows may be done before a click from here.
    await page.waitForFunction(() => {
      if (!(document.querySelector('#table-progress').value > 0)) return false;
      document.querySelector('#table-cancel').click();
      return true;
    }, { timeout: 60000, polling: 'mutation' });
    await page.waitForFunction(() => document.querySelector('#table-result').dataset.state === 'cancelled', { timeout: 30000 });
    check(await page.$eval('#table-models', (b) => b.disabled), 'a cancelled table leaves nothing to download',
      await page.$eval('#table-status', (s) => s.textContent));
    // The whole table, in each browser: outputs the terminal program's (by their digests), the
    // longest task of the page's thread during the run (where the browser times long tasks:
    // Chromium), the JavaScript heap (where the browser tells it: Chromium), and the page's rate
    // against the terminal program's on the same table just after, on one thread and on as many
    // as the page had workers. The bound on the longest task is the goal's 100 ms; the rates are
    // reported, not asserted, as the machine may be shared. QUELMAR_WEB_RATE_RUNS runs it more
    // than once, each run with its native runs beside it.
    const runs = Math.max(1, Number(process.env.QUELMAR_WEB_RATE_RUNS ?? 1));
    const timesLongTasks = await page.evaluate(() => PerformanceObserver.supportedEntryTypes?.includes('longtask') ?? false);
    const measured = [];
    for (let run = 1; run <= runs; run += 1) {
      const load = loadavg()[0];
      await startRun();
      await page.waitForFunction(() => document.querySelector('#table-result').dataset.state === 'done', { timeout: 1800000, polling: 500 });
      // The long tasks by when they came in the run (ms from the drop) and how long they took.
      const longTasks = await page.evaluate(() => window.quelmarLongTasks.map((t) => [Math.round(t.start - window.quelmarRunStart), Math.round(t.duration)]));
      const longest = Math.max(0, ...longTasks.map(([, duration]) => duration));
      const figures = await page.$eval('#table-result', (r) => ({ rate: Number(r.dataset.rate), workers: Number(r.dataset.workers), engineSeconds: Number(r.dataset.engineSeconds) }));
      const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
      if (run === 1) {
        for (const file of ['models.csv', 'refused.csv']) {
          const mine = await saved(page, file === 'models.csv' ? '#table-models' : '#table-refused', false);
          const theirs = readFileSync(join(tables, 'big.csv.out', file));
          check(mine.digest === sha(theirs) && mine.size === theirs.length, `${bigRows} rows: ${file} is the terminal program's (sha256)`, `${mine.size} against ${theirs.length} bytes`);
        }
        if (timesLongTasks) check(longest < 100, `${bigRows} rows: no task of the page's thread longer than 100 ms during the run`, `${longest.toFixed(0)} ms`);
        if (heap > 0) check(heap < 256 * 2 ** 20, `${bigRows} rows: the page's JavaScript heap stays bounded (under 256 MB; the 120,000 rows' models.csv alone is 217 MB)`, `${(heap / 2 ** 20).toFixed(0)} MB`);
        await page.screenshot({ path: join(artifacts, `${name}-big.png`), fullPage: true });
      }
      const oneThread = nativeRate(1);
      const asManyThreads = nativeRate(figures.workers);
      const perWorker = figures.rate / figures.workers;
      // The rate per worker while it was inside the engine: the engine's own speed, without the
      // workers' start, their waits and the messages.
      const engineRate = (big.toString('latin1').match(/\n/g).length - 1) / figures.engineSeconds;
      const line = `${name} run ${run} (load ${load.toFixed(1)} before, ${loadavg()[0].toFixed(1)} after): page ${figures.rate} rows/s on ${figures.workers} workers, ${perWorker.toFixed(0)} per worker `
        + `(${engineRate.toFixed(0)} per worker while in the engine); native ${oneThread} rows/s on 1 thread, ${asManyThreads} on ${figures.workers} (${(asManyThreads / figures.workers).toFixed(0)} per thread); `
        + `per worker against 1 thread ${(perWorker / oneThread).toFixed(2)}, against ${figures.workers} threads per thread ${(figures.rate / asManyThreads).toFixed(2)}; `
        + (timesLongTasks ? `longest task ${longest.toFixed(0)} ms (${longTasks.length} over 50 ms, [at ms, took ms]: ${JSON.stringify(longTasks.slice(0, 12))})` : 'long tasks not timed by this browser')
        + (heap > 0 ? `; heap ${(heap / 2 ** 20).toFixed(0)} MB` : '');
      console.log(`measured: ${line}`);
      measured.push(line);
    }
    writeFileSync(join(artifacts, `rates-${name}.txt`), `${measured.join('\n')}\n`);
    await page.close();
  } catch (error) {
    failures += 1;
    console.log(`FAIL ${name}: the table test stopped: ${error.stack ?? error}`);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

if (!existsSync(join(tables, 'big.csv'))) throw new Error(`${tables}: run make_tables.py first`);
const server = await serve(buildWeb);
// QUELMAR_TABLE_ENGINES=chromium (or firefox) runs one engine's part alone.
for (const name of process.env.QUELMAR_TABLE_ENGINES?.split(',') ?? ['chromium', 'firefox']) await testEngine(name, server);
await server.close();
console.log(failures === 0 ? 'table test: passed' : `table test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);

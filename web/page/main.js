// Wires the page: the views and their tabs, the console session, the star form, the report and
// plots of the current run, and the files, around the C++ engine. Every number shown comes
// from the engine.
import sampleStarFile from 'quelmar-sample-stars';
import bannerStarFile from 'quelmar-banner-stars';
import { stampStyleNonce } from './stylenonce.js';
import { createConsole } from './terminal.js';
import { runEngine, modelStars, starTables, mainSequence, EACH_RUN } from './engine.js';
import { hrPoint } from './record.js';
import { setUpResults } from './results.js';
import { setUpFiles } from './files.js';
import { setUpForm } from './form.js';
import { download } from './download.js';
import { showCards } from './cards.js';
import { setUpTable } from './tableview.js';

const byId = (id) => document.getElementById(id);

// Tabs over the views: click, or the arrow keys, Home and End on the tab list.
function setUpTabs() {
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  const select = (tab) => {
    for (const other of tabs) {
      const selected = other === tab;
      other.setAttribute('aria-selected', String(selected));
      other.tabIndex = selected ? 0 : -1;
      byId(other.getAttribute('aria-controls')).hidden = !selected;
    }
    tab.dispatchEvent(new CustomEvent('viewshown', { bubbles: true }));
  };
  for (const tab of tabs) {
    tab.addEventListener('click', () => select(tab));
    tab.addEventListener('keydown', (event) => {
      const index = tabs.indexOf(tab);
      const next = { ArrowRight: index + 1, ArrowLeft: index - 1, Home: 0, End: tabs.length - 1 }[event.key];
      if (next === undefined) return;
      event.preventDefault();
      const target = tabs[(next + tabs.length) % tabs.length];
      select(target);
      target.focus();
    });
  }
  return select;
}

// The console view: one program at a time, started again on request.
function setUpConsole(onRun, showReportView) {
  const element = byId('console');
  const reportNote = byId('console-report');
  byId('console-report-link').addEventListener('click', (event) => {
    event.preventDefault();
    showReportView();
  });
  const status = byId('console-status');
  const terminal = createConsole(element);
  let session = 0;

  async function start() {
    session += 1;
    const mine = session;
    terminal.begin();
    reportNote.hidden = true;
    status.textContent = 'QUELMAR is running.';
    try {
      const { status: exitStatus, errors } = await runEngine({
        readInput: (maxBytes) => terminal.read(maxBytes),
        writeOutput: (bytes) => mine === session && terminal.write(bytes),
        onReport: (run) => {
          if (mine !== session) return;
          reportNote.hidden = false;
          onRun(run, 'the console session');
        },
      });
      if (mine !== session) return;
      await terminal.end();
      status.textContent = `QUELMAR has ended with exit status ${exitStatus}.` +
        (errors.length ? ` ${errors.join(' ')}` : '') + ' Start again to run it anew.';
    } catch (error) {
      if (mine !== session) return;
      await terminal.end();
      status.textContent = `The engine failed: ${error}`;
      console.error(error);
    }
  }

  element.addEventListener('consolestate', (event) => {
    if (event.detail === 'waiting') status.textContent = 'QUELMAR is waiting for your answer.';
    if (event.detail === 'running') status.textContent = 'QUELMAR is running.';
  });
  byId('console-restart').addEventListener('click', () => {
    start();
    terminal.focus();
  });
  byId('console-save').addEventListener('click', async () => {
    download('quelmar-console.txt', await terminal.text());
  });
  start();
  terminal.focus();
  return terminal;
}

// The program's sample stars for the form: the example stars' star file, read by the engine.
async function loadSamples() {
  // The example stars, then the other stars of the dialogue's opening table.
  const [tables, banner] = await Promise.all([starTables(sampleStarFile), starTables(bannerStarFile)]);
  return [...(tables.star ?? []), ...(banner.star ?? [])].map((star) => ({ label: star.name.replace(/_/g, ' '), star }));
}

// The sample stars on the HR diagram: each modelled by the engine, its name and its place.
async function modelSamples() {
  const { runs } = await modelStars(sampleStarFile, 'examples/stars.toml', EACH_RUN);
  return runs.map((run) => ({ name: run.json.models[0].name, ...hrPoint(run.json.models[0]) }));
}

async function main() {
  stampStyleNonce();
  const select = setUpTabs();
  let samples = [];
  let modelled = [];
  let sequence = [];
  const results = setUpResults({ samples: () => modelled, mainSequence: () => sequence });
  const show = (run, source) => results.show(run, source);
  const terminal = setUpConsole(show, () => select(byId('tab-report')));
  byId('tab-console').addEventListener('viewshown', () => terminal.focus());
  byId('tab-plots').addEventListener('viewshown', () => results.viewShown());
  select(byId('tab-console'));
  const files = setUpFiles({
    elements: {
      drop: byId('files-drop'), input: byId('files-input'), loaded: byId('files-loaded'),
      name: byId('files-name'), content: byId('files-content'), gutter: byId('files-gutter'),
      note: byId('files-note'), errorList: byId('files-errors'), run: byId('files-run'),
      result: byId('files-result'), status: byId('files-status'), output: byId('files-output'),
      saveOutput: byId('files-save-output'), saveReport: byId('files-save-report'),
      stars: byId('files-stars'), link: byId('files-link'), linkText: byId('files-link-text'),
      progress: byId('files-progress'), cancel: byId('files-cancel'), more: byId('files-more'),
      moreNumber: byId('files-more-number'), moreShow: byId('files-more-show'),
    },
    onRun: (run, source) => show(run, source),
    showView: (id) => select(byId(id)),
  });
  const table = setUpTable({
    elements: {
      drop: byId('table-drop'), input: byId('table-input'), sample: byId('table-sample'),
      structure: byId('table-structure'), chemistry: byId('table-chemistry'), result: byId('table-result'),
      name: byId('table-name'), status: byId('table-status'), progress: byId('table-progress'),
      cancel: byId('table-cancel'), models: byId('table-models'), refused: byId('table-refused'),
      refusals: byId('table-refusals'), plots: byId('table-plots'), tip: byId('table-tip'),
    },
    mainSequence: () => sequence,
    onReport: (run, source) => {
      show(run, source);
      select(byId('tab-report'));
    },
  });
  byId('tab-table').addEventListener('viewshown', () => table.redraw());
  try {
    samples = await loadSamples();
  } catch (error) {
    console.error(error);
  }
  setUpForm({
    container: byId('form-models'), addButton: byId('form-add'), runButton: byId('form-run'),
    status: byId('form-status'), samples,
    onRun: (run) => {
      show(run, 'the star form');
      if (run.json) showCards(byId('form-results'), run.json);
    },
  });
  // When the page became ready, in milliseconds since it began to load.
  document.body.dataset.readyMs = String(Math.round(performance.now()));
  document.body.dataset.ready = 'true';
  files.loadFromLink();
  // The HR diagram's sample stars and main sequence take the engine a while: the page is
  // ready before them, and the diagram gains them once they are there.
  try {
    [modelled, sequence] = await Promise.all([modelSamples(), mainSequence()]);
    results.redraw();
  } catch (error) {
    console.error(error);
  }
  document.body.dataset.hrStars = String(modelled.length);
  document.body.dataset.mainSequence = String(sequence.length);
}

main();

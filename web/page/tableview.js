// The Table view: a catalogue table chosen, dropped or the bundled sample, modelled in the
// table's pool of workers with its progress, a Cancel button, the refused rows with their
// reasons, models.csv and refused.csv to download (the command line's bytes), and the table's
// plots, whose points open their star's report.
import sampleTable from 'quelmar-sample-table';
import { modelTable } from './tablepool.js';
import { createTablePlots } from './tableplots.js';
import { download } from './download.js';

// Refused rows listed on the page, as the command line tells the first 20 on standard error.
const LISTED_REFUSALS = 20;

export function setUpTable({ elements, mainSequence, onReport }) {
  const { drop, input, sample, structure, chemistry, result, name, status, progress, cancel,
    models, refused, refusals, plots, tip } = elements;
  let running = null;
  let outputs = null;
  let tablePlots = null;
  let runCount = 0;

  const say = (text) => { status.textContent = text; };

  async function run(file) {
    running?.cancel();
    runCount += 1;
    const mine = runCount;
    outputs = null;
    models.disabled = true;
    refused.disabled = true;
    result.hidden = false;
    name.textContent = file.name;
    refusals.replaceChildren();
    refusals.hidden = true;
    plots.replaceChildren();
    tip.hidden = true;
    progress.hidden = false;
    progress.removeAttribute('value');
    cancel.hidden = false;
    result.dataset.state = 'running';
    say(`Reading ${file.name}…`);
    let refusedCount = 0;
    const job = modelTable(file, { structure: Number(structure.value), chemistry: chemistry.value }, {
      onOpen(opened) {
        if (mine !== runCount || opened.status !== 0) return;
        tablePlots = createTablePlots(plots, {
          mainSequence: mainSequence(),
          laws: opened.laws,
          onHover(row, x, y) {
            if (!row) {
              tip.hidden = true;
              return;
            }
            tip.textContent = `${row[6]} (line ${row[0]}): click for its report`;
            tip.hidden = false;
            tip.style.left = `${x + 12}px`;
            tip.style.top = `${y + 12}px`;
          },
          async onClick(row) {
            say(`Modelling ${row[6]} (line ${row[0]}) with its report…`);
            const star = await job.modelRow(row);
            if (star) onReport(star, `${file.name}, line ${row[0]}`);
          },
        });
      },
      onChunk({ modelled, refusals: refusedRows }) {
        if (mine !== runCount) return;
        tablePlots?.add(modelled);
        for (const [line, reason] of refusedRows) {
          refusedCount += 1;
          if (refusedCount > LISTED_REFUSALS) continue;
          const item = document.createElement('li');
          item.textContent = `${file.name}:${line}: ${reason}`;
          refusals.append(item);
          refusals.hidden = false;
        }
      },
      onProgress({ rowsDone, rowsRead, scanned }) {
        if (mine !== runCount) return;
        progress.max = Math.max(1, rowsRead);
        progress.value = rowsDone;
        say(`${rowsDone.toLocaleString('en-US')} of ${rowsRead.toLocaleString('en-US')}${scanned ? '' : '+'} rows done, ${refusedCount.toLocaleString('en-US')} refused.`);
      },
    });
    running = job;
    const end = await job.done;
    if (mine !== runCount) return;
    // The run is done when its points are drawn too (they are drawn a slice at a time).
    if (!end.cancelled) await tablePlots?.flush();
    if (mine !== runCount) return;
    running = null;
    cancel.hidden = true;
    progress.hidden = true;
    if (end.cancelled) {
      result.dataset.state = 'cancelled';
      say(`Cancelled after ${end.rowsDone.toLocaleString('en-US')} rows; nothing to download.`);
      return;
    }
    if (end.status !== 0 && end.status !== 4) {
      result.dataset.state = 'refused';
      say(end.message);
      return;
    }
    outputs = end;
    models.disabled = false;
    refused.disabled = false;
    const more = refusedCount > LISTED_REFUSALS ? ` (the first ${LISTED_REFUSALS} listed, all in refused.csv)` : '';
    say(`${end.modelledRows.toLocaleString('en-US')} rows modelled, ${end.refusedRows.toLocaleString('en-US')} refused${more}, in ${end.seconds.toFixed(2)} s on ${end.workers} worker${end.workers === 1 ? '' : 's'}. Point at a star to name it; click it for its report.`);
    result.dataset.state = 'done';
    result.dataset.rate = String(Math.round((end.modelledRows + end.refusedRows) / end.seconds));
    result.dataset.workers = String(end.workers);
    result.dataset.engineSeconds = end.engineSeconds.toFixed(3);
  }

  input.addEventListener('change', () => {
    if (input.files?.[0]) run(input.files[0]);
    input.value = '';
  });
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('dragging');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('dragging'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('dragging');
    const file = event.dataTransfer?.files?.[0];
    if (file) run(file);
  });
  sample.addEventListener('click', () => run(new File([sampleTable], 'sample-stars.csv', { type: 'text/csv' })));
  cancel.addEventListener('click', () => running?.cancel());
  models.addEventListener('click', () => outputs && download('models.csv', outputs.models, 'text/csv'));
  refused.addEventListener('click', () => outputs && download('refused.csv', outputs.refused, 'text/csv'));
  let resizing = 0;
  window.addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => tablePlots?.redraw(), 150);
  });
  return { redraw: () => tablePlots?.redraw() };
}

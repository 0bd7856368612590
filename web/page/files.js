// Files from the computer: chosen with the file picker or dropped on the page, shown as text.
// An answer file runs as the console input of a fresh program (as `quelmar < FILE`); a star
// file ([[star]] tables) is checked and each of its stars modelled as a run of its own (as
// `quelmar --report-dir reports FILE`). What a run printed and wrote is offered for saving. A
// star file can also come with the page's link, in its fragment, which is never sent anywhere.
import { download } from './download.js';
import { runEngine, modelStars, cancelEngineWork, Cancelled, EACH_RUN } from './engine.js';

const decoder = new TextDecoder();
const encoder = new TextEncoder();
const LINK_KEY = '#starfile=';
// A star file's runs whose outputs the engine hands over at once; a later star's are modelled
// again when asked for, so that a file of any size fits in memory.
const KEPT_RUNS = 50;
// The stars listed by name; the others are reached by their number.
const LISTED_STARS = 1000;
// A file up to this many bytes is edited in the text box; of a larger one the lines in its
// first SHOWN_CHARS bytes are shown.
// Both are kept to what the text box lays out in a few tens of milliseconds (some 90 ms for
// 200,000 characters in Chromium on the test machine): the page's thread is never held longer.
const EDITABLE_CHARS = 1 << 17;
const SHOWN_CHARS = 50000;

// A number of bytes in megabytes, to one decimal.
const megabytes = (bytes) => (bytes / 1e6).toFixed(1);

// Whether a file's text is a star file rather than an answer file.
const isStarFile = (name, text) => /\.toml$/i.test(name) || /^\s*\[\[\s*star\s*\]\]/m.test(text);

function toBase64Url(bytes) {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (ch) => ch.charCodeAt(0));
}

// Wires the Files view. onRun(run, source) makes a run the current result; showView(id) shows
// a view.
export function setUpFiles({ elements, onRun, showView }) {
  const { drop, input, loaded, name, content, gutter, note, errorList, run, result, status, output,
    saveOutput, saveReport, stars, link, linkText, progress, cancel, more, moreNumber, moreShow } = elements;
  let file = null;     // { name, bytes, text, starFile } of the loaded file
  let last = null;     // { output, report } of an answer file's last run

  // The line numbers beside the text box: only those of the lines in view (and one more above
  // and below), moved with the box's scrolling, so that a file of many lines costs the page no
  // more than a screenful of numbers. data-lines holds the number of lines, data-first the
  // number at the gutter's top.
  const numbers = document.createElement('span');
  numbers.className = 'gutter-numbers';
  gutter.replaceChildren(numbers);
  function showNumbers() {
    const lines = Number(gutter.dataset.lines) || 1;
    const lineHeight = parseFloat(getComputedStyle(content).lineHeight) || 16;
    const first = Math.max(0, Math.floor(content.scrollTop / lineHeight) - 1);
    const count = Math.min(lines - first, Math.ceil(content.clientHeight / lineHeight) + 3);
    gutter.dataset.first = String(first + 1);
    numbers.textContent = Array.from({ length: Math.max(0, count) }, (_, i) => first + i + 1).join('\n');
    numbers.style.transform = `translateY(${first * lineHeight - content.scrollTop}px)`;
  }
  function numberLines() {
    let lines = 1;
    for (let at = content.value.indexOf('\n'); at !== -1; at = content.value.indexOf('\n', at + 1)) lines += 1;
    gutter.dataset.lines = String(lines);
    numbers.style.minWidth = `${String(lines).length}ch`;
    showNumbers();
  }

  function loadBytes(fileName, bytes) {
    // A large file is shown in part and not edited: the text box would freeze the page. Only
    // the part shown is decoded here; the engine's worker is handed the file's bytes.
    const large = bytes.length > EDITABLE_CHARS;
    const text = decoder.decode(large ? bytes.subarray(0, SHOWN_CHARS) : bytes);
    file = { name: fileName, bytes, text: large ? null : text, starFile: isStarFile(fileName, text) };
    name.textContent = `${file.name} (${file.starFile ? 'star file' : 'answer file'})`;
    content.readOnly = large;
    content.value = large ? text.slice(0, text.lastIndexOf('\n') + 1) : text;
    note.hidden = !large;
    note.textContent = large ? `This file holds ${bytes.length.toLocaleString('en-US')} bytes: its first lines are shown, and not for editing; Run reads the whole file.` : '';
    numberLines();
    content.scrollTop = 0;
    showErrors([]);
    loaded.hidden = false;
    result.hidden = true;
    link.hidden = !file.starFile;
    linkText.value = '';
    run.focus();
  }

  // An edit of the text box is the file's text from now on.
  content.addEventListener('input', () => {
    if (!file || content.readOnly) return;
    file.text = content.value;
    file.bytes = encoder.encode(file.text);
    numberLines();
  });
  content.addEventListener('scroll', showNumbers);

  // Puts the cursor at line and column (from 1) of the text box and scrolls the line into view.
  function goTo(line, column) {
    const lines = content.value.split('\n');
    const row = Math.max(1, Math.min(line, lines.length));
    let offset = 0;
    for (let i = 0; i < row - 1; i += 1) offset += lines[i].length + 1;
    offset += Math.max(0, Math.min(column - 1, lines[row - 1].length));
    content.focus();
    content.setSelectionRange(offset, offset);
    const lineHeight = parseFloat(getComputedStyle(content).lineHeight) || 16;
    content.scrollTop = Math.max(0, (row - 3) * lineHeight);
    showNumbers();
  }

  // The star file's errors above the text box, each a link to its place.
  function showErrors(errors) {
    errorList.replaceChildren(...errors.map((error) => {
      const item = document.createElement('li');
      const linkToLine = document.createElement('a');
      linkToLine.href = `#line-${error.line}`;
      linkToLine.dataset.line = String(error.line);
      linkToLine.dataset.column = String(error.column);
      linkToLine.textContent = error.line > 0 ? `line ${error.line}, column ${error.column}: ${error.message}` : error.message;
      linkToLine.addEventListener('click', (event) => {
        event.preventDefault();
        goTo(error.line, error.column);
      });
      item.append(linkToLine);
      return item;
    }));
    errorList.hidden = errors.length === 0;
  }

  async function load(chosen) {
    if (!chosen) return;
    loadBytes(chosen.name, new Uint8Array(await chosen.arrayBuffer()));
  }

  input.addEventListener('change', () => load(input.files[0]));
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('dragging');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('dragging'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('dragging');
    load(event.dataTransfer.files[0]);
  });

  // The answer file as the console's input of a fresh program.
  async function runAnswers(source) {
    const chunks = [];
    let offset = 0;
    const { status: exitStatus, report, errors } = await runEngine({
      readInput(maxBytes) {
        const bytes = source.bytes.subarray(offset, offset + maxBytes);
        offset += bytes.length;
        return Promise.resolve(bytes);
      },
      writeOutput: (bytes) => chunks.push(bytes),
      onReport: (produced) => onRun(produced, source.name),
    });
    const printed = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    chunks.reduce((at, chunk) => (printed.set(chunk, at), at + chunk.length), 0);
    last = { name: source.name, output: printed, report };
    output.textContent = decoder.decode(printed);
    output.hidden = false;
    stars.replaceChildren();
    status.textContent = `${source.name}: QUELMAR ended with exit status ${exitStatus}` +
      (report ? ', report written.' : ', no report written.') +
      (errors.length ? ` ${errors.join(' ')}` : '');
    saveOutput.hidden = false;
    saveReport.hidden = false;
    saveReport.disabled = !report;
  }

  // The run of star index of source with its outputs: the one handed over, or modelled again.
  async function withOutputs(source, starRun) {
    if (starRun.report) return starRun;
    const { runs } = await modelStars(source.text ?? source.bytes, source.name, EACH_RUN, { only: starRun.index });
    return runs[0];
  }

  // Shows the report and plots of a star's run.
  async function showStar(source, starRun) {
    const full = await withOutputs(source, starRun);
    onRun(full, `${source.name}, ${full.names[0]}`);
    showView('tab-report');
  }

  // The star file's stars, each a run of its own, listed with what each gave; the engine's
  // progress shown as it models them, and Cancel stops it.
  async function runStars(source) {
    saveOutput.hidden = true;
    saveReport.hidden = true;
    output.hidden = true;
    more.hidden = true;
    stars.replaceChildren();
    progress.value = 0;
    progress.removeAttribute('max');
    progress.hidden = false;
    cancel.hidden = false;
    progress.setAttribute('aria-label', 'Star file read');
    let reading = true;
    let modelled = 0;
    let answer;
    try {
      answer = await modelStars(source.text ?? source.bytes, source.name, EACH_RUN, {
        keep: KEPT_RUNS,
        // First the file is read (each hundredth of its bytes told), then its stars modelled.
        onProgress(done, total, unit) {
          if (unit === 'bytes') {
            progress.max = total;
            progress.value = done;
            status.textContent = `${source.name}: reading the star file, ${megabytes(done)} of ${megabytes(total)} MB…`;
            return;
          }
          if (reading) progress.setAttribute('aria-label', 'Stars modelled');
          reading = false;
          modelled = done;
          progress.max = total;
          progress.value = done;
          status.textContent = `${source.name}: ${done} of ${total} stars modelled…`;
        },
      });
    } catch (error) {
      if (!(error instanceof Cancelled)) throw error;
      status.textContent = reading ? `${source.name}: cancelled while reading the star file.`
        : `${source.name}: cancelled after ${modelled} star${modelled === 1 ? '' : 's'}.`;
      return;
    } finally {
      progress.hidden = true;
      cancel.hidden = true;
    }
    const { errors, runs } = answer;
    if (errors.length > 0) {
      status.textContent = `${source.name}: ${errors.length} error${errors.length === 1 ? '' : 's'}; nothing was modelled.`;
      output.hidden = false;
      output.textContent = errors.map((e) => e.text).join('\n');
      showErrors(errors);
      return;
    }
    showErrors([]);
    status.textContent = `${source.name}: ${runs.length} star${runs.length === 1 ? '' : 's'} modelled.`;
    for (const starRun of runs.slice(0, LISTED_STARS)) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = `${starRun.names[0]}: ${starRun.reportName} `;
      const showButton = document.createElement('button');
      showButton.type = 'button';
      showButton.textContent = 'Show report and plots';
      showButton.addEventListener('click', () => showStar(source, starRun));
      const saveButton = document.createElement('button');
      saveButton.type = 'button';
      saveButton.textContent = 'Download report';
      saveButton.addEventListener('click', async () => {
        const full = await withOutputs(source, starRun);
        download(full.reportName.replace(/^.*\//, ''), full.report);
      });
      item.append(label, showButton, ' ', saveButton);
      stars.append(item);
    }
    if (runs.length > LISTED_STARS) {
      more.hidden = false;
      moreNumber.max = String(runs.length);
      moreNumber.value = String(LISTED_STARS + 1);
      more.querySelector('.count').textContent = `${runs.length - LISTED_STARS} more stars are not listed;`;
      moreShow.onclick = () => {
        const number = Number(moreNumber.value);
        if (Number.isInteger(number) && number >= 1 && number <= runs.length) showStar(source, runs[number - 1]);
      };
    }
    onRun(runs[0], `${source.name}, ${runs[0].names[0]}`);
  }

  cancel.addEventListener('click', () => cancelEngineWork());

  run.addEventListener('click', async () => {
    if (!file) return;
    run.disabled = true;
    status.textContent = `Running ${file.name}…`;
    result.hidden = false;
    try {
      await (file.starFile ? runStars(file) : runAnswers(file));
    } catch (error) {
      status.textContent = `${file.name}: the engine failed: ${error}`;
      console.error(error);
    } finally {
      run.disabled = false;
    }
  });

  saveOutput.addEventListener('click', () => {
    if (last) download(`${last.name.replace(/\.[^.]*$/, '')}-console.txt`, last.output);
  });
  saveReport.addEventListener('click', () => {
    if (last?.report) download('quelmar.txt', last.report);
  });

  // A link to this page that carries the loaded star file in its fragment.
  link.querySelector('button').addEventListener('click', () => {
    if (!file) return;
    const url = new URL(window.location.href);
    url.hash = `${LINK_KEY.slice(1)}${toBase64Url(encoder.encode(`${file.name}\n${file.text ?? decoder.decode(file.bytes)}`))}`;
    linkText.value = url.href;
    linkText.select();
  });

  return {
    // Loads the star file that the page's link carries, if any, into the Files view.
    loadFromLink() {
      if (!window.location.hash.startsWith(LINK_KEY)) return;
      try {
        const text = decoder.decode(fromBase64Url(window.location.hash.slice(LINK_KEY.length)));
        const newline = text.indexOf('\n');
        loadBytes(text.slice(0, newline) || 'stars.toml', encoder.encode(text.slice(newline + 1)));
        showView('tab-files');
      } catch (error) {
        status.textContent = `The link's star file could not be read: ${error}`;
      }
    },
  };
}

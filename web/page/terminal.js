// The console widget: an xterm.js terminal with a terminal's line discipline for the program's
// input (echo, line editing, history, paste, end of input) and the program's output.
import { Terminal } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';

const CSI = '\x1b[';
const encoder = new TextEncoder();

// Key sequences of the line editor, as xterm.js sends them.
const EDIT_KEYS = new Map([
  ['\x1b[D', 'left'], ['\x1bOD', 'left'], ['\x02', 'left'],
  ['\x1b[C', 'right'], ['\x1bOC', 'right'], ['\x06', 'right'],
  ['\x1b[A', 'previous'], ['\x1bOA', 'previous'], ['\x10', 'previous'],
  ['\x1b[B', 'next'], ['\x1bOB', 'next'], ['\x0e', 'next'],
  ['\x1b[H', 'home'], ['\x1bOH', 'home'], ['\x1b[1~', 'home'], ['\x01', 'home'],
  ['\x1b[F', 'end'], ['\x1bOF', 'end'], ['\x1b[4~', 'end'], ['\x05', 'end'],
  ['\x1b[3~', 'delete'], ['\x7f', 'backspace'], ['\x08', 'backspace'],
  ['\x15', 'killstart'], ['\x0b', 'killend'], ['\x17', 'killword'],
  ['\x04', 'endofinput'], ['\r', 'enter'], ['\n', 'enter'],
]);
const EDIT_SEQUENCES = [...EDIT_KEYS.keys()];
// A line is kept to what a terminal's line discipline holds.
const MAX_LINE = 4095;
// The program writes for a console of at least 80 columns: a narrower screen scrolls sideways
// rather than breaking its lines.
const MIN_COLUMNS = 80;
// Rows a little taller than the font, so that the underscore, drawn below the baseline, stays
// inside its cell at every device pixel ratio.
const LINE_HEIGHT = 1.25;

// Creates the console in element. Its input side is read(maxBytes), which the engine awaits;
// its output side is write(bytes). The element's data-state says whether the program is
// running, waiting for a line or has ended, and data-waits counts the waits.
export function createConsole(element) {
  const term = new Terminal({
    convertEol: true,
    scrollback: 100000,
    cursorBlink: true,
    fontFamily: 'ui-monospace, "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: window.matchMedia('(max-width: 40rem)').matches ? 12 : 14,
    lineHeight: LINE_HEIGHT,
    theme: { background: '#101418', foreground: '#e6e6e6', cursor: '#f0c060' },
  });
  // The terminal lives in a screen of its own inside element, which holds the padding and
  // scrolls sideways: the rows are counted from the screen's height, which has no padding.
  const screen = document.createElement('div');
  screen.className = 'console-screen';
  element.append(screen);
  const fit = new FitAddon();
  term.loadAddon(fit);
  term.open(screen);
  // As many whole rows as the screen holds, below a sideways scroll bar when there is one, and
  // at least MIN_COLUMNS columns.
  const fitScreen = () => {
    const proposed = fit.proposeDimensions();
    if (!proposed || !Number.isFinite(proposed.cols) || !Number.isFinite(proposed.rows)) return;
    const cols = Math.max(MIN_COLUMNS, proposed.cols);
    let rows = Math.max(1, proposed.rows);
    if (cols !== term.cols || rows !== term.rows) term.resize(cols, rows);
    const room = element.clientHeight - verticalPadding(element);
    while (rows > 1 && term.element.offsetHeight > room + 0.5) {
      rows -= 1;
      term.resize(cols, rows);
    }
  };
  fitScreen();
  new ResizeObserver(fitScreen).observe(element);

  // On a screen narrower than the console's columns (a phone), the box follows the cursor
  // sideways, so that the line being typed and the cursor stay in view: the program's lines keep
  // their 80 columns (its tables keep their alignment) at a readable size, and the rest of a
  // line is a sideways scroll away. Where the cursor is already in view the box stays put.
  const followCursor = () => {
    // In the box's scrolled coordinates: the padding, then the cells.
    const view = element.clientWidth;
    const cell = term.element.offsetWidth / term.cols;
    if (!(cell > 0) || element.scrollWidth <= view) return;
    const x = parseFloat(getComputedStyle(element).paddingLeft) + term.buffer.active.cursorX * cell;
    const margin = 2 * cell;
    if (x - margin < element.scrollLeft) {
      element.scrollLeft = Math.max(0, x - view / 2);
    } else if (x + cell + margin > element.scrollLeft + view) {
      element.scrollLeft = x + cell + margin - view;
    }
  };
  term.onCursorMove(followCursor);
  term.onWriteParsed(followCursor);
  new ResizeObserver(followCursor).observe(element);

  // Tab leaves the console as it leaves any field; with a selection, the browser's copy
  // and paste shortcuts copy and paste instead of typing control characters.
  term.attachCustomKeyEventHandler((event) => {
    if (event.type !== 'keydown') return true;
    if (event.key === 'Tab') return false;
    const key = event.key.toLowerCase();
    if ((event.ctrlKey || event.metaKey) && key === 'c' && term.hasSelection()) return false;
    if ((event.ctrlKey || event.metaKey) && key === 'v') return false;
    if (event.ctrlKey && event.shiftKey && key === 'c') return false;
    return true;
  });

  // Every change to the screen runs in this chain, one after the other, each once the
  // terminal has drawn what came before: the editor places the cursor from where xterm.js
  // really left it, after line wrapping and scrolling.
  let chain = Promise.resolve();
  const later = (step) => {
    chain = chain.then(step).catch((error) => console.error(error));
    return chain;
  };
  const draw = (data) => new Promise((resolve) => term.write(data, resolve));
  const cursorRow = () => term.buffer.active.baseY + term.buffer.active.cursorY;

  let line = [];         // the line being edited, one entry per character
  let cursor = 0;        // its insertion point
  let start = null;      // where it begins on the screen, once shown
  const history = [];
  let historyIndex = 0;
  let queue = [];        // typed lines not yet read by the program, as bytes
  let endOfInput = false;
  let waiter = null;     // the program's pending read
  let accepting = false; // whether a program runs that reads this console
  let waits = 0;

  const setState = (state) => {
    element.dataset.state = state;
    element.dispatchEvent(new CustomEvent('consolestate', { detail: state }));
  };

  // The input's first cell: where the cursor stands once the output before it is drawn. At the
  // end of a full row the next character wraps, so the row's last cell is redrawn with it.
  function startHere() {
    const buffer = term.buffer.active;
    let column = buffer.cursorX;
    let tail = '';
    if (column >= term.cols) {
      column = term.cols - 1;
      tail = buffer.getLine(cursorRow())?.getCell(column)?.getChars() || ' ';
    }
    start = { marker: term.registerMarker(0), column, tail };
  }

  // Moves the cursor to the input's first cell.
  function toStart() {
    const up = start.marker.isDisposed ? 0 : Math.max(0, cursorRow() - start.marker.line);
    return (up > 0 ? `${CSI}${up}A` : '') + `${CSI}${start.column + 1}G`;
  }

  // Draws the line being edited from its first cell, erasing what was there, and leaves the
  // cursor at the insertion point.
  async function redraw() {
    if (!start) startHere();
    await draw(`${toStart()}${CSI}J${start.tail}${line.slice(0, cursor).join('')}`);
    const after = line.slice(cursor).join('');
    if (!after) return;
    const buffer = term.buffer.active;
    let row = cursorRow();
    let column = buffer.cursorX;
    if (column >= term.cols) {
      row += 1;
      column = 0;
    }
    await draw(after);
    const up = cursorRow() - row;
    await draw((up > 0 ? `${CSI}${up}A` : '') + `${CSI}${column + 1}G`);
  }

  // Removes the line being edited from the screen, to print output above it.
  async function hide() {
    if (!start) return;
    await draw(`${toStart()}${CSI}J${start.tail}`);
    start.marker.dispose();
    start = null;
  }

  function deliver() {
    if (!waiter) return;
    if (queue.length === 0 && !endOfInput) {
      later(() => {
        if (waiter && queue.length === 0 && !endOfInput) {
          waits += 1;
          element.dataset.waits = String(waits);
          setState('waiting');
        }
      });
      return;
    }
    const { maxBytes, resolve } = waiter;
    waiter = null;
    if (queue.length === 0) {
      resolve(new Uint8Array(0));
      return;
    }
    const first = queue[0];
    if (first.length <= maxBytes) {
      queue.shift();
      resolve(first);
    } else {
      queue[0] = first.subarray(maxBytes);
      resolve(first.subarray(0, maxBytes));
    }
    setState('running');
  }

  async function submit() {
    cursor = line.length;
    await redraw();
    await draw('\r\n');
    start.marker.dispose();
    start = null;
    const text = line.join('');
    if (text && history[history.length - 1] !== text) history.push(text);
    historyIndex = history.length;
    line = [];
    cursor = 0;
    queue.push(encoder.encode(`${text}\n`));
    deliver();
  }

  function recall(index) {
    historyIndex = Math.max(0, Math.min(history.length, index));
    line = Array.from(history[historyIndex] ?? '');
    cursor = line.length;
  }

  // Applies one editing key to the line; true when the screen needs redrawing.
  function edit(action) {
    switch (action) {
      case 'left': cursor = Math.max(0, cursor - 1); return true;
      case 'right': cursor = Math.min(line.length, cursor + 1); return true;
      case 'home': cursor = 0; return true;
      case 'end': cursor = line.length; return true;
      case 'previous': if (historyIndex > 0) recall(historyIndex - 1); return true;
      case 'next': if (historyIndex < history.length) recall(historyIndex + 1); return true;
      case 'backspace': if (cursor > 0) line.splice(--cursor, 1); return true;
      case 'delete': line.splice(cursor, 1); return true;
      case 'killstart': line.splice(0, cursor); cursor = 0; return true;
      case 'killend': line.splice(cursor); return true;
      case 'killword': {
        let from = cursor;
        while (from > 0 && line[from - 1] === ' ') from -= 1;
        while (from > 0 && line[from - 1] !== ' ') from -= 1;
        line.splice(from, cursor - from);
        cursor = from;
        return true;
      }
      default: return false;
    }
  }

  // Handles what the keyboard or a paste sent: printable text is inserted, each line break
  // submits the line, the editing keys edit it.
  async function type(data) {
    if (!accepting) return;
    let dirty = false;
    let index = 0;
    while (index < data.length) {
      const code = data.codePointAt(index);
      if (code >= 0x20 && code !== 0x7f) {
        const character = String.fromCodePoint(code);
        index += character.length;
        if (line.length < MAX_LINE) {
          line.splice(cursor, 0, character);
          cursor += 1;
          dirty = true;
        }
        continue;
      }
      const sequence = EDIT_SEQUENCES.find((key) => data.startsWith(key, index));
      if (sequence) {
        index += sequence.length;
        const action = EDIT_KEYS.get(sequence);
        if (action === 'enter') {
          if (sequence === '\n' && data[index - 2] === '\r') continue;
          await submit();
          dirty = false;
        } else if (action === 'endofinput') {
          if (line.length === 0) {
            endOfInput = true;
            deliver();
          } else {
            dirty = edit('delete') || dirty;
          }
        } else {
          dirty = edit(action) || dirty;
        }
        continue;
      }
      if (code === 0x1b) {
        // An escape sequence the editor does not know: skipped whole.
        const unknown = /^\x1b(\[[0-9;?]*[ -\/]*[@-~]|O.|.)?/.exec(data.slice(index));
        index += unknown[0].length;
        continue;
      }
      // Other control characters (a tab among them) are not part of an answer.
      index += 1;
    }
    if (dirty) await redraw();
  }
  term.onData((data) => later(() => type(data)));

  return {
    term,
    focus: () => term.focus(),

    // The program's console input: up to maxBytes bytes typed so far, or the next line once
    // typed, or an empty array at end of input.
    read(maxBytes) {
      return new Promise((resolve) => {
        waiter = { maxBytes, resolve };
        deliver();
      });
    },

    // The program's console output, drawn above the line being typed, if any.
    write(bytes) {
      later(async () => {
        const shown = line.length > 0 && start;
        await hide();
        await draw(bytes);
        if (shown) await redraw();
      });
    },

    // A new program begins: a clear screen, nothing typed ahead.
    begin() {
      waits = 0;
      element.dataset.waits = '0';
      queue = [];
      endOfInput = false;
      waiter = null;
      accepting = true;
      line = [];
      cursor = 0;
      later(() => {
        if (start) start.marker.dispose();
        start = null;
        term.reset();
        setState('running');
      });
    },

    // The program has ended: typing no longer goes anywhere.
    end() {
      accepting = false;
      waiter = null;
      return later(() => setState('ended'));
    },

    // The text on the terminal as shown, wrapped rows joined, up to the cursor's row: what
    // the program printed and what was typed, as a terminal would keep it.
    text() {
      return later(() => {}).then(() => terminalText(term));
    },
  };
}

// The padding above and below element's content, in CSS pixels.
function verticalPadding(element) {
  const style = getComputedStyle(element);
  return parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
}

// The terminal's text: each row's characters up to its last written cell (a blank that was
// written counts, cells never written do not), rows that wrapped joined to the row before.
function terminalText(term) {
  const buffer = term.buffer.active;
  const last = buffer.baseY + buffer.cursorY;
  let text = '';
  for (let row = 0; row <= last; row += 1) {
    const bufferLine = buffer.getLine(row);
    if (!bufferLine) break;
    if (row > 0 && !bufferLine.isWrapped) text += '\n';
    const cells = [];
    for (let column = 0; column < term.cols; column += 1) {
      const cell = bufferLine.getCell(column);
      if (!cell || cell.getWidth() === 0) continue;
      cells.push(cell.getChars());
    }
    let end = cells.length;
    while (end > 0 && cells[end - 1] === '') end -= 1;
    text += cells.slice(0, end).map((chars) => chars || ' ').join('');
  }
  return text;
}

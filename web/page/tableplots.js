// The table's two plots, drawn on canvases as the rows come in (a slice of points at a time,
// never the whole table again until the plot is resized, and then a slice at a time too): the HR diagram, each modelled star a
// point of surface temperature against luminosity coloured by its mass, over the program's main
// sequence; and mass against luminosity, over the mass-luminosity laws the masses come from.
// Hovering a point names its row; clicking it asks for that star's report. The values are the
// engine's; the page only places them.

const INK = '#1d2329';
const GRID = '#ece8e0';
const MARGIN = { left: 64, right: 16, top: 12, bottom: 50 };
// Colours of the mass classes, lightest to heaviest, and the masses (Msun) that bound them.
const MASS_COLOURS = ['#8c2d04', '#cc4c02', '#ec7014', '#b8a000', '#41ab5d', '#1d91c0', '#225ea8', '#3f007d'];
const MASS_BOUNDS = [0.5, 0.8, 1.2, 2, 4, 8, 16];

const massClass = (mass) => {
  let k = 0;
  while (k < MASS_BOUNDS.length && mass >= MASS_BOUNDS[k]) k += 1;
  return k;
};

// A logarithmic axis from min to max over pixels [a, b].
function logAxis(min, max, a, b) {
  const l0 = Math.log10(min);
  const span = Math.log10(max) - l0;
  return (value) => a + ((Math.log10(value) - l0) / span) * (b - a);
}

const powerLabel = (power) => (power >= -2 && power <= 4 ? String(10 ** power).replace(/^0\./, '0.') : `1e${power}`);

// The most time the page's thread spends placing and drawing points before it hands the thread
// back (to the pointer, the progress, the workers' messages): a table's points are drawn a slice
// at a time, however many come at once or a resize asks to draw again.
const SLICE_MS = 8;

// Numbers that grow as points come, in one typed array (no object per point).
function growable(Type) {
  let values = new Type(1024);
  let length = 0;
  return {
    push(value) {
      if (length === values.length) {
        const larger = new Type(values.length * 2);
        larger.set(values);
        values = larger;
      }
      values[length] = value;
      length += 1;
    },
    at: (i) => values[i],
    get length() { return length; },
    clear() { length = 0; },
  };
}

// One plot: a canvas with its axes, the points of rows drawn in as they come, and a hover index.
// xOf(i) and yOf(i) give row i's place in the plot's units, massOf(i) its colour's mass.
function createPlot(figure, { title, xLabel, yLabel, x, y, xTicks, yTicks, background, xOf, yOf, massOf }) {
  const canvas = document.createElement('canvas');
  canvas.className = 'table-canvas';
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', title);
  figure.append(canvas);
  // The points drawn: their pixels and their row's index.
  const pxs = growable(Float32Array);
  const pys = growable(Float32Array);
  const rowsOf = growable(Uint32Array);
  let placed = 0;  // rows placed so far (drawn or outside the axes)
  let scaleX;
  let scaleY;
  let size = { width: 0, height: 0, ratio: 1 };
  let grid = new Map();
  const CELL = 8;

  const wanted = () => ({ width: Math.max(280, Math.min(900, figure.clientWidth || 600)), ratio: window.devicePixelRatio || 1 });
  // Whether the canvas's size or pixel ratio would change (a resize that leaves both, such as a
  // taller window, keeps what is drawn, and the points under the pointer).
  const resized = () => {
    const now = wanted();
    return now.width !== size.width || now.ratio !== size.ratio;
  };

  function layout() {
    const { width, ratio } = wanted();
    const height = Math.round(Math.min(420, Math.max(240, width * 0.6)));
    size = { width, height, ratio };
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    scaleX = logAxis(x.min, x.max, MARGIN.left, width - MARGIN.right);
    scaleY = logAxis(y.min, y.max, height - MARGIN.bottom, MARGIN.top);
  }

  function context() {
    const ctx = canvas.getContext('2d');
    ctx.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
    return ctx;
  }
  function drawFrame() {
    const ctx = context();
    const { width, height } = size;
    ctx.clearRect(0, 0, width, height);
    ctx.font = '12px system-ui, sans-serif';
    ctx.strokeStyle = GRID;
    ctx.fillStyle = INK;
    ctx.lineWidth = 1;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    for (const tick of xTicks) {
      const px = scaleX(tick.value);
      ctx.beginPath();
      ctx.moveTo(px, MARGIN.top);
      ctx.lineTo(px, height - MARGIN.bottom);
      ctx.stroke();
      tick.label.split('\n').forEach((line, i) => ctx.fillText(line, px, height - MARGIN.bottom + 4 + 13 * i));
    }
    ctx.textAlign = 'right';
    ctx.textBaseline = 'middle';
    for (const tick of yTicks) {
      const py = scaleY(tick.value);
      ctx.beginPath();
      ctx.moveTo(MARGIN.left, py);
      ctx.lineTo(width - MARGIN.right, py);
      ctx.stroke();
      ctx.fillText(tick.label, MARGIN.left - 6, py);
    }
    ctx.textAlign = 'center';
    ctx.textBaseline = 'bottom';
    ctx.fillText(xLabel, (MARGIN.left + width - MARGIN.right) / 2, height - 2);
    ctx.save();
    ctx.translate(14, (MARGIN.top + height - MARGIN.bottom) / 2);
    ctx.rotate(-Math.PI / 2);
    ctx.textBaseline = 'middle';
    ctx.fillText(yLabel, 0, 0);
    ctx.restore();
    ctx.strokeStyle = INK;
    ctx.strokeRect(MARGIN.left, MARGIN.top, width - MARGIN.left - MARGIN.right, height - MARGIN.top - MARGIN.bottom);
    ctx.save();
    ctx.beginPath();
    ctx.rect(MARGIN.left, MARGIN.top, width - MARGIN.left - MARGIN.right, height - MARGIN.top - MARGIN.bottom);
    ctx.clip();
    background?.(ctx, scaleX, scaleY);
    ctx.restore();
  }

  // Places and draws the rows from the one after the last placed up to `until` (exclusive),
  // or fewer if the slice's time runs out; answers whether it reached until.
  function drawUpTo(until, began) {
    const ctx = context();
    const right = size.width - MARGIN.right;
    const bottom = size.height - MARGIN.bottom;
    while (placed < until) {
      const to = Math.min(until, placed + 512);
      for (let i = placed; i < to; i += 1) {
        const px = scaleX(xOf(i));
        const py = scaleY(yOf(i));
        if (!(px >= MARGIN.left && px <= right && py >= MARGIN.top && py <= bottom)) continue;
        const key = Math.floor(px / CELL) * 4096 + Math.floor(py / CELL);
        let cell = grid.get(key);
        if (!cell) grid.set(key, (cell = []));
        cell.push(pxs.length);
        pxs.push(px);
        pys.push(py);
        rowsOf.push(i);
        const colour = MASS_COLOURS[massClass(massOf(i))];
        if (colour !== ctx.fillStyle) ctx.fillStyle = colour;
        ctx.fillRect(px - 1.5, py - 1.5, 3, 3);
      }
      placed = to;
      if (performance.now() - began > SLICE_MS) break;
    }
    return placed >= until;
  }

  function restart() {
    layout();
    drawFrame();
    pxs.clear();
    pys.clear();
    rowsOf.clear();
    grid = new Map();
    placed = 0;
  }

  // The index of the row of the point nearest to (px, py) within 6 pixels, or -1.
  function nearest(px, py) {
    let best = -1;
    let bestDistance = 36;
    const cx = Math.floor(px / CELL);
    const cy = Math.floor(py / CELL);
    for (let dx = -1; dx <= 1; dx += 1) {
      for (let dy = -1; dy <= 1; dy += 1) {
        for (const i of grid.get((cx + dx) * 4096 + cy + dy) ?? []) {
          const d = (pxs.at(i) - px) ** 2 + (pys.at(i) - py) ** 2;
          if (d <= bestDistance) {
            bestDistance = d;
            best = rowsOf.at(i);
          }
        }
      }
    }
    return best;
  }

  layout();
  drawFrame();
  return { canvas, drawUpTo, restart, resized, nearest, count: () => pxs.length };
}

// The table's plots in container: { add(modelled rows), redraw(), clear() }; onHover(row, x, y)
// and onClick(row) hear of the point under the pointer (row null when none).
export function createTablePlots(container, { mainSequence, laws, onHover, onClick }) {
  container.replaceChildren();
  // Every modelled row, in columns: line, start, end, temperature, luminosity, mass; and names.
  const store = { numbers: Array.from({ length: 6 }, () => growable(Float64Array)), names: [] };
  const rowAt = (i) => [...store.numbers.map((column) => column.at(i)), store.names[i]];
  const [, , , temperatureOf, luminosityOf, massOf] = store.numbers.map((column) => column.at);
  const figure = (id, title) => {
    const element = document.createElement('figure');
    element.className = 'plot table-plot';
    element.dataset.plot = id;
    const caption = document.createElement('figcaption');
    caption.textContent = title;
    element.append(caption);
    container.append(element);
    return element;
  };
  // The letters' temperatures: the hottest type of each letter in the program's own table.
  const letterTicks = [];
  for (const point of mainSequence) {
    const letter = point.type[0];
    if (!letterTicks.some((t) => t.label.startsWith(letter))) letterTicks.push({ value: point.temperature, label: `${point.type.split(' ')[0]}\n${point.temperature}` });
  }
  const decades = (min, max) => {
    const ticks = [];
    for (let p = Math.ceil(Math.log10(min)); p <= Math.floor(Math.log10(max)); p += 1) ticks.push({ value: 10 ** p, label: powerLabel(p) });
    return ticks;
  };
  const luminosity = { min: 1e-5, max: 1e7 };
  const lTicks = decades(luminosity.min, luminosity.max).filter((_, i) => i % 2 === 0);
  const hr = createPlot(figure('table-hr', 'HR diagram of the table: surface temperature against luminosity, coloured by mass'), {
    title: 'HR diagram of the table', xLabel: 'Surface temperature (K), spectral letters', yLabel: 'L (Lsun)',
    x: { min: 45000, max: 2200 }, y: luminosity, xTicks: letterTicks, yTicks: lTicks,
    xOf: temperatureOf, yOf: luminosityOf, massOf,
    background(ctx, sx, sy) {
      ctx.strokeStyle = '#9aa3ab';
      ctx.lineWidth = 6;
      ctx.globalAlpha = 0.5;
      ctx.beginPath();
      mainSequence.forEach((p, i) => (i === 0 ? ctx.moveTo(sx(p.temperature), sy(p.luminosity)) : ctx.lineTo(sx(p.temperature), sy(p.luminosity))));
      ctx.stroke();
      ctx.globalAlpha = 1;
    },
  });
  const mass = { min: 0.05, max: 200 };
  const ml = createPlot(figure('table-ml', 'Mass against luminosity, with the mass-luminosity laws L = M^k'), {
    title: 'Mass against luminosity', xLabel: 'M (Msun)', yLabel: 'L (Lsun)',
    x: mass, y: luminosity, xTicks: decades(mass.min, mass.max), yTicks: lTicks,
    xOf: massOf, yOf: luminosityOf, massOf,
    background(ctx, sx, sy) {
      // Each law is a straight line on these axes: L = M**k, from the lightest mass to the heaviest.
      ctx.lineWidth = 1.5;
      laws.forEach((k, i) => {
        ctx.strokeStyle = ['#9aa3ab', '#6b7680', '#1d2329'][i % 3];
        ctx.setLineDash(i === 2 ? [] : [5, 4]);
        ctx.beginPath();
        ctx.moveTo(sx(mass.min), sy(mass.min ** k));
        ctx.lineTo(sx(mass.max), sy(mass.max ** k));
        ctx.stroke();
      });
      ctx.setLineDash([]);
    },
  });
  const legend = document.createElement('p');
  legend.className = 'table-legend';
  legend.append('Mass (Msun): ');
  MASS_COLOURS.forEach((colour, k) => {
    const swatch = document.createElement('span');
    swatch.className = `swatch mass-${k}`;
    const low = k === 0 ? '' : MASS_BOUNDS[k - 1];
    const high = k === MASS_BOUNDS.length ? '' : MASS_BOUNDS[k];
    legend.append(swatch, `${low === '' ? `< ${high}` : high === '' ? `≥ ${low}` : `${low}–${high}`} `);
  });
  legend.append(` Laws: L = M^${laws.join(', M^')} (the last the model's).`);
  container.append(legend);

  for (const plot of [hr, ml]) {
    const at = (event) => {
      const box = plot.canvas.getBoundingClientRect();
      return plot.nearest(event.clientX - box.left, event.clientY - box.top);
    };
    plot.canvas.addEventListener('pointermove', (event) => {
      const hit = at(event);
      plot.canvas.style.cursor = hit >= 0 ? 'pointer' : 'default';
      onHover(hit >= 0 ? rowAt(hit) : null, event.clientX, event.clientY);
    });
    plot.canvas.addEventListener('pointerleave', () => onHover(null, 0, 0));
    plot.canvas.addEventListener('click', (event) => {
      const hit = at(event);
      if (hit >= 0) onClick(rowAt(hit));
    });
  }
  // Rows still to be drawn are drawn a slice at a time; flush() resolves once all are.
  let drawing = 0;
  let waiting = [];
  function drawSlice() {
    drawing = 0;
    const began = performance.now();
    const all = store.names.length;
    const done = hr.drawUpTo(all, began) && ml.drawUpTo(all, began);
    container.dataset.points = String(hr.count());
    if (!done) {
      drawing = setTimeout(drawSlice, 0);
      return;
    }
    for (const resolve of waiting.splice(0)) resolve();
  }
  const schedule = () => { if (!drawing) drawing = setTimeout(drawSlice, 0); };
  return {
    // rows: [line, start, end, temperature, luminosity, mass, name] as the engine gives them.
    add(rows) {
      for (const row of rows) {
        for (let k = 0; k < 6; k += 1) store.numbers[k].push(row[k]);
        store.names.push(row[6]);
      }
      schedule();
    },
    // Draws the plots again at their new size, if it changed.
    redraw() {
      if (!hr.resized() && !ml.resized()) return;
      hr.restart();
      ml.restart();
      schedule();
    },
    // Resolves once every row added is drawn.
    flush() {
      if (!drawing) return Promise.resolve();
      return new Promise((resolve) => { waiting.push(resolve); });
    },
  };
}

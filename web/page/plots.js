// The plots of a run, drawn with uPlot from the run's JSON: density, temperature and pressure
// against r/R as far as the structure table goes; each model's cumulative luminosity above its
// radiative, conductive and convective parts; the models on an HR diagram over the program's
// sample stars and its main sequence; and each progenitor's supernova light curve. Each plot
// saves as a PNG with its title, the star's name and its legend.
import uPlot from 'uplot';
import { download } from './download.js';
import { profileRows, hrPoint, lightCurve } from './record.js';

const COLOURS = ['#1b5e8c', '#b5452b', '#3d8b3d', '#8a5a9e', '#b08a1e'];
const INK = '#1d2329';
const GRID = '#ece8e0';
const WIDTH_MAX = 1000;
const HEIGHT = 320;

// A value a logarithmic axis can show, or a gap.
const positive = (value) => (typeof value === 'number' && value > 0 ? value : null);

const modelLabel = (model) => `Model ${model.model}: ${model.name}`;

// uPlot's aligned data: the x values of all series' points in ascending order (a point of its
// own for each, so that no two points of the same x overwrite each other), and each series'
// values at them, null where it has none.
function aligned(seriesPoints) {
  const all = seriesPoints.flatMap((points, series) => points.map(([x, y]) => ({ x, y, series })));
  all.sort((a, b) => a.x - b.x);
  const columns = seriesPoints.map(() => new Array(all.length).fill(null));
  all.forEach((point, i) => { columns[point.series][i] = point.y; });
  return [all.map((point) => point.x), ...columns];
}

// The ticks and grid lines of a logarithmic axis from min to max: over a few decades 1, 2 and 5
// of each (and 3 and 7 over less than two), over many only the powers of ten, so the grid stays
// light and every tick falls on a round value.
function logSplits(u, axisIndex, min, max) {
  const decades = Math.log10(max / min);
  const kept = decades < 2 ? [1, 2, 3, 5, 7] : decades < 4 ? [1, 2, 5] : [1];
  const every = decades > 12 ? Math.ceil(decades / 8) : 1;
  const splits = [];
  for (let power = Math.floor(Math.log10(min)); power <= Math.ceil(Math.log10(max)); power += 1) {
    if (power % every !== 0) continue;
    for (const mantissa of kept) {
      const value = Number(`${mantissa}e${power}`);
      if (value >= min * (1 - 1e-9) && value <= max * (1 + 1e-9)) splits.push(value);
    }
  }
  return splits;
}

// A tick of a logarithmic axis: thousands grouped between 0.001 and a million, else 2e+7.
function logValue(value) {
  if (value >= 1e-3 && value < 1e6) return value.toLocaleString('en-US', { maximumSignificantDigits: 3 });
  const power = Math.floor(Math.log10(value) + 1e-9);
  return `${Math.round(value / 10 ** power)}e${power}`;
}

function plotWidth(container) {
  return Math.max(300, Math.min(WIDTH_MAX, (container.clientWidth || WIDTH_MAX) - 20));
}

function axis(label, scale, log, extra = {}) {
  const options = {
    scale, label, stroke: INK, size: scale === 'y' ? 84 : 50,
    grid: { stroke: GRID, width: 1 }, ticks: { stroke: GRID, width: 1 },
  };
  if (log) {
    options.splits = logSplits;
    // Every split is a labelled one: uPlot's own filter would keep the powers of ten only.
    options.filter = (u, splits) => splits;
    options.values = (u, splits) => splits.map((value) => (value === null ? '' : logValue(value)));
  }
  return { ...options, ...extra };
}

// The saved picture: the title and the stars' names above the plot, its legend below, on white.
function pictureOf(plot, title, subtitle, series) {
  const source = plot.ctx.canvas;
  const ratio = source.width / plot.width;
  const pad = 12 * ratio;
  const line = 20 * ratio;
  const canvas = document.createElement('canvas');
  canvas.width = source.width + 2 * pad;
  canvas.height = source.height + 2 * pad + 2 * line + series.length * line;
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = INK;
  ctx.textBaseline = 'middle';
  ctx.font = `bold ${15 * ratio}px system-ui, sans-serif`;
  ctx.fillText(title, pad, pad + line / 2);
  ctx.font = `${13 * ratio}px system-ui, sans-serif`;
  ctx.fillText(subtitle, pad, pad + line * 1.5);
  const top = pad + 2 * line;
  ctx.drawImage(source, pad, top);
  series.forEach((s, i) => {
    const y = top + source.height + line * (i + 0.5);
    ctx.fillStyle = s.colour;
    ctx.fillRect(pad, y - 5 * ratio, 24 * ratio, 10 * ratio);
    ctx.fillStyle = INK;
    ctx.fillText(s.label, pad + 32 * ratio, y);
  });
  return canvas;
}

// One plot in its own figure with a caption, an optional note, a PNG button, and the data
// attributes that say what was drawn (its series' labels and the number of points of each).
// Each series is { label, colour, line (default true), points, size, width, dash }.
function figure(parent, { id, title, note, names, xLabel, yLabel, series, data, xScale = {},
  yScale = {}, xLog = false, yLog = false, hooks = {}, labels = [], xTicks = null }) {
  const box = document.createElement('figure');
  box.className = 'plot';
  box.dataset.plot = id;
  box.dataset.series = JSON.stringify(series.map((s) => s.label));
  box.dataset.points = JSON.stringify(data.slice(1).map((column) => column.filter((v) => v !== null).length));
  const caption = document.createElement('figcaption');
  caption.textContent = title;
  box.append(caption);
  if (note) {
    const noteElement = document.createElement('p');
    noteElement.className = 'plot-note';
    noteElement.textContent = note;
    box.append(noteElement);
  }
  const chart = document.createElement('div');
  const save = document.createElement('button');
  save.type = 'button';
  save.textContent = 'Save as PNG';
  box.append(chart, save);
  parent.append(box);
  const coloured = series.map((s, i) => ({ ...s, colour: s.colour ?? COLOURS[i % COLOURS.length] }));
  const plot = new uPlot({
    width: plotWidth(parent),
    height: HEIGHT,
    scales: { x: { time: false, ...(xLog ? { distr: 3 } : {}), ...xScale }, y: { ...(yLog ? { distr: 3 } : {}), ...yScale } },
    axes: [axis(xLabel, 'x', xLog, xTicks?.length ? {
      splits: () => xTicks.map((t) => t.value),
      filter: (u, splits) => splits,
      // The type and its temperature below it where the neighbouring ticks leave room for them;
      // the type alone, or the letter alone, where they are closer (a narrow plot).
      values: (u) => staggered(tickTexts(u, xTicks)).map((t) => t.text),
      size: 58,
    } : {}), axis(yLabel, 'y', yLog)],
    series: [
      { label: xLabel },
      ...coloured.map((s) => ({
        label: s.label,
        stroke: s.colour,
        width: s.width ?? 2,
        dash: s.dash,
        spanGaps: true,
        ...(s.line === false ? { paths: () => null } : {}),
        points: s.points
          ? { show: true, size: s.size ?? 8, fill: s.colour, stroke: s.colour }
          : { show: s.line === false },
      })),
    ],
    // The legend names the series; it does not follow the pointer (no "--" until hovered).
    legend: { live: false },
    hooks: { ...hooks, draw: [...(hooks.draw ?? []), (u) => describe(u)] },
  }, data, chart);
  // What was drawn, for the reader's tools and the tests, after each drawing: each axis's range,
  // direction and tick texts, and the names written beside points.
  const describe = (u) => {
    box.dataset.xRange = JSON.stringify([u.scales.x.min, u.scales.x.max]);
    box.dataset.yRange = JSON.stringify([u.scales.y.min, u.scales.y.max]);
    box.dataset.xDirection = String(u.scales.x.dir ?? 1);
    box.dataset.xTicks = JSON.stringify(ticksShown(u, 0));
    box.dataset.yTicks = JSON.stringify(ticksShown(u, 1));
    box.dataset.labels = JSON.stringify(labels.map((l) => l.text));
    if (xTicks?.length) box.dataset.xTickBoxes = JSON.stringify(staggered(tickTexts(u, xTicks)));
    // Where the names were written and the plotting area they keep inside, in CSS pixels of
    // the canvas, for the reader's tools and the tests (none may cross another or an axis).
    box.dataset.labelBoxes = JSON.stringify(labels.filter((l) => l.box).map((l) => ({ text: l.text, ...l.box })));
    box.dataset.unplaced = JSON.stringify(labels.filter((l) => l.shown === false).map((l) => l.text));
    const r = u.ctx.canvas.width / u.width;
    box.dataset.plotArea = JSON.stringify({ left: u.bbox.left / r, top: u.bbox.top / r,
      right: (u.bbox.left + u.bbox.width) / r, bottom: (u.bbox.top + u.bbox.height) / r });
  };
  describe(plot);
  save.addEventListener('click', () => {
    const subtitle = names.length > 1 ? `Stars: ${names.join(', ')}` : `Star: ${names[0]}`;
    const picture = pictureOf(plot, title, subtitle, coloured);
    const stem = names.join('-').replace(/[^A-Za-z0-9_.-]+/g, '_');
    picture.toBlob((blob) => download(`quelmar-${id}-${stem}.png`, blob, 'image/png'), 'image/png');
  });
  return plot;
}

// The texts of the letter ticks of plot u and their boxes in CSS pixels of the canvas: each
// tick the fullest of type and temperature, type, or letter that stays within half the gap to
// each neighbouring tick, less 2 pixels, so that no two texts meet.
function tickTexts(u, ticks) {
  const ctx = document.createElement('canvas').getContext('2d');
  ctx.font = '12px system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", sans-serif';
  const width = (text) => Math.max(...text.split('\n').map((line) => ctx.measureText(line).width));
  const places = ticks.map((t) => u.valToPos(t.value, 'x') + u.bbox.left / (u.ctx.canvas.width / u.width));
  return ticks.map((t, i) => {
    const room = Math.min(
      i > 0 ? Math.abs(places[i] - places[i - 1]) / 2 - 2 : Infinity,
      i < ticks.length - 1 ? Math.abs(places[i + 1] - places[i]) / 2 - 2 : Infinity,
    );
    const text = [t.label, t.type, t.letter].find((candidate) => width(candidate) / 2 <= room) ?? t.letter;
    const half = width(text) / 2;
    return { text, left: places[i] - half, right: places[i] + half, row: 0 };
  });
}

// Tick texts that would still meet (letters closer than their widths, on a phone) go a row
// lower, every other one, so that each letter is read.
function staggered(ticks) {
  for (let i = 1; i < ticks.length; i += 1) {
    const before = ticks[i - 1];
    if (before.row === 0 && ticks[i].left < before.right + 2) {
      ticks[i] = { ...ticks[i], text: `\n${ticks[i].text}`, row: 1 };
    }
  }
  return ticks;
}

// The tick texts that axis index of plot shows.
function ticksShown(plot, index) {
  const texts = plot.axes[index]._values ?? [];
  return texts.filter((text) => text !== '' && text !== null).map(String);
}

// Names written beside points of the plot: labels as [{ x, y, text, bold, colour }], the
// models' first. Each is put at the first place around its point where its box crosses no name
// already written, no model's marker and no edge of the plotting area (so never an axis or its
// ticks); a name with no such place is left out of the plot and listed under it (l.shown false).
// Each label gets its box in CSS pixels of the canvas (l.box), or none.
function labelsHook(labels, onUnplaced = () => {}) {
  return (u) => {
    const { ctx } = u;
    const ratio = u.ctx.canvas.width / u.width;
    const area = { left: u.bbox.left, top: u.bbox.top, right: u.bbox.left + u.bbox.width, bottom: u.bbox.top + u.bbox.height };
    const taken = [];
    const crosses = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const at = (label) => (label.x === null || label.y === null ? null
      : { x: u.valToPos(label.x, 'x', true), y: u.valToPos(label.y, 'y', true) });
    // The models' markers (13 CSS pixels) are kept clear of names.
    for (const label of labels) {
      const p = label.bold ? at(label) : null;
      if (p) taken.push({ left: p.x - 7 * ratio, right: p.x + 7 * ratio, top: p.y - 7 * ratio, bottom: p.y + 7 * ratio, marker: true });
    }
    ctx.save();
    ctx.textBaseline = 'middle';
    const unplaced = [];
    for (const label of labels) {
      label.box = null;
      label.shown = undefined;
      const p = at(label);
      if (!p || !(p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom)) continue;
      ctx.font = `${label.bold ? 'bold ' : ''}${(label.bold ? 12 : 10.5) * ratio}px system-ui, sans-serif`;
      const width = ctx.measureText(label.text).width;
      const height = (label.bold ? 15 : 13) * ratio;
      const gap = 7 * ratio;
      // Right of the point, left of it, then above and below, then farther out.
      const candidates = [];
      for (const reach of [1, 2.2, 3.6]) {
        for (const dy of [0, -1, 1, -2, 2]) {
          const cy = p.y + dy * height * (reach > 1 ? 1 : 0.8);
          candidates.push({ left: p.x + gap * reach, cy }, { left: p.x - gap * reach - width, cy });
        }
        candidates.push({ left: p.x - width / 2, cy: p.y - gap * reach - height / 2 }, { left: p.x - width / 2, cy: p.y + gap * reach + height / 2 });
      }
      const own = (c) => ({ left: c.left, right: c.left + width, top: c.cy - height / 2, bottom: c.cy + height / 2 });
      const fits = (b) => b.left >= area.left + ratio && b.right <= area.right - ratio && b.top >= area.top + ratio && b.bottom <= area.bottom - ratio &&
        !taken.some((t) => crosses(t, b) && !(t.marker && Math.abs(t.left + 7 * ratio - p.x) < 0.5 && Math.abs(t.top + 7 * ratio - p.y) < 0.5));
      const place = candidates.map(own).find(fits);
      if (!place) {
        label.shown = false;
        unplaced.push(label.text);
        continue;
      }
      taken.push(place);
      label.box = { left: place.left / ratio, top: place.top / ratio, right: place.right / ratio, bottom: place.bottom / ratio };
      ctx.fillStyle = label.bold ? label.colour : '#4a4a44';
      ctx.textAlign = 'left';
      ctx.fillText(label.text, place.left, (place.top + place.bottom) / 2);
    }
    ctx.restore();
    onUnplaced(unplaced);
  };
}

// A dashed vertical line at x, with a word above it, drawn over the plot.
function markerHook(x, text) {
  return (u) => {
    const { ctx } = u;
    const ratio = u.ctx.canvas.width / u.width;
    const left = u.valToPos(x, 'x', true);
    ctx.save();
    ctx.strokeStyle = '#8d877b';
    ctx.setLineDash([4 * ratio, 4 * ratio]);
    ctx.lineWidth = ratio;
    ctx.beginPath();
    ctx.moveTo(left, u.bbox.top);
    ctx.lineTo(left, u.bbox.top + u.bbox.height);
    ctx.stroke();
    ctx.fillStyle = '#5b636b';
    ctx.font = `${10.5 * ratio}px system-ui, sans-serif`;
    ctx.textAlign = 'right';
    ctx.textBaseline = 'top';
    ctx.fillText(text, left - 4 * ratio, u.bbox.top + 4 * ratio);
    ctx.restore();
  };
}

// Stars grouped by their place on the HR diagram, in the order they come.
function groupedByPlace(stars) {
  const groups = new Map();
  for (const star of stars) {
    const place = `${star.temperature} ${star.luminosity}`;
    if (!groups.has(place)) groups.set(place, []);
    groups.get(place).push(star);
  }
  return [...groups.values()];
}

// The range of a logarithmic axis over values, widened by factor on each side.
function logRange(values, factor) {
  const shown = values.filter((v) => typeof v === 'number' && v > 0);
  if (shown.length === 0) return {};
  return { range: [Math.min(...shown) / factor, Math.max(...shown) * factor] };
}

// Draws the plots of runJson (the run's JSON document) into container; samples are the
// program's sample stars as modelled ({ name, temperature, luminosity }) and mainSequence its
// main sequence ({ type, temperature, luminosity }), for the HR diagram.
export function drawPlots(container, runJson, samples = [], mainSequence = []) {
  container.replaceChildren();
  const models = runJson.models;
  const names = models.map((m) => m.name);
  const profiles = models.map(profileRows);
  const ends = profiles.map((rows) => rows[rows.length - 1]?.rR);
  const lastEnd = Math.max(...ends.filter((v) => typeof v === 'number'));
  // One end for all the models when they share it, else each model's.
  const endTexts = ends.map((e) => e?.toFixed(3));
  const endsSaid = endTexts.every((e) => e === endTexts[0]) ? endTexts[0]
    : models.map((m, i) => `${endTexts[i]} (Model ${m.model})`).join(', ');
  const endNote = `The structure table ends at r/R = ${endsSaid}` +
    ' (its last row, the edge of the tabulated solution); the curves stop there, short of the surface at r/R = 1.';
  for (const [id, key, title, unit] of [
    ['density', 'density', 'Density against r/R', 'density (kg/m³)'],
    ['temperature', 'temperature', 'Temperature against r/R', 'temperature (K)'],
    ['pressure', 'pressure', 'Pressure against r/R', 'pressure (Pa)'],
  ]) {
    figure(container, {
      id, title, note: endNote, names, xLabel: 'r/R', yLabel: unit, yLog: true,
      xScale: { range: [0, 1] },
      series: models.map((m) => ({ label: modelLabel(m) })),
      data: aligned(profiles.map((rows) => rows.map((row) => [row.rR, positive(row[key])]))),
      hooks: { draw: [markerHook(lastEnd, 'end of the table')] },
    });
  }
  // Each model's observed luminosity (from its magnitude and distance), marked on its plot.
  const observed = models.map((m) => hrPoint(m).luminosity);
  models.forEach((model, index) => {
    const rows = profiles[index].filter((row) => typeof row.luminosity === 'number');
    // The parts first and the total last, wider and dark, so that it stays visible above them
    // where convection carries all of it.
    figure(container, {
      id: `luminosity-${model.model}`,
      title: `Cumulative luminosity and its transport, ${modelLabel(model)}`,
      note: `The table's luminosity columns end at r/R = ${rows[rows.length - 1]?.rR.toFixed(3)}, the table at r/R = ${ends[index]?.toFixed(3)}. ` +
        'The total is drawn over its parts: where one part carries all of it, the two lines coincide. ' +
        'The convective part is the total less the radiative and conductive parts: where it is negative, the temperature gradient would carry more by radiation than fusion has made inside that radius.',
      names: [model.name], xLabel: 'r/R', yLabel: 'luminosity (Lsun)', xScale: { range: [0, 1] },
      series: [
        { label: 'radiative', colour: '#b5452b', width: 2 },
        { label: 'conductive', colour: '#3d8b3d', width: 2 },
        { label: 'convective', colour: '#c9a227', width: 5 },
        { label: 'L, fusion (screened Chiu pp), the total', colour: INK, width: 2, dash: [6, 4] },
        { label: `observed L, ${observed[index]} Lsun`, colour: '#8d877b', width: 1.5, dash: [2, 3] },
      ],
      data: [rows.map((r) => r.rR), rows.map((r) => r.radiative), rows.map((r) => r.conductive),
        rows.map((r) => r.convective), rows.map((r) => r.luminosity), rows.map(() => observed[index])],
    });
  });
  const stars = models.map(hrPoint);
  // The temperature axis spans the spectral letters O to M (about 40,000 K to 2,500 K) and every
  // star shown; its ticks are the letters at the hottest temperature of each in the program's own
  // table (the engine's main sequence).
  const shownT = [45000, 2200, ...samples.map((s) => s.temperature), ...stars.map((s) => s.temperature)];
  const shownL = [...samples.map((s) => s.luminosity), ...stars.map((s) => s.luminosity), ...mainSequence.map((p) => p.luminosity)];
  const letterTicks = [];
  for (const point of mainSequence) {
    const letter = point.type[0];
    const type = point.type.split(' ')[0];
    if (!letterTicks.some((t) => t.letter === letter)) letterTicks.push({ letter, type, value: point.temperature, label: `${type}\n${point.temperature}` });
  }
  const labels = [
    // A sample star that is also a model is named once, as the model; stars at one place are
    // named together. The models' names are placed first.
    ...models.map((m, i) => ({ x: stars[i].temperature, y: positive(stars[i].luminosity), text: modelLabel(m), bold: true, colour: COLOURS[(i + 1) % COLOURS.length] })),
    ...groupedByPlace(samples.filter((s) => !names.includes(s.name)))
      .map((group) => ({ x: group[0].temperature, y: positive(group[0].luminosity), text: group.map((s) => s.name).join(', ') })),
  ];
  const unplacedNote = document.createElement('p');
  unplacedNote.className = 'plot-note';
  unplacedNote.hidden = true;
  const hrPlot = figure(container, {
    id: 'hr', title: 'HR diagram: the models over the sample stars and the main sequence',
    note: 'Temperature falls to the right. The main sequence: where a Population I star of structure n = 3 makes by fusion (pp chain and CNO cycle) just the luminosity it shines with, for each type of the spectral table.',
    names, xLabel: 'surface temperature (K)', yLabel: 'luminosity (Lsun)', xLog: true, yLog: true,
    xScale: { dir: -1, ...logRange(shownT, 1) }, yScale: logRange(shownL, 4),
    xTicks: letterTicks,
    series: [
      { label: 'main sequence (this program)', colour: '#9fb7c9', width: 3 },
      { label: 'sample stars', colour: '#7a746a', line: false, points: true, size: 7 },
      ...models.map((m, i) => ({ label: modelLabel(m), colour: COLOURS[(i + 1) % COLOURS.length], line: false, points: true, size: 13 })),
    ],
    data: aligned([
      mainSequence.map((p) => [p.temperature, positive(p.luminosity)]),
      samples.map((s) => [s.temperature, positive(s.luminosity)]),
      ...stars.map((s) => [[s.temperature, positive(s.luminosity)]]),
    ]),
    hooks: {
      draw: [labelsHook(labels, (unplaced) => {
        unplacedNote.hidden = unplaced.length === 0;
        unplacedNote.textContent = `Not named on the plot for want of room: ${unplaced.join('; ')}.`;
      })],
    },
    labels,
  });
  hrPlot.root.closest('figure').append(unplacedNote);
  for (const model of models) {
    const curve = lightCurve(model);
    if (!curve) continue;
    figure(container, {
      id: `lightcurve-${model.model}`,
      title: `Supernova light curve, ${modelLabel(model)}`, names: [model.name],
      xLabel: 'days after the explosion', yLabel: 'luminosity (Lsun)', yLog: true,
      series: [{ label: 'luminosity' }],
      data: [curve.map((p) => p.day), curve.map((p) => positive(p.luminosity))],
    });
  }
}

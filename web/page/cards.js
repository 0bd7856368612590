// The star form's results: a card for each model of the run, with its luminosity, mass,
// radius, surface and central temperature, lifetime and diagnosis, and a flag when the
// molecular-weight fit could not reach the observed luminosity. Every number is the engine's
// record (run.json), only formatted here.
import { modelSummary } from './record.js';

// A fit whose best trial stays more than this fraction below the observed luminosity (by the
// engine's own ratio of the two) is flagged as short.
const SHORT_FIT_RATIO = 0.99;

// The diagnosis codes of the record in plain words, before the program's own paragraph.
const DIAGNOSES = {
  overluminous: 'Brighter than this structure can make it: the model is not dense enough at the centre, a higher n may fit.',
  underluminous: 'Fainter than this structure makes it: the model is too dense at the centre, a lower n may fit.',
  white_dwarf: 'A white dwarf: the centre is relativistically degenerate.',
  white_dwarf_underluminous: 'A white dwarf: the centre is relativistically degenerate, which is why it seems too faint for the pp chain.',
};

const SUPERSCRIPTS = { '-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };

// A number of the record for reading: four significant digits below a thousand, whole numbers
// with thousands grouped up to a million, powers of ten beyond; the exact value stays in the
// element's data-value.
export function formatNumber(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return String(value);
  const magnitude = Math.abs(value);
  if (magnitude !== 0 && (magnitude >= 1e6 || magnitude < 1e-3)) {
    const [mantissa, power] = value.toExponential(3).split('e');
    const superscript = [...String(Number(power))].map((ch) => SUPERSCRIPTS[ch]).join('');
    return `${mantissa} × 10${superscript}`;
  }
  // Whole numbers from a thousand on, so that a table's temperature (10265 K) shows as it is.
  if (magnitude >= 1000) return Math.round(value).toLocaleString('en-US');
  return Number(value.toPrecision(4)).toLocaleString('en-US', { maximumSignificantDigits: 4 });
}

function element(name, className, text) {
  const made = document.createElement(name);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// One row of a card: what, the formatted number and its unit; the number's element names its
// key and holds the record's value exactly.
function row(list, key, label, value, unit) {
  list.append(element('dt', '', label));
  const cell = element('dd');
  const number = element('span', 'number', formatNumber(value));
  number.dataset.key = key;
  number.dataset.value = String(value);
  cell.append(number, unit ? ` ${unit}` : '');
  list.append(cell);
}

// Whether a fitted model's best trial stayed short of the observed luminosity.
export function fitFellShort(summary) {
  return summary.fitted === true && summary.fitBelowObserved === true &&
    typeof summary.fitRatio === 'number' && summary.fitRatio < SHORT_FIT_RATIO;
}

// Shows a card for each model of runJson in container.
export function showCards(container, runJson) {
  const cards = runJson.models.map((model) => {
    const s = modelSummary(model);
    const card = element('article', 'result-card');
    card.dataset.model = String(s.model);
    card.append(element('h3', '', `Model ${s.model}: ${s.name}`));
    const list = element('dl');
    row(list, 'luminosityLsun', 'Luminosity L', s.luminosityLsun, 'Lsun');
    row(list, 'massMsun', 'Mass M', s.massMsun, 'Msun');
    row(list, 'radiusRsun', 'Radius R', s.radiusRsun, 'Rsun');
    row(list, 'surfaceTemperatureK', 'Surface temperature', s.surfaceTemperatureK, 'K');
    row(list, 'centralTemperatureK', 'Central temperature', s.centralTemperatureK, 'K');
    row(list, 'lifetimeYr', 'Main-sequence lifetime', s.lifetimeYr, 'years');
    card.append(list);
    if (fitFellShort(s)) {
      const flag = element('p', 'short-fit');
      flag.setAttribute('role', 'note');
      const best = element('span', 'number', formatNumber(s.fitLuminosityLsun));
      Object.assign(best.dataset, { key: 'fitLuminosityLsun', value: String(s.fitLuminosityLsun) });
      const observed = element('span', 'number', formatNumber(s.luminosityLsun));
      Object.assign(observed.dataset, { key: 'luminosityLsun', value: String(s.luminosityLsun) });
      const short = element('span', 'number', formatNumber(s.fitLeastErrorLsun));
      Object.assign(short.dataset, { key: 'fitLeastErrorLsun', value: String(s.fitLeastErrorLsun) });
      flag.append('The molecular-weight fit fell short: its best trial makes ', best,
        ' Lsun by the pp chain of the ', observed, ' Lsun observed, ', short, ' Lsun too little.');
      card.append(flag);
    }
    const diagnosis = element('div', 'diagnosis');
    diagnosis.append(element('p', 'diagnosis-words', DIAGNOSES[s.diagnosisCode] ?? ''),
      element('p', 'diagnosis-text', s.diagnosisText));
    card.append(diagnosis);
    return card;
  });
  container.replaceChildren(...cards);
  container.hidden = cards.length === 0;
}

// The star form: up to three models of one run, each chosen from the program's sample stars or
// typed in. The form writes its models as a star file and the engine checks it by the star
// file's rules, which are the dialogue's own; each refusal is shown beside its field, in the
// engine's words. Run models the checked stars as one run, as the dialogue would.
import { modelStars, CHECK_ONLY, ONE_RUN } from './engine.js';

const MAX_MODELS = 3;
const FORM_FILE = 'star form';

const DISTANCE_UNITS = [
  ['light-years', 'light-years'],
  ['parsecs', 'parsecs'],
  ['parallax', 'parallax in arc-seconds'],
  ['au', 'astronomical units'],
];
const LETTERS = ['O', 'B', 'A', 'F', 'G', 'K', 'M'];
const CLASSES = [
  ['V', 'V, dwarf (or unknown)'], ['I', 'I, supergiant'], ['Ia', 'Ia'], ['Iab', 'Iab'],
  ['Ib', 'Ib'], ['II', 'II, bright giant'], ['III', 'III, giant'], ['IV', 'IV, subgiant'],
  ['ZAMS', 'ZAMS, zero-age main sequence'], ['VI', 'VI, subdwarf'], ['VII', 'VII, white dwarf'],
];
const STRUCTURES = [
  ['3', 'n = 3, Eddington standard model'],
  ['1.5', 'n = 1.5, light stars, convective'],
  ['3.5', 'n = 3.5, denser core'],
];
const CHEMISTRIES = [
  ['population I', 'Population I'],
  ['helium-rich', 'Helium-rich'],
  ['custom', 'Your own X, Y and CNO'],
  ['metals', 'Fit mu to the luminosity, Z as metals'],
  ['iron', 'Fit mu to the luminosity, Z as iron'],
  ['U-238', 'Fit mu to the luminosity, Z as U-238'],
];
// The fields of a model, in the order the form shows them; the chemistry's own numbers appear
// as its choice needs them.
const FIELDS = ['name', 'unit', 'distance', 'magnitude', 'letter', 'subtype', 'class', 'structure',
  'chemistry', 'x', 'y', 'cno', 'z'];

// A TOML basic string holding text exactly.
function tomlString(text) {
  return `"${[...text].map((ch) => {
    const code = ch.codePointAt(0);
    if (ch === '"' || ch === '\\') return `\\${ch}`;
    if (code < 0x20 || code === 0x7f) return `\\u${code.toString(16).padStart(4, '0')}`;
    return ch;
  }).join('')}"`;
}

// A number as the user typed it, on one line; the engine says what is wrong with it.
const rawNumber = (text) => text.replace(/[\r\n]/g, ' ').trim();

// The star file of the models, and for each of its lines what it holds: the model and the
// fields whose text begins at which column, so that an error's line and column name a field.
export function starFileOf(models) {
  const lines = [];
  const owners = [];
  const add = (model, parts) => {
    let text = '';
    const segments = [];
    for (const [field, part] of parts) {
      segments.push({ field, column: text.length + 1 });
      text += part;
    }
    lines.push(text);
    owners.push({ model, segments });
  };
  models.forEach((m, index) => {
    add(index, [[null, '[[star]]']]);
    add(index, [['name', `name = ${tomlString(m.name)}`]]);
    add(index, [['unit', `distance = { ${m.unit} = `], ['distance', rawNumber(m.distance)],
      ['distance', ' }']]);
    add(index, [['magnitude', 'magnitude = '], ['magnitude', rawNumber(m.magnitude)]]);
    add(index, [['subtype', `type = ${tomlString(`${m.letter}${m.subtype.trim()} ${m.class}`)}`]]);
    add(index, [['structure', `structure = ${m.structure}`]]);
    if (m.chemistry === 'custom') {
      add(index, [['chemistry', 'chemistry = { '], ['x', `X = ${rawNumber(m.x)}`],
        ['y', `, Y = ${rawNumber(m.y)}`], ['cno', `, CNO = ${rawNumber(m.cno)}`],
        ['chemistry', ' }']]);
    } else if (['metals', 'iron', 'U-238'].includes(m.chemistry)) {
      add(index, [['chemistry', `chemistry = { fit = ${tomlString(m.chemistry)}, `],
        ['z', `Z = ${rawNumber(m.z)}`], ['chemistry', ' }']]);
    } else {
      add(index, [['chemistry', `chemistry = ${tomlString(m.chemistry)}`]]);
    }
  });
  return { text: `${lines.join('\n')}\n`, owners };
}

// The model and field an error of the form's star file is about (field null: the model as a
// whole).
function fieldOf(error, owners) {
  const owner = owners[error.line - 1];
  if (!owner) return { model: 0, field: null };
  let field = owner.segments[0].field;
  for (const segment of owner.segments) {
    if (segment.column <= error.column) field = segment.field;
  }
  return { model: owner.model, field };
}

// The refusals of the models' fields, which the form shows beside each, in the engine's words.
// Blank fields are told here: a star file without the value has no line to point at.
export async function checkModels(models) {
  const refusals = models.map(() => ({}));
  const blanks = { distance: 'distance', magnitude: 'magnitude', subtype: 'subtype', name: 'name' };
  models.forEach((m, index) => {
    for (const [field, what] of Object.entries(blanks)) {
      if (!m[field].trim()) refusals[index][field] = `Enter the ${what}.`;
    }
    const chemistryFields = m.chemistry === 'custom' ? ['x', 'y', 'cno']
      : ['metals', 'iron', 'U-238'].includes(m.chemistry) ? ['z'] : [];
    for (const field of chemistryFields) {
      if (!m[field].trim()) refusals[index][field] = `Enter ${field === 'cno' ? 'CNO' : field.toUpperCase()}.`;
    }
  });
  if (refusals.some((r) => Object.keys(r).length > 0)) return refusals;
  const { text, owners } = starFileOf(models);
  const { errors } = await modelStars(text, FORM_FILE, CHECK_ONLY);
  for (const error of errors) {
    const { model, field } = fieldOf(error, owners);
    const key = field ?? 'model';
    const said = refusals[model][key];
    refusals[model][key] = said ? `${said} ${error.message}.` : `${error.message}.`;
  }
  return refusals;
}

// Builds an element with text content only: nothing the user typed is ever parsed as HTML.
function element(name, attributes = {}, text = '') {
  const made = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text) made.textContent = text;
  return made;
}

function select(options) {
  const made = element('select');
  for (const [value, label] of options) made.append(element('option', { value }, label));
  return made;
}

// The form's values for a sample star of the program's tables (a star file's [[star]] table).
export function sampleValues(star) {
  const [unit, distance] = Object.entries(star.distance ?? {})[0] ?? ['light-years', ''];
  const type = /^([OBAFGKM])([0-9.]*)\s*(.*)$/.exec(star.type ?? '') ?? [null, 'G', '', 'V'];
  const chemistry = star.chemistry ?? 'population I';
  const values = {
    name: star.name ?? '', unit, distance: String(distance), magnitude: String(star.magnitude ?? ''),
    letter: type[1], subtype: type[2], class: type[3] || 'V', structure: String(star.structure ?? 3),
    chemistry: 'population I', x: '', y: '', cno: '', z: '',
  };
  if (typeof chemistry === 'string') {
    values.chemistry = chemistry;
  } else if (chemistry.fit) {
    values.chemistry = chemistry.fit;
    values.z = String(chemistry.Z);
  } else {
    values.chemistry = 'custom';
    values.x = String(chemistry.X);
    values.y = String(chemistry.Y);
    values.cno = String(chemistry.CNO);
  }
  return values;
}

// Wires the form in container: samples lists the sample stars ({ label, star }), onRun(result)
// receives what a run of the form's models gave.
export function setUpForm({ container, addButton, runButton, status, samples, onRun }) {
  const cards = [];
  let checking = 0;

  function readCard(card) {
    const values = {};
    for (const field of FIELDS) values[field] = card.inputs[field].value;
    return values;
  }

  function showChemistryFields(card) {
    const chemistry = card.inputs.chemistry.value;
    for (const field of ['x', 'y', 'cno']) card.rows[field].hidden = chemistry !== 'custom';
    card.rows.z.hidden = !['metals', 'iron', 'U-238'].includes(chemistry);
  }

  function fill(card, values) {
    for (const field of FIELDS) {
      if (values[field] !== undefined) card.inputs[field].value = values[field];
    }
    showChemistryFields(card);
  }

  // A refusal that appears or disappears moves what lies below it; while a pointer is pressed
  // (between a button's mouse-down and mouse-up) the change waits, so the click lands where
  // it began.
  let pressed = false;
  let pending = null;
  document.addEventListener('pointerdown', () => { pressed = true; }, true);
  const release = () => {
    if (!pressed) return;
    pressed = false;
    if (pending) {
      const waiting = pending;
      pending = null;
      showRefusals(waiting);
    }
  };
  // After the click that the release makes, which the browser sends in the same task.
  document.addEventListener('pointerup', () => setTimeout(release, 0), true);
  document.addEventListener('pointercancel', release, true);

  function showRefusals(refusals) {
    if (pressed) {
      pending = refusals;
      return;
    }
    cards.forEach((card, index) => {
      const mine = refusals[index] ?? {};
      for (const [field, out] of Object.entries(card.refusals)) {
        out.textContent = mine[field] ?? '';
        const input = card.inputs[field];
        if (input) input.setAttribute('aria-invalid', mine[field] ? 'true' : 'false');
      }
    });
  }

  // Checks every model; resolves with whether none is refused. Only the latest check shows.
  async function check() {
    checking += 1;
    const mine = checking;
    const refusals = await checkModels(cards.map(readCard));
    if (mine !== checking) return false;
    showRefusals(refusals);
    return refusals.every((r) => Object.keys(r).length === 0);
  }

  function renumber() {
    cards.forEach((card, index) => {
      card.legend.textContent = `Model ${index}`;
      card.remove.hidden = cards.length === 1;
    });
    addButton.disabled = cards.length >= MAX_MODELS;
  }

  function addCard(values) {
    const index = cards.length;
    const fieldset = element('fieldset', { class: 'model' });
    const legend = element('legend');
    fieldset.append(legend);
    const card = { fieldset, legend, inputs: {}, rows: {}, refusals: {} };
    const id = (field) => `form-${index}-${field}-${Math.random().toString(36).slice(2, 8)}`;

    const sample = select([['', 'Type your own star'], ...samples.map((s, i) => [String(i), s.label])]);
    const sampleRow = element('div', { class: 'field' });
    const sampleId = id('sample');
    sample.id = sampleId;
    sampleRow.append(element('label', { for: sampleId }, 'Sample star'), sample);
    fieldset.append(sampleRow);
    sample.addEventListener('change', () => {
      if (sample.value === '') return;
      fill(card, sampleValues(samples[Number(sample.value)].star));
      check();
    });

    const field = (name, label, input, hint = '') => {
      const row = element('div', { class: 'field' });
      const inputId = id(name);
      input.id = inputId;
      input.name = name;
      const refusal = element('span', { class: 'refusal', id: `${inputId}-refusal`, 'aria-live': 'polite' });
      input.setAttribute('aria-describedby', refusal.id);
      row.append(element('label', { for: inputId }, label), input);
      if (hint) row.append(element('span', { class: 'hint' }, hint));
      row.append(refusal);
      card.inputs[name] = input;
      card.rows[name] = row;
      card.refusals[name] = refusal;
      fieldset.append(row);
      input.addEventListener('change', () => {
        if (name === 'chemistry') showChemistryFields(card);
        sample.value = '';
        status.textContent = '';
        check();
      });
    };
    const text = (attributes = {}) => element('input', { type: 'text', autocomplete: 'off', spellcheck: 'false', ...attributes });
    field('name', 'Name', text({ maxlength: '200' }), 'one word, underscores for blanks');
    field('unit', 'Distance in', select(DISTANCE_UNITS));
    field('distance', 'Distance', text({ inputmode: 'decimal' }));
    field('magnitude', 'Visual magnitude', text({ inputmode: 'decimal' }));
    field('letter', 'Spectral letter', select(LETTERS.map((l) => [l, l])));
    field('subtype', 'Subtype', text({ inputmode: 'decimal' }), '0 to 10, as 2 in G2');
    field('class', 'Luminosity class', select(CLASSES));
    field('structure', 'Structure', select(STRUCTURES));
    // The presets' fractions stand below the choice, which stays short enough to be read whole.
    field('chemistry', 'Chemistry', select(CHEMISTRIES), 'population I: X = 0.75, Y = 0.23, Z = 0.02; helium-rich: X = 0.63, Y = 0.35, Z = 0.02');
    field('x', 'X, hydrogen', text({ inputmode: 'decimal' }));
    field('y', 'Y, helium', text({ inputmode: 'decimal' }));
    field('cno', 'CNO', text({ inputmode: 'decimal' }));
    field('z', 'Z, heavy elements', text({ inputmode: 'decimal' }));
    const general = element('p', { class: 'refusal', 'aria-live': 'polite' });
    card.refusals.model = general;
    fieldset.append(general);

    const remove = element('button', { type: 'button', class: 'remove' }, 'Remove this model');
    remove.addEventListener('click', () => {
      cards.splice(cards.indexOf(card), 1);
      fieldset.remove();
      renumber();
      check();
    });
    card.remove = remove;
    fieldset.append(remove);
    card.sample = sample;

    fill(card, values ?? sampleValues(samples[0]?.star ?? {}));
    if (values === undefined && samples.length > 0) sample.value = '0';
    cards.push(card);
    container.append(fieldset);
    renumber();
    return card;
  }

  addButton.addEventListener('click', () => {
    if (cards.length >= MAX_MODELS) return;
    const card = addCard();
    card.sample.focus();
  });

  runButton.addEventListener('click', async () => {
    runButton.disabled = true;
    status.textContent = 'Checking the models…';
    try {
      if (!(await check())) {
        status.textContent = 'Some answers are refused: see the notes beside the fields.';
        return;
      }
      status.textContent = 'Modelling…';
      const models = cards.map(readCard);
      const { errors, runs } = await modelStars(starFileOf(models).text, FORM_FILE, ONE_RUN);
      if (errors.length > 0 || runs.length === 0) {
        status.textContent = `Not modelled: ${errors.map((e) => e.message).join('; ')}`;
        return;
      }
      status.textContent = `Modelled ${runs[0].names.join(', ')}.`;
      onRun(runs[0]);
    } catch (error) {
      status.textContent = `The engine failed: ${error}`;
      console.error(error);
    } finally {
      runButton.disabled = false;
    }
  });

  addCard();
  return { cards, check, fill: (index, values) => fill(cards[index], values) };
}

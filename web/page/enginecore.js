// The engine's calls that run anywhere, in the page or in its worker: a fresh WebAssembly
// instance for each call, as a fresh process would be, the star file written into its file
// system, and what it leaves there read back.
import createQuelmarEngine from 'quelmar-engine';

// A file of the engine instance's file system as bytes, or null while there is none.
export function readBytes(module, path) {
  try {
    return module.FS.readFile(path);
  } catch {
    return null;
  }
}

// A fresh engine instance of the compiled engine; options as for createQuelmarEngine.
export function instantiate(compiled, options = {}) {
  return createQuelmarEngine({
    instantiateWasm(imports, receiveInstance) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receiveInstance(instance));
      return {};
    },
    ...options,
  });
}

const decoder = new TextDecoder();
const encoder = new TextEncoder();

// The outputs that the engine leaves in dir beside a report: the run's JSON document (parsed)
// and its CSV tables (text), or null for a file that is not there.
export function readExports(module, dir) {
  const text = (name) => {
    const bytes = readBytes(module, `${dir}/${name}`);
    return bytes && decoder.decode(bytes);
  };
  const json = text('run.json');
  return {
    jsonText: json,
    json: json && JSON.parse(json),
    csv: { models: text('models.csv'), profiles: text('profiles.csv'), lightcurve: text('lightcurve.csv') },
  };
}

// Calls a C function of the engine that returns JSON text the caller is to free.
function callForJson(module, name, types, args) {
  const pointer = module.ccall(name, 'number', types, args);
  try {
    return JSON.parse(module.UTF8ToString(pointer));
  } finally {
    module._free(pointer);
  }
}

// Where the star file's text goes in the instance's file system.
const STAR_FILE_PATH = '/input/stars.toml';

// The engine's quelmar_model_stars on text (a string, or the file's UTF-8 bytes; named fileName in its messages), with mode, only
// and keep as it takes them; onProgress(done, total, unit) hears how far the file is read
// (unit 'bytes', each hundredth of it) and then of each star modelled (unit 'stars'). Resolves with
// { errors, count, runs, written }, each run { index, names, reportName, and for a kept run
// report (bytes), json, jsonText, csv }.
export async function modelStarsIn(compiled, { text, fileName, mode, only = -1, keep = 0 }, onProgress) {
  const module = await instantiate(compiled, onProgress ? {
    quelmarReading: (done, total) => onProgress(done, total, 'bytes'),
    quelmarProgress: (done, total) => onProgress(done, total, 'stars'),
  } : {});
  module.FS.mkdirTree('/input');
  module.FS.writeFile(STAR_FILE_PATH, typeof text === 'string' ? encoder.encode(text) : text);
  const result = callForJson(module, 'quelmar_model_stars', ['string', 'string', 'number', 'number', 'number'],
    [STAR_FILE_PATH, fileName, mode, only, keep]);
  const runs = result.runs.map((run) => ({
    index: run.index,
    names: run.names,
    reportName: run.report,
    ...(run.dir ? { report: readBytes(module, `${run.dir}/report.txt`), ...readExports(module, run.dir) } : {}),
  }));
  return { errors: result.errors, count: result.count, runs, written: result.written };
}

// The tables of a star file as plain objects (TOML read by the engine's own parser).
export async function starTablesIn(compiled, text) {
  const module = await instantiate(compiled);
  return callForJson(module, 'quelmar_star_tables', ['string'], [text]);
}

// The program's main sequence: [{ type, temperature (K), luminosity (Lsun) }].
export async function mainSequenceIn(compiled) {
  const module = await instantiate(compiled);
  return callForJson(module, 'quelmar_main_sequence', [], []).map((p) => ({
    type: p.type, temperature: p.surface_temperature_K, luminosity: p.luminosity_Lsun,
  }));
}

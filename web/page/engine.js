// Runs the C++ engine: a fresh WebAssembly instance for each run, as a fresh process would be,
// with its console joined to the page and its report read back from its own file system.
import createQuelmarEngine from 'quelmar-engine';
import engineWasm from 'quelmar-engine-wasm';

// The engine's code is compiled once per page; each run instantiates it anew.
let compiledEngine = null;
function compileEngine() {
  compiledEngine ??= WebAssembly.compile(engineWasm);
  return compiledEngine;
}

// A file of the engine instance's file system as bytes, or null while there is none.
function readBytes(module, path) {
  try {
    return module.FS.readFile(path);
  } catch {
    return null;
  }
}

// A fresh engine instance, as a fresh process would be; options as for createQuelmarEngine.
async function instantiate(options = {}) {
  const compiled = await compileEngine();
  return createQuelmarEngine({
    instantiateWasm(imports, receiveInstance) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receiveInstance(instance));
      return {};
    },
    ...options,
  });
}

const decoder = new TextDecoder();

// The outputs that the engine leaves in dir beside a report: the run's JSON document (parsed)
// and its CSV tables (text), or null for a file that is not there.
function readExports(module, dir) {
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

// What modelStars does with stars it has checked, as the engine's quelmar_model_stars takes it.
export const CHECK_ONLY = 0;
export const ONE_RUN = 1;
export const EACH_RUN = 2;

// Checks the star file text (named fileName in its messages) by the star file's rules and,
// without errors, models its stars as mode says: all in one run of at most three models
// (ONE_RUN, the star form), or each in a run of its own (EACH_RUN, a star file), or not at all
// (CHECK_ONLY). Resolves with { errors, runs }:
// errors as { line, column, message, text }, runs as { names, reportName, report (bytes),
// json, jsonText, csv }.
export async function modelStars(text, fileName, mode) {
  const module = await instantiate();
  const result = callForJson(module, 'quelmar_model_stars', ['string', 'string', 'number'],
    [text, fileName, mode]);
  const runs = result.runs.map((run) => ({
    names: run.names,
    reportName: run.report,
    report: readBytes(module, `${run.dir}/report.txt`),
    ...readExports(module, run.dir),
  }));
  return { errors: result.errors, runs, written: result.written };
}

// The tables of a star file as plain objects (TOML read by the engine's own parser).
export async function starTables(text) {
  const module = await instantiate();
  return callForJson(module, 'quelmar_star_tables', ['string'], [text]);
}

// Runs the classic program once. readInput(maxBytes) resolves with the next console input
// (an empty array at end of input); writeOutput(bytes) receives console output; onReport(run)
// is called whenever the program has written a new quelmar.txt, with { report (bytes), json,
// jsonText, csv } of that run. Resolves with the exit status and the last report.
export async function runEngine({ readInput, writeOutput, onReport = () => {} }) {
  const errors = [];
  const module = await instantiate({
    print: (text) => errors.push(text),
    printErr: (text) => errors.push(text),
    quelmarReadInput(maxBytes) {
      // The program asks for input only after it has printed and written everything before.
      checkReport();
      return readInput(maxBytes);
    },
    quelmarWriteOutput: writeOutput,
  });
  const dir = module.FS.cwd().replace(/\/$/, '');
  const reportPath = `${dir}/quelmar.txt`;
  let reportNode = null;
  let report = null;
  // quelmar.txt is replaced by renaming a complete new file onto it, so a new node is a new report.
  function checkReport() {
    let node = null;
    try {
      node = module.FS.lookupPath(reportPath).node;
    } catch {
      return;
    }
    if (node === reportNode) return;
    reportNode = node;
    report = readBytes(module, reportPath);
    if (report) onReport({ report, reportName: 'quelmar.txt', ...readExports(module, dir) });
  }
  const status = await module.ccall('quelmar_run_console', 'number', [], [], { async: true });
  checkReport();
  return { status, report, errors };
}

// The program's main sequence for the HR diagram, from the engine: [{ type, temperature (K),
// luminosity (Lsun) }], from the hottest type of the spectral table to the coolest.
export async function mainSequence() {
  const module = await instantiate();
  return callForJson(module, 'quelmar_main_sequence', [], []).map((p) => ({
    type: p.type, temperature: p.surface_temperature_K, luminosity: p.luminosity_Lsun,
  }));
}

// Runs the C++ engine: the console's program on the page's thread (it waits on the reader's
// typing), everything else in a Web Worker (star files, the form's checks and runs, the main
// sequence) so that the page never freezes, with progress and a way to cancel. A page opened
// from the disk, where a browser starts no worker, runs them on its own thread instead.
import engineWasm from 'quelmar-engine-wasm';
import workerScript from 'quelmar-engine-worker';
import { instantiate, readBytes, readExports, modelStarsIn, starTablesIn, mainSequenceIn } from './enginecore.js';

// The engine's code is compiled once per page; each call instantiates it anew.
let compiling = null;
function compileEngine() {
  compiling ??= WebAssembly.compile(engineWasm);
  return compiling;
}

// The engine's worker, started on first use; null where none can start.
let worker;
let workerUrl = null;
let nextId = 0;
const pending = new Map();

function startWorker() {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker !== 'function' || window.location.protocol === 'file:') return worker;
  // The worker's script is part of this page's own script, handed over as a blob.
  workerUrl ??= URL.createObjectURL(new Blob([workerScript], { type: 'text/javascript' }));
  try {
    worker = new Worker(workerUrl);
  } catch {
    worker = null;
    return worker;
  }
  compileEngine().then((engine) => worker?.postMessage({ engine }));
  worker.onmessage = ({ data }) => {
    const call = pending.get(data.id);
    if (!call) return;
    if (data.progress) {
      call.onProgress?.(data.progress.done, data.progress.total, data.progress.unit);
      return;
    }
    pending.delete(data.id);
    if (data.error) call.reject(new Error(data.error));
    else call.resolve(data.result);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failPending(new Error(`the engine's worker failed: ${event.message ?? 'unknown error'}`));
  };
  return worker;
}

function failPending(error) {
  for (const call of pending.values()) call.reject(error);
  pending.clear();
}

// A worker of its own for the caller (the table's pool), with the engine handed to it, or null
// where no worker can start (a page opened from the disk).
export function startEngineWorker() {
  if (typeof Worker !== 'function' || window.location.protocol === 'file:') return null;
  workerUrl ??= URL.createObjectURL(new Blob([workerScript], { type: 'text/javascript' }));
  let own;
  try {
    own = new Worker(workerUrl);
  } catch {
    return null;
  }
  compileEngine().then((engine) => own.postMessage({ engine }));
  return own;
}

// The compiled engine, for the calls that run on the page's own thread where no worker starts.
export const compiledEngine = compileEngine;

// Calls the worker, or the same function here where there is no worker.
async function call(name, args, onProgress) {
  const running = startWorker();
  if (!running) {
    const compiled = await compileEngine();
    if (name === 'modelStars') return modelStarsIn(compiled, args, onProgress);
    if (name === 'starTables') return starTablesIn(compiled, args.text);
    return mainSequenceIn(compiled);
  }
  nextId += 1;
  const id = nextId;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject, onProgress });
    running.postMessage({ id, call: name, args });
  });
}

// The error of a call that was cancelled.
export class Cancelled extends Error {
  constructor() {
    super('cancelled');
    this.name = 'Cancelled';
  }
}

// Stops whatever the worker is doing: every call still running rejects with Cancelled, and the
// next call starts a fresh worker. Answers false where the calls run on the page's thread.
export function cancelEngineWork() {
  if (!worker) return false;
  worker.terminate();
  worker = undefined;
  failPending(new Cancelled());
  return true;
}

// What modelStars does with stars it has checked, as the engine's quelmar_model_stars takes it.
export const CHECK_ONLY = 0;
export const ONE_RUN = 1;
export const EACH_RUN = 2;

// Checks the star file text (named fileName in its messages) by the star file's rules and,
// without errors, models its stars as mode says: all in one run of at most three models
// (ONE_RUN, the star form), or each in a run of its own (EACH_RUN, a star file), or not at all
// (CHECK_ONLY). For EACH_RUN, options.only models that star (by index) alone, options.keep
// keeps the outputs of the first so many runs, and options.onProgress(done, total, unit) hears
// how far the file is read (unit 'bytes'), then of each star modelled (unit 'stars'). Resolves with { errors, count, runs }: errors as { line, column, message,
// text }, runs as { index, names, reportName } with, for a kept run, { report (bytes), json,
// jsonText, csv }.
export function modelStars(text, fileName, mode, { only = -1, keep = Number.MAX_SAFE_INTEGER, onProgress } = {}) {
  return call('modelStars', { text, fileName, mode, only, keep: Math.min(keep, 0x7fffffff) }, onProgress);
}

// The tables of a star file as plain objects (TOML read by the engine's own parser).
export function starTables(text) {
  return call('starTables', { text });
}

// The program's main sequence for the HR diagram: [{ type, temperature (K), luminosity (Lsun)
// }], from the hottest type of the spectral table to the coolest.
export function mainSequence() {
  return call('mainSequence', {});
}

// Runs the classic program once. readInput(maxBytes) resolves with the next console input
// (an empty array at end of input); writeOutput(bytes) receives console output; onReport(run)
// is called whenever the program has written a new quelmar.txt, with { report (bytes), json,
// jsonText, csv } of that run. Resolves with the exit status and the last report.
export async function runEngine({ readInput, writeOutput, onReport = () => {} }) {
  const errors = [];
  const module = await instantiate(await compileEngine(), {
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

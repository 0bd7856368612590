// The engine's worker: runs the star files, the form's checks and runs, the main sequence and
// the chunks of a catalogue table away from the page's thread, so that the page stays
// responsive however long a file takes. The page sends the compiled engine once, then calls;
// each call's answer, and its progress, carries the call's id.
import { modelStarsIn, starTablesIn, mainSequenceIn } from './enginecore.js';
import { createTableEngine } from './tablecore.js';

// The compiled engine, once the page has sent it: calls that come before it wait for it.
let engineCame;
const engine = new Promise((resolve) => { engineCame = resolve; });

// This worker's table engine: one engine instance for every call on the table.
let tableEngine = null;
const tables = (compiled) => {
  tableEngine ??= createTableEngine(compiled);
  return tableEngine;
};

const CALLS = {
  modelStars: (compiled, args, id) => modelStarsIn(compiled, args, (done, total, unit) => {
    self.postMessage({ id, progress: { done, total, unit } });
  }),
  starTables: (compiled, args) => starTablesIn(compiled, args.text),
  mainSequence: (compiled) => mainSequenceIn(compiled),
  tableOpen: (compiled, { file, name, options }) => tables(compiled).open(file, name, options),
  tableScan: (compiled, { chunkRows }, id) => tables(compiled).scan(chunkRows, (chunk) => {
    self.postMessage({ id, chunk });
  }),
  tableModel: (compiled, { chunk, report }) => tables(compiled).model(chunk, report),
};

self.onmessage = async ({ data }) => {
  if (data.engine) {
    engineCame(data.engine);
    return;
  }
  try {
    const result = await CALLS[data.call](await engine, data.args ?? {}, data.id);
    self.postMessage({ id: data.id, result });
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error?.stack ?? error) });
  }
};

// Models a catalogue table in Web Workers, one per core the browser reports, each with the
// engine once: the first worker scans the table for chunks of rows while every worker models
// the chunks it is handed, and the chunks' models.csv and refused.csv rows are put together in
// the table's order. Where no worker can start (a page opened from the disk) the same engine
// runs the chunks on the page's own thread, one at a time between frames.
import { startEngineWorker, compiledEngine } from './engine.js';
import { createTableEngine } from './tablecore.js';

// Rows in a chunk: a few tens of milliseconds of one worker's work, so that the page hears of
// progress often and the last chunks leave no worker long idle.
export const CHUNK_ROWS = 384;

// The most time the page's thread spends handing answers on before it hands the thread back.
const SLICE_MS = 8;

// Chunks handed to each worker at a time: the next waits in the worker's queue while it models
// one, so that it never stands idle while the page's thread, busy drawing, has yet to read its
// answer and hand it another.
const IN_FLIGHT = 2;

// The answers' models.csv and refused.csv parts are joined into one Blob every so many, so that
// the last join, at the end of the run, holds a few dozen parts and not one per chunk (the 313
// parts of 120,000 rows took the page's thread 130 ms in one task on a loaded machine).
const JOIN_PARTS = 32;

// A worker of the pool: call(name, args, onChunk) resolves with the call's answer.
function poolWorker() {
  const worker = startEngineWorker();
  if (!worker) return null;
  let nextId = 0;
  const pending = new Map();
  worker.onmessage = ({ data }) => {
    const call = pending.get(data.id);
    if (!call) return;
    if (data.chunk) {
      call.onChunk?.(data.chunk);
      return;
    }
    pending.delete(data.id);
    if (data.error) call.reject(new Error(data.error));
    else call.resolve(data.result);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    for (const call of pending.values()) call.reject(new Error(`a table worker failed: ${event.message ?? 'unknown error'}`));
    pending.clear();
  };
  return {
    call(name, args, onChunk) {
      nextId += 1;
      const id = nextId;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject, onChunk });
        worker.postMessage({ id, call: name, args });
      });
    },
    stop: () => worker.terminate(),
  };
}

// The engine on the page's own thread, with the pool worker's calls.
function pageWorker() {
  let engine = null;
  const pause = () => new Promise((resolve) => { setTimeout(resolve, 0); });
  return {
    async call(name, args, onChunk) {
      engine ??= createTableEngine(await compiledEngine());
      await pause();
      if (name === 'tableOpen') return engine.open(args.file, args.name, args.options);
      if (name === 'tableScan') return engine.scan(args.chunkRows, onChunk);
      return engine.model(args.chunk, args.report);
    },
    stop() {},
  };
}

// Models every row of file (a File, its name telling CSV from TSV as on the command line) with
// options { structure, chemistry } for rows without their own. Hears:
//   onOpen({ status, message, laws })           once the header is read;
//   onChunk({ modelled, refusals })             for each chunk, in the table's order;
//   onProgress({ rowsDone, rowsRead, scanned }) as chunks are done.
// Returns { done, cancel, modelRow }: done resolves with { status, message, models (Blob),
// refused (Blob), modelledRows, refusedRows, workers, seconds, engineSeconds (the workers' time
// inside the engine, added up: seconds times workers less it is their start, their wait for
// chunks and the messages between) } (status as the command line's:
// 0, 3 for a table refused or past the reader's limits, 4 when rows were refused), or
// { cancelled: true }; modelRow(row) models one modelled row again with its report.
export function modelTable(file, options, { onOpen = () => {}, onChunk = () => {}, onProgress = () => {} } = {}) {
  const cores = Math.max(1, Math.min(64, navigator.hardwareConcurrency || 1));
  const workers = [];
  for (let i = 0; i < cores; i += 1) {
    const worker = poolWorker();
    if (!worker) break;
    workers.push(worker);
  }
  if (workers.length === 0) workers.push(pageWorker());
  let cancelled = false;
  let finish;
  const done = new Promise((resolve) => { finish = resolve; });
  const stopAll = (keep = null) => { for (const w of workers) if (w !== keep) w.stop(); };

  const chunks = [];          // every chunk found, in order
  const results = new Map();  // index -> the chunk's answer, until its turn comes
  let nextToHand = 0;         // the next chunk to put in order
  let nextToModel = 0;        // the next chunk to hand a worker
  let scanned = null;         // the scan's answer, once it is complete
  const idle = [];            // a worker once for each chunk it may be handed now
  const ready = (worker) => { for (let k = 0; k < IN_FLIGHT; k += 1) idle.push(worker); };
  let modelParts = [];
  let refusedParts = [];
  let counts = { modelled: 0, refused: 0 };
  let rowsDone = 0;
  let rowsRead = 0;
  let engineMs = 0;
  let failure = null;
  const started = performance.now();

  const fail = (error) => {
    if (failure || cancelled) return;
    failure = error;
    stopAll();
    finish({ status: 1, message: `The engine failed: ${error.message ?? error}` });
  };

  function complete() {
    if (failure || cancelled || !scanned || nextToHand < chunks.length) return;
    if (scanned.status !== 0) {
      stopAll();
      finish({ status: 3, message: scanned.fault });
      return;
    }
    // One worker stays to model a clicked star's row again with its report.
    stopAll(workers[0]);
    finish({
      status: counts.refused > 0 ? 4 : 0,
      models: new Blob(modelParts, { type: 'text/csv' }),
      refused: new Blob(refusedParts, { type: 'text/csv' }),
      modelledRows: counts.modelled,
      refusedRows: counts.refused,
      workers: workers.length,
      seconds: (performance.now() - started) / 1000,
      engineSeconds: engineMs / 1000,
    });
  }

  // Puts the answers that have come in order and hands them on, a slice of at most SLICE_MS at a
  // time: answers that queue up behind a slow chunk are handed on over several tasks, so that
  // the page's thread is never held long however many come at once.
  let handing = 0;
  function handOn() {
    if (handing) return;
    const began = performance.now();
    while (results.has(nextToHand) && !cancelled && !failure) {
      const answer = results.get(nextToHand);
      results.delete(nextToHand);
      modelParts.push(answer.models);
      refusedParts.push(answer.refused);
      if (modelParts.length >= JOIN_PARTS) modelParts = [new Blob(modelParts, { type: 'text/csv' })];
      if (refusedParts.length >= JOIN_PARTS) refusedParts = [new Blob(refusedParts, { type: 'text/csv' })];
      counts.modelled += answer.modelled.length;
      counts.refused += answer.refusals.length;
      rowsDone += chunks[nextToHand].rows;
      nextToHand += 1;
      onChunk({ modelled: answer.modelled, refusals: answer.refusals });
      if (performance.now() - began > SLICE_MS) break;
    }
    onProgress({ rowsDone, rowsRead, scanned: Boolean(scanned) });
    if (results.has(nextToHand)) {
      handing = setTimeout(() => {
        handing = 0;
        handOn();
      }, 0);
      return;
    }
    complete();
  }

  function dispatch() {
    while (idle.length > 0 && nextToModel < chunks.length && !failure && !cancelled) {
      const worker = idle.shift();
      const index = nextToModel;
      nextToModel += 1;
      worker.call('tableModel', { chunk: chunks[index] }).then((answer) => {
        if (cancelled || failure) return;
        engineMs += answer.engineMs;
        results.set(index, answer);
        idle.push(worker);
        handOn();
        dispatch();
      }, fail);
    }
  }

  (async () => {
    try {
      const opened = await Promise.all(workers.map((w) => w.call('tableOpen', { file, name: file.name, options })));
      if (cancelled) return;
      const first = opened[0];
      onOpen(first);
      if (first.status !== 0) {
        stopAll();
        finish({ status: first.status, message: first.message });
        return;
      }
      modelParts = [first.modelsHeader];
      refusedParts = [first.refusedHeader];
      // Round by round, so that every worker has its first chunk before any has a second.
      for (let k = 0; k < IN_FLIGHT; k += 1) idle.push(...workers.slice(1));
      const scanning = workers[0].call('tableScan', { chunkRows: CHUNK_ROWS }, (chunk) => {
        chunks.push(chunk);
        rowsRead += chunk.rows;
        dispatch();
      });
      scanned = await scanning;
      if (cancelled || failure) return;
      if (scanned.status !== 0) {
        complete();
        return;
      }
      ready(workers[0]);
      dispatch();
      handOn();
    } catch (error) {
      fail(error);
    }
  })();

  return {
    done,
    cancel() {
      if (cancelled) return;
      cancelled = true;
      stopAll();
      finish({ cancelled: true, rowsDone });
    },
    // Models a row of the table again, alone, with its report and exports: { run } or null.
    async modelRow([line, start, end]) {
      const answer = await workers[0].call('tableModel', { chunk: { start, end, line }, report: true });
      return answer.run ?? null;
    },
  };
}

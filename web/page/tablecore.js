// The engine's table calls, in one engine instance kept for the whole table (the engine once per
// worker): the table opened by the command line's reader (its header and layout), its records
// scanned for chunks of rows, and each chunk modelled into its models.csv and refused.csv rows,
// handed on as Blobs, byte for byte what the engine wrote. The table's bytes come from the File
// a range at a time, so that memory holds a window of the table, not the table.
import { instantiate, readBytes, readExports } from './enginecore.js';

const decoder = new TextDecoder();

// The most bytes read from the file at a time while scanning.
const WINDOW = 1 << 20;

export function createTableEngine(compiled) {
  let module = null;
  let file = null;
  let cache = { start: 0, bytes: new Uint8Array(0) };
  let onChunk = () => {};

  // The table's bytes from offset `from`, at most size of them (fewer at its end).
  function read(from, size) {
    const inside = from >= cache.start && from + size <= cache.start + cache.bytes.length;
    if (!inside) {
      if (typeof FileReaderSync !== 'function') {
        // Without a synchronous reader (the page's own thread) the whole table was read first.
        return cache.bytes.subarray(Math.max(0, from - cache.start), Math.max(0, from - cache.start + size));
      }
      const end = Math.min(file.size, from + Math.max(size, WINDOW));
      cache = { start: from, bytes: new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(from, end))) };
    }
    const at = from - cache.start;
    return cache.bytes.subarray(at, Math.min(at + size, cache.bytes.length));
  }

  const output = (k) => {
    const pointer = module.ccall('quelmar_table_output', 'number', ['number'], [k]);
    const size = module.ccall('quelmar_table_output_size', 'number', ['number'], [k]);
    return module.HEAPU8.slice(pointer, pointer + size);
  };
  const outputJson = () => JSON.parse(decoder.decode(output(2)));

  return {
    // Opens the table (a File or Blob named name) with the options for rows without their own:
    // { status, message, laws, modelsHeader, refusedHeader }.
    async open(table, name, { structure = 0, chemistry = '' } = {}) {
      module ??= await instantiate(compiled, {
        quelmarTableRead: read,
        quelmarTableChunk: (start, end, line, rows) => onChunk({ start, end, line, rows }),
      });
      file = table;
      cache = { start: 0, bytes: new Uint8Array(0) };
      if (typeof FileReaderSync !== 'function') cache.bytes = new Uint8Array(await file.arrayBuffer());
      const status = module.ccall('quelmar_table_open', 'number', ['string', 'number', 'number', 'string'],
        [name, file.size, structure, chemistry]);
      return { status, ...outputJson(), modelsHeader: new Blob([output(0)]), refusedHeader: new Blob([output(1)]) };
    },
    // Reads every record, telling chunk({ start, end, line, rows }) of each chunk of chunkRows
    // rows as it is read: { status, rows, fault }.
    scan(chunkRows, chunk) {
      onChunk = chunk;
      const status = module.ccall('quelmar_table_scan', 'number', ['number'], [chunkRows]);
      onChunk = () => {};
      return { status, ...outputJson() };
    },
    // Models the rows of a chunk: { models (Blob), refused (Blob), modelled, refused rows,
    // engineMs (the time the engine took over them, its answer read back included) }; with
    // report, also the run of its row ({ report, reportName, json, jsonText, csv }).
    async model({ start, end, line }, report = false) {
      if (typeof FileReaderSync === 'function') {
        cache = { start, bytes: new Uint8Array(await file.slice(start, end).arrayBuffer()) };
      }
      const began = performance.now();
      module.ccall('quelmar_table_model', 'number', ['number', 'number', 'number', 'number'], [start, end, line, report ? 1 : 0]);
      const result = outputJson();
      const answer = {
        models: new Blob([output(0)]),
        refused: new Blob([output(1)]),
        modelled: result.modelled,
        refusals: result.refused,
        engineMs: performance.now() - began,
      };
      if (report && result.modelled.length > 0) {
        answer.run = { report: readBytes(module, '/runs/table/report.txt'), reportName: result.report, ...readExports(module, '/runs/table') };
      }
      return answer;
    },
  };
}

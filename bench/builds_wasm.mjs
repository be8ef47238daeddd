// Pages the workload of bench/builds_workload.txt with each build of the WebAssembly module
// under Node, as bench/builds_driver.cpp does natively: every query through all its hits from
// entry 0. Four ways for each build:
//
//   kernel wasm:NAME              the module's calls themselves, as the native driver makes them:
//                                 the text written once into the module's input, and each hit's
//                                 index read from the answer in the module's memory
//   kernel wasm:NAME+strings      through tuneledger.mjs's searchText() and filter(), as a
//                                 JavaScript caller pages with them: every answer a JavaScript
//                                 string, its index parsed from it
//   kernel wasm:NAME+hits         through tuneledger.mjs's hits(), as a JavaScript caller walks
//                                 every hit: a Hit a hit (each entry's Hit is made once, by the
//                                 first walk, and given again after)
//   kernel wasm:NAME+hits-first   the same, the first walk of a module just loaded, which makes
//                                 the Hit of every entry it meets
//
// Prints "kernel KIND hits N ms BEST" for each (the fastest of RUNS walks), and stops with status
// 1 when the builds' or the ways' hits differ.
//
//   node bench/builds_wasm.mjs WEB_DIR WORKLOAD [RUNS] [--native DRIVER LIBRARY]
//
// With --native it also walks the workload with the x86-64 library in the same run, through the
// native driver (bench/builds_driver.cpp, built as tuneledger_builds), alternating with the
// module's walks, and ends with a table of each way's time beside the library's
// (bench/js_paging.sh builds both and runs it so).
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const args = process.argv.slice(2);
const nativeAt = args.indexOf('--native');
const native = nativeAt < 0 ? null : { driver: args[nativeAt + 1], library: args[nativeAt + 2] };
if (nativeAt >= 0) args.splice(nativeAt, 3);
const [webDir, workloadFile, runsText = '7'] = args;
const runs = Number(runsText);
const { load, charOfByte, NOT_FOUND } = await import(pathToFileURL(path.join(webDir, 'tuneledger.mjs')));

// One query a line: "text" or "filter", a tab, the bytes, and optionally a tab and a repeat
// count; each byte passed as its Windows-1252 character.
const queries = [];
const bytes = await readFile(workloadFile);
for (let from = 0; from < bytes.length; ) {
  let to = bytes.indexOf(10, from);
  if (to < 0) to = bytes.length;
  const line = bytes.subarray(from, to > from && bytes[to - 1] === 13 ? to - 1 : to);
  from = to + 1;
  if (line.length === 0 || line[0] === 0x23) continue;
  const fields = [];
  for (let at = 0; at <= line.length; ) {
    let tab = line.indexOf(9, at);
    if (tab < 0) tab = line.length;
    fields.push(line.subarray(at, tab));
    at = tab + 1;
  }
  const kind = new TextDecoder().decode(fields[0]);
  const times = fields.length > 2 ? Number(new TextDecoder().decode(fields[2])) : 1;
  const text = Array.from(fields[1], charOfByte).join('').repeat(times);
  queries.push({ filter: kind === 'filter', text });
}

// Through tuneledger.mjs's searchText() and filter(), the queries as the library takes them:
// every answer a string.
const AS_THE_LIBRARY = { raw: true, libraryRule: true };
function walkStrings(tl) {
  let hits = 0;
  for (const { filter, text } of queries) {
    for (let start = 0; ; ) {
      const answer = filter ? tl.filter(text, start, AS_THE_LIBRARY) : tl.searchText(text, start, { raw: true });
      if (answer === NOT_FOUND) break;
      ++hits;
      start = parseInt(answer, 10) + 1;
    }
  }
  return hits;
}

// Through tuneledger.mjs's hits(), the queries as the library takes them (the workload's bytes
// as they are, each filter as it stands: raw, libraryRule): every hit a Hit.
function walkHits(tl) {
  let hits = 0;
  for (const { filter, text } of queries) {
    for (const hit of tl.hits(text, { filter, ...AS_THE_LIBRARY })) hits += hit.index >= 0 ? 1 : 0;
  }
  return hits;
}

// The module's own calls, on an instance of its own: each text written into the module's input
// once, each hit's index read where the answer lies, up to its '-'.
function moduleWalker(instance) {
  const exports = instance.exports;
  if (typeof exports._initialize === 'function') exports._initialize();
  const input = exports.TuneLedgerInput();
  const memory = new Uint16Array(exports.memory.buffer);
  const DASH = 0x2d;
  return () => {
    let hits = 0;
    for (const { filter, text } of queries) {
      const at = input >>> 1;
      for (let i = 0; i < text.length; ++i) memory[at + i] = text.charCodeAt(i);
      memory[at + text.length] = 0;
      const call = filter ? exports.FoodPickerFilter : exports.FoodPickerText;
      for (let start = 0; ; ) {
        let unit = call(input, start) >>> 1;
        let index = 0;
        for (let digit = memory[unit]; digit >= 0x30 && digit <= 0x39; digit = memory[++unit]) index = index * 10 + digit - 0x30;
        if (memory[unit] !== DASH) break;
        ++hits;
        start = index + 1;
      }
    }
    return hits;
  };
}

function best(walk, runs) {
  let fastest = Infinity;
  for (let run = 0; run < runs; ++run) {
    const start = process.hrtime.bigint();
    walk();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e6);
  }
  return fastest;
}

// The first walk of a module loaded anew for each run: its fastest, and its hits.
async function bestFirst(module, runs) {
  let fastest = Infinity;
  let hits = 0;
  for (let run = 0; run < runs; ++run) {
    const tl = await load(module);
    const start = process.hrtime.bigint();
    hits = walkHits(tl);
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e6);
  }
  return { hits, ms: fastest };
}

// The x86-64 library's walk through the native driver: { kind, hits, ms }.
async function nativeWalk() {
  const { execFile } = await import('node:child_process');
  const { promisify } = await import('node:util');
  const { stdout } = await promisify(execFile)(native.driver, [workloadFile, '--library', native.library, '--runs', String(runs)]);
  const line = stdout.split('\n').find((text) => text.startsWith('kernel library:'));
  if (!line) throw new Error(`${native.driver} printed no line for the library:\n${stdout}`);
  const [, kind, , hits, , ms] = line.trim().split(/\s+/);
  return { kind, hits: Number(hits), ms: Number(ms) };
}

const results = new Map(); // kind -> { hits, ms }, the fastest over the rounds
function note(kind, hits, ms) {
  expected ??= hits;
  if (hits !== expected) {
    console.error(`${kind} finds ${hits} hits, the first way ${expected}`);
    process.exit(1);
  }
  const before = results.get(kind);
  if (!before || ms < before.ms) results.set(kind, { hits, ms });
}

let expected;
const builds = [];
for (const file of ['tuneledger.wasm', 'tuneledger-simd128.wasm']) {
  // (A tree from before the SIMD build has tuneledger.wasm alone.)
  const bytes = await readFile(path.join(webDir, file)).catch(() => null);
  if (!bytes) continue;
  const module = await WebAssembly.compile(bytes);
  const tl = await load(module);
  const walkModule = moduleWalker(await WebAssembly.instantiate(module, {}));
  builds.push({ name: `wasm:${tl.kernel ?? 'portable'}`, module, tl, walkModule });
}
// With the library beside them, the walks take turns over three rounds, so that a busy spell of
// the machine weighs on both alike; each way keeps its fastest.
for (let round = 0; round < (native ? 3 : 1); ++round) {
  if (native) {
    const walk = await nativeWalk();
    note(walk.kind, walk.hits, walk.ms);
  }
  for (const { name, module, tl, walkModule } of builds) {
    for (const [kind, walk] of [[name, walkModule], [`${name}+strings`, () => walkStrings(tl)], [`${name}+hits`, () => walkHits(tl)]]) {
      note(kind, walk(), best(walk, runs));
    }
    const first = await bestFirst(module, Math.min(runs, 5));
    note(`${name}+hits-first`, first.hits, first.ms);
  }
}
for (const [kind, { hits, ms }] of results) console.log(`kernel ${kind} hits ${hits} ms ${ms.toFixed(3)}`);
if (native) {
  const [nativeKind, { ms: nativeMs }] = [...results].find(([kind]) => kind.startsWith('library:'));
  console.log(`\nx86-64 library (${nativeKind}) beside the module, ${expected} hits, fastest of ${runs} walks a round, 3 rounds:`);
  console.log(`${'way'.padEnd(28)} ${'ms'.padStart(9)} ${'vs native'.padStart(10)}`);
  for (const [kind, { ms }] of results) console.log(`${kind.padEnd(28)} ${ms.toFixed(3).padStart(9)} ${`${(ms / nativeMs).toFixed(2)}x`.padStart(10)}`);
}

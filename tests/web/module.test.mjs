// tuneledger.mjs and a build of the module under Node: the shared case table, the unusual inputs
// and many queries against the reference model (compiled to WebAssembly as tuneledger_cases.wasm),
// texts taken as UTF-8 and a filter's last piece as a term unless told otherwise, the fields of
// a Hit, the three ways to load the module, arguments of the wrong kind refused by name, the
// limits the module exports held to the public header, and a module that takes no heap. CTest runs it once
// for each build: TUNELEDGER_MODULE names the file (tuneledger.wasm, tuneledger-simd128.wasm) and
// TUNELEDGER_KERNEL the scan kernel it must run (portable, simd128).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { caseTable, functionNames, referenceModel, webDir } from './wasm_support.mjs';

const moduleUrl = pathToFileURL(path.join(webDir, 'tuneledger.mjs'));
const wasmPath = path.join(webDir, process.env.TUNELEDGER_MODULE || 'tuneledger.wasm');
const expectedKernel = process.env.TUNELEDGER_KERNEL || 'portable';
const tlModule = await import(moduleUrl);
const { load, Hit, NOT_FOUND, OUT_OF_RANGE, displayText, queryOf, entryBytes } = tlModule;
const tl = await load(wasmPath);
const model = await referenceModel();

// The calls as the library takes them: the text character for character, the filter by its own
// rule. The model and the case list answer so.
const RAW = { raw: true };
const AS_THE_LIBRARY = { raw: true, libraryRule: true };

function ask(call, text, number) {
  if (call === 0) return tl.pick(number);
  return call === 1 ? tl.searchText(text, number, RAW) : tl.filter(text, number, AS_THE_LIBRARY);
}

// A filter closed as the module closes it by default: up to its first NUL, ';' after a last piece.
function closedByHand(filter) {
  const read = filter.split('\0')[0];
  return read === '' || read.endsWith(';') ? read : `${read};`;
}

const indexes = (hits) => [...hits].map((hit) => hit.index);

test('loads from a path, a file URL, the bytes and a compiled module', async () => {
  const bytes = await readFile(wasmPath);
  const sources = [wasmPath, pathToFileURL(wasmPath), pathToFileURL(wasmPath).href, bytes, bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length), await WebAssembly.compile(bytes)];
  for (const source of sources) {
    const loaded = await load(source);
    assert.equal(loaded.pick(4), 'Hidden Wolves |Shake Me Down|1223|186|1|(x124)|2905678|718865961');
  }
  // Without an argument: tuneledger.wasm beside tuneledger.mjs.
  assert.equal((await load()).searchText('|46547|', 0), '11081-Mara Dunmore |40 Loves|1|0|167|0|46547|46547');
  await assert.rejects(load(path.join(webDir, 'no-such-module.wasm')));
});

test('the build runs its own kernel; load() takes the SIMD build where the engine validates SIMD', async (t) => {
  t.diagnostic(`${path.basename(wasmPath)} runs the ${tl.kernel} kernel`);
  assert.equal(tl.kernel, expectedKernel);
  // Node 20 runs WebAssembly SIMD.
  assert.equal((await load()).kernel, 'simd128');
  // An engine that refuses it gets the portable build.
  const validate = WebAssembly.validate;
  WebAssembly.validate = () => false;
  try {
    assert.equal((await load()).kernel, 'portable');
  } finally {
    WebAssembly.validate = validate;
  }
});

test('every case of the shared list, unusual input included, answers as expected and as the model', async () => {
  const rows = await caseTable();
  assert.ok(rows.length > 50);
  for (const row of rows) {
    const what = row.description;
    const answer = ask(row.call, row.text, row.number);
    assert.equal(answer, row.expected, what);
    assert.equal(answer, row.model, what);
    if (row.ending !== null) assert.ok(answer.endsWith(row.ending), what);
  }
});

test('JavaScript values the C calls never see', () => {
  const entry4 = tl.pick(4);
  const cases = [
    // A string holding NUL ends there, as a C text does.
    [() => tl.searchText('(x124)\0(x29)', 0), `4-${entry4}`],
    [() => tl.searchText('\0love', 5), `5-${tl.pick(5)}`],
    [() => tl.filter('love;\0no such term;', 0), model.answer(2, 'love;', 0)],
    // null and undefined are the null text, which the library takes as the empty text.
    [() => tl.searchText(null, 3), `3-${tl.pick(3)}`],
    [() => tl.searchText(undefined, 3), `3-${tl.pick(3)}`],
    [() => tl.filter(undefined, 11081), `11081-${tl.pick(11081)}`],
    [() => tl.filter(null), `0-${tl.pick(0)}`],
    // Integers beyond int32 stay beyond: no wrap-around onto a real entry.
    [() => tl.pick(2 ** 32), OUT_OF_RANGE],
    [() => tl.pick(2 ** 32 + 4), OUT_OF_RANGE],
    [() => tl.pick(-(2 ** 32)), OUT_OF_RANGE],
    [() => tl.pick(Number.MAX_VALUE), OUT_OF_RANGE],
    [() => tl.pick(-0), tl.pick(0)],
    [() => tl.searchText('(x124)', -(2 ** 40)), `4-${entry4}`],
    [() => tl.searchText('', 2 ** 32), NOT_FOUND],
    [() => tl.searchText('', -Number.MAX_VALUE), `0-${tl.pick(0)}`],
    // Texts longer than the module's input: cut without changing the answer.
    [() => tl.searchText('a'.repeat(20000), 0), NOT_FOUND],
    [() => tl.filter(';'.repeat(2999), 9), `9-${tl.pick(9)}`],
    [() => tl.filter(';'.repeat(3000), 9), NOT_FOUND],
    [() => tl.filter(';'.repeat(100000), 9), NOT_FOUND],
    // A character beyond the first plane is two units: 2999 characters of them still count.
    [() => tl.filter('\u{1F600};' + '\u{1F600}'.repeat(2997), 0, AS_THE_LIBRARY), `191-${tl.pick(191)}`],
    [() => tl.filter('\u{1F600};' + '\u{1F600}'.repeat(2998), 0, AS_THE_LIBRARY), NOT_FOUND],
    // As UTF-8, 'é' is two of the library's characters: 1,499 of them and 'é;' are too many.
    [() => tl.filter('é;' + 'é'.repeat(1498), 0, { libraryRule: true }), model.answer(2, queryOf('é;'), 0)],
    [() => tl.filter('é;' + 'é'.repeat(1499), 0, { libraryRule: true }), NOT_FOUND],
  ];
  for (const [call, expected] of cases) assert.equal(call(), expected, call.toString());
});

// Each call with an argument of the wrong kind, the error it must throw, and the words the message
// must hold: the argument's name and what it was given. Nothing is taken as 0, 1 or a string.
const REFUSED = [
  // An index or start that is no number: a TypeError.
  [() => tl.pick(null), TypeError, /pick\(\): index .*null/],
  [() => tl.pick(undefined), TypeError, /pick\(\): index .*undefined/],
  [() => tl.pick(), TypeError, /pick\(\): index/],
  [() => tl.pick(''), TypeError, /pick\(\): index .*string ""/],
  [() => tl.pick('4'), TypeError, /pick\(\): index .*string "4"/],
  [() => tl.pick([]), TypeError, /pick\(\): index .*array/],
  [() => tl.pick([4]), TypeError, /pick\(\): index .*array/],
  [() => tl.pick({}), TypeError, /pick\(\): index .*object/],
  [() => tl.pick(false), TypeError, /pick\(\): index .*boolean false/],
  [() => tl.pick(true), TypeError, /pick\(\): index .*boolean true/],
  [() => tl.pick(4n), TypeError, /pick\(\): index .*bigint 4n/],
  [() => tl.pick(new Number(4)), TypeError, /pick\(\): index .*object/],
  [() => tl.searchText('x', 'start'), TypeError, /searchText\(\): start .*string "start"/],
  [() => tl.searchText('x', null), TypeError, /searchText\(\): start .*null/],
  [() => tl.filter('x;', true), TypeError, /filter\(\): start .*boolean true/],
  // A number that is no integer: a RangeError.
  [() => tl.pick(NaN), RangeError, /pick\(\): index .*NaN/],
  [() => tl.pick(4.9), RangeError, /pick\(\): index .*4\.9/],
  [() => tl.pick(Infinity), RangeError, /pick\(\): index .*Infinity/],
  [() => tl.pick(-Infinity), RangeError, /pick\(\): index .*-Infinity/],
  [() => tl.searchText('', -Infinity), RangeError, /searchText\(\): start .*-Infinity/],
  [() => tl.filter('love;', 0.5), RangeError, /filter\(\): start .*0\.5/],
  // A text that is no string, null or undefined: a TypeError.
  [() => tl.searchText(46547, 0), TypeError, /searchText\(\): text .*number 46547/],
  [() => tl.searchText({ toString: () => 'love' }), TypeError, /searchText\(\): text .*object/],
  [() => tl.searchText(['love']), TypeError, /searchText\(\): text .*array/],
  [() => tl.filter(false), TypeError, /filter\(\): filter .*boolean false/],
  [() => tl.filter(Symbol('love;')), TypeError, /filter\(\): filter .*symbol/],
  // hits() checks its text and options when called, before a hit is asked for.
  [() => tl.hits(7), TypeError, /hits\(\): text .*number 7/],
  [() => tl.hits('night', 'filter'), TypeError, /hits\(\): options .*string "filter"/],
  [() => tl.hits('night', true), TypeError, /hits\(\): options .*boolean true/],
  [() => tl.hits('night', [1]), TypeError, /hits\(\): options .*array/],
  [() => tl.hits('night', { filter: 'yes' }), TypeError, /hits\(\): options\.filter .*string "yes"/],
  [() => tl.hits('night', { filter: 1 }), TypeError, /hits\(\): options\.filter .*number 1/],
  [() => tl.hits('night', { from: '5' }), TypeError, /hits\(\): options\.from .*string "5"/],
  [() => tl.hits('night', { from: 1.5 }), RangeError, /hits\(\): options\.from .*1\.5/],
  [() => tl.hits('night', { start: 5 }), TypeError, /hits\(\): options\.start is no option/],
  [() => tl.hits('night', { raw: 'yes' }), TypeError, /hits\(\): options\.raw .*string "yes"/],
  [() => tl.hits('night;', { filter: true, libraryRule: 1 }), TypeError, /hits\(\): options\.libraryRule .*number 1/],
  // The options of searchText() and filter(): each its own.
  [() => tl.searchText('x', 0, 'raw'), TypeError, /searchText\(\): options .*string "raw"/],
  [() => tl.searchText('x', 0, { raw: 1 }), TypeError, /searchText\(\): options\.raw .*number 1/],
  [() => tl.searchText('x', 0, { libraryRule: true }), TypeError, /searchText\(\): options\.libraryRule is no option/],
  [() => tl.filter('x;', 0, { libraryrule: true }), TypeError, /filter\(\): options\.libraryrule is no option/],
  [() => tl.filter('x;', 0, { filter: true }), TypeError, /filter\(\): options\.filter is no option/],
  [() => tl.filter('x;', 0, [true]), TypeError, /filter\(\): options .*array/],
  // Hits come from hits() and Hit.fromEntry(), which takes an integer and an entry's text.
  [() => new Hit(4, 'x'), TypeError, /new Hit\(\)/],
  [() => Hit.fromEntry('4', tl.pick(4)), TypeError, /Hit\.fromEntry\(\): index .*string "4"/],
  [() => Hit.fromEntry(4.5, tl.pick(4)), RangeError, /Hit\.fromEntry\(\): index .*4\.5/],
  [() => Hit.fromEntry(4, null), TypeError, /Hit\.fromEntry\(\): entry .*null/],
  // The helpers.
  [() => tlModule.charOfByte(256), RangeError, /charOfByte\(\): byte .*256/],
  [() => tlModule.charOfByte(-1), RangeError, /charOfByte\(\): byte .*-1/],
  [() => tlModule.charOfByte('a'), TypeError, /charOfByte\(\): byte .*string "a"/],
  [() => entryBytes(null), TypeError, /entryBytes\(\): text .*null/],
  [() => queryOf(undefined), TypeError, /queryOf\(\): text .*undefined/],
  [() => tlModule.displayPieces([0x41]), TypeError, /displayPieces\(\): bytes .*array/],
  [() => displayText(4), TypeError, /displayText\(\): entry .*number 4/],
  [() => new tlModule.TuneLedger({}), TypeError, /TuneLedger\(\): instance .*object/],
];

test('arguments of the wrong kind are refused with an error that names them', async () => {
  for (const [call, type, message] of REFUSED) {
    assert.throws(call, (error) => error.constructor === type && message.test(error.message), call.toString());
  }
  // What a call was not refused leaves the module answering as before.
  assert.equal(tl.pick(4), 'Hidden Wolves |Shake Me Down|1223|186|1|(x124)|2905678|718865961');
  // The options hits() takes: none, null, either key alone or both.
  const night = [...tl.hits('night')].map((hit) => hit.index);
  assert.deepEqual([...tl.hits('night', null)].map((hit) => hit.index), night);
  assert.deepEqual([...tl.hits('night', {})].map((hit) => hit.index), night);
  assert.deepEqual([...tl.hits('night', { from: night[1] })].map((hit) => hit.index), night.slice(1));
  assert.deepEqual([...tl.hits('night;', { filter: true })].map((hit) => hit.index), night);
  assert.deepEqual([...tl.hits('night', { filter: false, from: 0 })].map((hit) => hit.index), night);
  // load() refuses what is no module source.
  for (const source of [null, 42, {}, true]) await assert.rejects(load(source), TypeError, String(source));
});

// The header's macros, read from include/tuneledger.h itself.
async function headerMacros() {
  const header = await readFile(process.env.TUNELEDGER_HEADER, 'utf8');
  const macros = {};
  for (const [, name, value] of header.matchAll(/^#define (TUNELEDGER_[A-Z_]+) ([0-9]+)$/gm)) macros[name] = Number(value);
  return macros;
}

test('the limits the module exports are the public header\'s, and the library keeps them', async () => {
  const macros = await headerMacros();
  const limits = { LAST_INDEX: 'TUNELEDGER_LAST_INDEX', LONGEST_TEXT: 'TUNELEDGER_LONGEST_TEXT', LONGEST_FILTER: 'TUNELEDGER_LONGEST_FILTER', RESULT_UNITS: 'TUNELEDGER_RESULT_UNITS' };
  for (const [name, macro] of Object.entries(limits)) {
    assert.equal(typeof macros[macro], 'number', `the header defines ${macro}`);
    assert.equal(tlModule[name], macros[macro], `${name} is ${macro}`);
  }
  const { LAST_INDEX, LONGEST_TEXT, LONGEST_FILTER, RESULT_UNITS } = tlModule;
  // The last entry, and none after it.
  assert.notEqual(tl.pick(LAST_INDEX), OUT_OF_RANGE);
  assert.equal(tl.pick(LAST_INDEX + 1), OUT_OF_RANGE);
  assert.equal([...tl.hits('')].length, LAST_INDEX + 1);
  // The longest entry has LONGEST_TEXT characters: it finds itself, one more character finds nothing.
  let longest = '';
  for (let index = 0; index <= LAST_INDEX; ++index) if (tl.pick(index).length > longest.length) longest = tl.pick(index);
  assert.equal(longest.length, LONGEST_TEXT);
  assert.notEqual(tl.searchText(longest, 0, RAW), NOT_FOUND);
  assert.equal(tl.searchText(`${longest}x`, 0, RAW), NOT_FOUND);
  // A filter of LONGEST_FILTER characters counts; one more lets nothing pass.
  assert.notEqual(tl.filter(';'.repeat(LONGEST_FILTER)), NOT_FOUND);
  assert.equal(tl.filter(';'.repeat(LONGEST_FILTER + 1)), NOT_FOUND);
  // Every hit fits an answer of RESULT_UNITS units with its terminator.
  assert.ok(`${LAST_INDEX}-${longest}`.length + 1 <= RESULT_UNITS);
});

// A seeded generator, so a failure repeats.
function generator(seed) {
  let state = seed >>> 0;
  return (below) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * below);
  };
}

function modelHits(call, text, from = 0) {
  const hits = [];
  for (let start = from; ; ) {
    const answer = model.answer(call, text, start);
    if (answer === NOT_FOUND) return hits;
    const index = Number(answer.slice(0, answer.indexOf('-')));
    hits.push(index);
    start = index + 1;
  }
}

test('paging through every hit of texts and filters gives the model\'s hits', () => {
  const texts = ['love', 'NIGHT', '|1|0|', '(x1)', 'e', '\u00c3\u00a9', '?', 's (', '3|0|', queryOf('Björn'), '(x124)', '|46547|', 'zz'];
  const filters = ['love;night;', 'Love;', 'the;|1|;', 'e;a;o;', ';;', 'no ; terms', '\u00c3;|0|;', queryOf('ö') + ';'];
  let total = 0;
  for (const [call, queries] of [[1, texts], [2, filters]]) {
    for (const query of queries) {
      const hits = [...tl.hits(query, { filter: call === 2, ...AS_THE_LIBRARY })];
      assert.deepEqual(hits.map((hit) => hit.index), modelHits(call, query), JSON.stringify(query));
      for (const { index, entry } of hits.slice(0, 50)) assert.equal(entry, tl.pick(index));
      total += hits.length;
    }
  }
  assert.ok(total > 20000);
  // From a later entry, and from beyond either end.
  assert.deepEqual(indexes(tl.hits('love', { from: 5000 })), modelHits(1, 'love', 5000));
  assert.deepEqual(indexes(tl.hits('love;', { filter: true, from: -7 })), modelHits(2, 'love;', 0));
  assert.deepEqual(indexes(tl.hits('love', { from: 11081 - 64 })), modelHits(1, 'love', 11081 - 64));
  assert.deepEqual([...tl.hits('', { from: 11082 })], []);
  assert.deepEqual(indexes(tl.hits('', { from: 11080 })), [11080, 11081]);
  assert.equal([...tl.hits('')].length, 11082);
});

test('hits of several texts and filters taken in turns, and searches between them, keep their own hits', () => {
  const queries = [['love', false], ['night', false], ['e;a;', true], ['love', false], ['', true], ['(x1)', false]];
  const alone = queries.map(([text, filter]) => indexes(tl.hits(text, { filter })));
  const iterators = queries.map(([text, filter]) => tl.hits(text, { filter }));
  const together = queries.map(() => []);
  for (let step = 0, going = true; going; ++step) {
    going = false;
    iterators.forEach((iterator, i) => {
      // Now and then a call of the C calls' own between, on another text or the same.
      if (step % 7 === i) tl.searchText(queries[(i + 1) % queries.length][0], step);
      if (step % 11 === i) tl.filter(queries[i][0], step);
      const { value, done } = iterator.next();
      if (!done) together[i].push(value.index);
      going ||= !done;
    });
  }
  assert.deepEqual(together, alone);
  // An iterator stopped early gives no more.
  const stopped = tl.hits('e');
  stopped.next();
  assert.deepEqual(stopped.return(7), { value: 7, done: true });
  assert.deepEqual(stopped.next(), { value: undefined, done: true });
  assert.throws(() => tl.hits('e').throw(new RangeError('stop')), RangeError);
});

test('texts are searched for as UTF-8 and a filter\'s last piece is a term, unless told otherwise', () => {
  // The table holds names as UTF-8, as the command line and the Python package find them.
  assert.deepEqual(indexes(tl.hits('Björn')), [2215, 8593, 9657]);
  assert.equal(tl.searchText('Björn'), `2215-${tl.pick(2215)}`);
  assert.equal(tl.searchText('björn', 2216), `8593-${tl.pick(8593)}`);
  assert.equal(tl.searchText('Björn', 0, RAW), NOT_FOUND); // the byte 0xF6, which no entry holds
  assert.deepEqual(indexes(tl.hits(queryOf('Björn'), RAW)), [2215, 8593, 9657]);
  assert.equal(tl.searchText('\ud83d'), `191-${tl.pick(191)}`); // a lone surrogate: '?'
  // 'love;night' is 'love;night;'; by the library's rule it is 'love;', hit 77 without "night".
  const loveNight = tl.filter('love;night');
  assert.equal(loveNight, tl.filter('love;night;', 0, AS_THE_LIBRARY));
  assert.match(loveNight, /night/i);
  assert.equal(tl.filter('love;night', 0, { libraryRule: true }), `77-${tl.pick(77)}`);
  assert.deepEqual(indexes(tl.hits('love;night', { filter: true })), modelHits(2, 'love;night;'));
  assert.deepEqual(indexes(tl.hits('love;night', { filter: true, libraryRule: true })), modelHits(2, 'love;'));
  assert.equal(indexes(tl.hits('love;night', { filter: true })).length, 13);
  assert.deepEqual(indexes(tl.hits('Björn;|1|', { filter: true })), modelHits(2, queryOf('Björn;|1|;')));
  // A filter closes before its first NUL; the empty filter and null have no terms.
  assert.equal(tl.filter('love;ni\0ght'), tl.filter('love;ni;', 0, AS_THE_LIBRARY));
  assert.equal(tl.filter('', 5), `5-${tl.pick(5)}`);
  assert.equal(tl.filter(null, 5), `5-${tl.pick(5)}`);
  assert.equal(tl.filter('night', 0, { libraryRule: true }), `0-${tl.pick(0)}`);
  assert.equal(tl.filter('night'), tl.searchText('night'));
});

test('random pieces of entries, in random case and from random starts, answer as the model', () => {
  const random = generator(20261210);
  const flipCase = (text) => [...text].map((c) => (random(2) ? c.toUpperCase() : c.toLowerCase())).join('');
  const piece = () => {
    const entry = tl.pick(random(11084));
    const from = random(entry.length);
    return entry.slice(from, from + 1 + random(8));
  };
  for (let i = 0; i < 3000; ++i) {
    const text = random(4) ? flipCase(piece()) : piece();
    const start = random(5) ? random(11084) : random(12000) - 500;
    assert.equal(tl.searchText(text, start, RAW), model.answer(1, text, start), JSON.stringify([text, start]));
    const terms = Array.from({ length: 1 + random(3) }, piece).join(';') + (random(4) ? ';' : '');
    assert.equal(tl.filter(terms, start, AS_THE_LIBRARY), model.answer(2, terms, start), JSON.stringify([terms, start]));
    // By default: the UTF-8 of the text, and of the filter closed.
    const shown = displayText(text);
    assert.equal(tl.searchText(shown, start), model.answer(1, queryOf(shown), start), JSON.stringify([shown, start]));
    const shownTerms = displayText(terms);
    assert.equal(tl.filter(shownTerms, start), model.answer(2, queryOf(closedByHand(shownTerms)), start), JSON.stringify([shownTerms, start]));
    const index = random(11200) - 50;
    assert.equal(tl.pick(index), model.answer(0, null, index));
  }
});

test('entries show as the command line shows them', () => {
  const cases = [
    [queryOf('Björn'), 'Björn'],
    ['\u00c3\u00a9', 'é'],
    ['Indigo |\u00eb\u00b4\u201e', 'Indigo |\ubd04'],
  ];
  for (const [query, shown] of cases) {
    const hit = tl.searchText(query, 0, RAW);
    assert.notEqual(hit, NOT_FOUND);
    assert.ok(displayText(hit).includes(shown), `${displayText(hit)} holds ${shown}`);
  }
  // A byte that starts no well-formed sequence stays its code-page character: "Se\xc3?orita".
  const broken = tl.searchText('Se\u00c3?orita', 0, RAW);
  assert.ok(displayText(broken).includes('Se\u00c3?orita'));
  // Every character the library gives maps back to the byte it stands for.
  for (let index = 0; index <= 11081; ++index) {
    const entry = tl.pick(index);
    const bytes = entryBytes(entry);
    assert.equal(bytes.length, entry.length);
    assert.equal(model.answer(0, null, index), entry);
  }
});

test('the module imports nothing and holds no allocator; calls leave its memory as it was', async () => {
  const module = await WebAssembly.compile(await readFile(wasmPath));
  assert.deepEqual(WebAssembly.Module.imports(module), []);
  assert.deepEqual(WebAssembly.Module.exports(module).map((e) => e.name).sort(),
    ['FoodPicker', 'FoodPickerFilter', 'FoodPickerText', 'TuneLedgerEntryBytes', 'TuneLedgerEntryOffsets', 'TuneLedgerInput', 'TuneLedgerInputUnits',
      'TuneLedgerKernel', 'TuneLedgerPage', 'TuneLedgerPageCapacity', 'TuneLedgerPageHits', '_initialize', 'memory']);
  const names = functionNames(module);
  assert.ok(names.includes('FoodPickerText'), 'the module keeps its function names');
  const allocators = names.filter((name) => /^(malloc|calloc|realloc|free|sbrk|aligned_alloc|posix_memalign|_Zn[wa]|dlmalloc)/.test(name));
  assert.deepEqual(allocators, []);
  // Nor does anything grow its memory.
  const fresh = await load(wasmPath);
  const before = fresh.memoryBytes;
  for (const text of ['e', 'love', 'a'.repeat(9000)]) [...fresh.hits(text)];
  fresh.filter('e;'.repeat(1499), 0);
  assert.equal(fresh.memoryBytes, before);
});

// Entries stored as these bytes, their performer, title and six figures: the same cases as the
// Python package's tests (python/tests/test_package.py).
const SPLITS = [
  ['Solo|Song|1|2|3|(x4)|5|6', 'Solo', 'Song', [1, 2, 3, 4, 5, 6]],
  ['  A  B  |  Song  |1|2|3|0|5|6', 'A  B', 'Song', [1, 2, 3, 0, 5, 6]],
  ['\tTab |Song\t|1|2|3|0|5|6', '\tTab', 'Song\t', [1, 2, 3, 0, 5, 6]],
  ['AC|DC |Song|1|2|3|0|5|6', 'AC|DC', 'Song', [1, 2, 3, 0, 5, 6]], // the last seven bars count
  [' | |01|(x007)|3|0|999999999999999|6', '', '', [1, 7, 3, 0, 999999999999999, 6]],
  ['Caf\u00c3\u00a9 |Na\u00efve|1|2|3|0|5|6', 'Café', 'Na\u00efve', [1, 2, 3, 0, 5, 6]],
];
const NO_ENTRIES = ['Few|bars|1|2|3|4|5', ' No bars ', 'P|T|01|x|3|(x)|(X4)|', 'P|T|1|2|3|(x12|5|6', 'P|T|1|2|3|0|5|-1',
  'P|T|1|2|3|0|5|9007199254740992']; // beyond what a JavaScript number holds exactly
const FIGURES = ['listings', 'topTen', 'bestPosition', 'timesAtBest', 'bestSingle', 'total'];

test('a Hit carries the fields of the Python package\'s Hit, for every entry', () => {
  const every = [...tl.hits('')];
  for (const hit of every) {
    const entry = tl.pick(hit.index);
    assert.equal(hit.entry, entry);
    assert.equal(hit.text, displayText(entry));
    assert.deepEqual(hit, Hit.fromEntry(hit.index, entry));
    // The fields are the entry's pieces: each figure an integer as the entry shows it, the title
    // and the performer what stands before them, without the spaces around them.
    const figures = FIGURES.map((name) => hit[name]);
    assert.ok(figures.every(Number.isSafeInteger), hit.text);
    const shownFigures = figures.map((figure, f) => (f === 3 && figure > 0 ? `(x${figure})` : String(figure))).join('|');
    assert.ok(hit.text.endsWith(`|${shownFigures}`), hit.text);
    const head = hit.text.slice(0, -shownFigures.length - 1);
    const bar = head.lastIndexOf('|');
    const unspaced = (text) => text.replace(/^ +| +$/g, '');
    assert.deepEqual([hit.performer, hit.title], [unspaced(head.slice(0, bar)), unspaced(head.slice(bar + 1))], hit.text);
  }
  // The same Hit each time, frozen, and as JSON every field.
  assert.equal(tl.hits('(x124)').next().value, every[4]);
  assert.ok(Object.isFrozen(every[4]));
  assert.deepEqual(JSON.parse(JSON.stringify(every[4])), {
    index: 4, entry: tl.pick(4), text: tl.pick(4), performer: 'Hidden Wolves', title: 'Shake Me Down',
    listings: 1223, topTen: 186, bestPosition: 1, timesAtBest: 124, bestSingle: 2905678, total: 718865961,
  });
  const bjorn = every[2215];
  assert.deepEqual([bjorn.performer, bjorn.title, bjorn.text], ['Björn Rowan', 'Avenue', 'Björn Rowan |Avenue|10|0|38|0|102913|585373']);
});

test('Hit.fromEntry splits irregular entries as the command line does, and refuses a text that is no entry', () => {
  for (const [stored, performer, title, figures] of SPLITS) {
    const hit = Hit.fromEntry(7, stored);
    assert.deepEqual([hit.index, hit.entry, hit.performer, hit.title, FIGURES.map((name) => hit[name])], [7, stored, performer, title, figures], stored);
  }
  for (const stored of NO_ENTRIES) assert.throws(() => Hit.fromEntry(7, stored), (error) => error instanceof RangeError && /entry 7/.test(error.message), stored);
});

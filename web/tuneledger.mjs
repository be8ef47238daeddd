// TuneLedger for JavaScript: the library's three calls, compiled to WebAssembly, in Node 20 and in
// browsers. Two builds of the module lie beside this file: tuneledger-simd128.wasm scans with
// WebAssembly SIMD, tuneledger.wasm runs on every engine; load() takes the first where the
// engine validates SIMD, the second elsewhere.
//
// The build fills in the @-names below from the public header's macros (include/tuneledger.h),
// so the limits here are the library's own.
//
//   import { load } from './tuneledger.mjs';
//   const tl = await load();                  // the build beside this file that the engine runs
//   tl.kernel;                                // 'simd128' or 'portable': the scan it runs
//   tl.pick(4);                               // 'Hidden Wolves |Shake Me Down|1223|...'
//   tl.searchText('(x124)', 0);               // '4-Hidden Wolves |Shake Me Down|...'
//   tl.filter('love;night', 0);               // 'INDEX-ENTRY' or 'NOT FOUND!', of love;night;
//   for (const hit of tl.hits('Björn')) ...   // Hit: index, entry, text, performer, title, figures
//
// Each call answers with the same string as the C call: an entry, 'INDEX-ENTRY', 'Out of range'
// or 'NOT FOUND!'. Texts are JavaScript strings, taken as the command line and the Python package
// take them: a text is searched for as its UTF-8 bytes, which is how the table holds names such as
// "Björn", and a filter's last piece counts as a term whether or not a ';' closes it. The options
// { raw: true } (the text character for character, as a C caller passes it) and
// { libraryRule: true } (a piece after the last ';' is no term) give the C call's own way.
// Entries come back one Windows-1252 character per stored byte; a Hit also shows them as the
// command line does (see displayText()).

const WASI = 'wasi_snapshot_preview1';

// Answers the C calls give besides an entry or a hit.
export const OUT_OF_RANGE = 'Out of range';
export const NOT_FOUND = 'NOT FOUND!';
// The library's limits, from the public header. Entries 0 to LAST_INDEX can be read and searched;
// a search text of more than LONGEST_TEXT characters (the longest entry) is in no entry; a filter
// of more than LONGEST_FILTER characters lets nothing pass; no answer is longer than
// RESULT_UNITS - 1 characters. Characters here are the library's: one per byte of Windows-1252,
// so a text passed through queryOf() counts its UTF-8 bytes.
export const LAST_INDEX = @TUNELEDGER_LAST_INDEX@;
export const LONGEST_TEXT = @TUNELEDGER_LONGEST_TEXT@;
export const LONGEST_FILTER = @TUNELEDGER_LONGEST_FILTER@;
export const RESULT_UNITS = @TUNELEDGER_RESULT_UNITS@;

// A module of a few bytes whose one function uses WebAssembly SIMD (v128.const, i8x16.bitmask).
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f, // types: () -> i32
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x18, 0x01, 0x16, 0x00, // code: one body of 22 bytes, no locals
  0xfd, 0x0c, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // v128.const 0
  0xfd, 0x64, 0x0b, // i8x16.bitmask, end
]);

// Whether this engine runs WebAssembly SIMD, and so tuneledger-simd128.wasm.
export function simdSupported() {
  try {
    return WebAssembly.validate(SIMD_PROBE);
  } catch {
    return false;
  }
}

// The build load() takes without a source: the SIMD one where the engine validates SIMD.
export function defaultModuleUrl() {
  return new URL(simdSupported() ? 'tuneledger-simd128.wasm' : 'tuneledger.wasm', import.meta.url);
}

const INT32_MIN = -0x80000000;
const INT32_MAX = 0x7fffffff;

function isNode() {
  return typeof process === 'object' && process.versions != null && process.versions.node != null;
}

// The module's bytes, or a compiled module, from what the caller gave.
async function moduleSource(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) return source;
  if (typeof Response === 'function' && source instanceof Response) return source.arrayBuffer();
  let url = source;
  if (typeof source === 'string') {
    // A string is a URL in a browser; under Node it may also be a file path.
    const isUrl = /^[a-z][a-z0-9+.-]*:/i.test(source) && !/^[a-z]:[\\/]/i.test(source);
    if (isNode() && !isUrl) {
      const { readFile } = await import('node:fs/promises');
      return readFile(source);
    }
    url = new URL(source, typeof location === 'object' ? location.href : import.meta.url);
  }
  if (!(url instanceof URL)) throw new TypeError('load(): give a URL, a path, the bytes or a WebAssembly.Module');
  if (url.protocol === 'file:' && isNode()) {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`load(): ${url} answered ${response.status}`);
  return response.arrayBuffer();
}

// The module imports nothing that a call can reach. Should a build ever name a system call, it
// gets one that stops the call with an error rather than a missing import at load time.
function stubImports(module) {
  const imports = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') throw new Error(`tuneledger.wasm imports ${kind} ${from}.${name}`);
    imports[from] ??= {};
    imports[from][name] = () => {
      throw new Error(`tuneledger.wasm called ${from}.${name}`);
    };
  }
  return imports;
}

// What an argument is, for an error message: its type, and a short form of its value.
function described(value) {
  if (value === null) return 'null';
  if (typeof value === 'string') return `the string ${JSON.stringify(value.length > 20 ? `${value.slice(0, 20)}…` : value)}`;
  if (typeof value === 'number' || typeof value === 'boolean') return `${typeof value} ${String(value)}`;
  if (typeof value === 'bigint') return `bigint ${value}n`;
  if (Array.isArray(value)) return 'an array';
  return typeof value === 'object' ? 'an object' : typeof value;
}

// An integer argument of a C call (int32_t): a number that is an integer, else a TypeError (not a
// number) or a RangeError (NaN, a fraction, an infinity), naming the argument. Beyond int32 the
// integer is held at the nearest end: an index above INT32_MAX is out of range like INT32_MAX, a
// start below INT32_MIN searches from 0 like INT32_MIN.
function int32Of(value, what) {
  if (typeof value !== 'number') throw new TypeError(`${what} must be an integer, not ${described(value)}`);
  if (!Number.isInteger(value)) throw new RangeError(`${what} must be an integer, not ${described(value)}`);
  return Math.min(INT32_MAX, Math.max(INT32_MIN, value));
}

// A text argument: a string, or null or undefined for the null text (which the C calls take as the
// empty text). Anything else is a TypeError naming the argument.
function textOf(value, what) {
  if (value === null || value === undefined || typeof value === 'string') return value ?? null;
  throw new TypeError(`${what} must be a string, null or undefined, not ${described(value)}`);
}

// The options a call takes, checked: null, undefined or an object with no keys but `allowed`,
// each a boolean but `from`, an integer. Returns the object (an empty one for none).
function optionsOf(options, allowed, what) {
  if (options === null || options === undefined) return {};
  if (typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`${what}: options must be an object, null or undefined, not ${described(options)}`);
  }
  for (const key of Object.keys(options)) {
    if (!allowed.includes(key)) throw new TypeError(`${what}: options.${key} is no option (${allowed.join(', ')})`);
    const value = options[key];
    if (key === 'from') continue;
    if (value !== undefined && typeof value !== 'boolean') throw new TypeError(`${what}: options.${key} must be a boolean, not ${described(value)}`);
  }
  return options;
}

// A filter as a person means it: the last piece counts as a term, so a filter that does not end
// in ';' is closed with one ('love;night' is 'love;night;'). The library reads a text up to its
// first NUL, so the piece before the NUL is the last. Null and the empty filter have no pieces.
function closedFilter(filter) {
  if (filter === null) return null;
  const nul = filter.indexOf('\0');
  const read = nul < 0 ? filter : filter.slice(0, nul);
  return read === '' || read.endsWith(';') ? read : `${read};`;
}

// A checked text as the library is to get it: as it is with `raw`, else its UTF-8 bytes.
function libraryText(text, raw) {
  return text === null || raw ? text : queryOf(text);
}

const SEARCH_OPTIONS = ['raw'];
const FILTER_OPTIONS = ['raw', 'libraryRule'];
const HIT_OPTIONS = ['filter', 'from', 'raw', 'libraryRule'];

export class TuneLedger {
  #exports;
  #input; // byte address of the module's input text
  #inputUnits; // its capacity in UTF-16 units, terminator included
  #kernel;
  #written = null; // the text the input holds
  #units = new Uint16Array(0); // the module's memory as UTF-16 units (#read)
  #table = null; // where the table's bytes and offsets lie, for the hits (#hitAt)
  #hits = new Array(LAST_INDEX + 1); // each entry's Hit, made once, when it is first a hit

  // Use load(); a caller who instantiated tuneledger.wasm itself may pass the instance.
  constructor(instance) {
    if (!(instance instanceof WebAssembly.Instance)) {
      throw new TypeError(`new TuneLedger(): instance must be a WebAssembly.Instance of tuneledger.wasm, not ${described(instance)}`);
    }
    this.#exports = instance.exports;
    if (typeof this.#exports._initialize === 'function') this.#exports._initialize();
    this.#input = this.#exports.TuneLedgerInput();
    this.#inputUnits = this.#exports.TuneLedgerInputUnits();
    this.#kernel = this.#ascii(this.#exports.TuneLedgerKernel());
  }

  // The scan kernel this build of the module runs: 'simd128' (tuneledger-simd128.wasm) or
  // 'portable' (tuneledger.wasm).
  get kernel() {
    return this.#kernel;
  }

  // Entry `index` as stored, or 'Out of range'. `index` is an integer.
  pick(index) {
    return this.#read(this.#exports.FoodPicker(int32Of(index, 'pick(): index')));
  }

  // The first entry from `start` on that contains `text` (A to Z in either case), as
  // 'INDEX-ENTRY', or 'NOT FOUND!'. `text` is a string, searched for as its UTF-8 bytes (or with
  // { raw: true } character for character); null or undefined is the null text, which the library
  // takes as the empty text. `start` is an integer.
  searchText(text, start = 0, options = undefined) {
    const { raw = false } = optionsOf(options, SEARCH_OPTIONS, 'searchText()');
    const checked = textOf(text, 'searchText(): text');
    return this.#call(this.#exports.FoodPickerText, libraryText(checked, raw), int32Of(start, 'searchText(): start'));
  }

  // The first entry from `start` on that contains every term of `filter`, as 'INDEX-ENTRY', or
  // 'NOT FOUND!'. Terms are separated by ';', and the last counts whether or not a ';' closes it:
  // 'love;night' is 'love;night;' (with { libraryRule: true }, as the library takes a filter, a
  // piece after the last ';' is no term). `filter` is a string, null or undefined (the empty
  // filter: no terms, every entry passes), taken as searchText() takes a text ({ raw: true }
  // too); `start` is an integer.
  filter(filter, start = 0, options = undefined) {
    const { raw = false, libraryRule = false } = optionsOf(options, FILTER_OPTIONS, 'filter()');
    const checked = textOf(filter, 'filter(): filter');
    const terms = libraryRule ? checked : closedFilter(checked);
    return this.#call(this.#exports.FoodPickerFilter, libraryText(terms, raw), int32Of(start, 'filter(): start'));
  }

  // Every hit of `text` from entry `from` on, in order, as a Hit: those of searchText() (with
  // { filter: true }, those of filter()) asked again from each hit's index plus one, taking the
  // options raw and libraryRule as those do. The arguments are checked at once, before the first
  // hit is asked for. `options` is an object with no other keys than `filter`, `raw` and
  // `libraryRule` (booleans) and `from` (an integer), or null or undefined.
  hits(text, options = undefined) {
    const what = textOf(text, 'hits(): text');
    const { filter = false, from = 0, raw = false, libraryRule = false } = optionsOf(options, HIT_OPTIONS, 'hits()');
    const start = int32Of(from, 'hits(): options.from');
    const terms = filter && !libraryRule ? closedFilter(what) : what;
    return new HitIterator(this.#pager(libraryText(terms, raw), filter ? 1 : 0), start, this.#exports.TuneLedgerPageCapacity());
  }

  // Bytes of memory the module holds; no call adds to it.
  get memoryBytes() {
    return this.#exports.memory.buffer.byteLength;
  }

  // Pages through the hits of `text` (a filter where `filter` is 1): `page(from, most, into)`
  // puts the Hits of up to `most` hits (at most TuneLedgerPageCapacity()) from `from` on into the
  // array `into` and gives their count; fewer than `most` means there are none after them. The
  // module finds a run of hits in one call (TuneLedgerPage), and each entry's Hit is made once.
  #pager(text, filter) {
    const exports = this.#exports;
    return (from, most, into) => {
      const count = exports.TuneLedgerPage(text === null ? 0 : this.#write(text), filter, from, most);
      const table = this.#table ?? this.#tableViews();
      const page = table.page;
      for (let i = 0; i < count; ++i) into[i] = this.#hits[page[i]] ?? this.#hitAt(page[i], table);
      return count;
    };
  }

  // Views of the table's bytes, of where its entries start, and of the page.
  #tableViews() {
    const exports = this.#exports;
    const buffer = exports.memory.buffer;
    const offsets = new Uint32Array(buffer, exports.TuneLedgerEntryOffsets(), LAST_INDEX + 2);
    const bytes = new Uint8Array(buffer, exports.TuneLedgerEntryBytes(), offsets[LAST_INDEX + 1]);
    const page = new Int32Array(buffer, exports.TuneLedgerPageHits(), exports.TuneLedgerPageCapacity());
    this.#table = { bytes, offsets, page };
    return this.#table;
  }

  #hitAt(index, table) {
    const from = table.offsets[index];
    const hit = hitOfBytes(index, table.bytes.subarray(from, table.offsets[index + 1] - 1), null, 'the table');
    this.#hits[index] = hit;
    return hit;
  }

  // A search with a checked text (a string or null) and start (an int32).
  #call(operation, text, start) {
    return this.#read(operation(text === null ? 0 : this.#write(text), start));
  }

  // Puts `text` into the module's input, NUL-terminated, and gives its address. The calls decide
  // on at most 3000 characters, 6000 units, of any text, so a longer text is cut at what the input
  // holds without changing an answer.
  #write(text) {
    // Paging asks with the same text again and again, and nothing but this writes the input.
    if (text === this.#written) return this.#input;
    this.#written = text;
    const units = Math.min(text.length, this.#inputUnits - 1);
    const view = new Uint16Array(this.#exports.memory.buffer, this.#input, units + 1);
    for (let i = 0; i < units; ++i) view[i] = text.charCodeAt(i);
    view[units] = 0;
    return this.#input;
  }

  // The NUL-terminated ASCII text at `address` as a string.
  #ascii(address) {
    const memory = new Uint8Array(this.#exports.memory.buffer);
    let text = '';
    for (let at = address; memory[at] !== 0; ++at) text += String.fromCharCode(memory[at]);
    return text;
  }

  // The NUL-terminated UTF-16 answer at `address` as a string. The view of the module's memory
  // is made again only if the memory was replaced (no call grows it; a grown memory leaves the
  // old view empty, which costs less to ask than the memory's buffer); answers hold no
  // surrogates, so decoding them as UTF-16 changes no character.
  #read(address) {
    let memory = this.#units;
    if (memory.length === 0) memory = this.#units = new Uint16Array(this.#exports.memory.buffer);
    const first = address >>> 1;
    let end = first;
    while (memory[end] !== 0) ++end;
    return utf16.decode(memory.subarray(first, end));
  }
}

const utf16 = new TextDecoder('utf-16le');

// The object iterators inherit from, so that the iterator helpers (map, filter, take, toArray)
// serve hits() where the engine has them.
const ITERATOR_PROTOTYPE = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
const FIRST_PAGE = 32; // hits asked for at first; each page after asks for twice as many

// What hits() gives: an iterator, and a generator's return() and throw(), over the hits a
// pager (TuneLedger #pager) finds a page at a time, of at most `capacity` hits.
class HitIterator {
  #page;
  #hits = [];
  #at = 0; // the next of #hits to give
  #count = 0; // how many #hits holds
  #from; // where the next page starts
  #most; // hits the next page asks for
  #capacity;
  #done = false;

  constructor(page, from, capacity) {
    this.#page = page;
    this.#from = from;
    this.#capacity = capacity;
    this.#most = Math.min(FIRST_PAGE, capacity);
  }

  next() {
    if (this.#at === this.#count && !this.#turn()) return { value: undefined, done: true };
    return { value: this.#hits[this.#at++], done: false };
  }

  return(value) {
    this.#done = true;
    this.#at = this.#count = 0;
    return { value, done: true };
  }

  throw(error) {
    this.return();
    throw error;
  }

  [Symbol.iterator]() {
    return this;
  }

  // The next page of hits; false when none is left.
  #turn() {
    if (this.#done) return false;
    const count = this.#page(this.#from, this.#most, this.#hits);
    this.#done = count < this.#most;
    this.#at = 0;
    this.#count = count;
    if (count === 0) return false;
    this.#from = this.#hits[count - 1].index + 1;
    this.#most = Math.min(2 * this.#most, this.#capacity);
    return true;
  }
}
Object.setPrototypeOf(HitIterator.prototype, ITERATOR_PROTOTYPE);

// Loads the module. `source`: a URL (string or URL object), under Node also a file path, or the
// module's bytes (ArrayBuffer, typed array, Node Buffer), a Response or a WebAssembly.Module.
// Without one, the build beside this file that the engine runs (defaultModuleUrl()).
export async function load(source = defaultModuleUrl()) {
  const loaded = await moduleSource(source);
  const module = loaded instanceof WebAssembly.Module ? loaded : await WebAssembly.compile(loaded);
  const instance = await WebAssembly.instantiate(module, stubImports(module));
  return new TuneLedger(instance);
}

// ---- Showing entries as the command line shows them -----------------------------------------

// The characters of bytes 0x80 to 0x9F in Windows-1252 (five have none and stand for themselves).
const HIGH_CONTROLS = [
  0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039,
  0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
  0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
];
const BYTE_OF_CHAR = new Map();
for (let byte = 0; byte < 256; ++byte) BYTE_OF_CHAR.set(charOfByte(byte), byte);

// The Windows-1252 character of a byte.
export function charOfByte(byte) {
  if (typeof byte !== 'number') throw new TypeError(`charOfByte(): byte must be an integer, not ${described(byte)}`);
  if (!Number.isInteger(byte) || byte < 0 || byte > 255) throw new RangeError(`charOfByte(): byte must be an integer from 0 to 255, not ${described(byte)}`);
  return String.fromCharCode(byte >= 0x80 && byte <= 0x9f ? HIGH_CONTROLS[byte - 0x80] : byte);
}

// The stored bytes of an entry as the library gives it (one character per byte). A character the
// code page has no byte for becomes '?', as the library does with a caller's text.
export function entryBytes(text) {
  if (typeof text !== 'string') throw new TypeError(`entryBytes(): text must be a string, not ${described(text)}`);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = BYTE_OF_CHAR.get(text[i]) ?? 0x3f;
  return bytes;
}

// What a user's text looks like to the library when it is meant to meet stored UTF-8: its UTF-8
// bytes, each as its Windows-1252 character. The command line and the Python package pass a query
// the same way, and so do searchText(), filter() and hits() unless told { raw: true }. A lone
// surrogate, which has no UTF-8, is '?' (as the library takes it).
export function queryOf(text) {
  if (typeof text !== 'string') throw new TypeError(`queryOf(): text must be a string, not ${described(text)}`);
  if (/^[\0-\x7f]*$/.test(text)) return text;
  let query = '';
  for (const byte of utf8.encode(text.replace(LONE_SURROGATE, '?'))) query += CHAR_OF_BYTE[byte];
  return query;
}

const utf8 = new TextEncoder();
const LONE_SURROGATE = /\p{Cs}/gu;
const CHAR_OF_BYTE = Array.from({ length: 256 }, (_, byte) => charOfByte(byte));

// The well-formed UTF-8 sequence at `at` of the bytes before `end`: its code point times 8 plus
// its length, or -1. Overlong forms, surrogates and code points above U+10FFFF are not well formed.
function utf8At(bytes, at, end) {
  const lead = bytes[at];
  if (lead < 0x80) return lead * 8 + 1;
  const length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
  if (length === 0 || at + length > end) return -1;
  let codePoint = lead & (0x7f >> length);
  for (let i = 1; i < length; ++i) {
    const next = bytes[at + i];
    if ((next & 0xc0) !== 0x80) return -1;
    codePoint = (codePoint << 6) | (next & 0x3f);
  }
  const smallest = length === 2 ? 0x80 : length === 3 ? 0x800 : 0x10000;
  if (codePoint < smallest || (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff) return -1;
  return codePoint * 8 + length;
}

// The bytes as pieces of shown text: each well-formed UTF-8 sequence as its character, any other
// byte as its Windows-1252 character. Each piece says which bytes it shows: { text, from, to }.
export function displayPieces(bytes) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError(`displayPieces(): bytes must be a Uint8Array, not ${described(bytes)}`);
  const pieces = [];
  for (let at = 0; at < bytes.length; ) {
    const sequence = utf8At(bytes, at, bytes.length);
    const length = sequence < 0 ? 1 : sequence & 7;
    pieces.push({ text: sequence < 0 ? CHAR_OF_BYTE[bytes[at]] : String.fromCodePoint(sequence >> 3), from: at, to: at + length });
    at += length;
  }
  return pieces;
}

// The bytes from `from` to `to` shown as displayPieces() shows them, as one text.
function shownBytes(bytes, from, to) {
  let text = '';
  for (let at = from; at < to; ) {
    const sequence = utf8At(bytes, at, to);
    if (sequence < 0) {
      text += CHAR_OF_BYTE[bytes[at++]];
    } else {
      text += String.fromCodePoint(sequence >> 3);
      at += sequence & 7;
    }
  }
  return text;
}

// An entry as the library gives it, shown as text.
export function displayText(entry) {
  if (typeof entry !== 'string') throw new TypeError(`displayText(): entry must be a string, not ${described(entry)}`);
  const bytes = entryBytes(entry);
  return shownBytes(bytes, 0, bytes.length);
}

// ---- An entry's fields --------------------------------------------------------------------

const MAKING = Symbol('Hit');
const BAR = 0x7c;
const SPACE = 0x20;

// An entry, with its fields: what hits() gives. The fields are the Python package's Hit's, named
// in camelCase, and split as the command line's --json output splits them: the last seven '|' of
// the entry end the performer, the title and the first five figures (so a '|' inside a performer
// stays in the performer); the performer and title lose the spaces around them. Every entry of
// the table has its six figures. A Hit is frozen; hits() gives the same Hit for an entry each
// time.
export class Hit {
  // Hits come from hits() and Hit.fromEntry().
  constructor(making, index, entry, text, performer, title, listings, topTen, bestPosition, timesAtBest, bestSingle, total) {
    if (making !== MAKING) throw new TypeError('new Hit(): a Hit comes from hits() or Hit.fromEntry()');
    this.index = index; // the entry's index, 0 to LAST_INDEX
    this.entry = entry; // as the library gives it: one Windows-1252 character per stored byte
    this.text = text; // as the command line shows it: UTF-8 where a stored sequence is well formed
    this.performer = performer;
    this.title = title;
    this.listings = listings; // weeks listed
    this.topTen = topTen; // weeks in the top ten
    this.bestPosition = bestPosition;
    this.timesAtBest = timesAtBest; // weeks at the best position: '(x29)' is 29, '0' when none is shown
    this.bestSingle = bestSingle; // the best single count
    this.total = total; // the total count, by which the table is sorted, largest first
    Object.freeze(this);
  }

  // The Hit of entry `index` whose text, as the library gives it, is `entry`. A RangeError for a
  // text that is no chart entry: fewer than seven '|', or a figure that is no number.
  static fromEntry(index, entry) {
    if (typeof index !== 'number') throw new TypeError(`Hit.fromEntry(): index must be an integer, not ${described(index)}`);
    if (!Number.isInteger(index)) throw new RangeError(`Hit.fromEntry(): index must be an integer, not ${described(index)}`);
    if (typeof entry !== 'string') throw new TypeError(`Hit.fromEntry(): entry must be a string, not ${described(entry)}`);
    return hitOfBytes(index, entryBytes(entry), entry, 'Hit.fromEntry()');
  }
}

// A figure's bytes as a number: '1506' is 1506, '(x29)' is 29; -1 where they are no number
// (nor one JavaScript holds exactly).
function figureOf(bytes, from, to) {
  if (to - from >= 3 && bytes[from] === 0x28 && bytes[from + 1] === 0x78 && bytes[to - 1] === 0x29) {
    from += 2;
    to -= 1;
  }
  if (from === to) return -1;
  let value = 0;
  for (let i = from; i < to; ++i) {
    const digit = bytes[i] - 0x30;
    if (digit < 0 || digit > 9) return -1;
    value = value * 10 + digit;
  }
  return Number.isSafeInteger(value) ? value : -1;
}

// The bytes from `from` to `to` shown as the command line shows them; `entry` holds their
// characters at the same places, and is shown as it is where `ascii`.
function shown(bytes, from, to, entry, ascii) {
  return ascii ? entry.slice(from, to) : shownBytes(bytes, from, to);
}

// The same without the spaces around them: a performer or a title.
function shownField(bytes, from, to, entry, ascii) {
  while (from < to && bytes[from] === SPACE) ++from;
  while (to > from && bytes[to - 1] === SPACE) --to;
  return shown(bytes, from, to, entry, ascii);
}

// Where the last seven '|' stand in an entry (ENDS[0] ends the performer, ENDS[1] the title,
// ENDS[2] to ENDS[6] the first five figures), and where the entry ends (ENDS[7]); its figures.
const ENDS = new Int32Array(8);
const FIGURES = new Float64Array(6);
// An ASCII entry's characters are its bytes, and decoding them as UTF-8 is the quickest way there.
const ascii = new TextDecoder();

// The Hit of entry `index`, stored as `bytes`; `entry` is their characters, or null to make them.
// `what` names the caller in the error for bytes that are no chart entry.
function hitOfBytes(index, bytes, entry, what) {
  // One pass from the end: the last seven '|', and whether any byte is 0x80 or above (else the
  // entry's characters are its bytes, and shown as they are).
  let found = 0;
  let high = 0;
  for (let i = bytes.length - 1; i >= 0; --i) {
    const byte = bytes[i];
    high |= byte;
    if (byte === BAR && found < 7) ENDS[6 - found++] = i;
  }
  ENDS[7] = bytes.length;
  const isAscii = high < 0x80;
  entry ??= isAscii ? ascii.decode(bytes) : Array.from(bytes, (byte) => CHAR_OF_BYTE[byte]).join('');
  if (found < 7) throw new RangeError(`${what}: entry ${index} has fewer than seven '|': ${JSON.stringify(entry)}`);
  for (let f = 0; f < 6; ++f) {
    const value = figureOf(bytes, ENDS[f + 1] + 1, ENDS[f + 2]);
    if (value < 0) throw new RangeError(`${what}: entry ${index} has no number for figure ${f + 1}: ${JSON.stringify(entry)}`);
    FIGURES[f] = value;
  }
  return new Hit(MAKING, index, entry, isAscii ? entry : shown(bytes, 0, bytes.length, entry, false),
    shownField(bytes, 0, ENDS[0], entry, isAscii), shownField(bytes, ENDS[0] + 1, ENDS[1], entry, isAscii),
    FIGURES[0], FIGURES[1], FIGURES[2], FIGURES[3], FIGURES[4], FIGURES[5]);
}

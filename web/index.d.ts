// Types of tuneledger.mjs: the library's three calls, compiled to WebAssembly, for Node 20 and
// browsers. The build fills in the limits from the public header, include/tuneledger.h.

/** The answer of `pick()` for an index outside 0 to `LAST_INDEX`. */
export declare const OUT_OF_RANGE: 'Out of range';
/** The answer of a search that finds nothing. */
export declare const NOT_FOUND: 'NOT FOUND!';
/** The highest index any call accepts or answers: entries 0 to it can be read and searched. */
export declare const LAST_INDEX: @TUNELEDGER_LAST_INDEX@;
/** The longest entry, in characters: a longer search text is in no entry. */
export declare const LONGEST_TEXT: @TUNELEDGER_LONGEST_TEXT@;
/** The longest filter, in characters, whose terms count: a longer one lets nothing pass. */
export declare const LONGEST_FILTER: @TUNELEDGER_LONGEST_FILTER@;
/** The most UTF-16 code units of any answer of the C calls, terminator included. */
export declare const RESULT_UNITS: @TUNELEDGER_RESULT_UNITS@;

/** Whether this engine validates WebAssembly SIMD, and so runs tuneledger-simd128.wasm. */
export declare function simdSupported(): boolean;
/** The build `load()` takes without a source: tuneledger-simd128.wasm where the engine validates
 *  SIMD, else tuneledger.wasm, both beside tuneledger.mjs. */
export declare function defaultModuleUrl(): URL;

// The WebAssembly and fetch types a few declarations name, where the caller's environment has
// them: the DOM library does, Node's types have Response but no WebAssembly. Where one is
// missing, the declarations that name it take nothing in its place (never), so that the file
// compiles with lib ["ES2022"] and Node's types alone.
type GlobalWebAssembly = typeof globalThis extends { WebAssembly: infer W } ? W : {};
/** `WebAssembly.Instance`, where the environment's types declare it. */
export type WebAssemblyInstance = GlobalWebAssembly extends { Instance: abstract new (...args: any) => infer I } ? I : never;
/** `WebAssembly.Module`, where the environment's types declare it. */
export type WebAssemblyModule = GlobalWebAssembly extends { Module: abstract new (...args: any) => infer M } ? M : never;
/** `Response` (fetch), where the environment's types declare it. */
export type FetchResponse = typeof globalThis extends { Response: abstract new (...args: any) => infer R } ? R : never;

/**
 * An entry that a search found, with its fields: what `hits()` gives. The fields are the Python
 * package's `Hit`'s, in camelCase (`top_ten` is `topTen`, `best_position` `bestPosition`,
 * `times_at_best` `timesAtBest`, `best_single` `bestSingle`), split as the command line's `--json`
 * output splits them: the last seven '|' of the entry end the performer, the title and the first
 * five figures (a '|' inside a performer stays in it); performer and title lose the spaces around
 * them. Every entry of the table has its six figures. A Hit is frozen, and `hits()` gives the
 * same Hit for an entry each time.
 */
export declare class Hit {
  private constructor();
  /** The entry's index, 0 to `LAST_INDEX`. */
  readonly index: number;
  /** The entry as the library gives it: one Windows-1252 character per stored byte ('BjÃ¶rn'). */
  readonly entry: string;
  /** The entry as the command line shows it: UTF-8 where a stored sequence is well formed ('Björn'). */
  readonly text: string;
  readonly performer: string;
  readonly title: string;
  /** Weeks listed. */
  readonly listings: number;
  /** Weeks in the top ten. */
  readonly topTen: number;
  readonly bestPosition: number;
  /** Weeks at the best position: '(x29)' is 29, '0' when none is shown. */
  readonly timesAtBest: number;
  /** The best single count. */
  readonly bestSingle: number;
  /** The total count, by which the table is sorted, largest first. */
  readonly total: number;
  /** The Hit of entry `index` whose text, as the library gives it, is `entry`; a RangeError for a
   *  text that is no chart entry (fewer than seven '|', or a figure that is no number). */
  static fromEntry(index: number, entry: string): Hit;
}

export interface SearchOptions {
  /** Pass the text to the library character for character, as a C caller does, instead of as
   *  its UTF-8 bytes (the default, as the command line and the Python package take a text:
   *  'Björn' finds the entries that hold "Björn"). Default false. */
  raw?: boolean;
}

export interface FilterOptions extends SearchOptions {
  /** Take the filter by the library's own rule: each term closed by ';', a piece after the last
   *  ';' no term ('love;night' finds what 'love;' finds), a filter without ';' no terms at all.
   *  By default the last piece counts as a term whether or not a ';' closes it, as the command
   *  line and the Python package take a filter ('love;night' is 'love;night;'). Default false. */
  libraryRule?: boolean;
}

export interface HitOptions extends FilterOptions {
  /** Take the text as a filter of terms separated by ';' (as `filter()` does). Default false. */
  filter?: boolean;
  /** The first entry to search, an integer. Default 0. */
  from?: number;
}

/**
 * The loaded module. Integer arguments must be integers (a TypeError for other types, a
 * RangeError for NaN, fractions and infinities); integers beyond the 32-bit range count as its
 * nearest end. Texts must be strings; null and undefined are the null text, which the library
 * takes as the empty text. A text ends at its first NUL, as in C. Options must be objects with no
 * other keys than the ones named, or null or undefined.
 */
export declare class TuneLedger {
  /** Use `load()`; a caller who instantiated tuneledger.wasm itself may pass the instance. */
  constructor(instance: WebAssemblyInstance);
  /** The scan kernel this build of the module runs: 'portable' or 'simd128'. */
  readonly kernel: string;
  /** Entry `index` as stored, or `OUT_OF_RANGE`. */
  pick(index: number): string;
  /** The first entry from `start` on that contains `text` (A to Z in either case), as the C call
   *  answers: 'INDEX-ENTRY', or `NOT_FOUND`. The text is searched for as its UTF-8 bytes, unless
   *  `options.raw`. */
  searchText(text: string | null | undefined, start?: number, options?: SearchOptions | null): string;
  /** The first entry from `start` on that contains every term of `filter`, as the C call answers:
   *  'INDEX-ENTRY', or `NOT_FOUND`. Terms are separated by ';', and the last counts as a term
   *  whether or not a ';' closes it ('love;night' is 'love;night;'), unless `options.libraryRule`;
   *  the filter is taken as its UTF-8 bytes, unless `options.raw`. */
  filter(filter: string | null | undefined, start?: number, options?: FilterOptions | null): string;
  /** Every hit from `options.from` on, in order, as `searchText()` (or with `options.filter`,
   *  `filter()`) finds them, taking `raw` and `libraryRule` as those do. The arguments are checked
   *  when called. */
  hits(text: string | null | undefined, options?: HitOptions | null): Generator<Hit, void, undefined>;
  /** Bytes of memory the module holds; no call adds to it. */
  readonly memoryBytes: number;
}

/** Where `load()` finds the module (tuneledger.wasm or tuneledger-simd128.wasm): a URL, under Node also a file path, the bytes, a Response or a compiled module. */
export type ModuleSource = string | URL | ArrayBuffer | ArrayBufferView | FetchResponse | WebAssemblyModule;

/** Loads the module; without a source, the build beside tuneledger.mjs that the engine runs
 *  (`defaultModuleUrl()`). */
export declare function load(source?: ModuleSource): Promise<TuneLedger>;

/** The Windows-1252 character of a byte (0 to 255). */
export declare function charOfByte(byte: number): string;
/** The stored bytes of an entry as the library gives it; a character with no byte becomes '?'. */
export declare function entryBytes(text: string): Uint8Array;
/** A user's text as the library should see it to meet stored UTF-8: its UTF-8 bytes, each as its Windows-1252 character (a lone surrogate as '?'). What the calls search for unless told `raw`. */
export declare function queryOf(text: string): string;

/** A piece of shown text and the stored bytes `from` (included) to `to` (excluded) it shows. */
export interface DisplayPiece {
  text: string;
  from: number;
  to: number;
}

/** The bytes as shown text: well-formed UTF-8 as its characters, any other byte as its Windows-1252 character. */
export declare function displayPieces(bytes: Uint8Array): DisplayPiece[];
/** An entry as the library gives it, shown as the command line shows it. */
export declare function displayText(entry: string): string;

// The search page: asks tuneledger.mjs as the user types, shows the hits 100 rows at a time as
// the user scrolls, and keeps the query in the address (#search=night, #filter=love;night).
// Warns, as the command line does, where the query as the library reads it won't do what it seems.
// Whatever has focus stays in sight: the sticky header covers none of it, and focus alone never
// brings in rows.
import { LONGEST_FILTER, LONGEST_TEXT, displayPieces, entryBytes, load, queryOf } from './tuneledger.mjs';

const PAGE_ROWS = 100;
// Counting the hits beyond the first page goes on in slices this long, so typing stays quick.
const SLICE_MS = 8;

const form = document.getElementById('search');
const input = document.getElementById('query');
const status = document.getElementById('status');
const table = document.getElementById('hits');
const body = table.querySelector('tbody');
const more = document.getElementById('more');
const empty = document.getElementById('empty');
const warning = document.getElementById('warning');
const hint = document.getElementById('hint');
const main = document.getElementById('main');
const header = document.querySelector('header');
// Figures and counts grouped as the reader's locale groups them.
const numberFormat = new Intl.NumberFormat();
// The figure columns' names, which label each figure where a row shows as a block.
const figureLabels = [...document.querySelectorAll('#hits thead th')].slice(3).map((th) => th.textContent);

// How long each keystroke took to show its first rows: { query, mode, rows, work, ms }, for the
// browser test.
window.tuneledgerTimings = [];

let tl;
try {
  tl = await load();
} catch (error) {
  // Opened as a file, the page already says how to serve it.
  if (location.protocol !== 'file:') status.textContent = `The chart could not be loaded: ${error.message}`;
  throw error;
}
// Which build of the module the engine runs (simd128 or portable), for the browser test.
window.tuneledgerKernel = tl.kernel;

// ---- The query and the address -------------------------------------------------------------

function mode() {
  return form.elements.mode.value;
}

function setMode(value) {
  form.elements.mode.value = value;
  document.body.dataset.mode = value;
}

// Characters left readable in the address: ';' and '|' are the point of many queries.
function encodeQuery(text) {
  return encodeURIComponent(text).replace(/%(3B|7C|2C|3A|40|2F)/g, (escape) => decodeURIComponent(escape));
}

function readAddress() {
  const match = /^#(search|filter)=(.*)$/s.exec(location.hash);
  if (!match) return { mode: 'search', text: '' };
  let text = match[2];
  try {
    text = decodeURIComponent(text);
  } catch {
    // A hand-made address with a stray '%': take it as written.
  }
  return { mode: match[1], text };
}

function writeAddress() {
  const text = input.value;
  const hash = text === '' && mode() === 'search' ? '' : `#${mode()}=${encodeQuery(text)}`;
  if (hash !== location.hash) history.replaceState(null, '', hash || location.pathname + location.search);
}

// A filter as the page hands it to the library: a last term left unclosed counts as a term, so
// 'love;night' asks for 'love;night;' (the library would take no part of 'night'), and 'love' for 'love;'.
function closedFilter(text) {
  return text === '' || text.endsWith(';') ? text : `${text};`;
}

// ---- Marking what matched ------------------------------------------------------------------

// A to Z only, as the library folds.
function fold(text) {
  return text.replace(/[A-Z]/g, (letter) => String.fromCharCode(letter.charCodeAt(0) + 32));
}

// The pieces of the query an entry must hold, as the library reads them: the text, or each
// ';'-closed term of a filter.
function termsOf(query, filter) {
  if (!filter) return query === '' ? [] : [fold(query)];
  return fold(query).split(';').slice(0, -1).filter((term) => term !== '');
}

// For each stored byte of the entry, whether a term covers it.
function marked(entry, terms) {
  const marks = new Uint8Array(entry.length);
  const folded = fold(entry);
  for (const term of terms) {
    for (let at = folded.indexOf(term); at >= 0; at = folded.indexOf(term, at + 1)) marks.fill(1, at, at + term.length);
  }
  return marks;
}

// ---- The table -----------------------------------------------------------------------------

// A cell of runs of text, each { text, marked }; a marked run shows in <mark>.
function cell(runs, className, label) {
  const td = document.createElement('td');
  td.setAttribute('role', 'cell');
  if (className) td.className = className;
  // A figure's runs go in one span, which stays one piece below its label.
  let into = td;
  if (label) {
    td.dataset.label = label;
    into = document.createElement('span');
    td.append(into);
  }
  for (const { text, marked } of runs) {
    if (marked) {
      const mark = document.createElement('mark');
      mark.textContent = text;
      into.append(mark);
    } else {
      into.append(text);
    }
  }
  return td;
}

// Adds text to the runs: to the last run if it is marked alike, else as a run of its own.
function addRun(runs, text, marked) {
  const last = runs.at(-1);
  if (last && last.marked === marked) last.text += text;
  else runs.push({ text, marked });
}

// Joins pieces into runs, marked where a term covers any of a piece's bytes.
function runsOf(pieces, marks) {
  const runs = [];
  for (const piece of pieces) addRun(runs, piece.text, marks.subarray(piece.from, piece.to).includes(1));
  return runs;
}

// A figure as the command line's table shows it: its number, '(x29)' as 29, grouped as the
// reader's locale groups digits. Each digit is marked where its stored byte is; a group separator
// where the digits either side of it are. A figure that is no number shows as stored.
function figureRuns(pieces, marks) {
  const stored = pieces.map((piece) => piece.text).join('');
  const match = /^(?:\(x(\d+)\)|(\d+))$/.exec(stored);
  if (!match) return runsOf(pieces, marks);
  const digitsFrom = pieces[0].from + (match[1] === undefined ? 0 : 2);
  const digitMarked = (digit) => marks[digitsFrom + digit] === 1;
  const runs = [];
  let digit = 0;
  for (const part of numberFormat.formatToParts(Number(match[1] ?? match[2]))) {
    if (part.type === 'integer') {
      for (const text of part.value) addRun(runs, text, digitMarked(digit++));
    } else {
      addRun(runs, part.value, digit > 0 && digitMarked(digit - 1) && digitMarked(digit));
    }
  }
  return runs;
}

// A name without the spaces stored around it, as the command line's table shows it.
function trimmed(pieces) {
  let from = 0;
  let to = pieces.length;
  while (from < to && pieces[from].text === ' ') ++from;
  while (to > from && pieces[to - 1].text === ' ') --to;
  return pieces.slice(from, to);
}

// One row: the index, then performer, title and the six figures, each shown as the command line
// shows stored bytes (UTF-8 where it is well formed, else the Windows-1252 character).
function row({ index, entry }, terms) {
  const tr = document.createElement('tr');
  tr.setAttribute('role', 'row');
  const th = document.createElement('th');
  th.setAttribute('role', 'rowheader');
  th.scope = 'row';
  th.className = 'number index';
  th.textContent = index;
  tr.append(th);
  const marks = marked(entry, terms);
  const fields = [[]];
  for (const piece of displayPieces(entryBytes(entry))) {
    if (piece.text === '|') fields.push([]);
    else fields.at(-1).push(piece);
  }
  fields.forEach((pieces, field) => {
    if (field < 2) tr.append(cell(runsOf(trimmed(pieces), marks), field === 0 ? 'performer' : 'title'));
    else tr.append(cell(figureRuns(pieces, marks), 'number', figureLabels[field - 2]));
  });
  return tr;
}

// ---- Searching -----------------------------------------------------------------------------

// The search under way: its hits so far, how many rows show, and whether every hit is in.
let current = null;

function describe(search) {
  const count = numberFormat.format(search.hits.length);
  const noun = search.hits.length === 1 ? 'hit' : 'hits';
  if (!search.done) return `${count} ${noun} so far, counting…`;
  if (search.text === '') return search.filter ? `All ${count} entries: no term yet` : `All ${count} entries`;
  return `${count} ${noun}`;
}

// A piece of the query as a warning names it: in quotes, cut after 40 characters.
function named(text) {
  const characters = [...text];
  return `‘${characters.length > 40 ? `${characters.slice(0, 40).join('')}…` : text}’`;
}

// What the query as the library reads it will do where the hits alone would not say, as the
// command line warns: a text or filter longer than the library takes, or a term longer than any
// entry. A filter is counted as the page hands it on, its last term closed.
function warningOf(text, filter) {
  const format = (n) => numberFormat.format(n);
  if (!filter) {
    const length = queryOf(text).length; // the library's characters: the UTF-8 bytes typed
    return length > LONGEST_TEXT
      ? `The text has ${format(length)} characters, more than the longest entry (${format(LONGEST_TEXT)}): nothing contains it.`
      : '';
  }
  const closed = closedFilter(text);
  const length = queryOf(closed).length;
  if (length > LONGEST_FILTER) {
    const what = closed === text ? 'The filter has' : 'The filter, its last term closed with ‘;’, has';
    return `${what} ${format(length)} characters, more than the ${format(LONGEST_FILTER)} a filter may have: nothing passes.`;
  }
  const lines = [];
  for (const term of closed.split(';').slice(0, -1)) {
    const termLength = queryOf(term).length;
    if (termLength > LONGEST_TEXT) {
      lines.push(`The term ${named(term)} has ${format(termLength)} characters, more than the longest entry (${format(LONGEST_TEXT)}): nothing passes.`);
    }
  }
  return lines.join(' ');
}

function showStatus(search) {
  status.textContent = describe(search);
  empty.hidden = !(search.done && search.hits.length === 0);
  // A table of column heads alone says nothing the line below it doesn't.
  table.hidden = !empty.hidden;
  status.dataset.hits = search.hits.length;
  status.dataset.state = search.done ? 'done' : 'counting';
  const warned = warningOf(search.text, search.filter);
  if (warning.textContent !== warned) warning.textContent = warned;
  warning.hidden = warned === '';
  // A text holding ';' that finds nothing was likely meant as terms.
  hint.hidden = !(search.done && search.hits.length === 0 && !search.filter && search.text.includes(';'));
}

// Takes hits from the library until `count` are in or `deadline` (performance.now()) passes.
function gather(search, count, deadline = Infinity) {
  while (!search.done && search.hits.length < count) {
    const next = search.iterator.next();
    if (next.done) search.done = true;
    else search.hits.push(next.value);
    if ((search.hits.length & 63) === 0 && performance.now() > deadline) break;
  }
}

// Shows rows up to `upTo`; answers the first row added, if any.
function showRows(search, upTo) {
  gather(search, upTo);
  const end = Math.min(upTo, search.hits.length);
  const rows = document.createDocumentFragment();
  for (let i = search.shown; i < end; ++i) rows.append(row(search.hits[i], search.terms));
  const first = rows.firstElementChild;
  widenForNames(search, rows);
  body.append(rows);
  search.shown = end;
  fitNameColumns(search);
  showMoreButton(search);
  return first;
}

// The button below the table stays while hits are left to show or still coming in.
function showMoreButton(search) {
  more.hidden = search.done && search.shown >= search.hits.length;
}

function countTheRest(search) {
  if (search !== current || search.done) return;
  gather(search, Infinity, performance.now() + SLICE_MS);
  showStatus(search);
  showMoreButton(search);
  if (!search.done) setTimeout(() => countTheRest(search), 0);
}

function run(startedAt) {
  const text = input.value;
  const filter = mode() === 'filter';
  const query = queryOf(filter ? closedFilter(text) : text);
  const search = { text, filter, terms: termsOf(query, filter), hits: [], shown: 0, done: false, iterator: tl.hits(query, { filter, raw: true, libraryRule: true }) };
  current = search;
  body.replaceChildren();
  showRows(search, PAGE_ROWS);
  showStatus(search);
  // From the keystroke to the rows in the page (work), and to the frame that shows them (ms).
  const work = performance.now() - startedAt;
  requestAnimationFrame(() =>
    setTimeout(() => {
      window.tuneledgerTimings.push({ query: text, mode: mode(), rows: search.shown, work, ms: performance.now() - startedAt });
    }, 0),
  );
  setTimeout(() => countTheRest(search), 0);
  if (nearView()) requestAnimationFrame(() => nearView() && showMore());
}

// Whether rows should come in because the reader nears the end of the table. Not while the
// button has focus: the browser scrolls a focused button into view, and rows coming in then
// would push it, focus ring and all, thousands of pixels out of sight.
function nearView() {
  return !more.hidden && document.activeElement !== more && more.getBoundingClientRect().top < innerHeight + 600;
}

// Rows until the table reaches past the bottom of the window, or every hit shows.
function showMore() {
  if (!current) return;
  showRows(current, current.shown + PAGE_ROWS);
  if (nearView()) requestAnimationFrame(() => nearView() && showMore());
}

// The button's rows: the next page, with focus on its first row, where the reader goes on.
function showMoreFromButton() {
  if (!current) return;
  const first = showRows(current, current.shown + PAGE_ROWS);
  if (!first) return;
  // Focusable only until focus leaves it, so a click on it later doesn't ring it.
  first.tabIndex = -1;
  first.addEventListener('blur', () => first.removeAttribute('tabindex'), { once: true });
  focusInView(first);
}

// ---- Focus in sight ------------------------------------------------------------------------

const SCROLL_GAP = 8;

// How far down the window the sticky header covers the page (0 where it scrolls away).
function headerCover() {
  return header.dataset.sticks === 'true' ? header.getBoundingClientRect().height : 0;
}

// How far down the window the page's rows are covered: by the sticky header and, in the table
// layout, by the column heads that stick below it.
function rowCover() {
  const tableLayout = getComputedStyle(table).display === 'table';
  return headerCover() + (tableLayout ? table.tHead.getBoundingClientRect().height : 0);
}

// The header sticks only while it leaves most of the window to the hits: on a short screen (a
// small phone, or one with its keyboard open) it scrolls away with the page. The browser's own
// scrolling to a focused element or a found word keeps clear of what sticks (scroll-padding-top).
function placeHeader() {
  header.dataset.sticks = String(header.getBoundingClientRect().height <= innerHeight / 3);
  const style = document.documentElement.style;
  style.setProperty('--header-height', `${headerCover()}px`);
  style.setProperty('--row-cover', `${rowCover() + SCROLL_GAP}px`);
}

// Focuses `element` and, unless it already shows whole below what covers the top of the window,
// scrolls its top to just below that.
function focusInView(element, cover = rowCover()) {
  element.focus({ preventScroll: true });
  const box = element.getBoundingClientRect();
  const below = cover + SCROLL_GAP;
  if (box.top < below || box.bottom > innerHeight) scrollBy(0, box.top - below);
}

// ---- Column widths -------------------------------------------------------------------------

// The table's columns are fixed, so the browser lays out a page of rows without measuring every
// cell, and the figures' columns fit the largest figure of the table. The performer's and the
// title's columns share what is left as the names of the rows shown need it: where every name
// fits on one line, the performer's column takes what its widest name needs and the title's the
// rest; where they can't all fit, the split that wraps the fewest names, never so narrow that a
// column breaks a word.
const performerColumn = table.querySelector('col.performer');
const [, performerHead, titleHead] = table.tHead.rows[0].cells;
const measuring = document.createElement('canvas').getContext('2d');

function useFontOf(element) {
  const style = getComputedStyle(element);
  measuring.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
}

function widthOf(text) {
  return measuring.measureText(text).width;
}

// Names are counted by their width in whole pixels, up to this, beyond any name of the table on
// one line: fitting the columns then costs the same for a page of rows as for every hit.
const WIDEST_NAME = 4096;

// For each column, how many names of each width on one line, and its longest word (its heading's
// included).
function nameWidths() {
  const column = (head) => {
    useFontOf(head);
    return { lines: new Uint32Array(WIDEST_NAME + 1), word: widthOf(head.textContent) };
  };
  return { performer: column(performerHead), title: column(titleHead) };
}

// Takes in the performers and titles of the rows about to be added, in the table's font.
function widenForNames(search, rows) {
  search.names ??= nameWidths();
  useFontOf(table);
  for (const tr of rows.children) {
    for (const [cell, column] of [[tr.cells[1], search.names.performer], [tr.cells[2], search.names.title]]) {
      const text = cell.textContent;
      column.lines[Math.min(WIDEST_NAME, Math.ceil(widthOf(text)))] += 1;
      for (const word of text.split(' ')) column.word = Math.max(column.word, widthOf(word));
    }
  }
}

// For each width, how many of the names counted in `lines` are wider.
function widerThan(lines) {
  const wider = new Uint32Array(lines.length);
  let count = 0;
  for (let width = lines.length - 1; width >= 0; --width) {
    wider[width] = count;
    count += lines[width];
  }
  return wider;
}

function fitNameColumns(search = current) {
  if (!search?.names || getComputedStyle(table).display !== 'table') return;
  const style = getComputedStyle(performerHead);
  // Beyond the text, a pixel for rounding between the measure and the layout.
  const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) + 1;
  const room = Math.floor(performerHead.getBoundingClientRect().width + titleHead.getBoundingClientRect().width);
  const { performer, title } = search.names;
  const narrowest = Math.ceil(performer.word + padding);
  const widest = Math.floor(room - title.word - padding);
  let width = narrowest;
  if (narrowest > widest) {
    width = room * (narrowest / (narrowest + title.word + padding));
  } else {
    const performersWider = widerThan(performer.lines);
    const titlesWider = widerThan(title.lines);
    const wraps = (wider, column) => wider[Math.max(0, Math.min(WIDEST_NAME, Math.floor(column - padding)))];
    let fewest = Infinity;
    for (let at = narrowest; at <= widest; ++at) {
      const count = wraps(performersWider, at) + wraps(titlesWider, room - at);
      if (count < fewest) [width, fewest] = [at, count];
    }
  }
  performerColumn.style.width = `${Math.floor(width)}px`;
}

// ---- Wiring --------------------------------------------------------------------------------

function fromAddress() {
  const wanted = readAddress();
  input.value = wanted.text;
  setMode(wanted.mode);
  run(performance.now());
}

input.addEventListener('input', (event) => {
  writeAddress();
  run(event.timeStamp);
});
form.addEventListener('change', (event) => {
  if (event.target.name !== 'mode') return;
  setMode(mode());
  writeAddress();
  run(event.timeStamp);
});
// Enter goes to the hits: the table, its first rows just below the header.
form.addEventListener('submit', (event) => {
  event.preventDefault();
  focusInView(table.hidden ? main : table, headerCover());
});
// Only an address that names a query changes it: '#main' or any other leaves the search alone.
window.addEventListener('hashchange', () => {
  if (location.hash === '' || /^#(search|filter)=/.test(location.hash)) fromAddress();
});
// The skip link moves focus to the hits without putting '#main' in the address, which holds the query.
document.querySelector('.skip').addEventListener('click', (event) => {
  event.preventDefault();
  focusInView(main, headerCover());
});
more.addEventListener('click', showMoreFromButton);
// Left by the keyboard, the button no longer holds back the rows near the view.
more.addEventListener('blur', () => {
  if (nearView()) requestAnimationFrame(() => nearView() && showMore());
});
document.getElementById('to-filter').addEventListener('click', (event) => {
  setMode('filter');
  writeAddress();
  run(event.timeStamp);
  input.focus();
});
// The next rows come in before the user reaches the end of the table.
new IntersectionObserver((seen) => {
  if (seen.some((entry) => entry.isIntersecting) && document.activeElement !== more) showMore();
}, { rootMargin: '0px 0px 600px 0px' }).observe(more);
// Whatever height the header and the column heads wrap to, the column heads stay in view below
// the header, and focus below both.
const layout = new ResizeObserver(() => {
  placeHeader();
  fitNameColumns();
});
layout.observe(header);
layout.observe(table);
layout.observe(table.tHead);
addEventListener('resize', placeHeader);
// '/' anywhere else goes to the search box.
document.addEventListener('keydown', (event) => {
  if (event.key === '/' && document.activeElement !== input && !event.ctrlKey && !event.metaKey && !event.altKey) {
    event.preventDefault();
    input.focus();
    input.select();
  }
});

fromAddress();
document.body.dataset.ready = 'true';

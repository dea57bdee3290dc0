// DuckDB's side of bench/pivot_peers.py: the month's rows loaded from the CSV file that script
// wrote (DuckDB cannot read the SQLite file without an extension it would download), then the
// dynamic report's regroups: one group-by of the rows on the three dimensions, rolled up into the
// grouping sets of the layout (every level of the rows against every level of the columns), laid
// out as the grid: the amount summed, the entries counted and the cost-centre amount averaged as
// the program's definition does it (the sum of the amounts over the count of every entry), the
// rows sorted by their total amount (descending, within their parent, subtotals and the total
// after their members), and one screen of cells formatted. The same layout made again, and the
// cycle of layouts of bench_pivot's BM_Regroup.
//
//     node duckdb_pivot.mjs ROWS.csv REPETITIONS MIN_SECONDS
//
// Prints one JSON object: load_ms, same_layout_ms and cycle_ms, one figure a repetition (a
// regroup figure is the mean of the passes made in MIN_SECONDS), the rows and first screen of the
// same layout, and the version.
import { DuckDBInstance } from '@duckdb/node-api';

const [csv, repetitionsText, minSecondsText] = process.argv.slice(2);
const repetitions = Number(repetitionsText ?? 3);
const minSeconds = Number(minSecondsText ?? 1);
const screenRows = 40;
const facts = ['amount', 'count', 'centre'];
// Rows, then columns: as bench/pivot_peers.py has them.
const sameLayout = [['CD_FILIAL', 'CD_MOVIMENTO'], ['TP_TRANSA']];
const layoutCycle = [
  [['TP_TRANSA'], ['CD_FILIAL', 'CD_MOVIMENTO']],
  [['CD_MOVIMENTO', 'TP_TRANSA'], ['CD_FILIAL']],
  [['CD_FILIAL'], ['CD_MOVIMENTO', 'TP_TRANSA']],
  [['CD_MOVIMENTO', 'CD_FILIAL'], ['TP_TRANSA']],
  [['TP_TRANSA'], ['CD_MOVIMENTO', 'CD_FILIAL']],
];

const now = () => Number(process.hrtime.bigint()) / 1e6;

// Members compare in value order; a total or subtotal (null) after every member.
function compareMembers(a, b) {
  if (a === b) return 0;
  if (a === null) return 1;
  if (b === null) return -1;
  return a < b ? -1 : 1;
}

function comparePaths(a, b) {
  for (let i = 0; i < a.length; ++i) {
    const c = compareMembers(a[i], b[i]);
    if (c !== 0) return c;
  }
  return 0;
}

async function regroup(connection, [rowKeys, columnKeys]) {
  const sets = [];
  for (let r = 0; r <= rowKeys.length; ++r)
    for (let c = 0; c <= columnKeys.length; ++c)
      sets.push(`(${[...rowKeys.slice(0, r), ...columnKeys.slice(0, c)].join(', ')})`);
  const keys = [...rowKeys, ...columnKeys];
  const sql = `
    WITH finest AS (
      SELECT CD_FILIAL, CD_MOVIMENTO, TP_TRANSA, sum(VLR_LANC) AS amount, count(CD_LANC) AS n,
             sum(VLR_CENTRO_CUSTO) AS centre
      FROM rows GROUP BY CD_FILIAL, CD_MOVIMENTO, TP_TRANSA)
    SELECT ${keys.map((k) => `${k}, grouping(${k}) AS g_${k}`).join(', ')},
           sum(amount)::DOUBLE, sum(n)::DOUBLE, (sum(centre) / sum(n))::DOUBLE
    FROM finest GROUP BY GROUPING SETS (${sets.join(', ')})`;
  const cells = (await connection.runAndReadAll(sql)).getRows();

  // The grid: a row a path of row members, a column a path of column members (null: a total).
  const member = (cell, i) => (cell[2 * i + 1] ? null : typeof cell[2 * i] === 'bigint' ? Number(cell[2 * i]) : cell[2 * i]);
  const rows = new Map();
  const columns = new Map();
  for (const cell of cells) {
    const rowPath = rowKeys.map((_, i) => member(cell, i));
    const columnPath = columnKeys.map((_, i) => member(cell, rowKeys.length + i));
    const rowId = JSON.stringify(rowPath);
    const columnId = JSON.stringify(columnPath);
    if (!rows.has(rowId)) rows.set(rowId, { path: rowPath, cells: new Map() });
    columns.set(columnId, columnPath);
    rows.get(rowId).cells.set(columnId, cell.slice(2 * keys.length));
  }
  const columnOrder = [...columns.entries()].sort((a, b) => comparePaths(a[1], b[1])).map(([id]) => id);
  const grandColumn = JSON.stringify(columnKeys.map(() => null));
  const totalAmount = new Map([...rows].map(([id, row]) => [id, row.cells.get(grandColumn)?.[0] ?? 0]));

  // Siblings by their total amount, descending, within their parent; totals after members.
  const ancestorAmount = (path, level) =>
    totalAmount.get(JSON.stringify(path.map((m, i) => (i <= level ? m : null)))) ?? 0;
  const ordered = [...rows.values()].sort((a, b) => {
    for (let level = 0; level < rowKeys.length; ++level) {
      const aTotal = a.path[level] === null, bTotal = b.path[level] === null;
      if (aTotal !== bTotal) return aTotal ? 1 : -1;
      const byAmount = ancestorAmount(b.path, level) - ancestorAmount(a.path, level);
      if (byAmount !== 0) return byAmount;
      const byMember = compareMembers(a.path[level], b.path[level]);
      if (byMember !== 0) return byMember;
    }
    return 0;
  });

  const screen = [];
  for (const row of ordered.slice(0, screenRows)) {
    const line = [];
    for (let f = 0; f < facts.length; ++f)
      for (const column of columnOrder) {
        const values = row.cells.get(column);
        line.push(values === undefined || values[f] === null ? '' : Number(values[f]).toFixed(2));
      }
    screen.push(line);
  }
  return { rows: ordered.length, screen };
}

async function meanPassMs(makeView) {
  let passes = 0;
  const start = now();
  do {
    await makeView(passes);
    ++passes;
  } while (now() - start < minSeconds * 1000);
  return (now() - start) / passes;
}

const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
const version = (await connection.runAndReadAll('SELECT version()')).getRows()[0][0];
const loadMs = [];
const sameLayoutMs = [];
const cycleMs = [];
let first = { rows: 0, screen: [] };
for (let r = 0; r < repetitions; ++r) {
  await connection.run('DROP TABLE IF EXISTS rows');
  const start = now();
  const path = csv.replaceAll("'", "''");
  await connection.run(`CREATE TABLE rows AS SELECT * FROM read_csv('${path}', header = true, types = {
      'CD_FILIAL': 'INTEGER', 'CD_MOVIMENTO': 'INTEGER', 'TP_TRANSA': 'VARCHAR', 'CD_CNT_RED': 'VARCHAR',
      'DT_MOV': 'DATE', 'VLR_LANC': 'DECIMAL(19,4)', 'CD_LANC': 'INTEGER', 'VLR_CENTRO_CUSTO': 'DECIMAL(19,4)'})`);
  first = await regroup(connection, sameLayout);
  loadMs.push(now() - start);
  sameLayoutMs.push(await meanPassMs(() => regroup(connection, sameLayout)));
  cycleMs.push(await meanPassMs((pass) => regroup(connection, layoutCycle[pass % layoutCycle.length])));
}
console.log(JSON.stringify({
  version, load_ms: loadMs, same_layout_ms: sameLayoutMs, cycle_ms: cycleMs, rows_shown: first.rows,
  screen: first.screen,
}));

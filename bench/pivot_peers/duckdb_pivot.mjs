// DuckDB's side of bench/pivot_peers.py: the month's rows loaded from the CSV file that script
// wrote (DuckDB cannot read the SQLite file without an extension it would download), then the
// dynamic report's regroup as one statement: branch and movement kind on rows, the side on
// columns, the amount summed, the entries counted and the cost-centre amount averaged in each
// cell, each side's and the row's total, the branch subtotals and the grand total, the rows
// sorted by their total amount (descending, each branch's kinds under it), and one screen of
// cells formatted.
//
//     node duckdb_pivot.mjs ROWS.csv REPETITIONS MIN_SECONDS
//
// Prints one JSON object: load_ms and regroup_ms, one figure a repetition (a regroup figure is
// the mean of the passes made in MIN_SECONDS), and the version.
import { DuckDBInstance } from '@duckdb/node-api';

const [csv, repetitionsText, minSecondsText] = process.argv.slice(2);
const repetitions = Number(repetitionsText ?? 3);
const minSeconds = Number(minSecondsText ?? 1);
const screenRows = 40;

const now = () => Number(process.hrtime.bigint()) / 1e6;

async function regroup(connection) {
  const sides = (await connection.runAndReadAll('SELECT DISTINCT TP_TRANSA FROM rows ORDER BY 1')).getRows().map((r) => r[0]);
  const cells = [];
  for (const side of sides) {
    const where = `FILTER (WHERE TP_TRANSA = '${side.replaceAll("'", "''")}')`;
    cells.push(`sum(VLR_LANC) ${where}`, `count(CD_LANC) ${where}`, `avg(VLR_CENTRO_CUSTO) ${where}`);
  }
  cells.push('sum(VLR_LANC) AS total', 'count(CD_LANC)', 'avg(VLR_CENTRO_CUSTO)');
  const sql = `
    WITH cube AS (
      SELECT CD_FILIAL, CD_MOVIMENTO, grouping(CD_FILIAL, CD_MOVIMENTO) AS level, ${cells.join(', ')}
      FROM rows GROUP BY GROUPING SETS ((CD_FILIAL, CD_MOVIMENTO), (CD_FILIAL), ()))
    SELECT c.* FROM cube c LEFT JOIN cube b ON b.level = 1 AND b.CD_FILIAL = c.CD_FILIAL
    ORDER BY c.level = 3, b.total DESC, c.CD_FILIAL, c.level DESC, c.total DESC`;
  const rows = (await connection.runAndReadAll(sql)).getRows();
  const screen = [];
  for (const row of rows.slice(0, screenRows))
    screen.push(row.map((v) => (typeof v === 'number' ? v.toFixed(2) : v === null ? '' : String(v))));
  return { rows: rows.length, screen };
}

const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
const version = (await connection.runAndReadAll('SELECT version()')).getRows()[0][0];
const loadMs = [];
const regroupMs = [];
let shown = 0;
for (let r = 0; r < repetitions; ++r) {
  await connection.run('DROP TABLE IF EXISTS rows');
  let start = now();
  const path = csv.replaceAll("'", "''");
  await connection.run(`CREATE TABLE rows AS SELECT * FROM read_csv('${path}', header = true, types = {
      'CD_FILIAL': 'INTEGER', 'CD_MOVIMENTO': 'INTEGER', 'TP_TRANSA': 'VARCHAR', 'CD_CNT_RED': 'VARCHAR',
      'DT_MOV': 'DATE', 'VLR_LANC': 'DECIMAL(19,4)', 'CD_LANC': 'INTEGER', 'VLR_CENTRO_CUSTO': 'DECIMAL(19,4)'})`);
  shown = (await regroup(connection)).rows;
  loadMs.push(now() - start);

  let passes = 0;
  start = now();
  do {
    await regroup(connection);
    ++passes;
  } while (now() - start < minSeconds * 1000);
  regroupMs.push((now() - start) / passes);
}
console.log(JSON.stringify({ version, load_ms: loadMs, regroup_ms: regroupMs, rows_shown: shown }));

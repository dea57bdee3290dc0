#pragma once
// Functions and collations of the suite database that SQLite lacks, installed on every SQLite
// connection the process opens (through SQLite's automatic extensions):
// - F_PAD_STRING(texto, caractere, tamanho, direcao): the branch-code padding of the branch list;
// - UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO(emp, filial, produto, valor, quantidade): table-valued
//   function with the column PERC_DESC (the product's default discount);
// - collation DIGITS: texts of digits compare by their value ('000123' = '123'), so that the
//   control-number column answers comparisons with bare numbers as SQL Server does.
// The schema-qualified calls of the program ("DBO.F_PAD_STRING", "dbo.UFD_...") reach these
// names once the dialect layer drops the "dbo." qualifier on SQLite.
#include <QSqlDatabase>

// Installs the automatic extension once per process; connections opened afterwards get the
// functions. Idempotent.
void installSuiteSqliteExtension();
// Installs the functions on a connection that is already open. Returns false when `db` is not an
// open SQLite connection.
bool installSuiteSqliteFunctions(QSqlDatabase &db);

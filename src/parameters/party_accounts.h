#pragma once
// The saves of the financial-party pages whose rows are updated by their code: donation entities,
// bank accounts, and agreements and PBM programmes. Each reads the page's grid array (column 1 the
// code, 3 the reduced account, 4 the analytic account), runs inside the save road's transaction,
// returns -1 when every update ran, and raises errors: a code or reduced account that is not a
// whole number raises error 13 before its update is sent.
#include <QtGlobal>

class GridArray;

// Rows from 1 up to the first whose code was never filled; the reduced account written as a quoted
// number, an empty cell as '0'.
qint16 GravaContasEntidadeDoacao(const GridArray &grid);

// Every row with a code, by company and CD_CNT of BC_CONTAS.
qint16 GravaContasBancarias(const GridArray &grid);

// Card administrators: every row of `own` (kind 0) and then of `commission` (kind 1) whose code is
// not 0 updates the client's RC_CLI_CNT_CTB row of that kind, or inserts it when there is none.
// A look-up that fails reports failure (0) instead of counting as "no row".
qint16 GravaContasAdministradoras(const GridArray &own, const GridArray &commission);

// Every row with a code, by company and CD_CONV of RC_CLI_CONV (agreements and PBM programmes).
qint16 GravaContasConvenios(const GridArray &grid);

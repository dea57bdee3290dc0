/*
 * Writes the account columns of the financial-party grids back to their tables, reading grid
 * columns 1, 3 and 4 from row 1. Three saves share updateByCode, which only updates existing rows
 * matched by company and code. The card administrators' save goes through two grids in turn: it
 * looks each client's RC_CLI_CNT_CTB row up, then updates it or inserts one. Each save returns -1
 * when every write went through and 0 otherwise.
 */
#include "parameters/party_accounts.h"

#include "common/globals.h"
#include "common/sql_routines.h"
#include "parameters/parameter_statements.h"
#include "platform/db/sql_literal.h"
#include "platform/ui/array_grid.h"

namespace {

const QString kTableClientAccounts = QStringLiteral("RC_CLI_CNT_CTB");

QString cell(const GridArray &grid, int row, int col)
{
    return grid.value(row, col).toString();
}

// The reduced cell as the number the update writes: blanks count as 0.
QString reducedNumber(const QString &text)
{
    // Blank text becomes "0", e.g. "  " writes 0; any other text goes through checkedWholeNumber,
    // e.g. "15".
    return text.trimmed().isEmpty() ? QStringLiteral("0") : checkedWholeNumber(text);
}

enum class AtEmptyCode { Stop, Skip };

// A failed update only sets the result to 0; the loop goes on, so the remaining rows are still
// sent. A grid with fewer than 4 columns sends nothing and returns -1. With quotedReduced the
// reduced number goes out as a text literal, e.g. '15' instead of 15.
qint16 updateByCode(const GridArray &grid, const QString &table, const QString &keyColumn, bool quotedReduced,
                    AtEmptyCode atEmptyCode)
{
    qint16 result = -1;
    for (int r = 1; r <= grid.rowCount() && grid.columnCount() >= 4; ++r) {
        const QString code = cell(grid, r, 1);
        if (code.trimmed().isEmpty()) {
            // Stop ends the save at the first row without a code, so rows typed below a blank line
            // are not written; Skip passes over that row.
            if (atEmptyCode == AtEmptyCode::Stop)
                break;
            continue;
        }
        const QString condition = QStringLiteral("CD_EMP = %1 AND %2 = %3").arg(gCdEmp).arg(keyColumn, checkedWholeNumber(code));
        const QString reduced = reducedNumber(cell(grid, r, 3));
        const QStringList values{sqlTextLiteral(cell(grid, r, 4).trimmed()),
                                 quotedReduced ? sqlTextLiteral(reduced) : reduced};
        qint32 changed = 0;
        if (!AlteraRegistro(table, {QStringLiteral("CD_CTB_CNT"), QStringLiteral("CD_CTB_CNT_RED")}, values, condition,
                            changed, false, false))
            result = 0;
    }
    return result;
}

} // namespace

qint16 GravaContasEntidadeDoacao(const GridArray &grid)
{
    return updateByCode(grid, QStringLiteral("EST_ENTID_DOACAO"), QStringLiteral("CD_ENTID"), true, AtEmptyCode::Stop);
}

qint16 GravaContasBancarias(const GridArray &grid)
{
    return updateByCode(grid, QStringLiteral("BC_CONTAS"), QStringLiteral("CD_CNT"), false, AtEmptyCode::Skip);
}

qint16 GravaContasAdministradoras(const GridArray &own, const GridArray &commission)
{
    // The grid's index doubles as TP_CNT_CTB: 0 for the own grid, 1 for the commission grid, both
    // in the condition and in the written row.
    const GridArray *grids[] = {&own, &commission};
    for (int kind = 0; kind < 2; ++kind) {
        const GridArray &grid = *grids[kind];
        for (int r = 1; r <= grid.rowCount() && grid.columnCount() >= 4; ++r) {
            const QString codeText = cell(grid, r, 1);
            if (codeText.trimmed().isEmpty())
                continue;
            const QString code = checkedWholeNumber(codeText);
            // A code that checks to "0" is passed over like an empty one.
            if (code == QLatin1String("0"))
                continue;
            const QString reduced = reducedNumber(cell(grid, r, 3));
            const QString analytic = sqlTextLiteral(cell(grid, r, 4).trimmed());
            const QString condition =
                QStringLiteral(" CD_EMP = %1 AND CD_CLI = %2 AND TP_CNT_CTB = %3").arg(gCdEmp).arg(code).arg(kind);
            Recordset rs;
            const bool exists = AbreRecordset(rs, kTableClientAccounts, QStringLiteral("CD_CTB_CNT"), condition,
                                              QString(), false, false, QString(), false);
            // A look-up that failed is no answer: inserting then could write a second row.
            if (!exists && lastRecordsetOpenFailed())
                return 0;
            bool written = false;
            if (exists) {
                qint32 changed = 0;
                written = AlteraRegistro(kTableClientAccounts,
                                         {QStringLiteral("CD_CTB_CNT_RED"), QStringLiteral("CD_CTB_CNT"), QStringLiteral("TP_CNT_CTB")},
                                         {reduced, analytic, QString::number(kind)}, condition, changed, false, false);
            } else {
                written = IncluiRegistro(kTableClientAccounts,
                                         {QStringLiteral("CD_EMP"), QStringLiteral("CD_CLI"), QStringLiteral("CD_CTB_CNT_RED"),
                                          QStringLiteral("CD_CTB_CNT"), QStringLiteral("TP_CNT_CTB")},
                                         {QString::number(gCdEmp), code, reduced, analytic, QString::number(kind)}, false,
                                         false, QString());
            }
            // Unlike updateByCode, the first write that fails ends the save with 0, and the later
            // rows and the second grid are not sent.
            if (!written)
                return 0;
        }
    }
    return -1;
}

qint16 GravaContasConvenios(const GridArray &grid)
{
    return updateByCode(grid, QStringLiteral("RC_CLI_CONV"), QStringLiteral("CD_CONV"), false, AtEmptyCode::Skip);
}

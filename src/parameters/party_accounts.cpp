#include "parameters/party_accounts.h"

#include "common/globals.h"
#include "common/sql_routines.h"
#include "parameters/parameter_statements.h"
#include "platform/db/sql_literal.h"
#include "platform/ui/array_grid.h"

namespace {

QString cell(const GridArray &grid, int row, int col)
{
    return grid.value(row, col).toString();
}

// The reduced cell as the number the update writes: blanks count as 0.
QString reducedNumber(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : checkedWholeNumber(text);
}

enum class AtEmptyCode { Stop, Skip };

qint16 updateByCode(const GridArray &grid, const QString &table, const QString &keyColumn, bool quotedReduced,
                    AtEmptyCode atEmptyCode)
{
    qint16 result = -1;
    for (int r = 1; r <= grid.rowCount() && grid.columnCount() >= 4; ++r) {
        const QString code = cell(grid, r, 1);
        if (code.trimmed().isEmpty()) {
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

qint16 GravaContasConvenios(const GridArray &grid)
{
    return updateByCode(grid, QStringLiteral("RC_CLI_CONV"), QStringLiteral("CD_CONV"), false, AtEmptyCode::Skip);
}

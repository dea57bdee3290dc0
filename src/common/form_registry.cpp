/*
 * Keeps one GLB_FRMS row per window name. nomeRegistroFormulario turns a window name into the name
 * it is registered under. registerFormRow looks that name up, inserts a row under the next CD_FRM
 * key when there is none, or rewrites only DS_CAPTION when the stored caption differs. The
 * lookup's recordset stays open through both branches because the update reads CD_FRM from it, and
 * it is closed at the end.
 */
#include "common/form_registry.h"

#include "common/date_literals.h"
#include "common/sql_routines.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_literal.h"

#include <QStringList>

QString nomeRegistroFormulario(const QString &nomeForm, const QString &sufixo)
{
    // Names are compared in capitals, and only GLB_COMUM takes the suffix. So "glb_comum" with
    // "cli" gives "GLB_COMUM_CLI", while "Clientes" gives "CLIENTES" whatever the suffix.
    const QString nome = nomeForm.toUpper();
    if (nome == QLatin1String("GLB_COMUM"))
        return QStringLiteral("GLB_COMUM_") + sufixo.toUpper();
    return nome;
}

void registerFormRow(const QString &nome, const QString &legenda, bool formGenerico)
{
    Recordset rs;
    const bool found = AbreRecordset(rs, QStringLiteral("GLB_FRMS"), QStringLiteral("CD_FRM, DS_CAPTION, QT_ACESSOS"),
                                     QStringLiteral(" NM_FRM=") + sqlTextLiteral(nome), QString(), false, false,
                                     QString(), false);
    // A lookup that failed (already reported by the SQL routine, or a lost link) says nothing
    // about the row: inserting now could give the window a second row.
    if (lastRecordsetOpenFailed())
        return;

    // A new row starts with QT_ACESSOS at 1 and DT_ULT_ALT at the date formatted for SQL. TP_FRM
    // is "1" for a generic window and "0" otherwise.
    if (!found) {
        const QString codigo = BuscaProximaChave(QStringLiteral("GLB_FRMS"), QStringLiteral("CD_FRM"), QString(),
                                                 false, false);
        const QStringList campos{QStringLiteral("CD_FRM"),  QStringLiteral("NM_FRM"),     QStringLiteral("DS_CAPTION"),
                                 QStringLiteral("TP_FRM"),  QStringLiteral("QT_ACESSOS"), QStringLiteral("DT_ULT_ALT")};
        const QStringList valores{codigo,
                                  sqlTextLiteral(nome),
                                  sqlTextLiteral(legenda.trimmed()),
                                  formGenerico ? QStringLiteral("1") : QStringLiteral("0"),
                                  QStringLiteral("1"),
                                  FormataDataSQL()};
        IncluiRegistro(QStringLiteral("GLB_FRMS"), campos, valores, false, false, QString());
    } else {
        const QString gravada = rs.field(QStringLiteral("DS_CAPTION")).textOrEmpty();
        // Only a difference beyond letter case triggers the update. The update finds the row by
        // the CD_FRM read from this same recordset.
        if (gravada.toUpper() != legenda.toUpper()) {
            qint32 afetados = 0;
            AlteraRegistro(QStringLiteral("GLB_FRMS"), QStringList{QStringLiteral("DS_CAPTION")},
                           QStringList{sqlTextLiteral(legenda.trimmed())},
                           QStringLiteral(" CD_FRM=") + rs.field(QStringLiteral("CD_FRM")).textOrEmpty(), afetados,
                           false, false);
        }
    }
    rs.close();
}

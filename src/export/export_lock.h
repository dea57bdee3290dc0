#pragma once
// The export lock: after an accounting export file is complete, each branch written to it is
// closed for accounting at the period's end date, one row of CTB_CONTROLE_EXPORTACAO per branch
// (inserted, or closed again when the day already has a row). Each branch is written on its own,
// through the SQL routines; rows written before a failure stay.
#include <QString>
#include <QStringList>

// `filiais`: branch codes in decimal digits; `dataFinal`: the end of the exported period,
// "dd/mm/yyyy". Raises error 9999 "Problemas ao gravar o bloqueio de movimento !" when a write
// reports failure; an error the SQL routines raise passes through unchanged. Either ends the lock
// at that branch.
void GravarBloqueioMovimento(const QStringList &filiais, const QString &dataFinal);

// "CD_EMP = <company> AND CD_FILIAL = <branch> AND DT_EXPORT = <date literal> ".
QString exportLockCondition(qint64 cdEmp, qint64 cdFilial, const QString &dateLiteral);

inline QString msgProblemasBloqueio() { return QStringLiteral("Problemas ao gravar o bloqueio de movimento !"); }

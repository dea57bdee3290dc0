#pragma once
// Date and time literals for the configured database kind (gTipoBanco, gDelimitadorData,
// gDelimitadorHora, gFormatoData). The server's date or time comes from a one-row query run
// directly on gConexao.
#include <QString>
#include <QVariant>

// `data`: a QDate, QDateTime or date text ("dd/mm/yyyy", optionally with a time); an invalid
// QVariant means "left out" (the current date), a null one (a NULL field) is Null.
QString FormataDataSQL(const QVariant &data = QVariant(), qint16 soValor = 0, qint16 comHora = 0, qint16 fimDia = 0);

// `hora`: a QTime, QDateTime or time text; an invalid QVariant means "left out".
QString FormataHoraSQL(const QVariant &hora = QVariant(), qint16 soHora = 0, qint16 dataHora = 0);

// A date, time or date-time written in a VB-style pattern ("mm/dd/yyyy", "yyyy-mm-dd hh:mm:ss",
// "hh.mm.ss"): yyyy, mm (month, or minutes after hh), dd, hh, nn/mi, ss.
QString formatDatePattern(const QDateTime &value, const QString &pattern);

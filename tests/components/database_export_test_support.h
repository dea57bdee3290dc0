#pragma once
// A small recordset for the export tests and the scaffolding that records the export's events.
#include "components/database_export.h"

#include "platform/db/recordset.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>

// Five fields: a null first and last field, a value with blanks around it, a decimal and a date,
// a value with a double quote and one with "<&>".
inline Recordset sampleRecordset()
{
    QList<DbColumn> columns{{QStringLiteral("CD"), DbType::Integer},
                            {QStringLiteral("NOME"), DbType::Text},
                            {QStringLiteral("VALOR"), DbType::Decimal},
                            {QStringLiteral("DATA"), DbType::Date},
                            {QStringLiteral("OBS"), DbType::Text}};
    RecordsetValues values;
    auto row = [&](QVariant cd, QVariant nome, QVariant valor, QVariant data, QVariant obs) {
        values.push(std::move(cd));
        values.push(std::move(nome));
        values.push(std::move(valor));
        values.push(std::move(data));
        values.push(std::move(obs));
    };
    row(QVariant(QMetaType::fromType<qlonglong>()), QStringLiteral("  Ana Maria "), QStringLiteral("1234.50"),
        QDate(2026, 3, 5), QVariant(QMetaType::fromType<QString>()));
    row(qlonglong(2), QStringLiteral("Ele disse \"sim\""), QStringLiteral("-0.5"), QDate(2026, 12, 31),
        QStringLiteral("a<b & c>d"));
    row(qlonglong(3), QStringLiteral("Conceição"), QStringLiteral("0"), QVariant(QMetaType::fromType<QDate>()),
        QStringLiteral("x"));
    return Recordset(columns, std::move(values));
}

inline Recordset emptyRecordset()
{
    return Recordset({{QStringLiteral("CD"), DbType::Integer}, {QStringLiteral("NOME"), DbType::Text}},
                     RecordsetValues());
}

// What an export reported through its signals.
struct ExportEvents {
    QList<qint32> started;
    QList<ExportErrorRecord> errors;
    QList<std::pair<qint32, bool>> completed;
    bool clearErrors = false;

    void listen(DatabaseExport &exporter)
    {
        QObject::connect(&exporter, &DatabaseExport::ExportStarted, [this](qint32 f) { started << f; });
        QObject::connect(&exporter, &DatabaseExport::ExportError, [this](qint32, ExportErrorRecord &error) {
            errors << error;
            if (clearErrors)
                error.Clear();
        });
        QObject::connect(&exporter, &DatabaseExport::ExportComplete,
                         [this](qint32 f, bool ok) { completed << std::make_pair(f, ok); });
    }
};

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One part of an .xlsx package, as unzip prints it.
inline QString workbookPart(const QString &xlsx, const QString &part)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, part});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

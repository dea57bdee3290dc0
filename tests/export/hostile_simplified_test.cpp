// The simplified layout's file holds one line per procedure row whatever its texts hold (the
// further layouts' twin of this test is in the layouts' tests).
#include "export/simplified_writer.h"
#include "hostile_texts.h"
#include "platform/db/recordset.h"
#include "writers_test_support.h"

namespace {

// Three rows, `text` in the history complement and in the batch mark, written to a file.
QByteArray simplifiedFile(const QString &text)
{
    const QList<DbColumn> columns = {
        {"Dt_Mov", DbType::Date},       {"COD_CONTA_DEBITO", DbType::Integer}, {"COD_CONTA_CREDITO", DbType::Integer},
        {"Valor", DbType::Decimal},     {"COD_HISTORICO", DbType::Integer},    {"COMPLEMENTO_HISTORICO", DbType::Text},
        {"INICIA_LOTE", DbType::Text},  {"CODIGO_FILIAL", DbType::Integer},    {"CENTRO_DE_CUSTO_DEBITO", DbType::Integer},
        {"CENTRO_DE_CUSTO_CREDITO", DbType::Integer}};
    RecordsetValues values;
    for (int e = 1; e <= 3; ++e) {
        for (QVariant v : {QVariant(QDate(2024, 3, e)), QVariant(101 * e), QVariant(102 * e), QVariant(QStringLiteral("10.5")),
                           QVariant(7), QVariant(QStringLiteral("H ") + text), QVariant(text), QVariant(e), QVariant(1),
                           QVariant(2)})
            values.push(std::move(v));
    }
    const Recordset rs(columns, std::move(values));
    const QString name = exportFolder() + QStringLiteral("simplificado.txt");
    ExportFile file(name);
    if (!file.open())
        return {};
    appendSimplifiedLines(file, rs, RegionalSettings::brazilian());
    return file.commit() ? readBytes(localFile(name)) : QByteArray();
}

TEST(HostileFields, SimplifiedOneLinePerRow)
{
    TestEnvironment env;
    QDir().mkpath(localFile(exportFolder()));
    for (const HostileText &h : hostileTexts()) {
        SCOPED_TRACE(h.name);
        const QByteArray clean = simplifiedFile(asWritten(h.text));
        const QByteArray hostile = simplifiedFile(h.text);
        EXPECT_EQ(clean.count("\r\n"), 3);
        // Nothing of the text is lost but its control characters.
        expectSameFile(hostile, clean);
    }
}

} // namespace

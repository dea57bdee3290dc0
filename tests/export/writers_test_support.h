#pragma once
// Shared pieces of the export writers' tests: review-grid rows built cell by cell, golden files,
// the bytes of a written export file, and a suite database (SQLite, suite schema) reached the way
// the program reaches it (VELMO2.INI and ConectaBanco).
#include "common/error_road.h"
#include "common/globals.h"
#include "export/export_dispatch.h"
#include "export/grid_cells.h"
#include "platform/db/recordset.h"
#include "platform/files/export_file.h"
#include "export/review_columns.h"
#include "platform/system/paths.h"
#include "platform/text/win1252.h"
#include "suite/suite_schema.h"
#include "database_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// One entry row of the review grid, every cell empty but the ones set.
struct GridRow {
    ReviewRow row;
    GridRow()
    {
        row.cells = QStringList(ReviewCol::Count, QString());
        row.cells[ReviewCol::CentroCusto] = QStringLiteral("Não");
        row.cells[ReviewCol::TitParcelado] = QStringLiteral("0");
    }
    GridRow &set(int col, const QString &text)
    {
        row.cells[col] = text;
        return *this;
    }
    operator ReviewRow() const { return row; }
};

// An entry side: branch cell, side, date, value cell, reduced and analytic accounts, history.
inline GridRow gridEntry(const QString &filial, const QString &side, const QString &date, const QString &value,
                         const QString &reduzida, const QString &analitica, const QString &historico)
{
    GridRow r;
    r.set(ReviewCol::Filial, filial)
        .set(ReviewCol::Transa, side)
        .set(ReviewCol::DataMov, date)
        .set(ReviewCol::Valor, value)
        .set(ReviewCol::CntReduzida, reduzida)
        .set(ReviewCol::ContaContabil, analitica)
        .set(ReviewCol::Historico, historico);
    return r;
}

inline ReviewRow subtotalRow(const QString &date, const QString &total)
{
    ReviewRow r;
    r.kind = ReviewRowKind::DaySubtotal;
    r.cells = QStringList(ReviewCol::Count, QString());
    r.cells[ReviewCol::Historico] = QStringLiteral(" Valor total do dia: ") + date;
    r.cells[ReviewCol::Valor] = total;
    return r;
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<no file>");
    return f.readAll();
}

// Golden files of tests/data: through QUENDRAL_TEST_DATA when the environment names it, else
// next to this test folder's sources.
inline QByteArray goldenBytes(const QString &name)
{
    if (!qEnvironmentVariableIsEmpty("QUENDRAL_TEST_DATA"))
        return readBytes(testDataPath(name));
    return readBytes(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../data/") + name);
}

// The local file of a Windows path under the test's drive C.
inline QString localFile(const QString &windowsPath)
{
    return Paths::localPath(windowsPath);
}

// The columns of the simplified layout's procedure.
inline QList<DbColumn> procedureColumns()
{
    return {{"Dt_Mov", DbType::Date},
            {"COD_CONTA_DEBITO", DbType::Integer},
            {"COD_CONTA_CREDITO", DbType::Integer},
            {"Valor", DbType::Decimal},
            {"COD_HISTORICO", DbType::Integer},
            {"COMPLEMENTO_HISTORICO", DbType::Text},
            {"INICIA_LOTE", DbType::Integer},
            {"CODIGO_FILIAL", DbType::Integer},
            {"CENTRO_DE_CUSTO_DEBITO", DbType::Integer},
            {"CENTRO_DE_CUSTO_CREDITO", DbType::Integer}};
}

// One procedure row: debit 123, credit 45, history code = kind, branch, cost centres 10 and 0, a
// complement with a ";" and a line break.
inline Recordset procedureRow(qint64 kind, qint64 branch)
{
    const QList<DbColumn> columns = procedureColumns();
    RecordsetValues values;
    for (QVariant v : {QVariant(QDate(2026, 3, 5)), QVariant(qint64(123)), QVariant(qint64(45)),
                       QVariant(QStringLiteral("1234.5000")), QVariant(kind), QVariant(QStringLiteral("VENDA; LOJA\r\nAÇÃO")),
                       QVariant(qint64(1)), QVariant(branch), QVariant(qint64(10)), QVariant(qint64(0))})
        values.push(std::move(v));
    return Recordset(columns, std::move(values));
}

// A suite database for one test: schema created, the configuration file naming it, the error
// dialog answered with "cancel", the company 1 and user 3.
class SuiteDatabase {
public:
    SuiteDatabase()
    {
        mPath = mEnv.dataDir() + QStringLiteral("/suite.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writers-setup"));
            db.setDatabaseName(mPath);
            if (!db.open())
                ADD_FAILURE() << "cannot create the suite database";
            QString error;
            if (!createSuiteSchema(db, SuiteDialect::Sqlite, &error))
                ADD_FAILURE() << error.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writers-setup"));
        writeSuiteIni(mEnv.iniPath(), TestBackend::Sqlite, mPath);
        gConexao = std::make_shared<DbConnection>();
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 3;
        mPreviousRunner = setErrorDialogRunner([this](const ErrorDialogContent &content) {
            errors << content;
            gAcaoErro = AcaoErro::cancelar();
        });
        ConectaBancoForTests(); // as the start window does: the date literals know the kind
    }
    ~SuiteDatabase()
    {
        setErrorDialogRunner(mPreviousRunner);
        if (gConexao)
            gConexao->close();
        gConexao.reset();
    }

    // Runs statements on the open main connection (opened on first use).
    void exec(const QStringList &statements)
    {
        if (!gConexao->isOpen())
            ConectaBancoForTests();
        for (const QString &s : statements)
            gConexao->execute(s);
    }
    // Runs one statement on a connection of its own, outside the program's rewriting.
    void execDirect(const QString &statement)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writers-direct"));
            db.setDatabaseName(mPath);
            db.open();
            QSqlQuery q(db);
            if (!q.exec(statement))
                ADD_FAILURE() << q.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writers-direct"));
    }
    QString rows(const QString &sql)
    {
        if (!gConexao->isOpen())
            ConectaBancoForTests();
        Recordset rs = gConexao->openRecordset(sql);
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.valueAt(r, c);
                fields << (v.isNull() ? QStringLiteral("NULL")
                           : v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                            : v.toString());
            }
            out << fields.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }
    TestEnvironment &env() { return mEnv; }
    QString path() const { return mPath; }
    QList<ErrorDialogContent> errors;

private:
    void ConectaBancoForTests();
    TestEnvironment mEnv;
    QString mPath;
    ErrorDialogRunner mPreviousRunner;
};

#include "common/connection.h"
inline void SuiteDatabase::ConectaBancoForTests()
{
    ConectaBanco(*gConexao);
}

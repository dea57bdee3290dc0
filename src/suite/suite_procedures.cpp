#include "suite/suite_procedures.h"

#include "platform/core/run_time_error.h"
#include "suite/suite_generation.h"
#include "suite/suite_sqlite_functions.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kGeracao = QStringLiteral("P_EXP_CTB_EXP_MOV_PROC_ALL");
const QString kDominio = QStringLiteral("P_GERA_MOV_VENDAS_DOMINIO");
const QString kChave = QStringLiteral("P_GET_NEXT_KEY_TABLE");

[[noreturn]] void fail(const QString &procedure, const QString &text)
{
    throw RunTimeError(RunTimeErrorNumber::Fail, procedure, text);
}

// A statement of the procedure failed: its error, with the database's result code.
[[noreturn]] void fail(const QString &procedure, const QSqlError &error)
{
    throw ProcedureStatementFailure(procedure, error);
}

QDate dateArgument(const QString &procedure, const QVariant &value, int position)
{
    QDate date;
    switch (value.typeId()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        break;
    default: {
        const QString text = value.toString().trimmed();
        for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
            date = QDate::fromString(text.left(format.size()), format);
            if (date.isValid())
                break;
        }
    }
    }
    if (!date.isValid())
        fail(procedure, QStringLiteral("O parâmetro %1 não é uma data válida.").arg(position));
    return date;
}

int intArgument(const QString &procedure, const QVariant &value, int position)
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        fail(procedure, QStringLiteral("O parâmetro %1 não é um número inteiro.").arg(position));
    return number;
}

void requireArguments(const QString &procedure, const QVariantList &arguments, int count)
{
    if (arguments.size() != count)
        fail(procedure, QStringLiteral("O procedimento espera %1 parâmetros e recebeu %2.").arg(count).arg(arguments.size()));
}

// Undoes what a procedure did since its savepoint and reports the failure.
[[noreturn]] void undoAndFail(QSqlDatabase &db, const QString &procedure, const QSqlError &error)
{
    QSqlQuery undo(db);
    undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT quendral_procedimento"));
    undo.exec(QStringLiteral("RELEASE SAVEPOINT quendral_procedimento"));
    fail(procedure, error);
}

// The secondary indexes of a table (not the primary key, not the unique ones, which hold a rule):
// their names and the statements that create them, as the schema holds them.
QList<QPair<QString, QString>> secondaryIndexes(QSqlDatabase &db, const QString &table)
{
    QList<QPair<QString, QString>> indexes;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"
                                 " AND sql IS NOT NULL ORDER BY name"));
    query.addBindValue(table);
    if (!query.exec())
        return indexes;
    static const QRegularExpression unique(QStringLiteral("^\\s*CREATE\\s+UNIQUE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    while (query.next()) {
        const QString sql = query.value(1).toString();
        if (!unique.match(sql).hasMatch())
            indexes << qMakePair(query.value(0).toString(), sql);
    }
    return indexes;
}

// Whether a run replaces so much of the work table that building its secondary indexes again at
// the end costs less than keeping them up to date row by row (each row written or deleted costs
// about 1.3 times what it costs in a build from scratch, which sorts the keys once).
bool rebuildsIndexes(QSqlDatabase &db, int company, const QList<int> &branches, const QDate &start, const QDate &end)
{
    QSqlQuery query(db);
    if (!query.exec(generationSizeStatement(company, branches, start, end)) || !query.next())
        return false;
    const qint64 old = query.value(0).toLongLong();
    const qint64 written = 2 * query.value(1).toLongLong();
    const qint64 after = query.value(2).toLongLong() - old + written;
    return 4 * (old + written) >= 3 * after;
}

// The generation's page cache and temporary storage on the connection for its lifetime; the
// connection's own values come back when it goes. On SQLite the generation runs inside the
// program's own process, so what it holds adds to the window's peak: a 32 MB cache generates a
// month as fast as one of 128 MB, and the temporary tables of window functions and sorts go to a
// temporary file (kept in the system's file cache) rather than the process's heap.
class GenerationCacheSettings {
public:
    explicit GenerationCacheSettings(QSqlDatabase &db) : mDb(db)
    {
        QSqlQuery query(mDb);
        if (query.exec(QStringLiteral("PRAGMA cache_size")) && query.next())
            mCacheSize = query.value(0).toString();
        if (query.exec(QStringLiteral("PRAGMA temp_store")) && query.next())
            mTempStore = query.value(0).toString();
        query.exec(QStringLiteral("PRAGMA temp_store = FILE"));
        query.exec(QStringLiteral("PRAGMA cache_size = -32768"));
    }
    ~GenerationCacheSettings()
    {
        QSqlQuery query(mDb);
        if (!mCacheSize.isEmpty())
            query.exec(QStringLiteral("PRAGMA cache_size = %1").arg(mCacheSize.toLongLong()));
        if (!mTempStore.isEmpty())
            query.exec(QStringLiteral("PRAGMA temp_store = %1").arg(mTempStore.toInt()));
    }
    GenerationCacheSettings(const GenerationCacheSettings &) = delete;
    GenerationCacheSettings &operator=(const GenerationCacheSettings &) = delete;

private:
    QSqlDatabase &mDb;
    QString mCacheSize;
    QString mTempStore;
};

} // namespace

ProcedureResult runExpCtbExpMovProcAll(QSqlDatabase &db, int company, const QString &branches, const QDate &start,
                                       const QDate &end)
{
    QList<int> codes;
    QString error;
    if (!parseBranchList(branches, &codes, &error))
        fail(kGeracao, error);
    // A month is hundreds of thousands of rows: a page cache larger than the connection's own
    // keeps the writes from spilling to the database file page by page. Cache and temporary
    // storage are put back when the procedure ends (also on failure), so the connection does not
    // keep the larger cache afterwards.
    const GenerationCacheSettings cacheSettings(db);
    const QStringList statements = generationStatements(company, codes, start, end, QDate::currentDate());
    Q_ASSERT(statements.size() == 4);
    // One unit: a savepoint works inside and outside a caller's transaction, and undoes the
    // index changes below with the rows.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SAVEPOINT quendral_procedimento")))
        fail(kGeracao, query.lastError());
    auto run = [&](const QString &statement) {
        if (!query.exec(statement))
            undoAndFail(db, kGeracao, query.lastError());
    };
    // The cost centres go first, while the work table's index still finds the period's rows.
    run(statements.at(0));
    // Replacing most of the table (a whole month): the secondary indexes of CTB_EXP_MOV are
    // dropped and built again after the rows are written, by the statements the schema holds.
    // An index that cannot be dropped now (a statement of this connection still reading the
    // table) is simply kept up to date.
    QStringList rebuild;
    if (rebuildsIndexes(db, company, codes, start, end)) {
        for (const auto &index : secondaryIndexes(db, QStringLiteral("CTB_EXP_MOV"))) {
            if (!query.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString(index.first).replace(QLatin1Char('"'), QStringLiteral("\"\"")))))
                break;
            rebuild << index.second;
        }
    }
    run(statements.at(1));
    run(statements.at(2));
    ProcedureResult result;
    result.rowsAffected = query.numRowsAffected();
    run(statements.at(3));
    for (const QString &index : rebuild)
        run(index);
    if (!query.exec(QStringLiteral("RELEASE SAVEPOINT quendral_procedimento")))
        undoAndFail(db, kGeracao, query.lastError());
    return result;
}

// The procedure's statement as SQLite runs it: INICIA_LOTE (1 on the first row of each day in the
// rows' order, the day's lowest CD_MOV_ORIGEM) is told by the fetch from the day changing, not by
// a window over the rows, which SQLite would build the whole result for first.
QString dominioSqliteStatement(int branch, const QDate &start, const QDate &end, int kind)
{
    static const QString window = QStringLiteral(
        "CASE WHEN ROW_NUMBER() OVER (PARTITION BY O.DT_MOV ORDER BY O.CD_MOV_ORIGEM) = 1 THEN 1 ELSE 0 END");
    QString statement = dominioStatement(branch, start, end, kind);
    const qsizetype at = statement.indexOf(window);
    if (at < 0)
        return QString();
    return statement.replace(at, window.size(), QStringLiteral("0"));
}

ProcedureResult runGeraMovVendasDominio(QSqlDatabase &db, int branch, const QDate &start, const QDate &end, int kind)
{
    const QString statement = dominioSqliteStatement(branch, start, end, kind);
    if (statement.isEmpty())
        fail(kDominio, QStringLiteral("the statement has no INICIA_LOTE column"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        fail(kDominio, query.lastError());
    ProcedureResult result;
    result.columns = dominioColumns();
    const int startsBatch = int(result.columns.indexOf(QStringLiteral("INICIA_LOTE")));
    QString lastDay;
    bool firstRow = true;
    while (query.next()) {
        QVariantList row;
        row.reserve(result.columns.size());
        const QString day = query.value(0).toString();
        const bool startsDay = firstRow || day != lastDay;
        firstRow = false;
        lastDay = day;
        for (int i = 0; i < result.columns.size(); ++i) {
            QVariant value;
            if (i == 0)
                value = QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd"));
            else if (i == startsBatch)
                value = startsDay ? 1 : 0;
            else if (i != 3 && i != 5)
                value = query.value(i).toInt();
            else
                value = query.value(i);
            row << value;
        }
        result.rows << row;
    }
    return result;
}

ProcedureResult runGetNextKeyTable(QSqlDatabase &db, const QString &table, const QStringList &values)
{
    QStringList trimmed;
    for (const QString &value : values)
        trimmed << value.trimmed();
    // Bound as an empty text, never as NULL, when there are no values.
    const QString key = trimmed.isEmpty() ? QStringLiteral("") : trimmed.join(QLatin1Char(','));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO GLB_CHAVE_TABELA (NM_TABELA, VALORES, ULT_CHAVE) VALUES (?, ?, 1)"
                                 " ON CONFLICT (NM_TABELA, VALORES) DO UPDATE SET ULT_CHAVE = ULT_CHAVE + 1"));
    query.addBindValue(table.trimmed());
    query.addBindValue(key);
    if (!query.exec())
        fail(kChave, query.lastError());
    query.prepare(QStringLiteral("SELECT ULT_CHAVE FROM GLB_CHAVE_TABELA WHERE NM_TABELA = ? AND VALORES = ?"));
    query.addBindValue(table.trimmed());
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        fail(kChave, query.lastError());
    ProcedureResult result;
    result.columns = QStringList{QStringLiteral("CHAVE2")};
    result.rows << QVariantList{query.value(0).toInt()};
    return result;
}

void registerSuiteProcedures()
{
    installSuiteSqliteExtension();
    registerProcedureStandIn(kGeracao, [](QSqlDatabase &db, const QVariantList &arguments) {
        requireArguments(kGeracao, arguments, 4);
        return runExpCtbExpMovProcAll(db, intArgument(kGeracao, arguments.at(0), 1), arguments.at(1).toString(),
                                      dateArgument(kGeracao, arguments.at(2), 3),
                                      dateArgument(kGeracao, arguments.at(3), 4));
    });
    registerProcedureStandIn(kDominio, [](QSqlDatabase &db, const QVariantList &arguments) {
        requireArguments(kDominio, arguments, 4);
        return runGeraMovVendasDominio(db, intArgument(kDominio, arguments.at(0), 1),
                                       dateArgument(kDominio, arguments.at(1), 2),
                                       dateArgument(kDominio, arguments.at(2), 3),
                                       intArgument(kDominio, arguments.at(3), 4));
    });
    registerProcedureStandIn(kChave, [](QSqlDatabase &db, const QVariantList &arguments) {
        if (arguments.isEmpty())
            fail(kChave, QStringLiteral("Informe a tabela."));
        QStringList values;
        for (int i = 1; i < arguments.size(); ++i)
            values << arguments.at(i).toString();
        return runGetNextKeyTable(db, arguments.at(0).toString(), values);
    });
}

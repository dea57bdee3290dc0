#include "parameters/export_locks.h"

#include "common/date_literals.h"
#include "common/date_validation.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/hourglass.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/sql_log.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/core/window_thread.h"
#include "parameters/branch_accounts.h"
#include "parameters/loaded_rows.h"
#include "parameters/save_dispatcher.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_literal.h"
#include "platform/ini/private_profile.h"
#include "platform/text/regional.h"
#include "platform/ui/flex_grid.h"

#include <QSet>


namespace {

const QString kSeparator = QStringLiteral(" -%- ");
const QString kAccountingTable = QStringLiteral("CTB_CONTROLE_EXPORTACAO");
const QString kFiscalTable = QStringLiteral("CTB_EXP_CTR");
// The accounting lock rows as the tree and the grid read them.
const QString kAccountingFields = QStringLiteral(
    "CTB_CONTROLE_EXPORTACAO.CD_FILIAL, CTB_CONTROLE_EXPORTACAO.DT_EXPORT, CTB_CONTROLE_EXPORTACAO.LIBERADO,"
    " CTB_CONTROLE_EXPORTACAO.CD_USU_FECHAMENTO, CTB_CONTROLE_EXPORTACAO.DT_FECHAMENTO,"
    " CTB_CONTROLE_EXPORTACAO.CD_USU_LIBERACAO, CTB_CONTROLE_EXPORTACAO.DT_LIBERACAO, PRC_GRP_ECON.NM_GRP_ECON");

bool accounting(int kindIndex)
{
    return kindIndex == 0;
}

// A date text of the regional form, or an invalid date.
QDate readDate(const QString &text)
{
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(text, &ok);
    return ok ? value.date() : QDate();
}

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A date column's value as "dd/mm/yyyy"; NULL (or anything that is no date) as an empty text.
QString dateCell(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return dayText(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return dayText(value.toDateTime().date());
    return dayText(readDate(value.toString()));
}

QString branchText(qint64 branch)
{
    return QString::number(branch).rightJustified(2, QLatin1Char('0'));
}

// The join of the lock table to the groups of its branches.
QString groupJoin(const QString &lockTable)
{
    return QStringLiteral("PRC_GRP_ECON_PRC_FILIAL INNER JOIN PRC_GRP_ECON ON PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = "
                          "PRC_GRP_ECON.CD_GRP_ECON INNER JOIN %1 ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = %1.CD_EMP AND "
                          "PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = %1.CD_FILIAL")
        .arg(lockTable);
}

QString lockTable(int kindIndex)
{
    return accounting(kindIndex) ? kAccountingTable : kFiscalTable;
}

QString dateColumn(int kindIndex)
{
    return accounting(kindIndex) ? QStringLiteral("CTB_CONTROLE_EXPORTACAO.DT_EXPORT") : QStringLiteral("CTB_EXP_CTR.DT_EXP");
}

QString groupCondition(int kindIndex, const QString &group)
{
    return QStringLiteral("%1.CD_EMP = %2 AND PRC_GRP_ECON.NM_GRP_ECON = %3")
        .arg(lockTable(kindIndex))
        .arg(gCdEmp)
        .arg(sqlTextLiteral(group));
}

bool sRunning = false;

// Keeps the run flag and the panel's state for the length of a run.
class RunGuard {
public:
    explicit RunGuard(LockRunHost &host) : mHost(host)
    {
        sRunning = true;
        mHost.setRunning(true);
    }
    ~RunGuard()
    {
        sRunning = false;
        mHost.setRunning(false);
    }

private:
    LockRunHost &mHost;
};

// A read of the run that failed: the run cannot tell whether the day has a row.
struct ReadFailed {};

// A date value of the run's read as a day (a date, a date-time, or the stored text).
QDate storedDay(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    const QDate iso = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : readDate(text);
}

// The days of the branch's range that have the row the day's work looks for (accounting: the
// day's lock row; fiscal release: its row of type 0), read in one statement under the run's locks
// (lockRunStoredDaysQuery). Raises ReadFailed when the read failed.
QSet<QDate> readStoredDays(const LockRunRequest &request, qint32 branch, const LockRunDays &runDays)
{
    const LockQuery query = lockRunStoredDaysQuery(request, branch, runDays);
    Recordset rs;
    const bool found = AbreRecordset(rs, query.tables, query.fields, query.condition, query.order, false,
                                     !accounting(request.kindIndex), QString(), false);
    if (lastRecordsetOpenFailed())
        throw ReadFailed{};
    QSet<QDate> days;
    if (found)
        for (; !rs.eof(); rs.moveNext())
            days.insert(storedDay(rs.value(0)));
    rs.close();
    return days;
}

// One day of one branch; `stored` holds the branch's days that have the row the day looks for
// (readStoredDays), and takes the day the run inserts; a day whose lock row is new goes to
// `inserted`, written with the branch's other new days by insertNewDays. Returns false when a
// write reported failure (the run goes on).
bool lockDay(const LockRunRequest &request, qint32 branch, const QDate &date, const QString &serverDay,
             const LockRunDays &runDays, QSet<QDate> &stored, QList<QDate> &inserted)
{
    if (accounting(request.kindIndex) && request.block && !stored.contains(date)) {
        // Inserted with the branch's other new days (insertNewDays).
        inserted.append(date);
        stored.insert(date);
        return true;
    }
    const QString company = QString::number(gCdEmp);
    const QString user = QString::number(gCdUsuario);
    const QString dayLiteral = runDays.literal(date);
    qint32 changed = 0;
    if (accounting(request.kindIndex)) {
        gStrCriterio = QStringLiteral("CD_EMP=%1 AND CD_FILIAL=%2 AND DT_EXPORT=%3").arg(company).arg(branch).arg(dayLiteral);
        if (!request.block) {
            gArrCampos = QStringList{QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_LIBERACAO"), QStringLiteral("DT_LIBERACAO")};
            gArrValores = QStringList{QStringLiteral("'S'"), user, serverDay};
            return AlteraRegistro(kAccountingTable, gArrCampos, gArrValores, gStrCriterio, changed, false, false);
        }
        // A day that has its row (the others went to `inserted` above).
        const QString condition = gStrCriterio;
        gArrCampos = QStringList{QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"), QStringLiteral("DT_FECHAMENTO")};
        gArrValores = QStringList{QStringLiteral("'N'"), user, serverDay};
        return AlteraRegistro(kAccountingTable, gArrCampos, gArrValores, condition, changed, false, false);
    }
    if (request.block) {
        // Replaces the day's rows of every control type by one closed row of type 0; its outcome
        // does not count as a reported failure.
        GravaControleExportacao(branch, dayText(date), 0);
        return true;
    }
    if (stored.contains(date)) {
        const QString condition =
            QStringLiteral("CD_EMP=%1 AND CD_FILIAL=%2 AND DT_EXP=%3 AND TP_EXP=0").arg(company).arg(branch).arg(dayLiteral);
        gArrCampos = QStringList{QStringLiteral("LIBERADO"), QStringLiteral("DT_CAD_LIBERACAO"), QStringLiteral("CD_USU_LIBERACAO")};
        gArrValores = QStringList{QStringLiteral("'S'"), serverDay, user};
        AlteraRegistro(kFiscalTable, gArrCampos, gArrValores, condition, changed, false, false);
    }
    return true;
}

// The new lock rows of a branch's days (lockDay), written by the statements of
// lockRunInsertStatements. Returns false when a write reported failure (the run goes on).
bool insertNewDays(const LockRunRequest &request, qint32 branch, const QList<QDate> &days, const QString &serverDay,
                   const LockRunDays &runDays)
{
    bool written = true;
    for (const QString &statement : lockRunInsertStatements(request, branch, days, serverDay, runDays)) {
        GravaLog(statement);
        if (!IncluiRegistro(kAccountingTable, {}, {}, false, false, statement))
            written = false;
    }
    return written;
}

// Whether the run's days look for a stored row first (the accounting block, the fiscal release).
bool readsStoredDays(const LockRunRequest &request)
{
    return accounting(request.kindIndex) == request.block;
}

QString lockRunDateColumn(const LockRunRequest &request)
{
    return accounting(request.kindIndex) ? QStringLiteral("DT_EXPORT") : QStringLiteral("DT_EXP");
}

// The rows of the run, as lockRunRows locks them (built before the transaction opens).
QString lockRunCondition(const LockRunRequest &request, const QDate &start, const QDate &end)
{
    QStringList branches;
    for (const qint32 branch : request.branches)
        branches << QString::number(branch);
    return QStringLiteral("CD_EMP = %1 AND CD_FILIAL IN (%2) AND %3 BETWEEN %4 AND %5")
        .arg(gCdEmp)
        .arg(branches.join(QLatin1Char(',')), lockRunDateColumn(request), FormataDataSQL(dayText(start)),
             FormataDataSQL(dayText(end)));
}

} // namespace

// ---- tree ----------------------------------------------------------------------------------------

bool LockTree::add(const LockTreeNode &node)
{
    if (mIndex.contains(node.key))
        return false;
    mIndex.insert(node.key, int(mNodes.size()));
    mNodes.append(node);
    return true;
}

void LockTree::clear()
{
    mNodes.clear();
    mIndex.clear();
}

const LockTreeNode *LockTree::find(const QString &key) const
{
    const auto it = mIndex.constFind(key);
    return it == mIndex.constEnd() ? nullptr : &mNodes.at(*it);
}

QStringList LockTree::childTexts(const QString &key) const
{
    QStringList texts;
    for (const LockTreeNode &node : mNodes)
        if (node.parentKey == key && !node.key.isEmpty() && node.key != QLatin1String(kLockTreeRoot))
            texts << node.text;
    return texts;
}

QString lockDateKey(const QString &group, const QString &date)
{
    return QLatin1String(kLockTreeRoot) + kSeparator + group + kSeparator + date;
}

QString lockBranchKey(const QString &group, const QString &date, qint32 branch)
{
    return lockDateKey(group, date) + kSeparator + branchText(branch);
}

LockQuery lockTreeQuery(int kindIndex, const QString &group, const QString &start, const QString &end)
{
    LockQuery query;
    const QString table = lockTable(kindIndex);
    if (accounting(kindIndex)) {
        query.fields = kAccountingFields;
    } else {
        query.fields = QStringLiteral("CTB_EXP_CTR.CD_FILIAL, CTB_EXP_CTR.DT_EXP AS DT_EXPORT, 1 AS LIBERADO, "
                                      "0 AS CD_USU_FECHAMENTO, '' AS DT_FECHAMENTO, 0 AS CD_USU_LIBERACAO, "
                                      "'' AS DT_LIBERACAO, PRC_GRP_ECON.NM_GRP_ECON");
    }
    query.tables = groupJoin(table);
    query.condition = groupCondition(kindIndex, group);
    if (readDate(start).isValid()) {
        query.condition += QStringLiteral(" AND %1 BETWEEN %2 AND %3")
                               .arg(dateColumn(kindIndex), FormataDataSQL(start), FormataDataSQL(end));
    }
    query.order = dateColumn(kindIndex) + QStringLiteral(" DESC, ") + table + QStringLiteral(".CD_FILIAL");
    return query;
}

void CarregaArvoreExportacoes(LockTree &tree, int kindIndex, const QString &group, const QString &start,
                              const QString &end)
{
    tree.clear();
    tree.add({QLatin1String(kLockTreeRoot), QLatin1String(kLockTreeRoot), QString(), -1, QString()});
    Recordset rs;
    try {
        const LockQuery query = lockTreeQuery(kindIndex, group, start, end);
        if (!AbreRecordset(rs, query.tables, query.fields, query.condition, query.order, false, false, QString(), false))
            return;
    } catch (const RunTimeError &) {
        // A period that cannot be written leaves the tree at its root.
        return;
    }
    for (; !rs.eof(); rs.moveNext()) {
        const QString date = dateCell(rs.value(QStringLiteral("DT_EXPORT")));
        const QString name = rs.field(QStringLiteral("NM_GRP_ECON")).textOrEmpty();
        const qint32 branch = rs.value(QStringLiteral("CD_FILIAL")).toInt();
        const QString dateKey = lockDateKey(name, date);
        tree.add({dateKey, date, QLatin1String(kLockTreeRoot), -1, date});
        tree.add({lockBranchKey(name, date, branch), branchText(branch), dateKey, branch, date});
    }
}

// ---- grid ----------------------------------------------------------------------------------------

QString lockGridLayout()
{
    struct Column {
        char alignment;
        const char *caption;
        int width;
    };
    static const Column columns[] = {{'^', "Data", 20},         {'^', "Filial", 13},
                                     {'^', "Bloqueado", 17},    {'<', "Usuário bloqueio", 48},
                                     {'^', "Data Bloqueio", 14}, {'<', "Usuário Desbloqueio", 50},
                                     {'>', "Data Desbloqueio", 18}};
    QStringList pieces;
    for (const Column &c : columns)
        pieces << QLatin1Char(c.alignment) + QString::fromUtf8(c.caption).leftJustified(c.width, QLatin1Char(' '));
    return pieces.join(QLatin1Char('|'));
}

LockQuery lockRowsQuery(int kindIndex, qint32 branch, const QString &group, const QString &date)
{
    LockQuery query;
    const QString table = lockTable(kindIndex);
    if (accounting(kindIndex)) {
        query.fields = kAccountingFields;
    } else {
        // The two date columns as they are: a missing date stays NULL (an empty text is no date
        // on every back end).
        query.fields = QStringLiteral("CTB_EXP_CTR.CD_FILIAL, CTB_EXP_CTR.DT_EXP AS DT_EXPORT, "
                                      "ISNULL(LIBERADO,'N') AS LIBERADO, ISNULL(CTB_EXP_CTR.CD_USU, 0) AS CD_USU_FECHAMENTO, "
                                      "CTB_EXP_CTR.DT_CAD AS DT_FECHAMENTO, ISNULL(CD_USU_LIBERACAO,0) AS CD_USU_LIBERACAO, "
                                      "CTB_EXP_CTR.DT_CAD_LIBERACAO AS DT_LIBERACAO, PRC_GRP_ECON.NM_GRP_ECON");
    }
    query.tables = groupJoin(table);
    query.condition = groupCondition(kindIndex, group)
                      + QStringLiteral(" AND %1.CD_FILIAL = %2 AND %3 = %4")
                            .arg(table)
                            .arg(branch)
                            .arg(dateColumn(kindIndex), FormataDataSQL(date));
    query.order = dateColumn(kindIndex) + QStringLiteral(" DESC, ") + table + QStringLiteral(".CD_FILIAL");
    return query;
}

QColor lockShadeYellow()
{
    return QColor(255, 255, 192);
}

QColor lockShadeCyan()
{
    return QColor(192, 255, 255);
}

void PintaLinhaGrid(FlexGridModel &grid, const QColor &color, int row, int firstCol)
{
    if (row < 0 || row >= grid.rows() || firstCol < 0)
        return;
    const int kept = grid.row();
    grid.setRow(row);
    for (int col = firstCol; col < grid.cols(); ++col) {
        grid.setCol(col);
        grid.setCellBackColor(color);
    }
    grid.setRow(kept);
}

void CarregaDatasBloqueio(FlexGridModel &grid, int kindIndex, qint32 branch, const QString &group,
                          const QString &date)
{
    LimpaGrid(grid, 0);
    Recordset rs;
    bool found = false;
    try {
        const LockQuery query = lockRowsQuery(kindIndex, branch, group, date);
        found = AbreRecordset(rs, query.tables, query.fields, query.condition, query.order, false, false, QString(), false);
    } catch (const RunTimeError &) {
        found = false;
    }
    if (found) {
        QString lastDate;
        QColor shade = lockShadeCyan();
        auto userName = [](const QVariant &code) {
            const qint32 user = code.isNull() ? 0 : code.toInt();
            return user > 0 ? BuscaNomeUsuario(user) : QString();
        };
        for (; !rs.eof(); rs.moveNext()) {
            const QString rowDate = dateCell(rs.value(QStringLiteral("DT_EXPORT")));
            const bool closed = rs.field(QStringLiteral("LIBERADO")).textOrEmpty() == QLatin1String("N");
            grid.addRow({rowDate, branchText(rs.value(QStringLiteral("CD_FILIAL")).toInt()),
                         closed ? QStringLiteral("Sim") : QStringLiteral("Não"),
                         userName(rs.value(QStringLiteral("CD_USU_FECHAMENTO"))),
                         dateCell(rs.value(QStringLiteral("DT_FECHAMENTO"))),
                         userName(rs.value(QStringLiteral("CD_USU_LIBERACAO"))),
                         dateCell(rs.value(QStringLiteral("DT_LIBERACAO")))});
            if (rowDate != lastDate) {
                lastDate = rowDate;
                shade = shade == lockShadeCyan() ? lockShadeYellow() : lockShadeCyan();
            }
            const int last = grid.rows() - 1;
            PintaLinhaGrid(grid, shade, last, 0);
            if (grid.textMatrix(last, 2) == QLatin1String("Sim"))
                grid.setFontBold(last, 2, true);
        }
        grid.removeItem(1);
    }
    grid.refresh();
}

// ---- the run -------------------------------------------------------------------------------------

QString msgBloqueioDataFutura()
{
    return QStringLiteral("Data final de bloqueio igual ou superior a data atual.\r\n Bloqueio não será realizado!");
}

QString msgEscolhaFilialBloqueio()
{
    return QStringLiteral("Escolha no mínimo uma filial para iniciar bloqueio.");
}

QString msgBloqueioEfetuado()
{
    return QStringLiteral("Bloqueio efetuado com sucesso !");
}

QString msgDesbloqueioEfetuado()
{
    return QStringLiteral("Desbloqueio efetuado com sucesso !");
}

LoadedRows lockRunRows(const LockRunRequest &request)
{
    // The branches' own rows first, as every write of a branch's rows locks them: a day without a
    // lock row has nothing else to lock, and two runs of it would each insert its own.
    QStringList branches;
    for (const qint32 branch : request.branches)
        branches << QString::number(branch);
    LoadedRows rows = rowsToLock(lockTable(request.kindIndex),
                                 lockRunCondition(request, readDate(request.start), readDate(request.end)),
                                 QStringLiteral("CD_FILIAL, %1").arg(lockRunDateColumn(request)));
    rows.alsoLocked << branchRowsLockedFirst(branches);
    return rows;
}

QString LockRunDays::literal(const QDate &day) const
{
    const qint64 at = start.daysTo(day);
    return at >= 0 && at < literals.size() ? literals.at(at) : FormataDataSQL(dayText(day));
}

LockRunDays lockRunDays(const LockRunRequest &request)
{
    LockRunDays days;
    days.start = readDate(request.start);
    const QDate end = readDate(request.end);
    for (QDate day = days.start; days.start.isValid() && day <= end; day = day.addDays(1)) {
        days.literals << FormataDataSQL(dayText(day));
        days.upperLiterals << days.literals.constLast().toUpper();
    }
    return days;
}

LockQuery lockRunStoredDaysQuery(const LockRunRequest &request, qint32 branch, const LockRunDays &runDays)
{
    // Every day named as its own work names it (the same literal, compared by "=" through IN), so
    // that a row counts for a day exactly when the day's own condition selects it.
    const QStringList &days = runDays.literals;
    LockQuery query;
    query.tables = lockTable(request.kindIndex);
    // Beside the day, the column each day's own read took (the lock's state; the company).
    query.fields = lockRunDateColumn(request)
                   + (accounting(request.kindIndex) ? QStringLiteral(", LIBERADO") : QStringLiteral(", CD_EMP"));
    query.condition = QStringLiteral("CD_EMP=%1 AND CD_FILIAL=%2 AND %3 IN (%4)")
                          .arg(gCdEmp)
                          .arg(branch)
                          .arg(lockRunDateColumn(request), days.isEmpty() ? QStringLiteral("NULL") : days.join(QLatin1Char(',')));
    if (!accounting(request.kindIndex))
        query.condition += QStringLiteral(" AND TP_EXP=0");
    return query;
}

QStringList lockRunInsertStatements(const LockRunRequest &request, qint32 branch, const QList<QDate> &days,
                                    const QString &serverDay, const LockRunDays &runDays)
{
    // Each row's text as the insert of the day alone would read (upper-cased as IncluiRegistro
    // writes it); the rows of up to kRowsAStatement days after one column list.
    constexpr qsizetype kRowsAStatement = 500;
    const QStringList columns{QStringLiteral("CD_EMP"),   QStringLiteral("CD_FILIAL"),         QStringLiteral("DT_EXPORT"),
                              QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"), QStringLiteral("DT_FECHAMENTO")};
    const QString company = QString::number(gCdEmp);
    const QString user = QString::number(gCdUsuario);
    const QString code = QString::number(branch);
    const QString table = lockTable(request.kindIndex);
    // A row's values: only the day differs from row to row (the other values upper-cased once).
    const QString before = QLatin1Char('(') + company.toUpper() + QLatin1Char(',') + code + QLatin1Char(',');
    const QString after = QStringLiteral(",'N',") + user + QLatin1Char(',') + serverDay.toUpper() + QLatin1Char(')');
    const auto rowValues = [&](const QDate &day) {
        const qint64 at = runDays.start.daysTo(day);
        return before
               + (at >= 0 && at < runDays.upperLiterals.size() ? runDays.upperLiterals.at(at) : runDays.literal(day).toUpper())
               + after;
    };
    // The statement's head as the day's own insert has it; a first row that reads otherwise there
    // (a value the insert leaves out) makes every row its own insert text.
    QString head;
    bool shared = false;
    if (!days.isEmpty()) {
        const QString whole = SqlText::inclui(table, columns,
                                              {company, code, runDays.literal(days.first()), QStringLiteral("'N'"), user, serverDay})
                                  .toUpper();
        const qsizetype valuesAt = whole.indexOf(QLatin1String(") VALUES ("));
        head = valuesAt < 0 ? QString() : whole.left(valuesAt + 9);
        shared = valuesAt >= 0 && whole == head + rowValues(days.first());
    }
    QStringList statements;
    QString statement;
    qsizetype rows = 0;
    for (const QDate &day : days) {
        if (!shared) {
            statements << SqlText::inclui(table, columns,
                                          {company, code, runDays.literal(day), QStringLiteral("'N'"), user, serverDay})
                              .toUpper();
            continue;
        }
        if (rows == 0) {
            statement = head;
            statement.reserve(head.size() + kRowsAStatement * (before.size() + after.size() + 16));
        } else {
            statement += QLatin1Char(',');
        }
        statement += rowValues(day);
        if (++rows == kRowsAStatement) {
            statements << statement;
            rows = 0;
        }
    }
    if (rows > 0)
        statements << statement;
    return statements;
}

bool lockRunInProgress()
{
    return sRunning;
}

LockRunOutcome EfetuaBloqueioDatas(const LockRunRequest &request, LockRunHost &host)
{
    // One transaction on the shared connection: a run never starts inside another.
    if (sRunning)
        return LockRunOutcome::NotRun;
    host.setBranchLabel(QString());
    host.setProgressValue(0);

    QString message;
    const QDate start = readDate(request.start);
    const QDate end = readDate(request.end);
    // A range that is no range is told, not passed over in silence.
    if (!ValidaData(qint16(gCdFilial), request.start, request.end, message, FlagsValidaData())) {
        MsgInconsistencia(message);
        return LockRunOutcome::NotRun;
    }
    if (!start.isValid() || !end.isValid() || end < start)
        return LockRunOutcome::NotRun;

    // The run's end (the guard's) runs the events that waited once: the hourglass goes without
    // a pass of its own.
    RunGuard guard(host);
    DbConnection *connection = nullptr;
    bool begun = false;
    try {
        if (request.block && end >= dataServidor()) {
            MsgInconsistencia(msgBloqueioDataFutura());
            return LockRunOutcome::NotRun;
        }
        if (request.branches.isEmpty()) {
            MsgAdvertencia(msgEscolhaFilialBloqueio());
            host.focusBranchList();
            return LockRunOutcome::NotRun;
        }

        MostraAmpulheta();
        // The server's day, written into every closing or release of the run.
        const QString serverDay = FormataDataSQL();
        // Each day of the range as the run's statements name it, written once for every branch.
        const LockRunDays runDays = lockRunDays(request);
        connection = gConexao.get();
        const LoadedRows runRows = lockRunRows(request);
        bool failure = false;
        const int days = int(start.daysTo(end));
        const int maximum = days == 0 ? 1 : days;
        host.setProgressMaximum(maximum);
        LockRunOutcome outcome = LockRunOutcome::Committed;
        // The days run on the statements' thread, on the window's write road (rows another session
        // holds, an export that locks the same days, are waited for as a save of the window waits
        // for them, the panel saying so after a second or so); the panel's caption and bar follow
        // them on the window's, queued in order, which paints meanwhile (the host's own pass of
        // events does nothing there).
        QString branchLabel;
        bool unchanged = true;
        begun = true;
        const auto showWaiting = [&](const QString &text) { host.setBranchLabel(text.isEmpty() ? branchLabel : text); };
        runParameterWrite(runRows, unchanged, showWaiting, [&] {
            // The run is one task: its statements look at the configuration file once. Of the
            // bar's steps only the latest waits: the window's thread sets the bar once a turn, not
            // once a day.
            const PrivateProfile::OneLook look;
            LatestOnWindowThread steps;
            for (const qint32 branch : request.branches) {
                const QString label = QStringLiteral("Filial.: ") + BuscaDadosFilial(1, branch);
                postToWindowThread([&host, &branchLabel, label] {
                    branchLabel = label;
                    host.setBranchLabel(label);
                });
                host.processEvents();
                // The branch's stored rows of the range in one read, not one read a day.
                QSet<QDate> stored;
                if (readsStoredDays(request))
                    stored = readStoredDays(request, branch, runDays);
                QList<QDate> inserted;
                int progress = 0;
                for (QDate day = start; day <= end; day = day.addDays(1)) {
                    if (!lockDay(request, branch, day, serverDay, runDays, stored, inserted))
                        failure = true;
                    progress = progress >= maximum ? 0 : progress + 1;
                    steps.post([&host, progress] { host.setProgressValue(progress); });
                    host.processEvents();
                }
                if (!inserted.isEmpty() && !insertNewDays(request, branch, inserted, serverDay, runDays))
                    failure = true;
                steps.post([&host] { host.setProgressValue(0); });
            }
            if (failure) {
                gConexao->rollbackTrans();
                outcome = LockRunOutcome::RolledBack;
            } else {
                gConexao->commitTrans();
            }
        });
        if (outcome == LockRunOutcome::Committed)
            MsgInformacao(request.block ? msgBloqueioEfetuado() : msgDesbloqueioEfetuado());
        host.setBranchLabel(QString());
        host.setProgressValue(0);
        hideHourglass();
        return outcome;
    } catch (const ReadFailed &) {
        // The read's own error dialog was cancelled: whether the day has a row is unknown, so
        // nothing of the run is kept.
        try {
            if (connection && connection->inTransaction())
                connection->rollbackTrans();
        } catch (const RunTimeError &error) {
            bool chosen = false;
            TrataErro(error, true, false, false, chosen, false, QString());
        }
        host.setBranchLabel(QString());
        host.setProgressValue(0);
        hideHourglass();
        return LockRunOutcome::RolledBack;
    } catch (const RunTimeError &error) {
        // Rows another clerk holds past the bound, or a key another clerk wrote meanwhile: undone
        // and told in the clerk's words, never as the server's text under an error dialog that
        // cannot repeat it.
        if (const QString told = begun ? otherClerksWriteFailure(error) : QString(); !told.isEmpty()) {
            RetiraAmpulheta();
            MsgAdvertencia(told);
            return LockRunOutcome::Failed;
        }
        bool chosen = false;
        TrataErro(error, true, false, true, chosen, false, QString());
        hideHourglass();
        return LockRunOutcome::Failed;
    }
}

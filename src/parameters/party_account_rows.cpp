/*
 * Carries the work the client and supplier account pages share: reading a code box as a number,
 * looking up one party with its kind-0 account row, saving that row, and filling, editing and
 * saving a grid of listed parties. Conditions and values are built from leadingCodeDigits,
 * checkedWholeNumber and sqlTextLiteral, so only digits reach a key. The LoadedRows that the
 * look-up and listedAccountRows return carry a fingerprint of the rows read, for a later save to
 * compare. Progress bars are moved on the window's thread, either waited for (startBar, moveBar)
 * or posted (PostedBar).
 */
#include "parameters/party_account_rows.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "parameters/parameter_statements.h"
#include "platform/core/run_time_error.h"
#include "platform/core/window_thread.h"
#include "platform/db/sql_literal.h"
#include "platform/ini/private_profile.h"
#include "platform/text/vb_format.h"
#include "platform/ui/array_grid.h"
#include "platform/ui/paint_pump.h"
#include "platform/ui/progress_feed.h"

#include <QPointer>
#include <QProgressBar>

#include <memory>

namespace {

QString cellText(const GridArray &array, int row, int col)
{
    return gridValueText(array.value(row, col));
}

// The bar of a list or an account applied, moved by the window's thread (from another thread,
// each step waits for it).
void startBar(QProgressBar *bar, int maximum)
{
    // A null bar means no progress is shown; both the list fill and the apply accept one.
    if (!bar)
        return;
    onWindowThread([bar, maximum] {
        bar->setMinimum(0);
        bar->setMaximum(maximum);
        bar->setValue(0);
    });
}

void moveBar(QProgressBar *bar, int value)
{
    if (bar)
        onWindowThread([bar, value] { bar->setValue(value); });
}

// A save's bar, moved from the save's job on the statements' thread: its steps (a hundred at most
// a run) are posted to the window's thread, only the latest waiting, so the job never waits for
// the window; the window's thread shows them through a ProgressFeed, which repaints the bar with
// the window's next paint rather than on the spot. The bar ends at 0.
class PostedBar {
public:
    // mStep is at least 1, so the modulo in move never divides by zero; with 1,000 rows it is 10,
    // giving about a hundred posted steps, and with 50 rows it is 1.
    PostedBar(QProgressBar *bar, int maximum)
        : mBar(bar), mMaximum(maximum), mStep(qMax(1, maximum / 100)),
          mFeed(bar ? std::make_shared<ProgressFeed>(bar) : nullptr)
    {
        report(0, maximum);
    }
    // Reporting 0 of 0 here also empties the bar when the save's loop leaves early by an
    // exception.
    ~PostedBar() { report(0, 0); }
    PostedBar(const PostedBar &) = delete;
    PostedBar &operator=(const PostedBar &) = delete;

    void move(int value)
    {
        // The last value always reports, so the bar reaches its maximum even when that maximum is
        // not a multiple of the step.
        if (value >= mMaximum || value % mStep == 0)
            report(value, mMaximum);
    }

private:
    void report(int value, int maximum)
    {
        if (!mBar)
            return;
        // The lambda holds its own QPointer and a share of the feed: a bar destroyed before the
        // step runs reads as null and is skipped, and the feed outlives this object.
        mSteps.post([bar = mBar, feed = mFeed, value, maximum] {
            if (bar)
                feed->report(value, maximum);
        });
    }

    QPointer<QProgressBar> mBar;
    int mMaximum;
    int mStep;
    std::shared_ptr<ProgressFeed> mFeed;
    LatestOnWindowThread mSteps;
};

QString fieldText(const Recordset &rs, int index)
{
    return rs.field(index).textOrEmpty();
}

} // namespace

QString leadingCodeDigits(const QString &boxText)
{
    const QString text = boxText.trimmed();
    qsizetype end = 0;
    while (end < text.size() && text.at(end) >= QLatin1Char('0') && text.at(end) <= QLatin1Char('9'))
        ++end;
    qsizetype start = 0;
    while (start < end && text.at(start) == QLatin1Char('0'))
        ++start;
    // A box of zeros and a box that starts with no digit both give "0": "000" and "abc" alike.
    return start == end ? QStringLiteral("0") : text.mid(start, end - start);
}

PartyLookup lookupParty(const QString &boxText, const PartyLookupQuery &query)
{
    PartyLookup result;
    // An empty box becomes "0000", which reads as code 0, so the look-up is skipped and the box
    // shows the zeros.
    result.boxText = boxText.trimmed().isEmpty() ? QStringLiteral("0000") : boxText;
    const QString code = leadingCodeDigits(result.boxText);
    if (code == QLatin1String("0"))
        return result;
    // A number too long for a code names nobody.
    auto notFound = [&] {
        result.outcome = PartyLookup::Outcome::NotFound;
        result.boxText.clear();
        MsgRegistroNaoLocalizado();
        return result;
    };
    // A read that failed found nothing out: the box keeps the code typed.
    auto failed = [&] {
        result.outcome = PartyLookup::Outcome::Failed;
        reportFailedRead(query.failedRead);
        return result;
    };
    if (code.size() > 9)
        return notFound();
    Recordset party;
    const QString condition = QStringLiteral("%1.CD_EMP = %2 AND %1.%3 = %4")
                                  .arg(query.partyTable)
                                  .arg(gCdEmp)
                                  .arg(query.keyColumn, code)
                              + query.extraCondition;
    // A false return is either a failed read or an empty result; only an empty result empties the
    // box and shows the not-found message.
    if (!AbreRecordset(party, query.tables, query.fields, condition, QString(), false, false, QString(), false)) {
        if (lastRecordsetOpenFailed())
            return failed();
        return notFound();
    }
    result.outcome = PartyLookup::Outcome::Found;
    result.name = fieldText(party, 0);
    result.tradeName = fieldText(party, 1);
    result.taxNumber = fieldText(party, 2);
    result.stateRegistration = fieldText(party, 3);
    result.address = fieldText(party, 4);
    // Fields 0 to 4 are fixed; a separate district takes index 5 and moves the city to 6, so the
    // field list's order must follow districtApart.
    int next = 5;
    if (query.districtApart)
        result.address += QStringLiteral(" - ") + fieldText(party, next++);
    result.city = fieldText(party, next);

    Recordset account;
    LoadedRows rows = individualAccountRows(query.accountTable, query.partyTable, query.keyColumn, query.accountFields,
                                            code);
    const bool hasAccount = AbreRecordset(account, rows.tables, rows.fields, rows.condition, QString(), false, false,
                                          QString(), false);
    // Without its account row read, a save would take the party for one without a row.
    if (!hasAccount && lastRecordsetOpenFailed())
        return failed();
    // The fingerprint is taken whether or not an account row was found, so the absence of a row is
    // recorded too.
    rows.fingerprint = loadedRowsFingerprint(account, loadedRowsFieldCount(rows));
    result.accountRows = rows;
    if (hasAccount) {
        result.hasAccountRow = true;
        result.analytic = fieldText(account, 0);
        result.reduced = fieldText(account, 1);
        // A third field is read only when the query asks for it; any numeric value other than 0
        // sets noPartnerCode.
        if (account.fieldCount() > 2)
            result.noPartnerCode = Vb::val(fieldText(account, 2)) != 0;
    }
    return result;
}

QString individualSaveSource()
{
    return QStringLiteral("Parametrização de contas contábeis");
}

bool saveIndividualAccount(const IndividualAccount &entry, const IndividualAccountTexts &texts, const QString &table,
                           const QString &keyColumn, const QStringList &extraColumns, const QStringList &extraValues)
{
    // Code "0" covers an empty box, a box of zeros and one that starts with no digit.
    const QString code = leadingCodeDigits(entry.code);
    if (code == QLatin1String("0"))
        throw RunTimeError(ERRO_DADOS_USUARIO, individualSaveSource(), texts.code);
    if (entry.analytic.trimmed().isEmpty())
        throw RunTimeError(ERRO_DADOS_USUARIO, individualSaveSource(), texts.analytic);
    if (entry.reduced.trimmed().isEmpty())
        throw RunTimeError(ERRO_DADOS_USUARIO, individualSaveSource(), texts.reduced);
    if (!isReducedAccountText(entry.reduced))
        throw RunTimeError(ERRO_DADOS_USUARIO, individualSaveSource(),
                           msgContaReduzidaInvalida(QStringLiteral("Campo \"Reduzida\""), entry.reduced));
    // This also refuses a code of more than nine digits, which leadingCodeDigits lets through.
    const QString number = checkedWholeNumber(code);
    const QString reduced = checkedWholeNumber(entry.reduced);
    const QString analytic = sqlTextLiteral(entry.analytic);
    // The insert writes kind 0 as a literal, matching the update's condition, so both touch the
    // same row.
    if (entry.isNew) {
        return IncluiRegistro(table,
                              QStringList{QStringLiteral("CD_EMP"), keyColumn, QStringLiteral("TP_CNT_CTB"),
                                          QStringLiteral("CD_CTB_CNT"), QStringLiteral("CD_CTB_CNT_RED")}
                                  + extraColumns,
                              QStringList{QString::number(gCdEmp), number, QStringLiteral("0"), analytic, reduced}
                                  + extraValues,
                              false, false, QString());
    }
    qint32 changed = 0;
    AlteraRegistro(table, QStringList{QStringLiteral("CD_CTB_CNT"), QStringLiteral("CD_CTB_CNT_RED")} + extraColumns,
                   QStringList{analytic, reduced} + extraValues,
                   QStringLiteral("CD_EMP = %1 AND %2 = %3 AND TP_CNT_CTB = 0").arg(gCdEmp).arg(keyColumn, number),
                   changed, false, false);
    // An update that found no row stored nothing: the save must not report success.
    return changed != 0;
}

void fillPartyGrid(Recordset &rs, ArrayGridModel &model, GridArray &array, QProgressBar *bar)
{
    const int count = rs.recordCount();
    qint16 columns = 0;
    // The array holds the list plus kPartyGridRowsAfterList empty rows for typing; list row i goes
    // to array row i + 1.
    InicializaArrayGrid(model, array, count + kPartyGridRowsAfterList, columns, -1);
    startBar(bar, count);
    PaintPump pump;
    const QLatin1Char zero('0');
    for (int row = 0; row < count; ++row) {
        const int r = row + 1;
        // The code is padded to six digits with zeros: 42 shows as "000042".
        array.setValue(r, 1, QStringLiteral("%1").arg(rs.valueAt(row, 1).toLongLong(), 6, 10, zero));
        array.setValue(r, 2, rs.valueAt(row, 2).toString());
        const qint64 reduced = rs.valueAt(row, 4).toLongLong();
        // A reduced of 0 leaves the cell empty, which the save then reads as a row to skip.
        if (reduced != 0)
            array.setValue(r, 3, QString::number(reduced));
        const QString analytic = rs.valueAt(row, 3).toString().trimmed();
        if (!analytic.isEmpty())
            array.setValue(r, 4, analytic);
        moveBar(bar, r);
        pump.step();
    }
    moveBar(bar, 0);
    model.refresh();
}

void applyAccountToRows(GridArray &array, const QString &reduced, const QString &analytic, QProgressBar *bar)
{
    startBar(bar, array.rowCount());
    PaintPump pump;
    for (int r = 1; r <= array.rowCount(); ++r) {
        // Vb::val reads the leading number, so empty rows and rows whose code reads as 0 keep
        // their cells.
        if (Vb::val(cellText(array, r, 1)) != 0) {
            array.setValue(r, 3, reduced);
            array.setValue(r, 4, analytic);
        }
        moveBar(bar, r);
        pump.step();
    }
    moveBar(bar, 0);
}

namespace {

// Whether the text is digits alone (then a number, above 0 unless every digit is 0).
bool plainDigits(const QString &text, bool *aboveZero)
{
    *aboveZero = false;
    // An empty text would return true with aboveZero false; rowSaved never passes one, since it
    // returns on a blank cell first.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        *aboveZero = *aboveZero || c != QLatin1Char('0');
    }
    return true;
}

// partyRowSaved on the row's code and reduced cells; `number` receives the reduced number as the
// statement writes it. The cells of a grid filled by a list hold digits, which need no regional
// reading.
bool rowSaved(const QString &codeCell, const QString &reducedCell, QString *number)
{
    const QString reduced = reducedCell.trimmed();
    if (reduced.isEmpty())
        return false;
    bool aboveZero = false;
    // A text that is not plain digits gets the regional numeric reading only to decide whether the
    // row counts: "12,5" or "1.000" counts and then raises error 13 in checkedWholeNumber, while
    // "abc" or "-3" skips the row.
    if (!plainDigits(reduced, &aboveZero))
        aboveZero = Vb::isNumeric(reduced) && Vb::cDbl(reduced) > 0;
    if (!aboveZero || codeCell.trimmed().isEmpty())
        return false;
    // A number of the regional form that is no plain whole number never reaches the statement.
    *number = checkedWholeNumber(reduced);
    return true;
}

} // namespace

bool partyRowSaved(const GridArray &array, int row)
{
    QString number;
    return rowSaved(cellText(array, row, 1), cellText(array, row, 3), &number);
}

void forEachSavedRow(const GridArray &array, QProgressBar *bar,
                     const std::function<void(const QString &, const QString &, const QString &)> &write)
{
    // The save of the rows is one task: its statements look at the configuration file once.
    const PrivateProfile::OneLook look;
    // The bar spans every row, saved or skipped, so it reaches its end even when the last rows are
    // not written.
    PostedBar steps(bar, array.rowCount());
    PaintPump pump;
    // A grid with fewer than four columns writes nothing, since the analytic account is read from
    // column 4.
    for (int r = 1; r <= array.rowCount() && array.columnCount() >= 4; ++r) {
        const QString code = cellText(array, r, 1);
        QString reduced;
        if (rowSaved(code, cellText(array, r, 3), &reduced))
            write(checkedWholeNumber(code), reduced, sqlTextLiteral(cellText(array, r, 4).trimmed()));
        // Without a bar, no step is posted and no paint is pumped.
        if (bar) {
            steps.move(r);
            pump.step();
        }
    }
}

QString partyCountText(int count)
{
    // The final 0 of the pattern makes a count of 0 show as "0" rather than an empty box.
    return Vb::format(qint64(count), QStringLiteral("###,###,##0"));
}

LoadedRows::Also partyRowsLockedFirst(const QString &partyTable, const QString &keyColumn, const QString &condition)
{
    return {partyTable, condition, keyColumn};
}

LoadedRows individualAccountRows(const QString &table, const QString &partyTable, const QString &keyColumn,
                                 const QString &fields, const QString &boxText)
{
    // The box passes through leadingCodeDigits, so "0012 - Name" names party 12 and the key holds
    // digits only.
    const QString party = QStringLiteral("CD_EMP = %1 AND %2 = %3").arg(gCdEmp).arg(keyColumn, leadingCodeDigits(boxText));
    LoadedRows rows = tableRows(table, fields, party + QStringLiteral(" AND TP_CNT_CTB = 0"), QString());
    rows.alsoLocked << partyRowsLockedFirst(partyTable, keyColumn, party);
    return rows;
}

LoadedRows listedAccountRows(const QString &table, const QString &fields, const QString &condition,
                             const QString &order, const LoadedRows::Also &parties, Recordset *kept)
{
    LoadedRows rows = tableRows(table, fields, condition, order);
    rows.alsoLocked << parties;
    // The rows are read and fingerprinted here, when the LoadedRows is built; without `kept` the
    // recordset is dropped once the fingerprint is taken.
    Recordset rs = gConexao->openRecordset(loadedRowsStatement(rows));
    rows.fingerprint = loadedRowsFingerprint(rs, loadedRowsFieldCount(rows));
    if (kept)
        *kept = std::move(rs);
    return rows;
}

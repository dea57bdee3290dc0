/*
 * Shared machinery for the layout writers, built around a file that is either written whole or not
 * kept. writeWhole and writeWholeAndLock run a writer's body inside writeAll, which turns a
 * FieldTooWide or LookupGivenUp into a dropped file and a message box. The body reads rows through
 * SearchColumns (the search recordset by column name) or GridRowCheck (the review grid), settling
 * rows in order and formatting them in blocks through writeRowsInBlocks. RunRecorder and
 * WindowCollections track the dates and branches a run exports, so they can be put back when no
 * file is kept.
 */
#include "layouts/layout_common.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "export/review_columns.h"
#include "export/regional_format.h"
#include "export/zembravel_writer.h"
#include "platform/db/recordset.h"
#include "platform/files/block_lines.h"
#include "platform/text/win1252.h"

#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>

namespace {
// Line break between the parts of the messages built here.
const QString kCrLf = QStringLiteral("\r\n");

// A text of ASCII digits with an optional "-" before them, short enough to need no overflow check,
// as the whole number it reads as; nothing for any other text (read the long way).
template <typename Unit>
std::optional<qint64> plainWholeNumber(const Unit *p, qsizetype size)
{
    qsizetype i = 0;
    const bool negative = size > 0 && p[0] == Unit('-');
    if (negative)
        ++i;
    // A lone "-" or an empty text leaves no digits, and more than 14 digits is refused: 14 digits
    // stay below 10^14, so the loop cannot overflow a qint64.
    if (i == size || size - i > 14)
        return std::nullopt;
    qint64 value = 0;
    for (; i < size; ++i) {
        // Unsigned subtraction wraps characters below '0' to huge values, so one comparison
        // rejects both sides; "-42" gives 4 then 42, returned as -42.
        const unsigned digit = unsigned(p[i]) - unsigned('0');
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
} // namespace

QString msgArquivoGeradoBloqueado()
{
    return msgArquivoGerado() + kCrLf + msgMovimentoBloqueado();
}

QString msgCampoSemEspaco(int linha, const QString &campo, const QString &valor)
{
    // %2 and %3 are filled in one arg call, so a field name containing "%3" is not read as a
    // placeholder.
    return QStringLiteral("O arquivo não foi gerado: na linha %1 o campo %2 não cabe no leiaute (valor \"%3\").")
        .arg(linha)
        .arg(campo, valor);
}

QString msgRegistrosDemais(qint64 registros, qint64 maximo)
{
    return QStringLiteral("O arquivo não foi gerado: o movimento daria %1 registros, e o leiaute numera até %2. "
                          "Exporte um período menor.")
        .arg(registros)
        .arg(maximo);
}

QString zeroAccountWarningWithDate(qint64 filial, const QDate &data, const QString &historico, Money valor,
                                   const RegionalSettings &rs)
{
    // The branch is padded to three digits (7 becomes "007"); rightJustified does not truncate, so
    // 1234 stays "1234".
    return QStringLiteral("Existem contas reduzidas com código zero!") + kCrLf + kCrLf
           + QStringLiteral("Favor Verificar !") + kCrLf + kCrLf + QStringLiteral("Filial.: ")
           + QString::number(filial).rightJustified(3, QLatin1Char('0')) + kCrLf + kCrLf + QStringLiteral("Data.: ")
           + RegionalFormat::shortDate(data, rs) + kCrLf + kCrLf + historico + kCrLf + kCrLf
           + QStringLiteral("Valor: ") + RegionalFormat::groupedTwoDecimals(valor, rs);
}

void warnAndAsk(const QString &warning, bool &avisos)
{
    MsgAdvertencia(warning);
    // Only the answer No turns the warnings off; the warning itself has already been shown.
    if (MsgPergunta(msgContinuarContasZeradas()) == vbNo)
        avisos = false;
}

void closeLocked(bool inconsistente)
{
    // An inconsistent run closes with a warning box, any other run with an information box; both
    // use the Zembravel writer's text.
    if (inconsistente)
        MsgAdvertencia(zembravelClosingMessage(true));
    else
        MsgInformacao(zembravelClosingMessage(false));
}

void putLeft(ExportBytes &out, QStringView text, int width, int row, const char *field)
{
    // The text is copied into the refusal so the message box can show it after the row's buffers
    // are gone; writeAll catches the refusal.
    if (!FieldFormat::appendLeft(out, text, width))
        throw FieldTooWide{row, QString::fromUtf8(field), text.toString()};
}

void putRight(ExportBytes &out, QStringView text, int width, int row, const char *field)
{
    if (!FieldFormat::appendRight(out, text, width))
        throw FieldTooWide{row, QString::fromUtf8(field), text.toString()};
}

void putZeroPatternLeft(ExportBytes &out, QStringView text, int digits, int width, int row, const char *field)
{
    // The width is checked before anything is appended, so a refused field leaves `out` unchanged.
    // A 6-column pattern in a 10-column field gets 4 trailing blanks.
    const qsizetype size = FieldFormat::zeroPatternWidth(text, digits);
    if (size > width)
        throw FieldTooWide{row, QString::fromUtf8(field), FieldFormat::zeroPattern(text, digits)};
    FieldFormat::appendZeroPattern(out, text, digits);
    FieldFormat::appendBlanks(out, width - int(size));
}

void progressDone(const LayoutRun &run)
{
    // progress(0, 0) is the reset; a run without a progress callback skips it.
    if (run.progress)
        run.progress(0, 0);
}

namespace {

// The run of `write` over the open file; a refusal or failure drops the file, shows its box and
// gives false.
bool writeAll(ExportFile &file, const LayoutRun &run, const std::function<void()> &write)
{
    // Each path cancels the file before resetting progress. A lookup with an empty message shows
    // no box, because its dialog has already spoken. Any other exception is rethrown after the
    // cleanup.
    try {
        write();
    } catch (const FieldTooWide &refused) {
        file.cancel();
        progressDone(run);
        MsgInconsistencia(msgCampoSemEspaco(refused.row, refused.field, refused.value));
        return false;
    } catch (const LookupGivenUp &givenUp) {
        file.cancel();
        progressDone(run);
        if (!givenUp.message.isEmpty())
            MsgInconsistencia(givenUp.message);
        return false;
    } catch (...) {
        file.cancel();
        progressDone(run);
        throw;
    }
    return true;
}

void fileNotKept(const ExportFile &file, const LayoutRun &run)
{
    progressDone(run);
    MsgInconsistencia(msgArquivoNaoGravado(msgErroGravarArquivo(), file));
}

} // namespace

bool writeWhole(ExportFile &file, const LayoutRun &run, const std::function<void()> &write)
{
    if (!writeAll(file, run, write))
        return false;
    // A body that ran but whose commit fails still counts as no file: progress is reset and the
    // write error is shown.
    if (!file.commit()) {
        fileNotKept(file, run);
        return false;
    }
    return true;
}

WrittenAndLocked writeWholeAndLock(ExportFile &file, const LayoutRun &run, const QStringList &filiais,
                                   const std::function<void()> &write)
{
    if (!writeAll(file, run, write))
        return WrittenAndLocked::NotWritten;
    // The file is committed aside first, and the lock routine gets the final commit as a callback.
    // Only its FileNotInPlace result falls through to the not-kept message and NotWritten.
    file.commitAside();
    // Progress is reset before the lock statements run, not after them.
    progressDone(run);
    switch (bloqueiaMovimentoDoArquivo(filiais, run.dataFinal, [&] { return file.commit(); })) {
    case FileLock::Locked:
        return WrittenAndLocked::Locked;
    case FileLock::NotLocked:
        return WrittenAndLocked::NotLocked;
    case FileLock::FileNotInPlace:
        break;
    }
    fileNotKept(file, run);
    return WrittenAndLocked::NotWritten;
}

const Recordset *searchRows(const LayoutRun &run)
{
    // A missing holder, a closed recordset and an empty one all end in the same no-data message
    // and a null result.
    const Recordset *rs = run.movimento ? run.movimento->get() : nullptr;
    if (!rs || !rs->isOpen() || rs->recordCount() == 0) {
        MsgInformacao(msgSemDadosExportacao());
        return nullptr;
    }
    return rs;
}

ReleasedSearch releaseSearch(const LayoutRun &run)
{
    // Releasing from an empty holder yields an object whose destructor does nothing.
    if (!run.movimento || !*run.movimento)
        return ReleasedSearch(nullptr);
    return ReleasedSearch(run.movimento->release());
}

ReleasedSearch::~ReleasedSearch()
{
    if (!mRows)
        return;
    // The pointer is copied into the task because this object is gone by the time the pool runs
    // it. The task alone then owns the rows and deletes them.
    Recordset *rows = mRows;
    QThreadPool::globalInstance()->start([rows] { delete rows; });
}

// The column argument of every reader is the position of its name in `names`. A missing name keeps
// index -1 and null data, so each reader answers as for null.
SearchColumns::SearchColumns(const Recordset &rs, std::initializer_list<const char *> names) : mRs(rs)
{
    for (const char *name : names) {
        const int index = rs.fieldIndex(QString::fromLatin1(name));
        mIndex.push_back(index);
        mData.push_back(index < 0 ? nullptr : &rs.columnData(index));
    }
    // One EntryNumbers per column, each starting with no number array; entryInteger creates the
    // array on first use.
    mEntryNumbers = std::make_unique<EntryNumbers[]>(mData.size());
}

QVariant SearchColumns::valueOf(int row, int column) const
{
    const int index = mIndex[size_t(column)];
    // A missing column reads as a null QVariant without touching the recordset.
    return index < 0 ? QVariant() : mRs.valueAt(row, index);
}

bool SearchColumns::isNull(int row, int column) const
{
    const RecordsetColumn *data = mData[size_t(column)];
    return !data || data->isNull(size_t(row));
}

QString SearchColumns::text(int row, int column) const
{
    const QVariant v = valueOf(row, column);
    if (v.isNull())
        return QString();
    return RegionalFormat::plainText(v);
}

// The lookups go from cheapest to dearest. A pooled text is viewed in place and leaves `buffer`
// untouched. UTF-8 bytes are decoded into `buffer`. Any other value is formatted into `buffer`
// through text().
QStringView SearchColumns::textView(int row, int column, QString &buffer) const
{
    const RecordsetColumn *data = mData[size_t(column)];
    if (!data || data->isNull(size_t(row)))
        return QStringView();
    QStringView view;
    if (data->pooledTextAt(size_t(row), view))
        return view;
    QByteArrayView utf8;
    if (data->utf8At(size_t(row), utf8)) {
        buffer = QString::fromUtf8(utf8);
        return buffer;
    }
    buffer = text(row, column);
    return buffer;
}

// A missing column matches only an empty `ascii`. UTF-8 bytes are compared byte for byte with the
// Latin-1 bytes, which agree for ASCII.
bool SearchColumns::textIs(int row, int column, QLatin1String ascii) const
{
    const RecordsetColumn *data = mData[size_t(column)];
    if (!data)
        return ascii.isEmpty();
    QStringView view;
    if (data->pooledTextAt(size_t(row), view))
        return view == ascii;
    QByteArrayView utf8;
    if (data->utf8At(size_t(row), utf8))
        return utf8 == QByteArrayView(ascii.data(), ascii.size());
    return text(row, column) == ascii;
}

bool SearchColumns::textIsEmpty(int row, int column) const
{
    const RecordsetColumn *data = mData[size_t(column)];
    if (!data || data->isNull(size_t(row)))
        return true;
    QStringView view;
    if (data->pooledTextAt(size_t(row), view))
        return view.isEmpty();
    QByteArrayView utf8;
    if (data->utf8At(size_t(row), utf8))
        return utf8.isEmpty();
    return text(row, column).isEmpty();
}

// A missing column writes nothing; otherwise the text is mapped from the recordset's own form,
// with the same fallbacks as textView.
void SearchColumns::appendText(ExportBytes &out, int row, int column, const ExportByteMap &map, qsizetype maxChars) const
{
    const RecordsetColumn *data = mData[size_t(column)];
    if (!data)
        return;
    QStringView view;
    if (data->pooledTextAt(size_t(row), view)) {
        out.appendMapped(view, map, maxChars);
        return;
    }
    QByteArrayView utf8;
    if (data->utf8At(size_t(row), utf8)) {
        out.appendMappedUtf8(utf8, map, maxChars);
        return;
    }
    out.appendMapped(text(row, column), map, maxChars);
}

qint64 SearchColumns::integerOtherwise(int row, int column) const
{
    const RecordsetColumn *data = mData[size_t(column)];
    if (!data)
        return 0;
    qint64 number = 0;
    // Money units are cut to their whole part by integer division, which truncates toward zero, so
    // a value of -2.5 reads -2.
    if (data->numberAt(size_t(row), number)) {
        if (data->keepsWholeNumbers())
            return number;
        if (data->keepsMoneyUnits())
            return number / Money::UnitsPerWhole;
    }
    // Codes kept as texts of digits, as most are, read without a value of their own.
    QStringView view;
    if (data->pooledTextAt(size_t(row), view)) {
        if (const std::optional<qint64> n = plainWholeNumber(view.utf16(), view.size()))
            return *n;
    }
    QByteArrayView utf8;
    if (data->utf8At(size_t(row), utf8)) {
        if (const std::optional<qint64> n = plainWholeNumber(reinterpret_cast<const unsigned char *>(utf8.data()), utf8.size()))
            return *n;
    }
    // The last resort parses the value as Money; anything unreadable reads 0.
    const QVariant v = valueOf(row, column);
    if (v.isNull())
        return 0;
    const std::optional<Money> m = Money::fromVariant(v);
    return m ? m->units() / Money::UnitsPerWhole : 0;
}

qint64 SearchColumns::entryInteger(int row, int column, quint32 entry) const
{
    // This is double-checked creation. The acquire load skips the mutex once the array exists;
    // under the lock it is loaded again, because another thread may have made it meanwhile.
    EntryNumbers &kept = mEntryNumbers[size_t(column)];
    std::atomic<qint64> *numbers = kept.numbers.load(std::memory_order_acquire);
    if (!numbers) {
        const std::lock_guard lock(kept.making);
        numbers = kept.numbers.load(std::memory_order_relaxed);
        if (!numbers) {
            // integer() calls here only after entryAt succeeded, so the column's data is not null.
            const size_t count = mData[size_t(column)]->entryCount();
            kept.kept = std::make_unique<std::atomic<qint64>[]>(count);
            for (size_t i = 0; i < count; ++i)
                kept.kept[i].store(kEntryNotRead, std::memory_order_relaxed);
            numbers = kept.kept.get();
            // The release store publishes the array only after every slot holds kEntryNotRead, so
            // an acquire reader never sees an unfilled slot.
            kept.numbers.store(numbers, std::memory_order_release);
        }
    }
    const qint64 number = integerOtherwise(row, column);
    // Two threads may store the same entry at once; both store the number read from the same pool
    // entry.
    numbers[entry].store(number, std::memory_order_relaxed);
    return number;
}

Money SearchColumns::money(int row, int column) const
{
    const RecordsetColumn *data = mData[size_t(column)];
    if (!data || data->isNull(size_t(row)))
        return Money();
    qint64 number = 0;
    // Money units are taken as they are and whole numbers are scaled up; any other form is parsed
    // from its QVariant, and an unreadable one gives Money().
    if (data->numberAt(size_t(row), number)) {
        if (data->keepsMoneyUnits())
            return Money::fromUnits(number);
        if (data->keepsWholeNumbers())
            return Money::fromUnits(number * Money::UnitsPerWhole);
    }
    return Money::fromVariant(valueOf(row, column)).value_or(Money());
}

QDate SearchColumns::dateOtherwise(int row, int column) const
{
    // A missing column gives an invalid QDate.
    if (!mData[size_t(column)])
        return QDate();
    return RegionalFormat::dateOfValue(valueOf(row, column));
}

const QString &BranchAccountingCode::codeFor(qint64 filial)
{
    // Most rows repeat the branch before, which is answered from the copy of the last code without
    // hashing.
    if (mHasLast && filial == mLastFilial)
        return mLastCode;
    auto it = mCodes.constFind(filial);
    if (it == mCodes.constEnd()) {
        // BuscaValorCampo reads the shared SQL globals, so they are set just before the call and
        // left holding this lookup afterwards.
        gStrTabelas = QStringLiteral("PRC_FILIAL");
        gStrCampos = QStringLiteral("CD_FILIAL_CONTAB");
        gStrCriterio = QStringLiteral("CD_EMP=") + QString::number(gCdEmp) + QStringLiteral(" AND CD_FILIAL=")
                       + QString::number(filial);
        const QVariant value = BuscaValorCampo(gStrTabelas, gStrCampos, gStrCriterio, false, false);
        if (lastBuscaValorCampoFailed())
            throw LookupGivenUp{};
        // A null code is stored as empty, so a branch without a code is not read again during the
        // run.
        it = mCodes.insert(filial, value.isNull() ? QString() : RegionalFormat::plainText(value).trimmed());
    }
    mHasLast = true;
    mLastFilial = filial;
    // The caller gets a reference to mLastCode, which the next call overwrites.
    mLastCode = it.value();
    return mLastCode;
}

QString msgLeituraFalhou(const QString &what)
{
    return QStringLiteral("Não foi possível ler ") + what
           + QStringLiteral(" no banco de dados. O arquivo não foi gerado.");
}

std::optional<QString> ObterCnpjMatrizGrupo(qint32 cdGrpEcon)
{
    Recordset rs;
    const QString criterio = QStringLiteral("PRC_FILIAL.FILIAL_MTZ_GRP_ECON = 1 AND PRC_GRP_ECON_PRC_FILIAL.CD_EMP = ")
                             + QString::number(gCdEmp) + QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = ")
                             + QString::number(cdGrpEcon);
    const QString tabelas = QStringLiteral(
        "PRC_GRP_ECON_PRC_FILIAL INNER JOIN PRC_FILIAL ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP"
        " AND PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL");
    // A failed open has two meanings. A read failure gives no answer, while an open that found no
    // head-office row gives an empty CNPJ.
    if (!AbreRecordset(rs, tabelas, QStringLiteral("PRC_FILIAL.CGC CNPJ"), criterio, QString(), false, false, QString(),
                       false)) {
        if (lastRecordsetOpenFailed())
            return std::nullopt;
        return QString();
    }
    const QVariant v = rs.value(QStringLiteral("CNPJ"));
    return v.isNull() ? QString() : v.toString();
}

QString blankOut(QString text, QChar c)
{
    // `text` is a copy, so the caller's string is unchanged.
    return text.replace(c, QLatin1Char(' '));
}

QString gridDateCompact(const QString &cell)
{
    const QDate d = QDate::fromString(cell.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // The text is trimmed before parsing, but a text that is no date comes back untrimmed, exactly
    // as given.
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : cell;
}

void appendGridDateCompact(ExportBytes &out, QStringView cell)
{
    // The grid's own form, read without a text of its own; anything else as gridDateCompact has it.
    if (cell.size() == 10 && cell[2] == QLatin1Char('/') && cell[5] == QLatin1Char('/')) {
        // The eight digit positions skip the slashes at 2 and 5. A non-digit stops the loop; that
        // value is stored but never used, because `digits` turns false.
        int value[8];
        const int at[8] = {0, 1, 3, 4, 6, 7, 8, 9};
        bool digits = true;
        for (int i = 0; i < 8 && digits; ++i) {
            const char16_t u = cell[at[i]].unicode();
            digits = u >= u'0' && u <= u'9';
            value[i] = u - u'0';
        }
        if (digits) {
            const int day = value[0] * 10 + value[1], month = value[2] * 10 + value[3];
            const int year = ((value[4] * 10 + value[5]) * 10 + value[6]) * 10 + value[7];
            // A well-formed but impossible date such as day 31 of month 02 falls to the slow path,
            // which also fails to parse it and writes the cell as it stands.
            if (QDate::isValid(year, month, day)) {
                out.appendInteger(year, 4);
                out.appendInteger(month, 2);
                out.appendInteger(day, 2);
                return;
            }
        }
    }
    out.append(gridDateCompact(cell.toString()));
}

QStringView gridCell(const ReviewGridCells &grid, int row, int col)
{
    // The buffer is per thread, so pool threads formatting blocks at once do not overwrite each
    // other's cells.
    thread_local QString buffer;
    QStringView view;
    grid.cellViews(row, &col, 1, &view, buffer);
    return view;
}

Money gridNumber(const ReviewGridCells &grid, int row, int col, const RegionalSettings &rs)
{
    Money value;
    // The value behind the cell is used where the grid keeps one; the text is parsed only
    // otherwise.
    if (grid.cellMoney(row, col, rs, value))
        return value;
    return cellNumber(gridCell(grid, row, col), rs);
}

namespace {

// Year, month and day of the date a grid cell shows, where the grid gives the day behind it.
struct GridDay {
    int y = 0, m = 0, d = 0;
};

std::optional<GridDay> gridDay(const ReviewGridCells &grid, int row, int col)
{
    qint64 day = 0;
    if (!grid.cellDay(row, col, day))
        return std::nullopt;
    GridDay parts;
    // The grid gives a Julian day number, split here into year, month and day.
    QDate::fromJulianDay(day).getDate(&parts.y, &parts.m, &parts.d);
    return parts;
}

} // namespace

bool appendGridDay(ExportBytes &out, const ReviewGridCells &grid, int row, int col)
{
    const std::optional<GridDay> day = gridDay(grid, row, col);
    // Nothing is written when the grid has no day; the caller learns this from the result.
    if (day)
        out.appendDate(day->y, day->m, day->d, QLatin1Char('/'));
    return day.has_value();
}

void appendGridDateCompact(ExportBytes &out, const ReviewGridCells &grid, int row, int col)
{
    const std::optional<GridDay> day = gridDay(grid, row, col);
    // Without the day behind the cell, the cell's text goes through the text-based writer.
    if (!day) {
        appendGridDateCompact(out, gridCell(grid, row, col));
        return;
    }
    out.appendInteger(day->y, 4);
    out.appendInteger(day->m, 2);
    out.appendInteger(day->d, 2);
}

QDate periodDate(const QString &text)
{
    return RegionalFormat::parseShortDate(text);
}

void RunRecorder::addDate(QStringView data, std::initializer_list<QStringList *> collections)
{
    // The view is compared with the previous date without making a string.
    if (mHasLastDate && data == mLastDate)
        return;
    mLastDate = data.toString();
    mHasLastDate = true;
    // mLastDate is updated even for a known date, so the next row with the same date takes the
    // shortcut.
    if (mDates.contains(mLastDate))
        return;
    mDates.insert(mLastDate);
    // Only a date's first meeting reaches the collections, and then every collection given
    // receives it.
    for (QStringList *c : collections)
        AdicionarTextoUnico(mLastDate, *c);
}

void RunRecorder::addBranch(qint64 filial, std::initializer_list<QStringList *> collections)
{
    if (mHasLastBranch && filial == mLastBranch)
        return;
    mLastBranch = filial;
    mHasLastBranch = true;
    if (mBranches.contains(filial))
        return;
    mBranches.insert(filial);
    for (QStringList *c : collections)
        AdicionarNumeroUnico(filial, *c);
}

ExportByteMap accountingTextMap(std::initializer_list<char16_t> blanked)
{
    ExportByteMap map;
    // Each of the 256 code points is cleaned. One without a replacement is marked -1; one whose
    // replacement is a blanked character becomes a blank, even when it was another character
    // before cleaning.
    for (int i = 0; i < 256; ++i) {
        const std::optional<QChar> replacement = accountingCharReplacement(QChar(char16_t(i)));
        if (!replacement) {
            map.bytes[size_t(i)] = -1;
            continue;
        }
        QChar cleaned = *replacement;
        for (char16_t b : blanked) {
            if (cleaned == QChar(b))
                cleaned = QLatin1Char(' ');
        }
        map.bytes[size_t(i)] = qint16(Win1252::codeOf(cleaned));
    }
    // update() runs once, after every byte has been set.
    map.update();
    return map;
}

ExportByteMap blankingMap(std::initializer_list<char16_t> blanked)
{
    ExportByteMap map = ExportByteMap::windows1252();
    // Each blanked character is mapped to a space over the plain Windows-1252 table, one `with` at
    // a time.
    for (char16_t b : blanked)
        map = map.with(b, u' ');
    return map;
}

WindowCollections::WindowCollections(const LayoutRun &run) : mRun(run)
{
    // Only the collections the run actually has are copied, and restore writes back only those.
    if (run.datasExportadas)
        mDatas = *run.datasExportadas;
    if (run.filiaisExportadas)
        mFiliais = *run.filiaisExportadas;
}

void WindowCollections::restore() const
{
    if (mRun.datasExportadas)
        *mRun.datasExportadas = mDatas;
    if (mRun.filiaisExportadas)
        *mRun.filiaisExportadas = mFiliais;
}

void writeGridRows(ExportFile &file, const ReviewGridCells &grid, const std::function<bool(int row)> &settle,
                   const std::function<void(ExportBytes &out, int row, QString &buffer)> &format)
{
    writeRowsInBlocks(file, grid.rowCount(), grid.concurrentReads(), settle, format);
}

void writeRowsInBlocks(ExportFile &file, int rows, bool concurrentReads, const std::function<bool(int row)> &settle,
                       const std::function<void(ExportBytes &out, int row, QString &buffer)> &format, int windowRows)
{
    // Four blocks a thread: a thread that the machine's load holds back holds back only a small
    // block, and this thread formats the blocks that no thread has started.
    const int threads = concurrentReads ? BlockLines::poolThreads() * 4 : 1;
    // With several threads each window has `windowRows` rows. With one thread all rows form a
    // single window: 40000 rows give windows [0,16384), [16384,32768) and [32768,40000) in the
    // first case, and one window in the second.
    const int window = threads > 1 ? std::max(windowRows, 1) : std::max(rows, 1);
    // Which rows of a window write: one list for the window being settled, one for the window
    // the pool formats meanwhile.
    std::vector<char> writes[2];
    WindowedBlockLines blocks(file, threads);
    QString ownBuffer;
    int turn = 0;
    // At least one row per window keeps `first` advancing even when `windowRows` is 0.
    for (int first = 0; first < rows; first += window, turn ^= 1) {
        const int last = std::min(rows, first + window);
        std::vector<char> &windowWrites = writes[turn];
        windowWrites.resize(size_t(last - first));
        for (int r = first; r < last; ++r)
            windowWrites[size_t(r - first)] = settle(r) ? 1 : 0;
        // A block reads what it needs from its own copies: the variables of this thread's frame
        // change row after row, and a pool thread reading beside them would wait on every row.
        blocks.add(first, last, [&, rowWrites = windowWrites.data(), first](ExportBytes &out, int from, int to, bool) {
            // Each block works on its own copy of `format`.
            const auto formatRow = format;
            QString blockBuffer;
            // With a single thread every block runs here in order and shares ownBuffer; on the
            // pool each block gets a fresh buffer.
            QString &buffer = threads == 1 ? ownBuffer : blockBuffer;
            for (int r = from; r < to; ++r) {
                if (rowWrites[r - first])
                    formatRow(out, r, buffer);
            }
        });
    }
    // The last window's blocks are ended after it has been added.
    blocks.finish();
}

bool GridRowCheck::read(int row, std::initializer_list<QStringList *> datas, std::initializer_list<QStringList *> filiais)
{
    static const int kCols[] = {ReviewCol::Filial, ReviewCol::DataMov, ReviewCol::ContaContabil};
    // The row is kept for historico(), and the cached history is cleared because it belonged to
    // the previous row.
    mRow = row;
    mHistoricoLido = false;
    ReviewRowKeys keys;
    if (mGrid.rowKeys(row, keys)) {
        // A row with no branch is a day-subtotal row; it records nothing and writes nothing.
        if (!keys.hasBranch)
            return false;
        mFilial = keys.branch;
        mSemConta = keys.emptyAccount;
        // The date's text is read only for a day the run has not recorded yet.
        if (!mTemDia || keys.day != mDiaAnterior) {
            mTemDia = true;
            mDiaAnterior = keys.day;
            if (!mDias.contains(keys.day)) {
                mDias.insert(keys.day);
                static const int kCol = ReviewCol::DataMov;
                QStringView data;
                mGrid.cellViews(row, &kCol, 1, &data, mBuffer);
                mRecorder.addDate(data, datas);
            }
        }
    } else if (mUtf8) {
        QByteArrayView cells[3];
        mGrid.cellUtf8Views(row, kCols, 3, cells);
        if (cells[0].isEmpty())
            return false;
        // The branch cell is read as a number and cut to its whole part; an unreadable cell gives
        // branch 0.
        mFilial = readCellNumberUtf8(cells[0], mRs).value_or(Money()).units() / Money::UnitsPerWhole;
        mSemConta = cells[2].isEmpty();
        // The date bytes are compared with the previous row's, and only a change reaches the
        // recorder.
        if (!mTemData || cells[1] != QByteArrayView(mDataAnterior)) {
            mTemData = true;
            mDataAnterior = cells[1].toByteArray();
            mRecorder.addDate(QString::fromUtf8(cells[1]), datas);
        }
    } else {
        QStringView cells[3];
        mGrid.cellViews(row, kCols, 3, cells, mBuffer);
        if (cells[0].isEmpty())
            return false;
        mFilial = cellNumber(cells[0], mRs).units() / Money::UnitsPerWhole;
        mSemConta = cells[2].isEmpty();
        // This path passes every row's date on, relying on RunRecorder's last-date shortcut.
        mRecorder.addDate(cells[1], datas);
    }
    // Only rows with a branch reach this point, so subtotal rows never record a branch.
    mRecorder.addBranch(mFilial, filiais);
    return true;
}

QStringView GridRowCheck::historico()
{
    // The history cell is read at most once per row, and only when a writer asks for it.
    if (!mHistoricoLido) {
        static const int kCol = ReviewCol::Historico;
        mGrid.cellViews(mRow, &kCol, 1, &mHistorico, mHistoricoBuffer);
        mHistoricoLido = true;
    }
    return mHistorico;
}

void GridRowCheck::warn(int row, const QString &historico, bool &avisos) const
{
    // The branch and value are read as the grid's texts, and the history as the caller passes it.
    warnAndAsk(zeroAccountWarning(mGrid.cell(row, ReviewCol::Filial), historico, mGrid.cell(row, ReviewCol::Valor), mRs),
               avisos);
}

#pragma once
// The export-date locks of the page "Bloqueios" and its panel "Controle de datas", without a
// widget: the tree of locked dates of a group (keys and nodes), the grid of one branch's lock rows
// of a date, and the run that closes or reopens every day of a range for the ticked branches in
// one transaction.
//
// Lock kind: index 0 is the accounting movement (CTB_CONTROLE_EXPORTACAO); any other index the
// fiscal book (CTB_EXP_CTR). Dates travel as "dd/mm/yyyy" texts.
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "parameters/loaded_rows.h"

class FlexGridModel;

// ---- tree of locked dates ----------------------------------------------------------------------

// One node of the tree. Branch nodes carry their branch and date, so that the click reads them
// here rather than out of the key (a group name may itself hold the key's separator).
struct LockTreeNode {
    QString key;
    QString text;
    QString parentKey;  // empty for the root
    qint32 branch = -1; // -1 for the root and the date nodes
    QString date;       // "dd/mm/yyyy"; empty for the root
};

// The nodes in the order they were added, one per key.
class LockTree {
public:
    // Adds the node unless its key exists already (then false and nothing changes).
    bool add(const LockTreeNode &node);
    void clear();
    const QList<LockTreeNode> &nodes() const { return mNodes; }
    const LockTreeNode *find(const QString &key) const;
    // The texts of the children of `key`, in order.
    QStringList childTexts(const QString &key) const;

private:
    QList<LockTreeNode> mNodes;
    QHash<QString, int> mIndex;
};

constexpr const char *kLockTreeRoot = "DATA";
QString lockDateKey(const QString &group, const QString &date);
QString lockBranchKey(const QString &group, const QString &date, qint32 branch);

// The parts of a select as AbreRecordset takes them.
struct LockQuery {
    QString tables;
    QString fields;
    QString condition;
    QString order;
};

// The tree's read: the group's lock rows of the kind, between the two dates when `start` holds a
// date. Raises error 13 when `start` is a date and `end` is not.
LockQuery lockTreeQuery(int kindIndex, const QString &group, const QString &start, const QString &end);

// Rebuilds `tree` from the lock rows of the group (the root "DATA", a node per date, newest
// first, a node per branch of the date). A failed read leaves the root alone.
void CarregaArvoreExportacoes(LockTree &tree, int kindIndex, const QString &group, const QString &start,
                              const QString &end);

// ---- grid of one branch's lock rows ------------------------------------------------------------

// The grid's layout text (seven columns, captions padded to their widths) for setFormatString.
QString lockGridLayout();

// The grid's read of the rows of one branch, group and date (fiscal: every TP_EXP). A missing
// closing or release date comes back as NULL on every back end.
LockQuery lockRowsQuery(int kindIndex, qint32 branch, const QString &group, const QString &date);

// The two shades of the date groups: the first date light yellow, the next light cyan.
QColor lockShadeYellow();
QColor lockShadeCyan();

// Paints the back colour of `row` from `firstCol` to the last column, leaving the grid's current
// row where it was.
void PintaLinhaGrid(FlexGridModel &grid, const QColor &color, int row, int firstCol);

// Fills the grid with the lock rows of the branch, group and date: a line per row, shaded by
// date, "Sim" in bold. With no row the grid keeps its header and one blank row.
void CarregaDatasBloqueio(FlexGridModel &grid, int kindIndex, qint32 branch, const QString &group,
                          const QString &date);

// ---- the block and release run -----------------------------------------------------------------

// What the panel holds when its run button is pressed.
struct LockRunRequest {
    bool block = true;        // the button reads "E&fetuar bloqueio"
    int kindIndex = 0;        // CboTipoBloqueio
    QString start;            // MSK_DATA_BLOQ_INI
    QString end;              // MSK_DATA_BLOQ_FIM
    QList<qint32> branches;   // ticked branches of LST_FILIAIS_BLOQ, in list order
};

// The panel's side of a run.
class LockRunHost {
public:
    virtual ~LockRunHost() = default;
    virtual void setBranchLabel(const QString &text) = 0;      // LblFiial
    virtual void setProgressMaximum(int maximum) = 0;          // ProgressBar1, minimum 0
    virtual void setProgressValue(int value) = 0;
    virtual void focusBranchList() {}
    // The window takes no click, key or close from the start of the run to its end, and is not
    // greyed for it; its end runs the events that waited once, dropping their input.
    virtual void setRunning(bool running) { Q_UNUSED(running); }
    // A step of the run: the screen paints, no input acts.
    virtual void processEvents() {}
};

enum class LockRunOutcome {
    NotRun,      // refused before the transaction (or a run was already going)
    Committed,   // every day written and committed; the success message shown
    RolledBack,  // a write reported failure, or a read failed: nothing kept, no message
    Failed,      // an error went to the error dialog, which undid the transaction, or another
                 // clerk's write stopped it: the wait for rows another session holds ran out, or
                 // a key another clerk wrote (undone, that clerk's message told)
};

// The messages of the run.
QString msgBloqueioDataFutura();
QString msgEscolhaFilialBloqueio();
QString msgBloqueioEfetuado();
QString msgDesbloqueioEfetuado();

// The run (the button's click): checks, then every ticked branch and every day of the range in
// one transaction on gConexao, on the parameters window's write road (runParameterWrite): the
// ticked branches' own rows and the lock rows of the range locked first.
LockRunOutcome EfetuaBloqueioDatas(const LockRunRequest &request, LockRunHost &host);

// The rows a run locks before its first day, as every writer of them locks them: the ticked
// branches' own rows (PRC_FILIAL) first, then the lock rows of the range (its dates read as the
// run reads them).
LoadedRows lockRunRows(const LockRunRequest &request);

// The days of a run's range as its statements name them (FormataDataSQL of each, and upper-cased
// as an insert writes it), written once for the run.
struct LockRunDays {
    QDate start;
    QStringList literals;
    QStringList upperLiterals;
    // A day's literal (one outside the range written anew).
    QString literal(const QDate &day) const;
};
LockRunDays lockRunDays(const LockRunRequest &request);

// The read of a run's branch that tells which days of the range have the row the day's work
// looks for (the block of accounting locks: the day's lock row; the release of fiscal locks: the
// day's row of type 0): one statement a branch, under the run's locks.
LockQuery lockRunStoredDaysQuery(const LockRunRequest &request, qint32 branch, const LockRunDays &runDays);

// The inserts of the new lock rows of a branch's days (accounting block): the rows of many days in
// one statement, each row as the day's own insert writes it.
QStringList lockRunInsertStatements(const LockRunRequest &request, qint32 branch, const QList<QDate> &days,
                                    const QString &serverDay, const LockRunDays &runDays);

// Whether a run is going on (the window refuses to close meanwhile).
bool lockRunInProgress();

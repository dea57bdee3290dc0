#pragma once
// SQLite: whether what a write committed is in the file the connection's path names. The file
// may be renamed, replaced or deleted while the program holds it open; SQLite goes on writing
// through its open handle, into a file that is no longer (or no longer the one) at the path. The
// connection counts each commit that wrote its main database file (MainFileCommits) and,
// after it, looks at the path (DbConnection::requireWrittenFileAtPath): a write that went to a
// file no longer there fails, naming the file, rather than counting as done.
#include <QString>

#include <atomic>
#include <functional>

class RunTimeError;
struct sqlite3;

// What a clerk reads when a write was committed into the database file the program had open,
// which by then was moved away, replaced or deleted: the file now at the path does not hold it.
QString msgGravacaoForaDoArquivoDados(const QString &arquivo);
// ... when SQLite reads the database file as damaged (another file copied over it while it was
// open, or a file written by something else).
QString msgArquivoDadosDanificado(const QString &arquivo);

// Whether `error` is a failure that names the database file `arquivo` as replaced, damaged or as
// not holding what was just written: the clerk is told it, even where a lost link is otherwise
// reopened without a word.
bool isDatabaseFileFault(const RunTimeError &error, const QString &arquivo);

// The commits, through an SQLite handle, of transactions that wrote its main database file (not
// only temporary tables), counted on whatever thread runs the statement.
class MainFileCommits {
public:
    // Counts the commits of `handle` from now on (a handle opened again is watched again).
    void watch(sqlite3 *handle);
    quint64 count() const { return mCount.load(); }

private:
    static int onCommit(void *self);
    sqlite3 *mHandle = nullptr;
    std::atomic<quint64> mCount{0};
};

// Runs `before` just before a transaction that wrote a main database file commits, on the thread
// that commits (for tests: the file is moved at that moment); returns the one set before.
std::function<void()> setBeforeMainFileCommit(std::function<void()> before);

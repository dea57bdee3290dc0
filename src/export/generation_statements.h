#pragma once
// The generation of the entries as values: the filter check, the call of the database's
// generation procedure with its four arguments and its run, the stamp of the period's rows, the
// query of the generated kinds, the clock and the two time labels, and the failure's message.
#include "export/regional_format.h"
#include "platform/core/run_time_error.h"
#include "platform/db/database_file_mark.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QtGlobal>
#include <optional>

class DbConnection;

// ValidarFiltrosGeracao: a ticked branch and a valid start date. Only the start date is checked
// here; no message is shown for an invalid one.
enum class GenerationCheck { Ok, NoBranch, InvalidStartDate };
GenerationCheck ValidarFiltrosGeracao(int tickedBranches, const QString &dataInicialText,
                                      const RegionalSettings &rs = Regional::current());
inline QString msgInformeUmaFilial() { return QStringLiteral("Informe uma filial."); }

// The prepared call of P_EXP_CTB_EXP_MOV_PROC_ALL: four positional input parameters.
enum class ParameterKind { Integer32, WideText, Date };
struct ProcedureParameter {
    ParameterKind kind;
    int size; // characters for text, 0 otherwise
    QVariant value;
};
struct GenerationCall {
    QString commandText;
    QList<ProcedureParameter> parameters;
    QString error; // not empty when an argument cannot be built; nothing may run then
    bool ok() const { return error.isEmpty(); }
};
inline QString generationCommandText() { return QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"); }
constexpr int GenerationBranchListSize = 10000;

// Company, the ticked branches in list order (sent as "1,2,3"), and the texts of the two date
// boxes, which the program converts to dates itself. An end date that is no date, or a branch
// list longer than the parameter, gives an error text instead of a call.
GenerationCall buildGenerationCall(qint32 cdEmp, const QList<qint32> &filiais, const QString &dataInicialText,
                                   const QString &dataFinalText, const RegionalSettings &rs = Regional::current());

// Runs the call on `connection` without a time-out, which goes back to 60 seconds afterwards.
// A call whose arguments could not be built, or no connection, runs nothing. `failure` is the
// error's text whenever the procedure did not run. When the connection works on another database
// file than the one the generation `began` on (replaced at its path before the call or while it
// ran), the call counts as not run, its error naming the file (msgGereNovamente).
struct GenerationRun {
    bool ran = false;
    QString failure;
    // The database's error when the call failed on it (its text is the driver's own).
    std::optional<RunTimeError> error;
};
GenerationRun runGenerationCall(DbConnection *connection, const GenerationCall &call,
                                const DatabaseFileMark &began = {});
inline QString msgConexaoIndisponivel() { return QStringLiteral("Conexão com o banco de dados não disponível."); }

// The inconsistency shown after a generation that failed with `failure`.
QString generationFailureMessage(const QString &failure);
// The sentence of a generation that failed on the database (the database's text goes under the
// box's details).
inline QString msgGeracaoNaoRealizada() { return QStringLiteral("Não foi possível gerar o movimento contábil."); }
// What the clerk does after a generation whose database file was replaced since it began.
inline QString msgGereNovamente() { return QStringLiteral("Gere o movimento novamente."); }

// The period condition shared by the stamp and the kind list:
// DT_MOV BETWEEN <start> AND <end>  AND CD_FILIAL_EXPORT IN (1,2,3)
QString generatedRowsCondition(const QString &dataInicialLiteral, const QString &dataFinalLiteral,
                               const QList<qint32> &filiais);

// The stamp, as handed to the update routine (table, columns, values) and the text it runs:
// the program's name, upper-cased with the rest of the statement.
inline QString stampTable() { return QStringLiteral("CTB_EXP_MOV"); }
inline QStringList stampColumns() { return {QStringLiteral("NM_PROJETO")}; }
inline QStringList stampValues() { return {QStringLiteral("'Quendral'")}; }
QString stampStatement(const QString &condition);
// Stamps the rows of `condition` through the update routine, the stamp's parts left in the shared
// statement globals as the routine's log reads them.
void stampGeneratedRows(const QString &condition);

// The kind condition of the hidden modes, appended after the stamp ran.
QString kindModeCondition(bool fechamentoCaixa, bool movimentacaoFinanceira);

// The kinds present: distinct MOVIMENTO with CD_MOVIMENTO as item data, ordered by MOVIMENTO.
inline QString generatedKindsTable() { return QStringLiteral("CTB_EXP_MOV"); }
inline QString generatedKindsTextColumn() { return QStringLiteral("MOVIMENTO"); }
inline QString generatedKindsCodeColumn() { return QStringLiteral("CD_MOVIMENTO"); }
inline QString generatedKindsOrder() { return QStringLiteral("MOVIMENTO"); }
QString generatedKindsQuery(const QString &condition);

// The time in a clock text such as the server's "14:30:05" (hours of one or two digits, the
// first such time in the text); an invalid time when it holds none.
QTime timeOfClockText(const QString &text);
// The database server's clock, as the generation's time labels read it; the workstation's clock
// when the server gives no time.
QTime generationClock();

// "Início do processo de geração: 09:41:07" and "Tempo do processo de geração: 00:03:25"; a run
// across midnight counts the hours past it.
QString generationStartLabel(const QTime &start, const RegionalSettings &rs = Regional::current());
QString generationElapsedLabel(const QTime &start, const QTime &end, const RegionalSettings &rs = Regional::current());
inline QString generationStatusText() { return QStringLiteral("Realizando exportação"); }

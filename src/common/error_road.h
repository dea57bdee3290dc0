#pragma once
// The error road: a trapped error goes to TrataErro, which shows the error dialog GLB_ERR_SIST
// and hands the user's choice back to the caller (repeat, cancel, connection parameters or
// abort). The dialog itself is a window of the shell; it reaches TrataErro through the runner
// installed with setErrorDialogRunner. Every rule of the dialog that needs no widget lives here.
#include "platform/core/run_time_error.h"

#include <QString>
#include <functional>

// The system's own error for data that the user can correct.
constexpr qint32 ERRO_DADOS_USUARIO = 9999;
// The object does not support the property or method: never shown.
constexpr qint32 kErrorNotSupported = 438;
// The provider's answer to a rollback with no transaction open (0x8004D00E).
constexpr qint32 kNoTransactionActive = -2147168242;
// Result codes that the database layer reports (0x80040E14, 0x80040E57).
constexpr qint32 kErrorsInCommand = -2147217900;
constexpr qint32 kDataOverflow = -2147217833;

// The choices of the error dialog, as kept in gAcaoErro.
namespace AcaoErro {
inline QString cancelar() { return QStringLiteral("CANCELAR"); }
inline QString repetir() { return QStringLiteral("REPETIR"); }
inline QString conexao() { return QStringLiteral("CONEXAO"); }
inline QString abortar() { return QStringLiteral("ABORTAR"); }
} // namespace AcaoErro

// Shows the error dialog for `erro` and returns the user's choice: true for repeat and for the
// connection parameters (then escolheuConexao is set, otherwise it is left as it was), false for
// cancel and for error 438. With desfazTransacao the open transaction of gConexao is rolled back
// before the dialog is shown. Never raises a RunTimeError; abort ends the program (inside a job of
// the statements' thread it raises ProgramEndRequested, and the job's caller ends the program once
// the job has unwound). The dialog is shown on the window's thread whichever thread met the error.
bool TrataErro(const RunTimeError &erro, bool exibeCancelar, bool exibeRepetir, bool desfazTransacao,
               bool &escolheuConexao, bool exibeConexao, const QString &nomeTela);

// ---- the one-line error road of the callers --------------------------------------------------

struct ErrorRoadOptions {
    bool exibeCancelar = true;
    bool exibeRepetir = true;
    bool desfazTransacao = false;
    bool exibeConexao = false;
    QString nomeTela;
};

enum class ErrorRoadOutcome { Done, Cancelled, ConnectionChosen };

// Runs `step`; when it raises a RunTimeError, hands it to TrataErro and runs the step again for
// as long as the answer is "repeat". Cancel gives Cancelled, the connection parameters give
// ConnectionChosen (the caller then opens them); the step is not run again in either case.
ErrorRoadOutcome runWithErrorRoad(const std::function<void()> &step, const ErrorRoadOptions &options = {});

// ---- the dialog's content, without widgets ---------------------------------------------------

// Sizes of the dialog: twips as designed, pixels at 15 twips per pixel.
namespace ErrorDialogSize {
constexpr int TwipsPerPixel = 15;
constexpr int WidthTwips = 7170;
constexpr int CollapsedHeightTwips = 2925;
constexpr int ExpandedHeightTwips = 8490;
constexpr int twipsToPixels(int twips) { return twips / TwipsPerPixel; }
constexpr int Width = twipsToPixels(WidthTwips);                   // 478
constexpr int CollapsedHeight = twipsToPixels(CollapsedHeightTwips); // 195
constexpr int ExpandedHeight = twipsToPixels(ExpandedHeightTwips);   // 566
constexpr int BlinkIntervalMs = 500;
} // namespace ErrorDialogSize

// The fixed explanation of an error number, lines joined by CR LF.
QString errorExplanation(qint32 number);

// The text of the details box: the number, " - " and the description.
QString errorDetailsText(qint32 number, const QString &description);

// The version label: "Versão.: " + VersaoPrograma + "     Versão BD: " + gVersaoBanco.
QString errorDialogVersionText();

// Everything TrataErro puts into the dialog before showing it.
struct ErrorDialogContent {
    qint32 number = 0;
    QString caption;      // window caption: the error's source
    QString screenName;   // LblNmTelaProcedimento: nomeTela trimmed
    QString explanation;  // lblErro
    QString details;      // txtErro
    bool cancelEnabled = true;
    bool repeatEnabled = true;
    bool connectionEnabled = true;
    bool abortEnabled = true;  // false for ERRO_DADOS_USUARIO
    bool openDetails = false;  // ERRO_DADOS_USUARIO opens the details area at once
};

ErrorDialogContent errorDialogContent(const RunTimeError &erro, bool exibeCancelar, bool exibeRepetir,
                                      bool exibeConexao, const QString &nomeTela);

// What the details button does at a given window height (pixels): open below the expanded
// height, close from it on.
struct DetailsToggle {
    int height = 0;
    QString caption;
    bool detailsEnabled = false;
};
DetailsToggle toggleDetails(int currentHeight);

// ---- the seam to the dialog -----------------------------------------------------------------

// Shows the dialog modally with the given content; its buttons set gAcaoErro. The shell
// installs the real dialog at start; tests install scripted ones. With no runner installed
// the dialog is not shown and the answer stays "CANCELAR".
using ErrorDialogRunner = std::function<void(const ErrorDialogContent &)>;
ErrorDialogRunner setErrorDialogRunner(ErrorDialogRunner runner);

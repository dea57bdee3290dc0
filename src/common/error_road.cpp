#include "common/error_road.h"

#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "platform/core/message_box.h"
#include "platform/core/program_end.h"
#include "platform/core/window_thread.h"

#include <QCoreApplication>

namespace {

ErrorDialogRunner &installedRunner()
{
    static ErrorDialogRunner runner;
    return runner;
}

const QString kCrLf = QStringLiteral("\r\n");

// The failure path of TrataErro itself: a plain stop box titled with the program version, then
// the road goes on with its next step. "No transaction active" is no failure here.
void showFailure(qint32 number, const QString &message)
{
    if (number == kNoTransactionActive)
        return;
    RetiraAmpulheta();
    MessageBoxRequest request;
    request.icon = MessageBoxIcon::Critical;
    request.buttons = MessageBoxButtons::Ok;
    request.title = QStringLiteral("Falha Geral versão ") + VersaoPrograma();
    request.text = errorDetailsText(number, message);
    showMessageBox(request);
}

// Runs one step of TrataErro; whatever it raises goes to the failure path. The end of the
// program is no failure: it leaves the road.
template <typename Step>
void guarded(Step &&step)
{
    try {
        step();
    } catch (const ProgramEnded &) {
        throw;
    } catch (const RunTimeError &failure) {
        showFailure(failure.number(), failure.description());
    } catch (const std::exception &failure) {
        showFailure(RunTimeErrorNumber::Fail, QString::fromLocal8Bit(failure.what()));
    }
}

// Rolls back the open transaction of the main connection. With none open the connection raises
// kNoTransactionActive, which the failure path passes over in silence.
void rollbackMainTransaction()
{
    if (gConexao)
        gConexao->rollbackTrans();
}

} // namespace

QString errorExplanation(qint32 number)
{
    QStringList lines;
    const QString program = QStringLiteral("Código de Erro gerado pelo programa.");
    const QString details = QStringLiteral("Clique no botão Detalhes para maiores informações.");
    const QString cancelSearch = QStringLiteral("Caso não deseja efetuar pesquisa clique em cancelar");
    switch (number) {
    case 55:
        lines = {program, QStringLiteral("Arquivo com abertura já realizada.")};
        break;
    case 70:
        lines = {program, QString(), QStringLiteral("Arquivo sendo usado, Por favor verifique")};
        break;
    case 94:
        lines = {program, QStringLiteral("Campo no banco de dados se encontra nulo."), details};
        break;
    case 481:
        lines = {program, QStringLiteral("Arquivo Inválido, Verifique."), details};
        break;
    case ERRO_DADOS_USUARIO:
        lines = {QStringLiteral("Erro gerado por inconsistência de dados informados pelo usuário."), details};
        break;
    case RunTimeErrorNumber::Fail:
        lines = {program, QString(), details};
        break;
    case kErrorsInCommand:
        lines = {program, QStringLiteral("Campo para pesquisa em branco"), cancelSearch, details};
        break;
    case kDataOverflow:
        lines = {program, QStringLiteral("Número muito extenso"), cancelSearch, details};
        break;
    default:
        lines = {QStringLiteral(" Erro não interpretado."),
                 QStringLiteral("  Clique no botão Detalhes para maiores informações.")};
        break;
    }
    return lines.join(kCrLf);
}

QString errorDetailsText(qint32 number, const QString &description)
{
    return QString::number(number) + QStringLiteral(" - ") + description;
}

QString errorDialogVersionText()
{
    return QStringLiteral("Versão.: ") + VersaoPrograma() + QStringLiteral("     Versão BD: ") + gVersaoBanco;
}

ErrorDialogContent errorDialogContent(const RunTimeError &erro, bool exibeCancelar, bool exibeRepetir,
                                      bool exibeConexao, const QString &nomeTela)
{
    ErrorDialogContent content;
    content.number = erro.number();
    content.caption = erro.source();
    content.screenName = nomeTela.trimmed();
    // An error that says itself what is wrong (which file, and what with it) is shown in its own
    // words; the driver's text stays under the details.
    // E_FAIL keeps its first line; the cause takes the place of its empty line.
    const QString details = QStringLiteral("Clique no botão Detalhes para maiores informações.");
    if (erro.message().isEmpty())
        content.explanation = errorExplanation(erro.number());
    else if (erro.number() == RunTimeErrorNumber::Fail) {
        QStringList lines = errorExplanation(erro.number()).split(kCrLf);
        lines[1] = erro.message();
        content.explanation = lines.join(kCrLf);
    } else
        content.explanation = erro.message() + kCrLf + kCrLf + details;
    content.details = errorDetailsText(erro.number(), erro.description());
    content.cancelEnabled = exibeCancelar;
    content.repeatEnabled = exibeRepetir;
    content.connectionEnabled = exibeConexao;
    content.abortEnabled = erro.number() != ERRO_DADOS_USUARIO;
    content.openDetails = erro.number() == ERRO_DADOS_USUARIO;
    return content;
}

DetailsToggle toggleDetails(int currentHeight)
{
    DetailsToggle toggle;
    if (currentHeight >= ErrorDialogSize::ExpandedHeight) {
        toggle.height = ErrorDialogSize::CollapsedHeight;
        toggle.caption = QStringLiteral("&Detalhes >>");
        toggle.detailsEnabled = false;
    } else {
        toggle.height = ErrorDialogSize::ExpandedHeight;
        toggle.caption = QStringLiteral("&Detalhes <<");
        toggle.detailsEnabled = true;
    }
    return toggle;
}

ErrorDialogRunner setErrorDialogRunner(ErrorDialogRunner runner)
{
    ErrorDialogRunner previous = std::move(installedRunner());
    installedRunner() = std::move(runner);
    return previous;
}

bool TrataErro(const RunTimeError &erro, bool exibeCancelar, bool exibeRepetir, bool desfazTransacao,
               bool &escolheuConexao, bool exibeConexao, const QString &nomeTela)
{
    if (erro.number() == kErrorNotSupported)
        return false;

    // The error is kept in the content from here on; the caller's record is not read again.
    ErrorDialogContent content;
    guarded([&] {
        RetiraAmpulheta();
        content = errorDialogContent(erro, exibeCancelar, exibeRepetir, exibeConexao, nomeTela);
    });

    // The rollback runs before the dialog is shown, whatever the user then chooses.
    if (desfazTransacao)
        guarded([] { rollbackMainTransaction(); });

    guarded([] { RetiraAmpulheta(); });

    gAcaoErro = AcaoErro::cancelar();
    // The dialog is the window's thread's, whichever thread met the error (a save's job).
    guarded([&] {
        onWindowThread([&] {
            requireWindowThread(QStringLiteral("diálogo de erro"));
            if (installedRunner())
                installedRunner()(content);
        });
    });

    if (onWindowThreadNow())
        QCoreApplication::processEvents();
    // Off the window's thread (a job) the end is recorded and raised; the job's caller ends the
    // program once the job has unwound.
    if (gAcaoErro == AcaoErro::abortar())
        endProgram(0);
    if (gAcaoErro == AcaoErro::repetir()) {
        MostraAmpulheta();
        return true;
    }
    if (gAcaoErro == AcaoErro::conexao()) {
        escolheuConexao = true;
        return true;
    }
    return false;
}

ErrorRoadOutcome runWithErrorRoad(const std::function<void()> &step, const ErrorRoadOptions &options)
{
    for (;;) {
        try {
            step();
            return ErrorRoadOutcome::Done;
        } catch (const RunTimeError &error) {
            bool escolheuConexao = false;
            const bool again = TrataErro(error, options.exibeCancelar, options.exibeRepetir,
                                         options.desfazTransacao, escolheuConexao, options.exibeConexao,
                                         options.nomeTela);
            if (!again)
                return ErrorRoadOutcome::Cancelled;
            if (escolheuConexao)
                return ErrorRoadOutcome::ConnectionChosen;
        }
    }
}

#include "parameters/save_dispatcher.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_error_kinds.h"

namespace {

bool pageHasTwoRoutines(int page)
{
    return page == ParameterPage::Filiais || page == ParameterPage::NaturezasMovimentacao;
}

bool pageHasSubPages(int page)
{
    return page == ParameterPage::Clientes || page == ParameterPage::Fornecedores;
}

} // namespace

QString branchQuestionText(const QStringList &codes)
{
    return QStringLiteral("Serão alterados os dados das filiais ") + codes.join(QLatin1Char(','))
           + QStringLiteral("\r\n deseja prosseguir?");
}

QString msgAbaNaoCarregada()
{
    return QStringLiteral("Não foi possível ler do banco de dados os dados desta aba.\r\n"
                          "Nada foi gravado: selecione o registro novamente para carregá-los antes de gravar.");
}

bool GravaParametrosAba(ParameterSaveHost &host)
{
    const int page = host.currentPage();
    const int subPage = pageHasSubPages(page) ? host.currentSubPage() : 0;
    bool busy = false;
    // What the page shows did not come from the database: saving it would replace the stored rows.
    if (host.pageNotLoaded(page)) {
        MsgAdvertencia(msgAbaNaoCarregada());
        return false;
    }
    try {
        if (MsgPergunta(QStringLiteral("Deseja Salvar o Registro Atual?")) != vbYes)
            return false;
        if (page != ParameterPage::NaturezasMovimentacao) {
            const QStringList codes = host.selectedBranchCodes();
            host.setBranchCodes(codes);
            if (codes.size() >= 2 && MsgPergunta(branchQuestionText(codes)) != vbYes)
                return false;
        }
        MostraAmpulheta();
        host.processEvents();
        // From here to the end no other handler may run a statement inside the transaction.
        host.setBusy(true);
        busy = true;
        gConexao->beginTrans();
        bool gravou = false;
        if (!host.saveAllowed())
            throw RunTimeError(ERRO_DADOS_USUARIO, QStringLiteral("Permissão Usuário"),
                               QStringLiteral("Usuário não Autorizado."));
        if (page != ParameterPage::Bloqueios) {
            bool ok = host.runSaveRoutine(page, subPage, false);
            if (ok && pageHasTwoRoutines(page)) {
                host.afterFirstRoutine(page);
                ok = host.runSaveRoutine(page, subPage, true);
            }
            gravou = ok;
        }
        if (gravou) {
            gConexao->commitTrans();
            // The reset follows the commit: a commit that fails keeps what the user entered.
            host.resetPageAfterSave(page, subPage);
            host.setBusy(false);
            busy = false;
            MsgInformacao(QStringLiteral("Informações atualizadas com sucesso."));
        } else {
            gConexao->rollbackTrans();
            host.setBusy(false);
            busy = false;
            MsgTransacaoNaoEfetuada();
        }
        RetiraAmpulheta();
        return gravou;
    } catch (const RunTimeError &error) {
        if (gConexao && isUniqueViolation(providerErrorOf(error, gConexao->errors()))) {
            // A key already held, most often by rows another user saved while this save ran:
            // nothing of it stays, and the user is told so instead of the server's text.
            if (gConexao->inTransaction()) {
                try {
                    gConexao->rollbackTrans();
                } catch (const RunTimeError &) {
                    // The transaction ended with the connection.
                }
            }
            RetiraAmpulheta();
            if (busy)
                host.setBusy(false);
            MsgAdvertencia(msgGravadoPorOutroUsuario());
            return false;
        }
        bool connection = false;
        TrataErro(error, true, false, true, connection, false, QString());
        if (busy)
            host.setBusy(false);
        return false;
    }
}

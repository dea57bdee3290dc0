// The permission check on a suite database with rights rows of several groups: the bypass of
// the working-context user 1, total privilege, single window rights, the audit rows, the
// discount limits with the authorisation dialogs, custom procedures and branch access.
#include "common/widgets/authorisation_dialogs.h"
#include "common/message_boxes.h"
#include "common/permissions.h"
#include "platform/system/paths.h"
#include "suite_database_fixture.h"
#include "user_input.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Seeds a suite database for every test. Two windows are CTB_CONF (5) and CTB_EXP_LANCTO_CONT (6).
// There are three groups with one user each: user 2 is in group 10, user 3 in group 20 and user 4
// in group 30. Rights rows, a company, seller 8 with a limit of 10 and product 77 with a 15
// default at branch 1 complete the data. SetUp then installs authorisation handlers that record
// each request.
class Permissions : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        // If the base SetUp skipped or failed there is no database to seed, and installing the
        // handlers would leave nothing for a skipped run to restore.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Group 20 holds action 2 on window 5 with status 1, action 3 on window 5 with status 0,
        // and action 1 on window 6. Group 30 holds action 2 on window 5 but is suspended.
        execAll({
            "INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (5, 'CTB_CONF')",
            "INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (6, 'CTB_EXP_LANCTO_CONT')",
            // 10: total privilege (whatever its status); 20: ordinary; 30: suspended (STS_GRP 1).
            "INSERT INTO GLB_GRP_USU (CD_GRP, DS_GRP, TD_PRIV, STS_GRP) VALUES (10, 'ADM', 1, 1)",
            "INSERT INTO GLB_GRP_USU (CD_GRP, DS_GRP, TD_PRIV, STS_GRP) VALUES (20, 'CONTAB', 0, 0)",
            "INSERT INTO GLB_GRP_USU (CD_GRP, DS_GRP, TD_PRIV, STS_GRP) VALUES (30, 'SUSPENSO', 0, 1)",
            "INSERT INTO GLB_USU_GRP (CD_USU, CD_GRP) VALUES (2, 10)",
            "INSERT INTO GLB_USU_GRP (CD_USU, CD_GRP) VALUES (3, 20)",
            "INSERT INTO GLB_USU_GRP (CD_USU, CD_GRP) VALUES (4, 30)",
            "INSERT INTO GLB_PROCD (CD_GRP, CD_FRM, PROCD, STS_PROCD) VALUES (20, 5, 2, 1)",
            "INSERT INTO GLB_PROCD (CD_GRP, CD_FRM, PROCD, STS_PROCD) VALUES (20, 5, 3, 0)",
            "INSERT INTO GLB_PROCD (CD_GRP, CD_FRM, PROCD, STS_PROCD) VALUES (20, 6, 1, 1)",
            "INSERT INTO GLB_PROCD (CD_GRP, CD_FRM, PROCD, STS_PROCD) VALUES (30, 5, 2, 1)",
            "INSERT INTO PRC_EMP (CD_EMP, RZ_EMP, TP_CTR_PERC_DESC) VALUES (1, 'EMPRESA', 0)",
            "INSERT INTO FP_FUNC (CD_FUN, NM_FUN, PERC_DESC) VALUES (8, 'VENDEDOR', 10)",
            "INSERT INTO EST_PROD (CD_PROD, DS_PROD) VALUES (77, 'PRODUTO')",
            "INSERT INTO EST_PROD_TBL_DESC_PADRAO (CD_EMP, CD_FILIAL, CD_PROD, PERC_DESC) VALUES (1, 1, 77, 15)",
        });
        // The previous handler is kept so TearDown can put it back. This one logs "valor1,valor2"
        // of each request and answers with discountAnswer, which each case sets before it runs.
        mPreviousDiscount = setDiscountAuthorisationHandler([this](const DiscountAuthorisationRequest &r) {
            discountRequests << QStringLiteral("%1,%2").arg(r.valor1).arg(r.valor2);
            return discountAnswer;
        });
        // Seller and percent are logged only when comDesconto is set, and "-" otherwise, so an
        // expected string also shows whether a discount went with the request.
        mPreviousProcedure = setProcedureAuthorisationHandler([this](const ProcedureAuthorisationRequest &r) {
            procedureRequests << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                     .arg(r.modo)
                                     .arg(r.cdProcOutro)
                                     .arg(r.dsProcedimento)
                                     .arg(r.tipoAutorizacao)
                                     .arg(r.nomeForm)
                                     .arg(r.comDesconto ? QString::number(r.cdVendedor) : QStringLiteral("-"))
                                     .arg(r.comDesconto ? QString::number(r.percDesconto) : QStringLiteral("-"));
            return procedureAnswer;
        });
    }

    void TearDown() override
    {
        // Both handlers go back before the base TearDown, so a later suite does not call lambdas
        // that capture this destroyed fixture.
        setDiscountAuthorisationHandler(mPreviousDiscount);
        setProcedureAuthorisationHandler(mPreviousProcedure);
        SuiteDatabaseTest::TearDown();
    }

    // Ordering by ACAO_FRM keeps several rows in a fixed order for comparison. The rows are joined
    // as rowsOf formats them.
    QString audit() { return rowsOf("SELECT CD_USU, ACAO_FRM, CD_FILIAL FROM GLB_USU_AUDITORIA ORDER BY ACAO_FRM"); }

    QStringList discountRequests;
    QStringList procedureRequests;
    // Both answers start as refusals, so a dialog the case did not plan for refuses.
    bool discountAnswer = false;
    bool procedureAnswer = false;
    DiscountAuthorisationHandler mPreviousDiscount;
    ProcedureAuthorisationHandler mPreviousProcedure;
};

// Arguments of one check, as the callers pass them.
struct Check {
    // The defaults describe a plain window check: user 0, action 1 on CTB_CONF, no procedure, no
    // authorisation request, no seller, no discount and mode 0.
    qint32 usuario = 0;
    qint32 acao = 1;
    const char *form = "CTB_CONF";
    qint32 procOutro = 0;
    const char *dsProcedimento = "";
    qint16 pedeAutorizacao = 0;
    qint16 tipoAutorizacao = 0;
    qint16 vendedor = 0;
    double desconto = 0;
    bool silencioso = false;
    qint32 produto = 0;
    bool descontoBloqueado = false;
    qint16 modo = 0;
    bool ignoraPrivilegio = false;
};

// Passes every Check field in the order the callers use. resultado starts at 5, so the EXPECT
// shows that each check writes 0 into it, whether it grants or refuses.
bool run(const Check &c)
{
    qint16 resultado = 5;
    const bool ok = VerificaPermissaoUsuario(c.usuario, c.acao, QString::fromUtf8(c.form), c.procOutro,
                                             QString::fromUtf8(c.dsProcedimento), c.pedeAutorizacao, c.tipoAutorizacao,
                                             c.vendedor, c.desconto, c.silencioso, c.produto, resultado,
                                             c.descontoBloqueado, c.modo, c.ignoraPrivilegio);
    EXPECT_EQ(resultado, 0);
    return ok;
}

struct RightCase {
    const char *name;
    // This is written to gCdUsuario and becomes CD_USU of any audit row. check.usuario is the user
    // whose rights are read.
    qint32 workingUser;  // gCdUsuario
    Check check;
    bool expected;
    const char *messages;  // the boxes' texts joined by "|"
    const char *audit;     // CD_USU|ACAO_FRM|CD_FILIAL of the audit rows
};

// Builds a window-right check only: no procedure, discount or product is set.
Check with(qint32 usuario, qint32 acao, const char *form, qint16 modo = 0, bool ignora = false, bool silencioso = false)
{
    Check c;
    c.usuario = usuario;
    c.acao = acao;
    c.form = form;
    c.modo = modo;
    c.ignoraPrivilegio = ignora;
    c.silencioso = silencioso;
    return c;
}

// Working user 1 passes at once and writes no audit, even for unknown user 99. Otherwise user 2's
// total privilege passes any window and action, unless ignoraPrivilegio is set without a right.
// User 3 with action 2 matches group 20's status-1 row. The same user with action 3 hits the
// status-0 row and is refused with a box. Action texts seen: 1 ABRIR, 2 INCLUSÃO, 3 ALTERAÇÃO, 5
// EXCLUI, and 12 empty. Mode 1 audits branch 4 instead of NULL, and only when total privilege
// passes; otherwise it refuses silently and writes nothing.
const RightCase kRightCases[] = {
    {"WorkingUser1PassesAtOnce", 1, with(99, 3, "CTB_CONF", 1, true), true, "", ""},
    {"TotalPrivilegeForAnyWindowAndAction", 7, with(2, 3, "QUALQUER", 0), true, "", "7|QUALQUER=> ALTERAÇÃO|NULL"},
    {"TotalPrivilegeIgnoredWithoutRight", 7, with(2, 2, "CTB_CONF", 0, true), false, "Usuário não autorizado.",
     "7|CTB_CONF=> INCLUSÃO|NULL"},
    {"TotalPrivilegeIgnoredSilently", 7, with(2, 2, "CTB_CONF", 0, true, true), false, "",
     "7|CTB_CONF=> INCLUSÃO|NULL"},
    {"GrantedRightOfAnActiveGroup", 7, with(3, 2, "CTB_CONF"), true, "", "7|CTB_CONF=> INCLUSÃO|NULL"},
    {"WindowNameIsTrimmed", 7, with(3, 1, " CTB_EXP_LANCTO_CONT "), true, "", "7|CTB_EXP_LANCTO_CONT=> ABRIR|NULL"},
    {"RightWithStatusOtherThan1DoesNotCount", 7, with(3, 3, "CTB_CONF"), false, "Usuário não autorizado.",
     "7|CTB_CONF=> ALTERAÇÃO|NULL"},
    {"RightOfASuspendedGroupDoesNotCount", 7, with(4, 2, "CTB_CONF"), false, "Usuário não autorizado.",
     "7|CTB_CONF=> INCLUSÃO|NULL"},
    {"RightOnAnotherWindowDoesNotCount", 7, with(3, 2, "CTB_EXP_LANCTO_CONT"), false, "Usuário não autorizado.",
     "7|CTB_EXP_LANCTO_CONT=> INCLUSÃO|NULL"},
    {"DeleteAndUnknownActionTexts", 7, with(3, 5, "CTB_CONF", 0, false, true), false, "", "7|CTB_CONF=> EXCLUI|NULL"},
    {"UnknownActionWritesAnEmptyText", 7, with(3, 12, "CTB_CONF", 0, false, true), false, "", "7|CTB_CONF=> |NULL"},
    {"ModeOneWithTotalPrivilegeAuditsWithTheBranch", 7, with(2, 1, "CTB_CONF", 1), true, "", "7|CTB_CONF=> ABRIR|4"},
    {"ModeOneWithoutTotalPrivilege", 7, with(3, 2, "CTB_CONF", 1), false, "", ""},
    {"ModeOneWithTotalPrivilegeIgnored", 7, with(2, 2, "CTB_CONF", 1, true), false, "", ""},
};

// Each case clears the audit rows and boxes and sets gCdFilial to 4, the branch a mode-1 row
// records. No case may raise an error dialog, because refusals go through the message boxes.
TEST_P(Permissions, WindowRightsAndAudit)
{
    for (const RightCase &c : kRightCases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM GLB_USU_AUDITORIA");
        boxes.clear();
        gCdUsuario = c.workingUser;
        gCdFilial = 4;
        EXPECT_EQ(run(c.check), c.expected);
        EXPECT_EQ(boxes.texts().join(QLatin1Char('|')), QString::fromUtf8(c.messages));
        EXPECT_EQ(audit(), QString::fromUtf8(c.audit));
    }
    EXPECT_TRUE(errorDialogs.isEmpty());
}

// The window name is given in lower case and stored in upper case. The row also holds the
// upper-cased computer name, QUENDRAL and the upper-cased program version.
TEST_P(Permissions, AuditRowNamesTheMachineProgramAndVersionInCapitals)
{
    EXPECT_TRUE(run(with(2, 2, "ctb_conf")));
    EXPECT_EQ(rowsOf("SELECT CD_USU, ACAO_FRM, MAQUINA, SISTEMA, VERSAO FROM GLB_USU_AUDITORIA"),
              QStringLiteral("7|CTB_CONF=> INCLUSÃO|") + Paths::computerName().toUpper() + QStringLiteral("|QUENDRAL|")
                  + VersaoPrograma().toUpper());
}

struct DiscountCase {
    const char *name;
    // This is spliced into the UPDATE as raw SQL, so "NULL" leaves the column null rather than
    // storing text.
    const char *controlType;  // PRC_EMP.TP_CTR_PERC_DESC
    Check check;
    bool discountAnswer;
    bool procedureAnswer;
    bool expected;
    const char *messages;
    int auditRows;
    const char *discountDialogs;
    const char *procedureDialogs;
};

// procOutro 9 with the description "Desconto" is the procedure the discount dialogs and grants
// refer to. Product 77 gives the branch-default lookup a row.
Check discount(double percent, qint16 seller = 8, qint32 acao = 1, qint16 pede = 0, qint16 tipo = 0, qint32 usuario = 3)
{
    Check c;
    c.usuario = usuario;
    c.acao = acao;
    c.form = "CTB_EXP_LANCTO_CONT";
    c.procOutro = 9;
    c.dsProcedimento = "Desconto";
    c.vendedor = seller;
    c.desconto = percent;
    c.pedeAutorizacao = pede;
    c.tipoAutorizacao = tipo;
    c.produto = 77;
    return c;
}

// 1 percent is under seller 8's limit of 10, so only the blocked flag can refuse it.
Check blocked()
{
    Check c = discount(1);
    c.descontoBloqueado = true;
    return c;
}

// The limit is printed with two decimals and a comma: seller 8's 10 appears as 10,00.
const char *const kTooMuch = "Percentual de desconto não permitido.\r\nPercentual máximo permitido : 10,00";

// Control type 0 reads the seller's limit. 10 passes without audit, while 10.5 warns, audits once
// and refuses, even for total-privilege user 2. pedeAutorizacao -1 with tipo 0 opens the discount
// dialog (logged as 7,15), whose answer decides. With tipo 1 the procedure dialog is asked
// instead, with seller 8 and 12, and its yes holds. Type 1 uses product 77's default of 15, so 15
// passes. Type 2 and null give a limit of 0, which refuses 0.01.
const DiscountCase kDiscountCases[] = {
    {"AtTheSellersLimitPassesWithoutAudit", "0", discount(10), false, false, true, "", 0, "", ""},
    {"AboveTheLimitWarnsAuditsAndStaysRefused", "0", discount(10.5), false, false, false, kTooMuch, 1, "", ""},
    {"AboveTheLimitStaysRefusedForTotalPrivilege", "0", discount(10.5, 8, 1, 0, 0, 2), false, false, false, kTooMuch, 1,
     "", ""},
    {"NoSeller", "0", discount(5, 0), false, false, false, "Deve ser passado como parametro o código do vendedor.", 0, "",
     ""},
    {"BlockedDiscount", "0", blocked(), false, false, false, "", 0, "", ""},
    {"DiscountDialogAuthorises", "0", discount(12, 8, 1, -1, 0), true, false, true, kTooMuch, 0, "7,15", ""},
    {"DiscountDialogRefuses", "0", discount(12, 8, 1, -1, 0), false, false, false, kTooMuch, 0, "7,15", ""},
    {"ProcedureDialogAnswerIsKeptThroughTheWindowRight", "0", discount(12, 8, 1, -1, 1, 3), false, true, true, kTooMuch,
     1, "", "7|9|Desconto|1|CTB_EXP_LANCTO_CONT|8|12"},
    {"ProductLimitOfTheWorkingBranch", "1", discount(15), false, false, true, "", 0, "", ""},
    {"UnknownControlTypeGivesLimitZero", "2", discount(0.01, 8, 1, 0, 0, 2), false, false, false,
     "Percentual de desconto não permitido.\r\nPercentual máximo permitido : 0,00", 1, "", ""},
    {"EmptyControlTypeGivesLimitZero", "NULL", discount(0.01, 8, 1, 0, 0, 2), false, false, false,
     "Percentual de desconto não permitido.\r\nPercentual máximo permitido : 0,00", 1, "", ""},
};

TEST_P(Permissions, DiscountLimitsAndAuthorisations)
{
    for (const DiscountCase &c : kDiscountCases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM GLB_USU_AUDITORIA");
        // The control type changes per case on the one company row. The seeded value 0 is restored
        // only by the cases that use 0.
        exec(QStringLiteral("UPDATE PRC_EMP SET TP_CTR_PERC_DESC = %1").arg(QString::fromUtf8(c.controlType)));
        boxes.clear();
        discountRequests.clear();
        procedureRequests.clear();
        discountAnswer = c.discountAnswer;
        procedureAnswer = c.procedureAnswer;
        EXPECT_EQ(run(c.check), c.expected);
        EXPECT_EQ(boxes.texts().join(QLatin1Char('|')), QString::fromUtf8(c.messages));
        // Only the count is compared here. The window-right audit is covered by the other test.
        EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_USU_AUDITORIA"), QString::number(c.auditRows));
        EXPECT_EQ(discountRequests.join(QLatin1Char(';')), QString::fromUtf8(c.discountDialogs));
        EXPECT_EQ(procedureRequests.join(QLatin1Char(';')), QString::fromUtf8(c.procedureDialogs));
    }
}

// Procedure 40 does not exist yet. The first check registers it with the upper-cased description
// and links it to window 5, which is found from "ctb_conf" in lower case.
TEST_P(Permissions, CustomProcedureIsRegisteredOnceAndNeedsTheGroupsGrant)
{
    Check c;
    c.usuario = 3;
    c.acao = 7;
    c.form = "ctb_conf";
    c.procOutro = 40;
    c.dsProcedimento = "Reabrir período";
    c.silencioso = true;
    // No grant: refused, without the window message; registered with its window link.
    EXPECT_FALSE(run(c));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(rowsOf("SELECT CD_OUTR_PROCD, DS_OUTR_PROCD FROM GLB_PROCD_OUTR"), QStringLiteral("40|REABRIR PERÍODO"));
    EXPECT_EQ(rowsOf("SELECT CD_FRM, CD_OUTR_PROCD FROM GLB_PROCD_OUTR_GLB_FRMS"), QStringLiteral("5|40"));
    EXPECT_EQ(audit(), QStringLiteral("7|CTB_CONF=> REABRIR PERÍODO|NULL"));

    // A grant of another type does not count; asked for, the procedure dialog decides.
    exec("INSERT INTO GLB_GRP_USU_AUTR (CD_GRP, CD_PROCD, TP_PROCD) VALUES (20, 40, 2)");
    // A type-2 grant does not count. With -1 the procedure dialog is asked and decides; it
    // receives the description and window name as passed, and "-" for seller and percent because
    // no discount goes with it.
    c.pedeAutorizacao = -1;
    procedureAnswer = true;
    EXPECT_TRUE(run(c));
    EXPECT_EQ(procedureRequests, QStringList{QStringLiteral("7|40|Reabrir período|0|ctb_conf|-|-")});

    // The group's grant: passes; nothing is registered twice.
    exec("INSERT INTO GLB_GRP_USU_AUTR (CD_GRP, CD_PROCD, TP_PROCD) VALUES (20, 40, 1)");
    // No dialog now: the type-1 grant alone passes. Both counts stay at 1, so the procedure and
    // its window link are not written again.
    c.pedeAutorizacao = 0;
    EXPECT_TRUE(run(c));
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_PROCD_OUTR"), QStringLiteral("1"));
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_PROCD_OUTR_GLB_FRMS"), QStringLiteral("1"));

    // An empty description: audited, then refused with its message.
    c.dsProcedimento = "";
    boxes.clear();
    // An empty description shows its box even though silencioso is set.
    EXPECT_FALSE(run(c));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Informe a descrição do procedimento.")});
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(Permissions, BranchAccess)
{
    // User 3 is linked to branch 2 of company 1 and to branch 4 of company 9. In the cases, the
    // company 9 link does not open branch 4.
    exec("INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 2, 3)");
    exec("INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (9, 4, 3)");
    const struct {
        qint32 usuario, filial;
        qint16 filialAtual;
        bool expected;
        const char *message;
    } cases[] = {
        {3, 2, 1, true, ""},
        {3, 0, 2, true, ""},
        {3, 0, 4, false, "Usuário não autorizado a entrar na filial solicitada!"},
        {3, 4, 2, false, "Usuário não autorizado a efetuar lançamentos na filial solicitada!"},
        {5, 2, 2, false, "Usuário não autorizado a efetuar lançamentos na filial solicitada!"},
    };
    // Branch 0 stands for the working branch gCdFilial. With 2 it passes, and with 4 it is refused
    // with the "entrar" message. An explicit branch 4, or a user with no links, is refused with
    // the "lançamentos" message instead.
    for (const auto &c : cases) {
        boxes.clear();
        gCdFilial = c.filialAtual;
        EXPECT_EQ(VerificaAcessoFilial(c.usuario, c.filial), c.expected) << c.usuario << "/" << c.filial;
        EXPECT_EQ(boxes.texts().join(QLatin1Char('|')), QString::fromUtf8(c.message));
    }
}

TEST_P(Permissions, DiscountLookUps)
{
    // A seller with a null limit, like an unknown seller 99, reads as 0. Seller 11's 2.5 keeps its
    // fraction.
    exec("INSERT INTO FP_FUNC (CD_FUN, NM_FUN, PERC_DESC) VALUES (9, 'SEM LIMITE', NULL)");
    exec("INSERT INTO FP_FUNC (CD_FUN, NM_FUN, PERC_DESC) VALUES (11, 'FRACAO', 2.5)");
    EXPECT_DOUBLE_EQ(BuscaPercDescFuncionario(8), 10.0);
    EXPECT_DOUBLE_EQ(BuscaPercDescFuncionario(11), 2.5);
    EXPECT_DOUBLE_EQ(BuscaPercDescFuncionario(9), 0.0);
    EXPECT_DOUBLE_EQ(BuscaPercDescFuncionario(99), 0.0);
    EXPECT_EQ(BuscaTipoControleDesconto(), 0);
    gCdFilial = 1;
    qint32 filial = 0;
    // With branch 0 the working branch 1 is used and written back through the reference. gSQL
    // keeps the query built for company 1, branch 1, product 77. Branch 3 has no default row, so
    // the next call gives 0.
    EXPECT_DOUBLE_EQ(BuscaPercDescPadraoProduto(77, filial, 0.0, 0), 15.0);
    EXPECT_EQ(filial, 1) << "branch 0 is replaced by the working branch in the caller's variable";
    EXPECT_EQ(gSQL, QStringLiteral("Select PERC_DESC From  dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,1,77, 0,0)"));
    filial = 3;
    EXPECT_DOUBLE_EQ(BuscaPercDescPadraoProduto(77, filial, 0.0, 0), 0.0);
    // A non-negative value is printed after a space and a negative one without: 1.5 gives ", 1.5",
    // -2 gives ",-2", and 0 gives ", 0" as in the query above.
    EXPECT_EQ(expressaoDescPadraoProduto(5, 2, 1.5, 3), QStringLiteral(" dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,2,5, 1.5,3)"));
    EXPECT_EQ(expressaoDescPadraoProduto(5, 2, -2, 3), QStringLiteral(" dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (1,2,5,-2,3)"));
    EXPECT_TRUE(errorDialogs.isEmpty());
}

// Our authorisation dialog does not let the asking user authorise by a click: the authorising
// user must hold the total privilege or the procedure's grant.
TEST_P(Permissions, AuthorisingUserNeedsTheRight)
{
    exec("INSERT INTO GLB_GRP_USU_AUTR (CD_GRP, CD_PROCD, TP_PROCD) VALUES (20, 9, 1)");
    EXPECT_TRUE(usuarioPodeAutorizar(2, 9));   // total privilege
    EXPECT_TRUE(usuarioPodeAutorizar(3, 9));   // the discount grant
    // Group 20's grant is for procedure 9 only. User 4's group 30 has no grant, and user 0 belongs
    // to no group.
    EXPECT_FALSE(usuarioPodeAutorizar(3, 40));
    EXPECT_FALSE(usuarioPodeAutorizar(4, 9));
    EXPECT_FALSE(usuarioPodeAutorizar(0, 9));

    // Typing user 4 and clicking refuses with a box. User 3 then holds the grant for procedure 9
    // and authorises.
    AuthorisationDialog dialog(QStringLiteral("Autorização de procedimento"), QStringLiteral("Procedimento: 9"), 9);
    dialog.TXT_USUARIO->setText(QStringLiteral("4"));
    clickButton(dialog.CMD_AUTORIZAR);
    EXPECT_FALSE(dialog.autorizado());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Usuário não autorizado.")});
    dialog.TXT_USUARIO->setText(QStringLiteral("3"));
    clickButton(dialog.CMD_AUTORIZAR);
    EXPECT_TRUE(dialog.autorizado());
}

// The PostgreSQL test program includes this file with QUENDRAL_SUITE_TESTS_ON_POSTGRES defined.
#ifndef QUENDRAL_SUITE_TESTS_ON_POSTGRES
INSTANTIATE_TEST_SUITE_P(OnSqlite, Permissions, ::testing::Values(TestBackend::Sqlite), testBackendName);
#else
// The same tests run against PostgreSQL, and testBackendName names each instance after its
// backend.
INSTANTIATE_TEST_SUITE_P(OnPostgres, Permissions, ::testing::Values(TestBackend::Postgres), testBackendName);
#endif

} // namespace

// Date validation and the period-lock checks on a suite database: the plain date rules against
// the server's date, each lock at its boundary days, released and NULL export rows, the
// messages of the locks, failed lock queries, the fiscal control rows and the month end.
#include "common/date_literals.h"
#include "common/date_validation.h"
#include "suite_database_fixture.h"
#include "time_zone.h"

#include <functional>

namespace {

// Each test starts from the rows seeded in SetUp. The lock cases rely on those exact days and on
// company 1 being current, and the loops reset the current branch through gCdFilial.
class DateValidation : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        // Without a connection, or after a fatal setup failure, there is nothing to seed into.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Company 1 has head office branch 1, started 01/02/2026, and branch 2, which has no start
        // date; company 2 has a branch but no head office. In the export rows, 'N' is closed, 'S'
        // is released and NULL is neither. Branch 1's stock month 3/2026 is closed. There are
        // stock counts on 20/03 (status 1) and 18/03 (status 2), an inventory on 28/03, a
        // reconciliation lock on 08/03 and a due-date lock on 30/03.
        execAll({
            "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, FILIAL_MTZ, DT_INI_SISTEMA) VALUES (1, 1, 1, '2026-02-01')",
            "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, FILIAL_MTZ, DT_INI_SISTEMA) VALUES (1, 2, 0, NULL)",
            "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, FILIAL_MTZ, DT_INI_SISTEMA) VALUES (2, 5, 0, '2026-01-01')",
            "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, '2026-03-10', 'N')",
            "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, '2026-03-12', 'S')",
            "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, '2026-03-15', NULL)",
            "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 3, '2026-03-20', 'N')",
            "INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 1, '2026-03-10', 0, 'N')",
            "INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 1, '2026-03-12', 0, 'S')",
            "INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 1, '2026-03-15', 0, NULL)",
            "INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 1, '2026-03-25', 1, 'N')",
            "INSERT INTO PRC_FILIAL_EST_FECHA (CD_EMP, CD_FILIAL, ANO_FECHA, MES_FECHA) VALUES (1, 1, 2026, 3)",
            "INSERT INTO EST_PROD_BALAN (CD_BALAN, CD_EMP, CD_FILIAL, DT_CAD, STS_BALAN) VALUES (1, 1, 1, '2026-03-20', 1)",
            "INSERT INTO EST_PROD_BALAN (CD_BALAN, CD_EMP, CD_FILIAL, DT_CAD, STS_BALAN) VALUES (2, 1, 1, '2026-03-18', 2)",
            "INSERT INTO EST_PROD_INVENTARIO (DT_REF, CD_EMP, CD_FILIAL) VALUES ('2026-03-28', 1, 1)",
            "INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2026-03-08')",
            "INSERT INTO PG_CRED_VENCTO_BLQ (DT_VENCTO) VALUES ('2026-03-30')",
        });
    }
};

// Produces day-first text, the form the routines below take as input.
QString day(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// ---- the plain rules --------------------------------------------------------------------------

// The plain rules, in the process's time zone.
void checkPlainRulesAgainstTheServersDate(ScriptedMessageBoxes &boxes)
{
    // The rules compare against the server's day, so the relative dates come from it and not from
    // the local clock.
    const QDate today = dataServidor();
    ASSERT_TRUE(today.isValid());
    // These are derived from the server's day so that the cases hold whenever the test runs.
    const QString hoje = day(today), amanha = day(today.addDays(1)), ontem = day(today.addDays(-1));
    FlagsValidaData naoSuperior, naoInferior, deveSuperior, nenhuma;
    naoSuperior.naoSuperiorHoje = -1;
    naoInferior.naoInferiorHoje = -1;
    deveSuperior.deveSerSuperiorHoje = -1;
    // The flags of ValidaData only count when they are -1.
    FlagsValidaData umNaoConta;  // 1 is not -1: the rule is not asked for
    umNaoConta.naoSuperiorHoje = 1;
    // mensagemAntes seeds mensagem to show when ValidaData writes it. An invalid day only writes
    // its text into an empty mensagem, so "antes" survives, and a passing check leaves the text
    // unchanged. A blank end date means there is no period to order.
    const struct {
        const char *name;
        QString inicial, final_, mensagemAntes;
        FlagsValidaData flags;
        bool expected;
        QString mensagem;
    } cases[] = {
        {"ImpossibleDay", "31/02/2026", "", "", nenhuma, false, "Data inicial inválida!"},
        {"ImpossibleDayKeepsTheCallersMessage", "31/02/2026", "", "antes", nenhuma, false, "antes"},
        {"TwoDatesInOrderLeaveTheMessageAlone", "01/03/2026", "31/03/2026", "antes", nenhuma, true, "antes"},
        {"BlankEndDateIsNoPeriod", "01/03/2026", "   ", "", nenhuma, true, ""},
        {"EqualEndDatePasses", "01/03/2026", "01/03/2026", "", nenhuma, true, ""},
        {"EndDateOneDayEarlier", "01/03/2026", "28/02/2026", "", nenhuma, false, "Data inicial maior que a data final."},
        {"InvalidEndDate", "01/03/2026", "32/03/2026", "", nenhuma, false, "Data final inválida."},
        {"TodayIsNotLaterThanToday", hoje, "", "", naoSuperior, true, ""},
        {"TomorrowIsLaterThanToday", amanha, "", "", naoSuperior, false,
         "Data de lançamento não poderá ser superior a data atual."},
        {"OnlyMinusOneSetsARule", amanha, "", "", umNaoConta, true, ""},
        {"TodayIsNotEarlierThanToday", hoje, "", "", naoInferior, true, ""},
        {"YesterdayIsEarlierThanToday", ontem, "", "", naoInferior, false,
         "Data de lançamento não poderá ser inferior a data atual."},
        {"TodayIsNotLaterThanTodayAsRequired", hoje, "", "", deveSuperior, false,
         "Data de lançamento deverá ser superior a data atual."},
        {"TomorrowIsLaterAsRequired", amanha, "", "", deveSuperior, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString mensagem = c.mensagemAntes;
        // Branch 1 is passed, although none of these flags looks at a branch.
        EXPECT_EQ(ValidaData(1, c.inicial, c.final_, mensagem, c.flags), c.expected);
        EXPECT_EQ(mensagem, c.mensagem);
    }
    // The plain rules report only through mensagem, never through a box.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(DateValidation, PlainRulesAgainstTheServersDate)
{
    // boxes is the fixture's recorder of message box texts.
    checkPlainRulesAgainstTheServersDate(boxes);
}

// The typed date and the server's day are both wall-clock days: under a zone whose day starts
// hours away from UTC, today is still neither before nor after today.
TEST_P(DateValidation, PlainRulesUnderAZoneAwayFromUtc)
{
    const ScopedTimeZone zone(kZoneWithSkippedMidnight);
    checkPlainRulesAgainstTheServersDate(boxes);
}

// ---- the lock checks at their boundary days ---------------------------------------------------

struct LockCase {
    const char *name;
    // Each check wraps one routine call, so a single table can mix routines that take different
    // arguments.
    std::function<bool()> check;
    // The routine's answer; for VerificaDataAnteriorInicioFilial, true means the day lies before
    // the branch's start.
    bool locked;
    // Empty when no box is expected, which is how the silenced cases are told apart from the
    // others.
    QString boxes;  // texts joined by "|"
};

// The branch appears here padded to three digits.
const QString kContabil =
    QStringLiteral("Esta data está bloqueada pela contabilidade\r\nFilial.: 001\r\nNão é possível gerar/alterar movimentos para esta data");

TEST_P(DateValidation, LocksAtTheirBoundaryDays)
{
    // The stock cases capture atual by reference and set it inside each lambda, because
    // VerificaFechamentoEstoque writes the current branch back into it when given 0.
    qint32 atual = 0;
    // In the accounting lock, a last argument of 0 lets any 'N' row on or after the day lock it,
    // so 09/03 and 10/03 are locked and 11/03 is free. A non-zero last argument looks at the day
    // alone, where 'S' and NULL rows are free. A fourth argument of -1 shows no box, a non-empty
    // third argument replaces the message, branch 0 means the head office, and type 4 has its own
    // text.
    const LockCase cases[] = {
        // Accounting export lock: the last closed day and the next; released and NULL rows are free.
        {"AccountingClosedDay", [] { return VerificaBloqueioContabil(QDate(2026, 3, 10), 1, {}, 0, 0); }, true, kContabil},
        {"AccountingBeforeAClosedDay", [] { return VerificaBloqueioContabil(QDate(2026, 3, 9), 1, {}, -1, 0); }, true, ""},
        {"AccountingFirstOpenDay", [] { return VerificaBloqueioContabil(QDate(2026, 3, 11), 1, {}, 0, 0); }, false, ""},
        {"AccountingExactReleasedDay", [] { return VerificaBloqueioContabil(QDate(2026, 3, 12), 1, {}, 0, 1); }, false, ""},
        {"AccountingExactNullDay", [] { return VerificaBloqueioContabil(QDate(2026, 3, 15), 1, {}, 0, -1); }, false, ""},
        {"AccountingExactClosedDayOwnMessage",
         [] { return VerificaBloqueioContabil(QDate(2026, 3, 10), 1, QStringLiteral(" livre "), 0, 1); }, true, " livre "},
        {"AccountingHeadOfficeForBranchZero", [] { return VerificaBloqueioContabil(QDate(2026, 3, 10), 0, {}, 0, 0); }, true,
         kContabil},
        {"AccountingNoHeadOfficeLooksForBranchMinusOne",
         [] {
             // Company 2 has no head office, so branch 0 finds nothing to lock. gCdEmp is set back
             // to 1 before returning because the later cases use company 1.
             gCdEmp = 2;
             const bool locked = VerificaBloqueioContabil(QDate(2026, 1, 1), 0, {}, 0, 0);
             gCdEmp = 1;
             return locked;
         },
         false, ""},
        {"AccountingType4Message", [] { return VerificaBloqueioContabil(QDate(2026, 3, 20), 3, {}, 4, 0); }, true,
         "Data com bloqueio pela contabilidade.\r\nPara liberar, deverá efetuar desbloqueio, igual e superior a data selecionada."},
        // Fiscal export control rows (type 0); the type-1 row of 25/03 is not looked at.
        {"FiscalClosedDay", [] { return VerificaExportacaoFiscal(1, "10/03/2026", 0, 1, {}, 0); }, true,
         "Data de movimentação com exportação fiscal já realizada."},
        {"FiscalFirstOpenDay", [] { return VerificaExportacaoFiscal(1, "11/03/2026", 0, 1, {}, 0); }, false, ""},
        {"FiscalExactReleasedDay", [] { return VerificaExportacaoFiscal(1, "12/03/2026", 0, 1, {}, 1); }, false, ""},
        {"FiscalExactNullDay", [] { return VerificaExportacaoFiscal(1, "15/03/2026", 0, 1, {}, 1); }, false, ""},
        {"FiscalExactClosedDayFreeMessage",
         [] { return VerificaExportacaoFiscal(1, "10/03/2026", 0, 3, QStringLiteral("  texto livre  "), 1); }, true,
         "texto livre"},
        {"FiscalTipoMsgZeroIsSilent", [] { return VerificaExportacaoFiscal(1, "01/03/2026", 0, 0, {}, 0); }, true, ""},
        {"FiscalOtherTypeIsTheAccountingLock", [] { return VerificaExportacaoFiscal(1, "25/03/2026", 1, -1, {}, 0); }, false,
         ""},
        {"FiscalOtherTypeClosedDay", [] { return VerificaExportacaoFiscal(0, "10/03/2026", 1, 0, {}, 1); }, true, kContabil},
        // Stock month closing of the current branch.
        {"StockLastDayOfClosedMonth", [&atual] { atual = 0; return VerificaFechamentoEstoque("31/03/2026", 0, 0, atual); },
         true, "Data com fechamento de estoque já realizado."},
        {"StockFirstDayOfNextMonth", [&atual] { atual = 0; return VerificaFechamentoEstoque("01/04/2026", 0, 0, atual); },
         false, ""},
        {"StockClosedSilenced", [&atual] { atual = 1; return VerificaFechamentoEstoque("01/03/2026", -1, 0, atual); }, true,
         ""},
        {"StockOtherBranch", [&atual] { atual = 2; return VerificaFechamentoEstoque("01/03/2026", 0, 0, atual); }, false, ""},
        // Stock counts: on or after the day; with `posterior`, strictly after and status 2.
        {"CountOnTheDay", [] { return VerificaBalanco("20/03/2026", 0, 1, 0); }, true,
         "  Data de entrada da nota fiscal com balanço realizado posterior a ela.\r\nCancelamento não efetuado!"},
        {"CountTheDayAfter", [] { return VerificaBalanco("21/03/2026", 0, 0, 0); }, false, ""},
        {"LaterCountWithStatus2", [] { return VerificaBalanco("17/03/2026", -1, 0, -1); }, true, ""},
        {"LaterCountOnItsOwnDayIsNotLater", [] { return VerificaBalanco("18/03/2026", 0, 0, -1); }, false, ""},
        // Inventories, reconciliation and due-date locks: on or after the day.
        {"InventoryDay", [] { return VerificaInventario(1, "28/03/2026"); }, true, ""},
        {"InventoryDayAfter", [] { return VerificaInventario(1, "29/03/2026"); }, false, ""},
        {"InventoryOtherBranch", [] { return VerificaInventario(2, "01/03/2026"); }, false, ""},
        {"ReconciliationDay", [] { return VerificaBloqueioConciliacao("08/03/2026"); }, true, ""},
        {"ReconciliationDayAfter", [] { return VerificaBloqueioConciliacao("09/03/2026"); }, false, ""},
        {"DueDateDay", [] { return VerificaBloqueioVencimento("30/03/2026"); }, true,
         "Data de vencimento bloqueada para lançamento de títtulos.\r\nCaminho da tela:Contas a pagar>>Lançamentos>>"
         "Bloqueio de data de vencimento para lançamento."},
        {"DueDateDayAfter", [] { return VerificaBloqueioVencimento("31/03/2026"); }, false, ""},
        // The branch's start in the system: a day before it has no start date on or before it.
        {"BeforeTheBranchsStart", [] { return VerificaDataAnteriorInicioFilial(1, "31/01/2026"); }, true, ""},
        {"TheBranchsFirstDay", [] { return VerificaDataAnteriorInicioFilial(1, "01/02/2026"); }, false, ""},
    };
    // The box recorder and the current branch are reset for each case so that nothing leaks
    // between rows. The failed-query flag must stay false; otherwise a true answer could come from
    // a failed query and not from a lock.
    for (const LockCase &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        gCdFilial = 1;
        EXPECT_EQ(c.check(), c.locked);
        EXPECT_FALSE(dateCheckQueryFailed());
        EXPECT_EQ(boxes.texts().join(QLatin1Char('|')), c.boxes);
    }
    // No SQL failure dialog may appear anywhere in the table.
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(DateValidation, LockStatementsAndLookUps)
{
    // The literal is built with the current kind's layout, so the expected criteria match on
    // either back end.
    const QString literal = FormataDataSQL(QStringLiteral("12/03/2026"));
    // With an exact day, the fields read ISNULL(LIBERADO,'S'), so a NULL row reads as released;
    // this is why FiscalExactNullDay is free. In the table, message kind 0 shows nothing, 1 shows
    // the standard box and 3 shows the free text trimmed. Type 1 behaves as the accounting lock,
    // which is why 25/03 is free under it.
    VerificaExportacaoFiscal(1, "12/03/2026", 0, 0, {}, 1);
    EXPECT_EQ(gStrCampos, QStringLiteral("ISNULL(LIBERADO,'S') AS LIBERADO"));
    EXPECT_EQ(gStrCriterio, "CD_EMP =1 AND CD_FILIAL =1 AND DT_EXP =" + literal + " AND TP_EXP =0");
    VerificaExportacaoFiscal(1, "12/03/2026", 0, 0, {}, 0);
    // Without the exact day, the criterion takes every closed row from the day onward.
    EXPECT_EQ(gStrCriterio, "CD_EMP =1 AND CD_FILIAL =1 AND DT_EXP >=" + literal + " AND LIBERADO='N' AND TP_EXP =0");
    VerificaBloqueioContabil(QDate(2026, 3, 12), 0, {}, -1, 0);
    // Branch 0 appears in the accounting criterion as head office 1. Its spacing differs from the
    // fiscal criterion, so each one is compared exactly as written.
    EXPECT_EQ(gStrCriterio, "CD_EMP =1 AND CD_FILIAL = 1 AND DT_EXPORT >= " + literal + " AND LIBERADO = 'N'");
    qint32 filial = 0;
    gCdFilial = 2;
    // The branch goes in as 0 while the current branch is 2, and 12/03/2026 becomes ANO_FECHA 2026
    // and MES_FECHA 3.
    VerificaFechamentoEstoque("12/03/2026", -1, 0, filial);
    EXPECT_EQ(filial, 2) << "the current branch is written back";
    EXPECT_EQ(gStrCriterio, QStringLiteral(" PRC_FILIAL_EST_FECHA.CD_EMP=1 AND PRC_FILIAL_EST_FECHA.CD_FILIAL=2 AND "
                                           "PRC_FILIAL_EST_FECHA.ANO_FECHA=2026 AND PRC_FILIAL_EST_FECHA.MES_FECHA=3"));

    // Returns the head office of the current company: 1 for company 1, and -1 for company 2, which
    // has none.
    EXPECT_EQ(BuscaFilialMatriz(), 1);
    EXPECT_EQ(BuscaDataInicioSistema(1), QStringLiteral("01/02/2026"));
    // A NULL start date and an unknown branch both come back as an empty string.
    EXPECT_EQ(BuscaDataInicioSistema(2), QString());
    EXPECT_EQ(BuscaDataInicioSistema(9), QString());
    gCdEmp = 2;
    EXPECT_EQ(BuscaFilialMatriz(), -1);
}

// ValidaData runs each lock that its flags ask for, with its own message.
TEST_P(DateValidation, FlagsRunTheLocks)
{
    // Builds a default FlagsValidaData and lets each row set only the flags it tests.
    auto flags = [](auto set) {
        FlagsValidaData f;
        set(f);
        return f;
    };
    const struct {
        const char *name;
        // This is the branch passed to ValidaData. The StockClosing row passes 9 and still finds
        // branch 1's closing, so that check uses the current branch.
        qint16 filial;
        QString inicial, final_;
        // Here verificaInicioAtividades 1 counts as set. A dataExata of -1 behaves as a range
        // check and 1 looks at the day alone, so 09/03 is free only with 1.
        FlagsValidaData flags;
        bool expected;
        // The text ValidaData writes for a failing lock; silencioso hides boxes but not this text.
        QString mensagem;
        // The boxes shown during the call. The stock count box appears even with silencioso -1,
        // while the fiscal and reconciliation checks show none.
        QString boxes;
    } cases[] = {
        {"StockClosing", 9, "15/03/2026", "", flags([](auto &f) { f.verificaFechamento = -1; }), false,
         "Data com fechamento de estoque.", "Data com fechamento de estoque já realizado."},
        {"StockClosingSilenced", 1, "15/03/2026", "",
         flags([](auto &f) { f.verificaFechamento = -1; f.silencioso = -1; }), false, "Data com fechamento de estoque.", ""},
        {"FiscalExportShowsNoBox", 1, "01/03/2026", "", flags([](auto &f) { f.verificaExpFiscal = -1; }), false,
         "Data com exportação fiscal já realizada.", ""},
        {"FiscalExportExactMinusOneIsNotExact", 1, "09/03/2026", "",
         flags([](auto &f) { f.verificaExpFiscal = -1; f.dataExata = -1; }), false,
         "Data com exportação fiscal já realizada.", ""},
        {"FiscalExportExactOneLooksAtTheDayAlone", 1, "09/03/2026", "",
         flags([](auto &f) { f.verificaExpFiscal = -1; f.dataExata = 1; }), true, "", ""},
        {"FiscalExportExactOneOnAClosedDay", 1, "10/03/2026", "",
         flags([](auto &f) { f.verificaExpFiscal = -1; f.dataExata = 1; }), false, "Data com exportação fiscal já realizada.",
         ""},
        {"AccountingExportShowsItsBox", 1, "10/03/2026", "", flags([](auto &f) { f.verificaExpContabil = -1; }), false,
         "Data com exportação contábil já realizada.", kContabil},
        {"AccountingExportSilenced", 1, "10/03/2026", "",
         flags([](auto &f) { f.verificaExpContabil = -1; f.silencioso = -1; }), false,
         "Data com exportação contábil já realizada.", ""},
        {"StockCountIsNeverSilenced", 1, "19/03/2026", "",
         flags([](auto &f) { f.verificaBalanco = -1; f.silencioso = -1; }), false, "Data com balanço eletrônico.",
         "Data com balanço realizado posterior a ela.\r\nInforme data posterior ao balanço!"},
        {"Reconciliation", 1, "01/03/2026", "", flags([](auto &f) { f.verificaConciliacao = -1; }), false,
         "Data com fechamento de conciliação bancária.", ""},
        {"BeforeTheBranchsStart", 1, "31/01/2026", "", flags([](auto &f) { f.verificaInicioAtividades = 1; }), false,
         "Data de pesquisa inferior ao de inicio das atividades da filial,\r\n consulta não podera ser inferior a.: 01/02/2026",
         ""},
        {"BranchWithoutStartDatePassesWithAMessage", 2, "31/01/2020", "",
         flags([](auto &f) { f.verificaInicioAtividades = -1; }), true,
         "Data de inicio das atividades da filial nao informado.", ""},
        {"PayablesLookAtTheEndDate", 1, "01/01/2020", "30/03/2026", flags([](auto &f) { f.verificaContasPagar = -1; }), false,
         "Data com fechamento de contas a pagar.",
         "Data de vencimento bloqueada para lançamento de títtulos.\r\nCaminho da tela:Contas a pagar>>Lançamentos>>"
         "Bloqueio de data de vencimento para lançamento."},
        {"PayablesWithoutEndDate", 1, "31/03/2036", "", flags([](auto &f) { f.verificaContasPagar = -1; }), true, "", ""},
        {"Inventory", 1, "28/03/2026", "", flags([](auto &f) { f.verificaInventario = -1; }), false,
         "Data com fechamento de estoque realizado.", ""},
        {"EveryLockOnAFreeDay", 1, "29/04/2026", "29/04/2026", flags([](auto &f) {
             // Every lock runs on a day past all the seeded lock days and after the branch's
             // start, so all of them pass and the message stays empty.
             f.verificaFechamento = f.verificaExpContabil = f.verificaExpFiscal = f.verificaConciliacao = -1;
             f.verificaContasPagar = f.verificaBalanco = f.verificaInventario = -1;
             f.verificaInicioAtividades = 1;
         }),
         true, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        gCdFilial = 1;
        QString mensagem;
        // c.filial is passed while gCdFilial stays 1.
        EXPECT_EQ(ValidaData(c.filial, c.inicial, c.final_, mensagem, c.flags), c.expected);
        EXPECT_EQ(mensagem, c.mensagem);
        EXPECT_EQ(boxes.texts().join(QLatin1Char('|')), c.boxes);
    }
}

// A lock query that fails must not count the day as free: the check answers "locked" without
// its lock message, and ValidaData fails the date with the failure's message.
TEST_P(DateValidation, FailedLockQueryDoesNotFreeTheDay)
{
    // Columns renamed away make the lock queries fail (a dropped table could be found in another
    // schema of the search path).
    exec("ALTER TABLE CTB_CONTROLE_EXPORTACAO RENAME COLUMN LIBERADO TO LIBERADO_X");
    // Without the column the query fails. Although 01/05 has no closed row on or after it, the
    // answer is locked.
    EXPECT_TRUE(VerificaBloqueioContabil(QDate(2026, 5, 1), 1, {}, 0, 0));
    EXPECT_TRUE(dateCheckQueryFailed());
    EXPECT_TRUE(boxes.texts().isEmpty());
    // The failure shows as one error dialog and not as the lock's box.
    EXPECT_EQ(errorDialogs.size(), 1) << "the SQL routine showed the failure";

    FlagsValidaData contabil;
    contabil.verificaExpContabil = -1;
    QString mensagem;
    EXPECT_FALSE(ValidaData(1, "01/05/2026", "", mensagem, contabil));
    // The shared failure text replaces the lock's own message.
    EXPECT_EQ(mensagem, kMensagemFalhaVerificacao);

    // A failed head-office look-up does not turn into branch -1 (free).
    exec("ALTER TABLE CTB_CONTROLE_EXPORTACAO RENAME COLUMN LIBERADO_X TO LIBERADO");
    // Both columns are renamed, so the head-office and start-date look-ups fail while the export
    // table works again.
    exec("ALTER TABLE PRC_FILIAL RENAME COLUMN FILIAL_MTZ TO FILIAL_MTZ_X");
    exec("ALTER TABLE PRC_FILIAL RENAME COLUMN DT_INI_SISTEMA TO DT_INI_SISTEMA_X");
    // Branch 0 needs the head office. The failed look-up still answers locked and is not treated
    // like company 2's missing head office.
    EXPECT_TRUE(VerificaBloqueioContabil(QDate(2026, 5, 1), 0, {}, 0, 0));
    EXPECT_TRUE(dateCheckQueryFailed());

    // A failed start-date look-up is not "no start date".
    FlagsValidaData inicio;
    inicio.verificaInicioAtividades = -1;
    mensagem.clear();
    EXPECT_FALSE(ValidaData(1, "01/05/2026", "", mensagem, inicio));
    EXPECT_EQ(mensagem, kMensagemFalhaVerificacao);
    // A failed look-up counts as a day before the start, so the day is not let through.
    EXPECT_TRUE(VerificaDataAnteriorInicioFilial(1, "01/05/2026"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(DateValidation, LostConnectionDuringALockCheck)
{
    // The connection is cut before the check runs, so the reconciliation query cannot answer.
    dropLink();
    FlagsValidaData conciliacao;
    conciliacao.verificaConciliacao = -1;
    QString mensagem;
    EXPECT_FALSE(ValidaData(1, "01/05/2026", "", mensagem, conciliacao));
    EXPECT_EQ(mensagem, kMensagemFalhaVerificacao);
    // Only PostgreSQL needs useOwnSchema on the reopened gConexao before the next check.
    if (postgres())
        dbtest::useOwnSchema(*gConexao);
    // The connection was opened again: the next check answers from the database.
    mensagem.clear();
    // 01/05 lies after the 08/03 reconciliation lock, so it passes.
    EXPECT_TRUE(ValidaData(1, "01/05/2026", "", mensagem, conciliacao));
    EXPECT_FALSE(dateCheckQueryFailed());
}

TEST_P(DateValidation, FiscalControlRowReplacesTheDaysRows)
{
    // Adds a type-1 row for branch 1 and a row for branch 2, both on the day that is about to be
    // written.
    exec("INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 1, '2026-03-12', 1, 'S')");
    exec("INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 2, '2026-03-12', 0, 'S')");
    // After the call, branch 1 keeps a single type-0 'N' row with CD_USU 7; both its 'S' row and
    // its type-1 row of that day are gone. Branch 2's 'S' row is untouched.
    GravaControleExportacao(1, "12/03/2026", 0);
    EXPECT_EQ(rowsOf("SELECT CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, CD_USU, LIBERADO FROM CTB_EXP_CTR "
                     "WHERE DT_EXP = '2026-03-12' ORDER BY CD_FILIAL"),
              QStringLiteral("1|1|2026-03-12|0|7|N;1|2|2026-03-12|0|NULL|S"));
    // DT_CAD is stamped with the server's day.
    EXPECT_EQ(rowsOf("SELECT DT_CAD FROM CTB_EXP_CTR WHERE DT_EXP = '2026-03-12' AND CD_FILIAL = 1"),
              dataServidor().toString(QStringLiteral("yyyy-MM-dd")));
    // The last value bound in gArrValores is the quoted 'N'.
    EXPECT_EQ(gArrValores.last(), QStringLiteral("'N'"));
    // The exact-day fiscal check now finds the closed row.
    EXPECT_TRUE(VerificaExportacaoFiscal(1, "12/03/2026", 0, 0, {}, 1));
}

// The PostgreSQL test program includes this file with QUENDRAL_SUITE_TESTS_ON_POSTGRES defined.
#ifndef QUENDRAL_SUITE_TESTS_ON_POSTGRES
INSTANTIATE_TEST_SUITE_P(OnSqlite, DateValidation, ::testing::Values(TestBackend::Sqlite), testBackendName);
#else
// Each test program instantiates the fixture for one back end, and testBackendName names the
// instance.
INSTANTIATE_TEST_SUITE_P(OnPostgres, DateValidation, ::testing::Values(TestBackend::Postgres), testBackendName);
#endif

#ifndef QUENDRAL_SUITE_TESTS_ON_POSTGRES
// MonthEnd needs no database, so it is built only into the SQLite program.
TEST(MonthEnd, UltimoDiaMes)
{
    const struct {
        const char *mesAno, *expected;
    } cases[] = {{"02/2024", "29/02/2024"}, {"02/2026", "28/02/2026"}, {"12/2026", "31/12/2026"},
                 {"1/2026", "31/01/2026"},  {"15/01/2026", "14/02/2026"}, {"31/01/2026", "27/02/2026"}};
    // A month and year give that month's last day, which is 29 for February 2024. A full day-first
    // date gives the day before the same day one month later; 31/01 is first clamped to 28/02,
    // giving 27/02.
    for (const auto &c : cases)
        EXPECT_EQ(UltimoDiaMes(QString::fromUtf8(c.mesAno)), QString::fromUtf8(c.expected)) << c.mesAno;
}

#endif

} // namespace

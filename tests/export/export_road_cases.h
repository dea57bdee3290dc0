#pragma once
// The main road of the export window on a demo suite: a group and its branches, the month,
// "Gerar", the kinds found, "Pes&quisar" and the review grid with its day subtotals, totals and
// coloured credit rows. Included by the SQLite and the PostgreSQL test programs.
#include "export_window_fixture.h"

#include <QTest>

namespace exporttest {

const QString kPeriodCondition = QStringLiteral(" DT_MOV BETWEEN '2026-03-01' AND '2026-03-31' ");
const QList<qint32> kSouthBranches{1, 2, 3, 4, 5};

} // namespace exporttest

using namespace exporttest;

class ExportRoad : public ExportWindowOnDatabase {
protected:
    // Opens the window, chooses "GRUPO SUL" and the month, and generates.
    CTB_EXP_LANCTO_CONT *openAndGenerate()
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        clickButton(w->CMD_GERAR);
        return w;
    }

    qint64 rowsOfPeriod(const QList<qint32> &branches, const QString &extra = QString())
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE") + kPeriodCondition
                      + QStringLiteral(" AND CD_FILIAL_EXPORT IN (") + branchList(branches) + QStringLiteral(")")
                      + extra);
    }
};

TEST_P(ExportRoad, GenerationListsTheKindsStampsAndTimesTheRun)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(errors.isEmpty());

    // The kinds of the period, in the order of their texts, none ticked.
    Recordset kinds = gConexao->openRecordset(
        QStringLiteral("SELECT DISTINCT MOVIMENTO, CD_MOVIMENTO FROM CTB_EXP_MOV WHERE") + kPeriodCondition
        + QStringLiteral(" AND CD_FILIAL_EXPORT IN (1,2,3,4,5) ORDER BY MOVIMENTO"));
    ASSERT_GT(kinds.recordCount(), 3);
    QList<qint32> expected;
    for (int r = 0; r < kinds.recordCount(); ++r)
        expected << kinds.valueAt(r, 1).toInt();
    EXPECT_EQ(items(w->LstMovimento), expected);
    EXPECT_TRUE(ticked(w->LstMovimento).isEmpty());
    EXPECT_TRUE(w->CmdRealizarPesquisa->isEnabled());
    EXPECT_FALSE(w->CMDEXPORTAR->isEnabled());

    // Every row of the period and branches carries the program's name.
    const qint64 all = rowsOfPeriod(kSouthBranches);
    EXPECT_GT(all, 0);
    EXPECT_EQ(rowsOfPeriod(kSouthBranches, QStringLiteral(" AND NM_PROJETO = 'QUENDRAL'")), all);

    EXPECT_TRUE(w->LBL_TEMP->text().startsWith(QStringLiteral("Tempo do processo de geração: ")));
    EXPECT_TRUE(w->LBL_STATUS->text().isEmpty());
    EXPECT_EQ(w->mModoAcao, 6);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_FALSE(hourglassShown());
    EXPECT_FALSE(w->busy());
}

TEST_P(ExportRoad, SearchFillsTheGridWithDaySubtotalsExactTotalsAndCreditRows)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    w->ChkTodosMovimentos->setChecked(true);
    EXPECT_EQ(ticked(w->LstMovimento), items(w->LstMovimento));
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));

    const FlexGridModel &grid = w->reviewGrid();
    const int entries = entryRows(grid);
    EXPECT_EQ(entries, rowsOfPeriod(kSouthBranches, QStringLiteral(" AND VLR_LANC > 0")));
    ASSERT_TRUE(w->mRsMovimento);
    EXPECT_EQ(w->mRsMovimento->recordCount(), entries);
    EXPECT_TRUE(w->mRsMovimento->eof());

    // Each run of equal dates ends with its subtotal: the credit rows of the run; the last run
    // only when its amount is above zero.
    QString runDate;
    qint64 runCents = 0, credit = 0, debit = 0;
    bool runClosed = true;
    int subtotals = 0;
    for (int r = 1; r < grid.rows(); ++r) {
        if (!isEntry(grid, r)) {
            ++subtotals;
            EXPECT_EQ(grid.textMatrix(r, ReviewCol::Historico), QStringLiteral(" Valor total do dia: ") + runDate) << r;
            EXPECT_EQ(centsOf(grid.textMatrix(r, ReviewCol::Valor)), runCents) << r;
            EXPECT_TRUE(grid.textMatrix(r, ReviewCol::Transa).isEmpty());
            runCents = 0;
            runClosed = true;
            continue;
        }
        const QString date = grid.textMatrix(r, ReviewCol::DataMov);
        if (!runDate.isEmpty() && date != runDate) {
            EXPECT_TRUE(runClosed) << "no subtotal before row " << r;
        }
        runClosed = false;
        runDate = date;
        const qint64 cents = centsOf(grid.textMatrix(r, ReviewCol::Valor));
        const bool isCredit = grid.textMatrix(r, ReviewCol::Transa) == QLatin1String("C");
        if (isCredit) {
            credit += cents;
            runCents += cents;
        } else {
            debit += cents;
        }
        // Credit rows are painted, every cell; others are not.
        const QColor expected = isCredit ? QColor(255, 255, 192) : QColor(Qt::white);
        EXPECT_EQ(grid.backColor(r, 0), expected) << r;
        EXPECT_EQ(grid.backColor(r, ReviewCol::Count - 1), expected) << r;
    }
    EXPECT_GT(subtotals, 0);
    EXPECT_EQ(runCents, 0) << "the last run's credits have no subtotal";

    EXPECT_EQ(centsOf(w->LBL_TOTAL_CRED->text()), credit);
    EXPECT_EQ(centsOf(w->LBL_TOTAL_DEB->text()), debit);
    if (credit == debit)
        EXPECT_TRUE(w->LBL_DIF->text().isEmpty());
    else
        EXPECT_EQ(w->LBL_DIF->text().left(11), QStringLiteral("Diferença: "));
    EXPECT_EQ(w->lastTotals().totalCredito.units(), credit * 100);

    EXPECT_TRUE(w->CMD_IMPRIMIR->isEnabled());
    EXPECT_TRUE(w->CMDEXPORTAR->isEnabled());
    EXPECT_TRUE(w->CmdCopiar->isEnabled());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(hourglassShown());

    // What the writers read besides the grid: the search's period, group and selection.
    const ExportSearchSelection &last = w->lastSearch();
    EXPECT_TRUE(last.done);
    EXPECT_EQ(last.cdGrpEcon, 1);
    EXPECT_EQ(last.filiais, kSouthBranches);
    EXPECT_EQ(last.dataInicial, QStringLiteral("01/03/2026"));
    EXPECT_EQ(last.dataFinal, QStringLiteral("31/03/2026"));

    // A click on a subtotal row shows its caption in the status label.
    for (int r = 1; r < grid.rows(); ++r) {
        if (isEntry(grid, r))
            continue;
        clickGridCell(w->Flex_Mov_Geral, r);
        EXPECT_TRUE(w->LBL_STATUS->text().startsWith(QStringLiteral(" Valor total do dia: ")));
        break;
    }
}

TEST_P(ExportRoad, BranchInTwoGroupsIsNotDoubled)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    // Branch 5 belongs to "GRUPO SUL" and "GRUPO NORTE".
    chooseGroup(w, QStringLiteral("GRUPO NORTE"));
    EXPECT_EQ(ticked(w->LST_GRP_ECO).size(), 1);
    EXPECT_EQ(w->mCdGrpEcon, 2);
    tickBranches(w, {5});
    w->ChkTodosMovimentos->setChecked(true);
    clickButton(w->CmdRealizarPesquisa);
    const qint64 expected = rowsOfPeriod({5}, QStringLiteral(" AND VLR_LANC > 0"));
    ASSERT_GT(expected, 0);
    EXPECT_EQ(entryRows(w->reviewGrid()), expected);
    EXPECT_EQ(w->lastSearch().cdGrpEcon, 2);
}

TEST_P(ExportRoad, SalesKindAlsoSearchesTheCardKind)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    const QList<qint32> kinds = items(w->LstMovimento);
    ASSERT_TRUE(kinds.contains(2));
    ASSERT_TRUE(kinds.contains(4));
    clickListItem(w->LstMovimento, int(kinds.indexOf(2)), ListSpot::CheckBox);
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_TRUE(w->LstMovimento->selected(int(kinds.indexOf(4))));
    EXPECT_EQ(ticked(w->LstMovimento).size(), 2);
    QSet<QString> found;
    const FlexGridModel &grid = w->reviewGrid();
    for (int r = 1; r < grid.rows(); ++r)
        if (isEntry(grid, r))
            found.insert(grid.textMatrix(r, ReviewCol::CdMovimento));
    EXPECT_EQ(found, (QSet<QString>{QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(w->lastSearch().movimentos.size(), 2);
}

TEST_P(ExportRoad, EmptySearchAndMissingSelectionLeaveTheGridEmpty)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    w->ChkTodosMovimentos->setChecked(true);
    clickButton(w->CmdRealizarPesquisa);
    ASSERT_GT(entryRows(w->reviewGrid()), 0);

    // A period without movement.
    setPeriod(w, QStringLiteral("01/01/2020"), QStringLiteral("31/01/2020"));
    boxes.clear();
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro solicitado não localizado.")});
    EXPECT_EQ(w->reviewGrid().rows(), 2);
    EXPECT_TRUE(w->LBL_TOTAL_CRED->text().isEmpty());
    EXPECT_TRUE(w->LBL_TOTAL_DEB->text().isEmpty());
    EXPECT_TRUE(w->LBL_DIF->text().isEmpty());
    EXPECT_FALSE(w->CMDEXPORTAR->isEnabled());
    EXPECT_FALSE(w->CMD_IMPRIMIR->isEnabled());
    EXPECT_FALSE(w->CmdCopiar->isEnabled());
    ASSERT_TRUE(w->mRsMovimento);
    EXPECT_TRUE(w->isEnabled());

    // No branch ticked: the warning, nothing searched.
    tickBranches(w, {});
    boxes.clear();
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Informe no minimo uma filial.")});
    EXPECT_EQ(boxes.shown().value(0).icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(w->isEnabled());
}

TEST_P(ExportRoad, FailedGenerationIsReportedAndLeavesNoStaleKinds)
{
    CTB_EXP_LANCTO_CONT *w = openAndGenerate();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->LstMovimento->listCount(), 0);

    // The procedure fails: a table it writes is missing (on PostgreSQL the test's schema alone
    // is searched, so that no table of another schema stands in).
    const bool postgres = GetParam() == TestBackend::Postgres;
    if (postgres)
        gConexao->execute(QStringLiteral("SET search_path TO %1").arg(postgresSchema()));
    gConexao->execute(QStringLiteral("ALTER TABLE CTB_EXP_MOV_CENTRO_CUSTO RENAME TO CTB_EXP_MOV_CC_FORA"));
    boxes.clear();
    clickButton(w->CMD_GERAR);
    gConexao->execute(QStringLiteral("ALTER TABLE CTB_EXP_MOV_CC_FORA RENAME TO CTB_EXP_MOV_CENTRO_CUSTO"));
    if (postgres)
        gConexao->execute(QStringLiteral("SET search_path TO %1, public").arg(postgresSchema()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Critical);
    // The clerk reads the sentence; the provider's text is only under the details.
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Não foi possível gerar o movimento contábil."));
    EXPECT_TRUE(boxes.shown()[0].details.contains(QStringLiteral("CTB_EXP_MOV_CENTRO_CUSTO"), Qt::CaseInsensitive))
        << boxes.shown()[0].details.toStdString();
    EXPECT_EQ(w->LstMovimento->listCount(), 0);
    EXPECT_FALSE(w->CmdRealizarPesquisa->isEnabled());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(hourglassShown());
    EXPECT_TRUE(w->LBL_TEMP->text().startsWith(QStringLiteral("Tempo do processo de geração: ")));

    // An end date that is no date runs nothing and says so.
    setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/02/2026"));
    boxes.clear();
    clickButton(w->CMD_GERAR);
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().value(0).contains(QStringLiteral("Data final inválida.")));
    EXPECT_TRUE(w->isEnabled());

    // An invalid start date ends the generation at once, and says so.
    setPeriod(w, QStringLiteral("31/02/2026"), QStringLiteral("31/03/2026"));
    boxes.clear();
    clickButton(w->CMD_GERAR);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Data inicial inválida!")});

    // No branch ticked: the information box, nothing generated.
    setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    tickBranches(w, {});
    boxes.clear();
    clickButton(w->CMD_GERAR);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Informe uma filial.")});
    EXPECT_EQ(boxes.shown().value(0).icon, MessageBoxIcon::Information);
}

#pragma once
// The further layouts through the export road on the demo suite: the window searched, the layout
// key set through the road's seam, "Gerar arquivo de exportação" clicked. The files of the demo
// month under their names, the locks each layout writes, the lookups of the accounting code and of
// the group's head office. Included by the SQLite and the PostgreSQL test programs.
#include "export/export_dispatch.h"
#include "export/grid_cells.h"
#include "export/zembravel_writer.h"
#include "export_window_fixture.h"
#include "layouts/fixed_records_writer.h"
#include "layouts/layout_common.h"
#include "layouts/layouts.h"
#include "layouts/fortes_writer.h"
#include "layouts/mm_writer.h"
#include "layouts/pipe_writer.h"
#include "platform/system/paths.h"

#include <QFile>
#include <QLabel>
#include <QSet>

#include <functional>

namespace layoutroad {

const QString kPeriodFile = QStringLiteral("C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt");

class LayoutRoad : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        installLayoutWriters();
        if (!IsSkipped() && !HasFatalFailure() && GetParam() == TestBackend::Postgres)
            gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
    }

    void TearDown() override
    {
        setExportLayoutKeyOverride(QString());
        ExportWindowOnDatabase::TearDown();
    }

    // "GRUPO SUL", the branches given, March 2026, every kind found: generated and searched
    // (`afterGerar` changes the generated rows before the search).
    CTB_EXP_LANCTO_CONT *openAndSearch(const QList<qint32> &branches, const std::function<void()> &afterGerar = {})
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        tickBranches(w, branches);
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        clickButton(w->CMD_GERAR);
        if (afterGerar)
            afterGerar();
        w->ChkTodosMovimentos->setChecked(true);
        clickButton(w->CmdRealizarPesquisa);
        w->CHK_MSG->setChecked(true);
        w->CHK_CNT_REDUZIDA->setChecked(true);
        return w;
    }

    // Sets the key, clicks the button, answers the first question with Yes.
    void exportWithKey(CTB_EXP_LANCTO_CONT *w, const QString &key)
    {
        setExportLayoutKeyOverride(key);
        boxes.clear();
        boxes.answerNext(MessageBoxAnswer::Yes);
        clickButton(w->CMDEXPORTAR);
    }

    static QSet<qint64> gridBranches(const FlexGridModel &grid)
    {
        QSet<qint64> branches;
        for (int r = 1; r < grid.rows(); ++r)
            if (grid.cellByteLength(r, ReviewCol::Filial) > 0)
                branches.insert(cellInteger(grid.textMatrix(r, ReviewCol::Filial)));
        return branches;
    }
};

struct RoadCase {
    const char *key;
    const char *file;   // the name LBL_CAMINHO shows
    bool locks;         // locks the searched branches at the period's end
    bool releases;      // leaves the window without a search result
};

// Each key through the road: its file name in the label, a file of the demo month, its closing
// message, its locks; the recordset writers' release.
TEST_P(LayoutRoad, EachKeyWritesItsFileOfTheDemoMonth)
{
    const RoadCase cases[] = {
        {"Dominio", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt", false, false},
        {"Mult", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt", true, false},
        {"QUIVRA", "C:\\ExportacaoContabil\\Mov_010326.txt", true, false},
        {"Config", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt", true, false},
        {"MM", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt", false, false},
        {"FORTES", "C:\\ExportacaoContabil\\Movimento010326.ct", true, false},
        {"LayoutCordilheira", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt", true, false},
        {"RADAR", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt", true, true},
        {"EBS", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt", true, true},
    };
    for (const RoadCase &c : cases) {
        SCOPED_TRACE(c.key);
        CTB_EXP_LANCTO_CONT *w = openAndSearch({1, 2});
        ASSERT_NE(w, nullptr);
        w->TXT_EMPRESA->setText(QStringLiteral("12"));
        const QSet<qint64> searched = gridBranches(w->reviewGrid());
        ASSERT_FALSE(searched.isEmpty());
        gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT = '2026-03-31'"));
        QFile::remove(Paths::localPath(QString::fromLatin1(c.file)));

        exportWithKey(w, QString::fromLatin1(c.key));
        EXPECT_EQ(w->LBL_CAMINHO->text(), QString::fromLatin1(c.file));
        const QByteArray bytes = readFile(QString::fromLatin1(c.file));
        EXPECT_GT(bytes.count("\r\n"), 10) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_FALSE(bytes.contains("\n\n"));
        const QString closing = boxes.texts().isEmpty() ? QString() : boxes.texts().last();
        EXPECT_TRUE(closing.startsWith(QStringLiteral("Arquivo gerado com sucesso!"))
                    || closing == zembravelClosingMessage(true))
            << qPrintable(boxes.texts().join(QLatin1Char('|')));
        EXPECT_EQ(lockedAtEnd(), c.locks ? searched : QSet<qint64>());
        EXPECT_EQ(w->mRsMovimento == nullptr, c.releases);
        EXPECT_TRUE(errors.isEmpty());
        MDI_MENU::unload();
    }
}

// Dominio's transfers (group X), each entry with accounts of its own (debit 7xxxxxxx, credit
// 8xxxxxxx, xxxxxxx the entry's CD_LANC) and its two rows stored credit first or debit first:
// every credit line carries its own entry's debit account, and a second export of the same search
// writes the same bytes.
TEST_P(LayoutRoad, DominioTransfersPairEachCreditWithItsOwnEntrysDebit)
{
    const struct {
        const char *name;
        const char *storedOrder; // of an entry's rows, by TP_TRANSA
    } cases[] = {{"CreditFirst", "ASC"}, {"DebitFirst", "DESC"}};
    const QString own = QStringLiteral("CD_CNT_RED = CAST(80000000 + CD_LANC AS VARCHAR(20))");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CTB_EXP_LANCTO_CONT *w = openAndSearch({1, 2}, [&] {
            // Entries of one debit and one credit row of one movement kind other than 8.
            gConexao->execute(QStringLiteral(
                "UPDATE CTB_EXP_MOV SET TIPO_LANCTO = 'X', CD_CNT_RED = CAST(80000000 + CD_LANC AS VARCHAR(20)),"
                " CD_CNT_RED_DEBITO = CAST(70000000 + CD_LANC AS VARCHAR(20))"
                " WHERE CD_LANC % 7 = 0 AND CD_LANC IN (SELECT CD_LANC FROM CTB_EXP_MOV GROUP BY CD_LANC"
                " HAVING COUNT(*) = 2 AND SUM(CASE WHEN TP_TRANSA = 'D' THEN 1 ELSE 0 END) = 1"
                " AND MIN(CD_MOVIMENTO) = MAX(CD_MOVIMENTO) AND MIN(CD_MOVIMENTO) <> 8)"));
            gConexao->execute(QStringLiteral("CREATE TEMP TABLE DOMINIO_ORDEM AS SELECT * FROM CTB_EXP_MOV WHERE ") + own);
            gConexao->execute(QStringLiteral("DELETE FROM CTB_EXP_MOV WHERE ") + own);
            gConexao->execute(QStringLiteral("INSERT INTO CTB_EXP_MOV SELECT * FROM DOMINIO_ORDEM ORDER BY CD_LANC, TP_TRANSA ")
                              + QString::fromLatin1(c.storedOrder));
            gConexao->execute(QStringLiteral("DROP TABLE DOMINIO_ORDEM"));
        });
        ASSERT_NE(w, nullptr);
        QFile::remove(Paths::localPath(kPeriodFile));
        exportWithKey(w, QStringLiteral("Dominio"));
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("Arquivo gerado com sucesso!"));
        const QByteArray bytes = readFile(kPeriodFile);
        int paired = 0;
        QStringList wrong;
        for (const QByteArray &line : bytes.split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(';');
            if (fields.size() < 4 || fields[0] != "L" || fields[3].size() != 8 || !fields[3].startsWith('8'))
                continue;
            if (fields[2].toLongLong() == fields[3].toLongLong() - 10000000)
                ++paired;
            else
                wrong << QString::fromLatin1(line.trimmed());
        }
        EXPECT_GE(paired, 10);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << wrong.size() + paired << ": "
                                     << qPrintable(wrong.mid(0, 5).join(QLatin1Char('|')));

        QFile::remove(Paths::localPath(kPeriodFile));
        exportWithKey(w, QStringLiteral("Dominio"));
        EXPECT_TRUE(readFile(kPeriodFile) == bytes);
        EXPECT_TRUE(errors.isEmpty());
        MDI_MENU::unload();
    }
}

// The writers that read the review grid read the window's grid, which draws its rows from the
// search's result, as the texts it shows: the same file, and the same dates and branches recorded,
// as the same writer over those rows held as text.
TEST_P(LayoutRoad, GridWritersReadTheWindowsGridAsTheTextItShows)
{
    const struct {
        const char *key;
        void (*writer)(LayoutRun &);
        const char *file;
    } cases[] = {
        {"QUIVRA", ExportarLayoutQuivra, "C:\\ExportacaoContabil\\Mov_010326.txt"},
        {"MM", ExportarLayoutMM, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
        {"FORTES", ExportarLayoutFortes, "C:\\ExportacaoContabil\\Movimento010326.ct"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Some credit rows without their account.
        CTB_EXP_LANCTO_CONT *w = openAndSearch({1, 2, 3}, [] {
            gConexao->execute(QStringLiteral("UPDATE CTB_EXP_MOV SET CD_CNT = NULL WHERE TP_TRANSA = 'C' AND CD_LANC % 7 = 0"));
        });
        ASSERT_NE(w, nullptr);
        w->TXT_EMPRESA->setText(QStringLiteral("12"));
        const QString file = QString::fromLatin1(c.file);
        QFile::remove(Paths::localPath(file));
        exportWithKey(w, QString::fromLatin1(c.key));
        const QByteArray fromWindow = readFile(file);
        ASSERT_GT(fromWindow.count("\r\n"), 10) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        // The closing message, which says whether a row lacked its account.
        ASSERT_FALSE(boxes.texts().isEmpty());
        const QString closing = boxes.texts().last();

        const FlexGridModel &grid = w->reviewGrid();
        QList<ReviewRow> rows;
        for (int r = 1; r < grid.rows(); ++r) {
            ReviewRow row;
            for (int col = 0; col < ReviewCol::Count; ++col)
                row.cells << grid.textMatrix(r, col);
            rows << row;
        }
        // Rows of several days, branches and a row without its analytic account.
        const ReviewTableCells text(rows);
        QSet<QString> days;
        bool withoutAccount = false;
        for (const ReviewRow &row : rows) {
            days.insert(row.cells[ReviewCol::DataMov]);
            withoutAccount = withoutAccount || (!row.cells[ReviewCol::Filial].isEmpty() && row.cells[ReviewCol::ContaContabil].isEmpty());
        }
        EXPECT_GT(days.size(), 3);
        EXPECT_TRUE(withoutAccount);

        QStringList datas, filiais;
        LayoutRun run;
        run.caminho = file;
        run.grid = &text;
        run.contaReduzida = w->CHK_CNT_REDUZIDA->isChecked();
        run.semAvisoContaZerada = w->CHK_MSG->isChecked();
        run.empresaContabil = w->TXT_EMPRESA->text();
        run.dataInicial = QStringLiteral("01/03/2026");
        run.dataFinal = QStringLiteral("31/03/2026");
        run.totalCredito = w->LBL_TOTAL_CRED->text();
        run.datasExportadas = &datas;
        run.filiaisExportadas = &filiais;
        QFile::remove(Paths::localPath(file));
        boxes.clear();
        c.writer(run);
        EXPECT_TRUE(readFile(file) == fromWindow);
        EXPECT_EQ(boxes.texts(), QStringList{closing});
        EXPECT_EQ(datas, w->mDatasExportadas);
        EXPECT_EQ(filiais, w->mFiliaisExportadas);
        EXPECT_TRUE(errors.isEmpty());
        MDI_MENU::unload();
    }
}

// FORTES's company code must be a whole number of up to four digits: otherwise its message, the
// focus in TXT_EMPRESA and no writer.
TEST_P(LayoutRoad, FortesRefusesACompanyCodeItsHeaderCannotHold)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1});
    ASSERT_NE(w, nullptr);
    const QString file = QStringLiteral("C:\\ExportacaoContabil\\Movimento010326.ct");
    for (const char *code : {"ABC", "", "   ", "12345", "1.5"}) {
        w->TXT_EMPRESA->setText(QString::fromLatin1(code));
        exportWithKey(w, QStringLiteral("FORTES"));
        EXPECT_EQ(boxes.texts().last(), msgInformeEmpresa()) << code;
        EXPECT_FALSE(QFile::exists(Paths::localPath(file))) << code;
    }
    w->TXT_EMPRESA->setText(QStringLiteral(" 0012 "));
    exportWithKey(w, QStringLiteral("FORTES"));
    EXPECT_TRUE(readFile(file).startsWith("05AC        QUIVRA    0012"));
}

// After an EBS export the window holds no search: a second one says there is nothing to export,
// and the grid writers still work from the grid.
TEST_P(LayoutRoad, SecondExportAfterEbsFindsNoSearch)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1});
    ASSERT_NE(w, nullptr);
    exportWithKey(w, QStringLiteral("EBS"));
    exportWithKey(w, QStringLiteral("EBS"));
    EXPECT_EQ(boxes.texts().last(), msgSemDadosExportacao());
    exportWithKey(w, QStringLiteral("MM"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Arquivo gerado com sucesso!"));
}

// Without a key set the window writes the Zembravel file, as always.
TEST_P(LayoutRoad, WithoutAKeyTheZembravelFile)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1});
    ASSERT_NE(w, nullptr);
    exportWithKey(w, QString());
    EXPECT_EQ(w->LBL_CAMINHO->text(), QStringLiteral("C:\\ExportacaoContabil\\ZembravelGrupoSul010326.txt"));
    EXPECT_FALSE(readFile(w->LBL_CAMINHO->text()).isEmpty());
}

// The lookups of the recordset writers on this back end: a branch's accounting code (empty for a
// branch without), the head office's CNPJ of a group (empty for a group without head office).
TEST_P(LayoutRoad, AccountingCodeAndHeadOfficeLookups)
{
    BranchAccountingCode codes;
    EXPECT_EQ(codes.codeFor(1), QStringLiteral("1"));
    EXPECT_EQ(codes.codeFor(1), QStringLiteral("1"));
    EXPECT_EQ(codes.codeFor(6), QStringLiteral("6"));
    EXPECT_EQ(codes.codeFor(8), QString());
    EXPECT_EQ(ObterCnpjMatrizGrupo(1).value_or(QStringLiteral("?")), QStringLiteral("12345678000190"));
    EXPECT_EQ(ObterCnpjMatrizGrupo(3).value_or(QStringLiteral("?")), QStringLiteral("12345678000927"));
    EXPECT_EQ(ObterCnpjMatrizGrupo(5).value_or(QStringLiteral("?")), QString());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace layoutroad

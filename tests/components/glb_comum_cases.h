/*
 * Drives the generic registration window GLB_COMUM over the demo data of LookupDatabaseTest, as a
 * value-parameterised suite. Each test opens a window through GLB_COMUM::abre with a
 * comma-separated parameter string and works it through its slots or through real keys and clicks.
 * It then checks the grid, the boxes, modoAcao and table rows read with rows(). modoAcao is 1
 * while browsing, 2 for a new record and 4 with a stored record loaded. gCdEmp and gCdUsuario
 * choose company and user before a window opens, and MDI_MENU::unload closes the open windows
 * between openings.
 */
#pragma once
// The registration window GLB_COMUM on a demo suite: listing, record load, save, delete and
// their failure roads. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "glb_comum_fixture.h"
#include "components/glb_comum.h"

#include "common/message_boxes.h"
#include "platform/ui/flex_grid.h"
#include "user_input.h"
#include "window_system_input.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QFrame>
#include <QLabel>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QMdiSubWindow>
#include <QMdiArea>

namespace glbcomum {

// These are the parameter strings as abre receives them. The tests show the second item as the
// caption and the mask "####" padding numeric codes to four digits. The eighth item becomes
// TXT_DS's maxLength, a blank one giving 60 as in regioes, and "&&&&&&" gives a text code box.
inline QString bancos() { return QStringLiteral("banco,Cadastro de Bancos,o,BC_BANCO,CD_BANCO,####,DS_BANCO,60,0,1"); }
inline QString regioes()
{
    return QStringLiteral(
        "região fiscal,Regiões Fiscais,a,PRC_REGIAO_FISCAL,CD_REGIAO_FISCAL,####,DS_REGIAO_FISCAL,,1,true");
}
// manterCaixa appends an eleventh item, which the window exposes as parametros().mManterCaixa.
inline QString especialidades(bool manterCaixa = false)
{
    return QStringLiteral("especialidade,Especialidades,a,GLB_ESPECIALIDADES,CD_ESPECIALIDADE,&&&&&&,DS_ESPECIALIDADE,40,1,1")
           + (manterCaixa ? QStringLiteral(",1") : QString());
}
inline QString prateleiras()
{
    return QStringLiteral("prateleira,Prateleiras,a,EST_PROD_PRT,CD_PRT,####,DS_PRT,60,0,0");
}

class GlbComumOnDatabase : public LookupDatabaseTest {
protected:
    // EXPECT_NE records a failed open without stopping, so callers still ASSERT on the returned
    // pointer.
    GLB_COMUM *open(const QString &parametros)
    {
        GLB_COMUM *w = GLB_COMUM::abre(parametros);
        EXPECT_NE(w, nullptr);
        return w;
    }
    static QStringList gridRow(GLB_COMUM *w, int row)
    {
        // Reads every column of one grid row; row 0 is the header.
        const FlexGridModel &grid = *w->MSHFlexGridRegistros->grid();
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.textMatrix(row, c);
        return cells;
    }
    // Types a code into the code box and leaves it, as the user does.
    static void loadCode(GLB_COMUM *w, const QString &code)
    {
        // Libera_Frm comes before the text, then CarregaRegistro loads the matching row. An
        // unknown code leaves the window in mode 1, as RecordLoadReadsTheCompanysOwnRow shows.
        w->Libera_Frm();
        w->MSK_CD->setText(code);
        w->CarregaRegistro();
    }
    // A new record: the first action, the fields, the first action again (save).
    static void saveNew(GLB_COMUM *w, const QString &code, const QString &description)
    {
        // From mode 1 the first Acao_momento opens a new record (mode 2). The second, with the
        // fields filled, saves it and returns to mode 1.
        w->Acao_momento();
        w->MSK_CD->setText(code);
        w->TXT_DS->setText(description);
        w->Acao_momento();
    }
};

// Company 1 has three banks, listed in description order with codes padded to four digits. The
// empty code box shows the mask as 0000, and errors collects any error dialog.
TEST_P(GlbComumOnDatabase, ListsTheCompanysRowsPaddedByTheMask)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastro de Bancos"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Cadastro de Bancos"));
    EXPECT_EQ(w->modoAcao(), 1);
    EXPECT_FALSE(w->Frame1->isEnabled());
    const FlexGridModel &grid = *w->MSHFlexGridRegistros->grid();
    ASSERT_EQ(grid.rows(), 4) << "three rows of company 1 under the header";
    EXPECT_EQ(gridRow(w, 1), (QStringList{"0001", "BANCO DO BRASIL"}));
    EXPECT_EQ(gridRow(w, 2), (QStringList{"0104", "CAIXA ECONOMICA"}));
    EXPECT_EQ(gridRow(w, 3), (QStringList{"0033", "SANTANDER"}));
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("Código"));
    EXPECT_EQ(w->MSK_CD->text(), QStringLiteral("0000"));
    EXPECT_EQ(w->TXT_DS->maxLength(), 60);
    EXPECT_TRUE(errors.isEmpty());
}

// The grid has five columns, and the description header is padded with 112 blanks. Values the
// window has no text for are shown as empty cells.
TEST_P(GlbComumOnDatabase, FiscalRegionCellsLeaveUnknownValuesEmpty)
{
    GLB_COMUM *w = open(regioes());
    ASSERT_NE(w, nullptr);
    const FlexGridModel &grid = *w->MSHFlexGridRegistros->grid();
    ASSERT_EQ(grid.cols(), 5);
    EXPECT_EQ(grid.textMatrix(0, 2), QStringLiteral("Regime Tributário"));
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("Descrição") + QString(112, QLatin1Char(' ')));
    EXPECT_EQ(gridRow(w, 1), (QStringList{"0003", "CENTRO-OESTE", "Não definido", "", "Não"}));
    EXPECT_EQ(gridRow(w, 2), (QStringList{"0002", "NORTE", "", "Sim", ""}));
    EXPECT_EQ(gridRow(w, 3), (QStringList{"0001", "SUL", "Simples Nacional", "Não", "Sim"}));
    EXPECT_EQ(w->TXT_DS->maxLength(), 60) << "a blank length item means 60";
    EXPECT_FALSE(w->CBO_TP_FORN->isHidden());
    EXPECT_FALSE(w->CBO_STS->isHidden());
    EXPECT_EQ(w->CBO_TP_FORN->count(), 5);
}

// With no rows the grid still keeps the header and one empty row, so rows() is 2.
TEST_P(GlbComumOnDatabase, AnEmptyTableLeavesTheHeaderAndOneEmptyRow)
{
    gConexao->execute(QStringLiteral("DELETE FROM EST_PROD_GVT"));
    GLB_COMUM *w = open(QStringLiteral("gaveta,Gavetas,a,EST_PROD_GVT,CD_GVT,####,DS_GVT,30,0,0"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MSHFlexGridRegistros->grid()->rows(), 2);
    EXPECT_EQ(w->TXT_DS->maxLength(), 30);
}

TEST_P(GlbComumOnDatabase, RecordLoadReadsTheCompanysOwnRow)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->txtQtdNfImpressaoBoleto->isHidden()) << "the setting is on in company 1";
    loadCode(w, QStringLiteral("1"));
    EXPECT_EQ(w->MSK_CD->text(), QStringLiteral("0001"));
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("BANCO DO BRASIL"));
    EXPECT_EQ(w->modoAcao(), 4);
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_FALSE(w->txtQtdNfImpressaoBoleto->text().isEmpty());

    // The same code in company 2 is that company's bank; the quantity box stays hidden and empty.
    MDI_MENU::unload();
    // The window is closed and the company changed before reopening, so the new window reads
    // company 2's setting and rows.
    gCdEmp = 2;
    w = open(bancos());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->txtQtdNfImpressaoBoleto->isHidden());
    loadCode(w, QStringLiteral("0001"));
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("BANCO DA EMPRESA DOIS"));
    EXPECT_TRUE(w->txtQtdNfImpressaoBoleto->text().isEmpty());

    // A code no row has changes nothing.
    w->Limpar();
    // Code 77 matches no row, so the window stays in mode 1 with an empty description.
    loadCode(w, QStringLiteral("77"));
    EXPECT_EQ(w->modoAcao(), 1);
    EXPECT_TRUE(w->TXT_DS->text().isEmpty());
}

// Code 0 and the unknown 50 are both replaced by the highest code plus one: 105 after 104, then
// 106. Descriptions are stored upper-case, and on an emptied table the first code is 1.
TEST_P(GlbComumOnDatabase, NumericCodeZeroOrUnknownTakesTheHighestPlusOne)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    saveNew(w, QStringLiteral("0"), QStringLiteral("Banco Novo"));
    EXPECT_EQ(rows("SELECT CD_EMP, DS_BANCO FROM BC_BANCO WHERE CD_BANCO = 105"), QStringLiteral("1|BANCO NOVO"));
    EXPECT_EQ(w->modoAcao(), 1);
    saveNew(w, QStringLiteral("50"), QStringLiteral("Outro Banco"));
    EXPECT_EQ(rows("SELECT DS_BANCO FROM BC_BANCO WHERE CD_BANCO IN (50, 106)"), QStringLiteral("OUTRO BANCO"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM BC_BANCO WHERE CD_BANCO = 50"), QStringLiteral("0"));
    EXPECT_TRUE(errors.isEmpty());

    gConexao->execute(QStringLiteral("DELETE FROM EST_PROD_GVT"));
    MDI_MENU::unload();
    w = open(QStringLiteral("gaveta,Gavetas,a,EST_PROD_GVT,CD_GVT,####,DS_GVT,30,0,0"));
    ASSERT_NE(w, nullptr);
    saveNew(w, QStringLiteral("0"), QStringLiteral("primeira"));
    EXPECT_EQ(rows("SELECT CD_EMP, CD_GVT, DS_GVT FROM EST_PROD_GVT"), QStringLiteral("1|1|PRIMEIRA"));
}

// Saving a loaded record updates its row in place: combo index 1 is stored as STS_BANCO 1 and the
// quantity as 3. The table still holds four rows across both companies.
TEST_P(GlbComumOnDatabase, UpdatingAStoredRowWritesItsExtraFields)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("33"));
    w->TXT_DS->setText(QStringLiteral("Santander S/A"));
    w->CboStsBanco->setCurrentIndex(1);
    w->txtQtdNfImpressaoBoleto->setText(QStringLiteral("3"));
    w->Acao_momento();
    EXPECT_EQ(rows("SELECT DS_BANCO, STS_BANCO, QTD_NF_IMPRESSAO_BOLETO FROM BC_BANCO WHERE CD_EMP = 1 AND CD_BANCO = 33"),
              QStringLiteral("SANTANDER S/A|1|3"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM BC_BANCO"), QStringLiteral("4"));
    EXPECT_EQ(w->modoAcao(), 1);
}

// A negative quantity is stored as 0. With company 1's setting on, a message says so; in company 2
// the box is hidden and only the save question appears.
TEST_P(GlbComumOnDatabase, ANegativeQuantityBecomesZero)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("1"));
    w->txtQtdNfImpressaoBoleto->setText(QStringLiteral("-5"));
    boxes.clear();
    w->Acao_momento();
    EXPECT_TRUE(boxes.texts().contains(
        QStringLiteral("Por padrão a quantidade minima de notas fiscais a serem impressas no boleto é de 0(zero).")));
    EXPECT_EQ(rows("SELECT QTD_NF_IMPRESSAO_BOLETO FROM BC_BANCO WHERE CD_EMP = 1 AND CD_BANCO = 1"), QStringLiteral("0"));

    // Without the setting: no message, the hidden box writes 0.
    MDI_MENU::unload();
    gCdEmp = 2;
    w = open(bancos());
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("1"));
    w->txtQtdNfImpressaoBoleto->setText(QStringLiteral("-1"));
    boxes.clear();
    w->Acao_momento();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Deseja salvar o registro atual?")});
    EXPECT_EQ(rows("SELECT QTD_NF_IMPRESSAO_BOLETO FROM BC_BANCO WHERE CD_EMP = 2 AND CD_BANCO = 1"), QStringLiteral("0"));
}

// The "&&&&&&" mask makes codes text: "007", "12" and "7" are separate rows, sorted as text. "7a"
// is stored as "7A" without touching "7".
TEST_P(GlbComumOnDatabase, TextCodesAreSavedAsTyped)
{
    GLB_COMUM *w = open(especialidades());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->MSK_CD->isEnabledTo(w->Frame1)) << "a text code box is enabled";
    loadCode(w, QStringLiteral("007"));
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("CARDIOLOGIA"));
    EXPECT_EQ(w->txtSiglaEspecialidade->text(), QStringLiteral("CARD"));
    w->TXT_DS->setText(QStringLiteral("CARDIOLOGIA CLINICA"));
    w->Acao_momento();
    EXPECT_EQ(rows("SELECT CD_ESPECIALIDADE, DS_ESPECIALIDADE FROM GLB_ESPECIALIDADES ORDER BY CD_ESPECIALIDADE"),
              QStringLiteral("007|CARDIOLOGIA CLINICA;12|PEDIATRIA;7|CLINICA GERAL"));

    // 7A is a code of its own: a new row, "7" untouched.
    saveNew(w, QStringLiteral("7a"), QStringLiteral("ALERGIA"));
    EXPECT_EQ(rows("SELECT CD_ESPECIALIDADE, DS_ESPECIALIDADE FROM GLB_ESPECIALIDADES ORDER BY CD_ESPECIALIDADE"),
              QStringLiteral("007|CARDIOLOGIA CLINICA;12|PEDIATRIA;7|CLINICA GERAL;7A|ALERGIA"));
    EXPECT_TRUE(errors.isEmpty());
}

// A text code with no number ("000", "ABC") is refused with a message, the window stays in mode 2
// and Limpar resets it between rounds. An empty name is refused too, and no row is inserted.
TEST_P(GlbComumOnDatabase, ATextCodeWithoutANumberIsRefused)
{
    GLB_COMUM *w = open(especialidades());
    ASSERT_NE(w, nullptr);
    for (const QString &code : {QStringLiteral("000"), QStringLiteral("ABC")}) {
        boxes.clear();
        saveNew(w, code, QStringLiteral("QUALQUER"));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Código da especialidade inválida")});
        EXPECT_EQ(w->modoAcao(), 2);
        w->Limpar();
    }
    boxes.clear();
    saveNew(w, QStringLiteral("55"), QString());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nome da especialidade inválida")});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM GLB_ESPECIALIDADES"), QStringLiteral("3"));
}

// setText bypasses the key filter, so the save alone decides case. Without the keep-case item the
// texts are stored upper-case, with it as typed; the apostrophe is kept either way.
TEST_P(GlbComumOnDatabase, CaseAndApostrophesFollowTheKeepCaseItem)
{
    struct Case {
        bool keep;
        QString code;
        QString stored;
    };
    for (const Case &c : {Case{false, QStringLiteral("30"), QStringLiteral("D'AGUA CLARA|DA")},
                          Case{true, QStringLiteral("31"), QStringLiteral("d'agua clara|da")}}) {
        MDI_MENU::unload();
        GLB_COMUM *w = open(especialidades(c.keep));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parametros().mManterCaixa, c.keep);
        w->Acao_momento();
        w->MSK_CD->setText(c.code);
        w->TXT_DS->setText(QStringLiteral("d'agua clara"));
        w->txtSiglaEspecialidade->setText(QStringLiteral("da"));
        w->Acao_momento();
        EXPECT_EQ(rows(QStringLiteral("SELECT DS_ESPECIALIDADE, SIGLA FROM GLB_ESPECIALIDADES WHERE CD_ESPECIALIDADE = '%1'")
                           .arg(c.code)),
                  c.stored);
    }
}

// An update keeps DT_CAD and sets DT_ULT_ALT to today. An insert sets DT_CAD to today and leaves
// DT_ULT_ALT NULL, with today taken as the test machine's date in yyyy-MM-dd.
TEST_P(GlbComumOnDatabase, SpecialitiesAreStampedWithTheServerDate)
{
    GLB_COMUM *w = open(especialidades());
    ASSERT_NE(w, nullptr);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString cadastro = rows("SELECT DT_CAD FROM GLB_ESPECIALIDADES WHERE CD_ESPECIALIDADE = '12'");
    loadCode(w, QStringLiteral("12"));
    EXPECT_TRUE(w->txtSiglaEspecialidade->text().isEmpty());
    w->txtSiglaEspecialidade->setText(QStringLiteral("PED"));
    w->Acao_momento();
    EXPECT_EQ(rows("SELECT SIGLA, DT_CAD, DT_ULT_ALT FROM GLB_ESPECIALIDADES WHERE CD_ESPECIALIDADE = '12'"),
              QStringLiteral("PED|%1|%2").arg(cadastro, today));
    saveNew(w, QStringLiteral("40"), QStringLiteral("ORTOPEDIA"));
    EXPECT_EQ(rows("SELECT DT_CAD, DT_ULT_ALT FROM GLB_ESPECIALIDADES WHERE CD_ESPECIALIDADE = '40'"),
              QStringLiteral("%1|NULL").arg(today));
}

// Code 0 becomes 3 here, and the insert also writes CD_USU, DT_CAD and FLAG_PRECO_GRATUITO 0.
TEST_P(GlbComumOnDatabase, APriceClassIsInsertedWithItsStamps)
{
    GLB_COMUM *w = open(QStringLiteral("classe,Classes,a,EST_PROD_PRECO_DESC_CLAS_CLIENTE,CD_CLAS_CLIENTE,####,"
                                       "DS_CLAS_CLIENTE,60,1,0"));
    ASSERT_NE(w, nullptr);
    saveNew(w, QStringLiteral("0"), QStringLiteral("CONVENIO"));
    EXPECT_EQ(rows("SELECT CD_CLAS_CLIENTE, DS_CLAS_CLIENTE, CD_USU, DT_CAD, FLAG_PRECO_GRATUITO FROM "
                   "EST_PROD_PRECO_DESC_CLAS_CLIENTE WHERE CD_CLAS_CLIENTE = 3"),
              QStringLiteral("3|CONVENIO|1|%1|0").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST_P(GlbComumOnDatabase, ARowInUseIsNotDeleted)
{
    GLB_COMUM *w = open(prateleiras());
    ASSERT_NE(w, nullptr);
    // Shelf 3 is used only by a replenishment group of company 1.
    loadCode(w, QStringLiteral("3"));
    // For shelf 3 the confirmation is followed by the refusal. The row stays, the window returns
    // to mode 1 and no transaction is left open.
    boxes.clear();
    w->Excluir();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Confirma exclusão da prateleira?"),
                                          QStringLiteral("Não foi possivel excluir o registro. Registro em uso, para "
                                                         "prosseguir com a excluisão, revise os produtos vinculados.")}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM EST_PROD_PRT WHERE CD_EMP = 1 AND CD_PRT = 3"), QStringLiteral("1"));
    EXPECT_EQ(w->modoAcao(), 1);
    EXPECT_FALSE(gConexao->inTransaction());

    // Shelf 4 is used only by a product of company 2: deleted in company 1, kept in company 2.
    loadCode(w, QStringLiteral("4"));
    w->Excluir();
    // Only company 2's row for shelf 4 remains, so the in-use check counts only the current
    // company's products.
    EXPECT_EQ(rows("SELECT CD_EMP FROM EST_PROD_PRT WHERE CD_PRT = 4"), QStringLiteral("2"));
    EXPECT_EQ(w->modoAcao(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

// Answering No to the save question keeps the edit on screen in mode 4. No to the delete question
// clears the window back to mode 1, and the row is untouched.
TEST_P(GlbComumOnDatabase, DecliningTheQuestionsKeepsOrClears)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("33"));
    w->TXT_DS->setText(QStringLiteral("ALTERADO"));
    boxes.answerNext(MessageBoxAnswer::No);
    w->Acao_momento();
    EXPECT_EQ(w->modoAcao(), 4);
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("ALTERADO"));
    boxes.answerNext(MessageBoxAnswer::No);
    w->Excluir();
    EXPECT_EQ(w->modoAcao(), 1);
    EXPECT_TRUE(w->TXT_DS->text().isEmpty());
    EXPECT_EQ(rows("SELECT DS_BANCO FROM BC_BANCO WHERE CD_EMP = 1 AND CD_BANCO = 33"), QStringLiteral("SANTANDER"));
}

// Dropping STS_BANCO makes the update fail. One error dialog appears, the transaction is rolled
// back, the stored description is unchanged and the edited text stays on screen.
TEST_P(GlbComumOnDatabase, AFailingStatementIsRolledBackThroughTheErrorDialog)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("33"));
    w->TXT_DS->setText(QStringLiteral("NAO GRAVA"));
    gConexao->execute(QStringLiteral("ALTER TABLE BC_BANCO DROP COLUMN STS_BANCO"));
    w->Acao_momento();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(rows("SELECT DS_BANCO FROM BC_BANCO WHERE CD_EMP = 1 AND CD_BANCO = 33"), QStringLiteral("SANTANDER"));
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("NAO GRAVA")) << "cancel leaves the window as it was";

    // A delete whose statement fails: the dialog, nothing deleted, the record still shown.
    errors.clear();
    MDI_MENU::unload();
    // A second window on PG_TP_FORN: renaming the table after the load makes the delete fail, and
    // all six rows survive under the new name.
    w = open(QStringLiteral("tipo de fornecedor,Tipos,o,PG_TP_FORN,CD_TP_FORN,####,DS_TP,60,0,1"));
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("3"));
    EXPECT_EQ(w->CBO_TP_FORN->currentText(), QStringLiteral("2 - Energia"));
    gConexao->execute(QStringLiteral("ALTER TABLE PG_TP_FORN RENAME TO PG_TP_FORN_GUARDADO"));
    w->Excluir();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM PG_TP_FORN_GUARDADO"), QStringLiteral("6"));
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("ENERGIA ELETRICA"));
    EXPECT_EQ(w->modoAcao(), 4);
}

TEST_P(GlbComumOnDatabase, AReadThatFailsStopsTheOperation)
{
    // The in-use check cannot read its product table: nothing is deleted.
    GLB_COMUM *w = open(prateleiras());
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("4"));
    // Dropping the group table makes the in-use read fail. The operation stops with "Transação não
    // efetuada.", keeps the row and leaves no transaction open.
    gConexao->execute(QStringLiteral("DROP TABLE EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL"));
    boxes.clear();
    w->Excluir();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Transação não efetuada.")));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM EST_PROD_PRT WHERE CD_EMP = 1 AND CD_PRT = 4"), QStringLiteral("1"));
    EXPECT_EQ(w->modoAcao(), 4) << "the record stays on screen";
    EXPECT_FALSE(gConexao->inTransaction());
}

TEST_P(GlbComumOnDatabase, ASaveWhoseLookUpFailedInsertsNothing)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    loadCode(w, QStringLiteral("33"));
    w->TXT_DS->setText(QStringLiteral("SANTANDER NOVO"));
    // The save's look-up reads every column: one column that cannot be read makes it fail, while
    // the listing, the record load and an insert still work.
    QString table = QStringLiteral("BC_BANCO");
    if (postgres()) {
        // PostgreSQL: a TRAVA column is added, and table-wide SELECT is replaced by SELECT on the
        // five other columns, so only a read of every column is refused.
        gConexao->execute(QStringLiteral("ALTER TABLE BC_BANCO ADD COLUMN TRAVA INTEGER"));
        gConexao->execute(QStringLiteral("REVOKE SELECT ON BC_BANCO FROM CURRENT_USER"));
        gConexao->execute(QStringLiteral("GRANT SELECT (CD_EMP, CD_BANCO, DS_BANCO, STS_BANCO, QTD_NF_IMPRESSAO_BOLETO) "
                                         "ON BC_BANCO TO CURRENT_USER"));
    } else {
        // SQLite: the data moves to BC_BANCO_DADOS, and BC_BANCO becomes a view whose TRAVA is ABS
        // of -9223372036854775807 - 1, the smallest 64-bit integer, since CD_BANCO cancels out.
        // SQLite's abs raises an integer overflow on that value, so any read including TRAVA
        // fails.
        table = QStringLiteral("BC_BANCO_DADOS");
        gConexao->execute(QStringLiteral("ALTER TABLE BC_BANCO RENAME TO BC_BANCO_DADOS"));
        gConexao->execute(QStringLiteral("CREATE VIEW BC_BANCO AS SELECT D.*, ABS(-9223372036854775807 - 1 + D.CD_BANCO - "
                                         "D.CD_BANCO) AS TRAVA FROM BC_BANCO_DADOS D"));
        // The trigger's body holds a ";": it goes to the driver whole.
        QSqlQuery trigger(gConexao->database());
        // The view takes inserts through an INSTEAD OF trigger that copies the five columns into
        // BC_BANCO_DADOS.
        ASSERT_TRUE(trigger.exec(QStringLiteral(
            "CREATE TRIGGER BC_BANCO_INCLUI INSTEAD OF INSERT ON BC_BANCO BEGIN INSERT INTO BC_BANCO_DADOS (CD_EMP, "
            "CD_BANCO, DS_BANCO, STS_BANCO, QTD_NF_IMPRESSAO_BOLETO) VALUES (NEW.CD_EMP, NEW.CD_BANCO, NEW.DS_BANCO, "
            "NEW.STS_BANCO, NEW.QTD_NF_IMPRESSAO_BOLETO); END")));
    }
    boxes.clear();
    w->Acao_momento();
    // Table-wide SELECT is granted back on PostgreSQL right after the save, so the checks below
    // can read the table.
    if (postgres())
        gConexao->execute(QStringLiteral("GRANT SELECT ON BC_BANCO TO CURRENT_USER"));
    EXPECT_EQ(errors.size(), 1) << "the look-up's error";
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Gravação de registro não concluída!")));
    // Company 1 still has exactly codes 1, 33 and 104, so the failed look-up did not fall through
    // to an insert under a new code.
    EXPECT_EQ(rows(QStringLiteral("SELECT CD_BANCO, DS_BANCO FROM %1 WHERE CD_EMP = 1 ORDER BY CD_BANCO").arg(table)),
              QStringLiteral("1|BANCO DO BRASIL;33|SANTANDER;104|CAIXA ECONOMICA"))
        << "no second row under a new code";
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(w->modoAcao(), 1);
}

TEST_P(GlbComumOnDatabase, ClosingAnUnsavedRecordAsks)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    // The QPointer turns null once the window is deleted. Deferred deletes are delivered at once,
    // so a close is visible before the check.
    QPointer<GLB_COMUM> guard(w);
    w->Acao_momento();
    ASSERT_EQ(w->modoAcao(), 2);
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::No);
    // In mode 2, closing asks first; No keeps the window open and in mode 2.
    w->Fechar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(guard);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro não foi Salvo Deseja Realmente Sair?")});
    EXPECT_EQ(w->modoAcao(), 2);

    // After Limpar nothing is unsaved, so Fechar asks nothing and the window is deleted.
    w->Limpar();
    boxes.clear();
    w->Fechar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_FALSE(guard);
}

TEST_P(GlbComumOnDatabase, AUserWithoutTheRightCannotOpenIt)
{
    // User 2 lacks the right, so abre returns null. The form is still registered in GLB_FRMS under
    // a name built from the table, GLB_COMUM_BC_BANCO.
    gCdUsuario = 2;
    GLB_COMUM *w = GLB_COMUM::abre(bancos());
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(rows("SELECT NM_FRM FROM GLB_FRMS WHERE NM_FRM = 'GLB_COMUM_BC_BANCO'"),
              QStringLiteral("GLB_COMUM_BC_BANCO"));
}

TEST_P(GlbComumOnDatabase, ALoadErrorOffersRepeatAndCancelStopsThere)
{
    // A missing table makes the listing fail with a dialog offering repeat and cancel. The grid is
    // left with its header and one empty row.
    GLB_COMUM *w = open(QStringLiteral("coisa,Coisas,a,TABELA_QUE_NAO_EXISTE,CD,####,DS,,1,0"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().repeatEnabled);
    EXPECT_TRUE(errors.first().cancelEnabled);
    EXPECT_EQ(w->MSHFlexGridRegistros->grid()->rows(), 2);
}

TEST_P(GlbComumOnDatabase, SearchTellsWhereTheListIs)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    boxes.clear();
    // Pesquisar only shows a message pointing to the search built into the window.
    w->Pesquisar();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(
        QStringLiteral("O Formulário Cadastro Cadastro de Bancos, ja possue pesquisa interna\r\n na   parte")));
}

TEST_P(GlbComumOnDatabase, KeysTakeTheWindowsCaseAndTheGridPicksWithSpace)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    w->Acao_momento();
    ASSERT_EQ(w->modoAcao(), 2);
    // In mode 2, toolbar button 1 is on and button 5, delete, is off.
    EXPECT_TRUE(MDI_MENU::instance().toolbarButton(1)->isEnabled());
    EXPECT_FALSE(MDI_MENU::instance().toolbarButton(5)->isEnabled()) << "no delete for a new record";
    w->TXT_DS->setFocus();
    // Typed keys are upper-cased and the apostrophe dropped, unlike the setText calls of the tests
    // above.
    QTest::keyClicks(w->TXT_DS, QStringLiteral("caixa d'agua"));
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("CAIXA DAGUA"));
    EXPECT_FALSE(w->interromperCarga());
    // Esc sets interromperCarga, the flag that asks a running listing to stop.
    QTest::keyClick(w->TXT_DS, Qt::Key_Escape);
    EXPECT_TRUE(w->interromperCarga()) << "Esc asks a listing to stop";

    w->Limpar();
    FlexGridModel &grid = *w->MSHFlexGridRegistros->grid();
    // Row 3 is SANTANDER, the third data row. Space on the grid loads it into the boxes, sets mode
    // 4 and enables delete.
    grid.setRow(3);
    grid.setCol(0);
    w->MSHFlexGridRegistros->setFocus();
    QTest::keyClick(w->MSHFlexGridRegistros, Qt::Key_Space);
    EXPECT_EQ(w->MSK_CD->text(), QStringLiteral("0033"));
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("SANTANDER"));
    EXPECT_EQ(w->modoAcao(), 4);
    EXPECT_TRUE(MDI_MENU::instance().toolbarButton(5)->isEnabled());

    boxes.clear();
    // CMD_COPIAR copies the grid as tab-separated text starting with the header row, then confirms
    // with a message.
    QTest::mouseClick(w->CMD_COPIAR, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Os dados foram copiados para memória ! Você já pode "
                                                        "descarregar no Excel !")});
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Código\tDescrição")));
}

// 33000 rows exceed 32767, the largest signed 16-bit value. The recursive query numbers them 1 to
// 33000, and the grid holds them plus the header, 33001 rows.
TEST_P(GlbComumOnDatabase, ListsMoreRowsThanASixteenBitCounter)
{
    gConexao->execute(QStringLiteral("DELETE FROM EST_PROD_GVT"));
    gConexao->execute(QStringLiteral("INSERT INTO EST_PROD_GVT (CD_EMP, CD_GVT, DS_GVT) "
                                     "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 33000) "
                                     "SELECT 1, X, 'GAVETA' FROM N"));
    GLB_COMUM *w = open(QStringLiteral("gaveta,Gavetas,a,EST_PROD_GVT,CD_GVT,####,DS_GVT,30,0,0"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MSHFlexGridRegistros->grid()->rows(), 33001);
    EXPECT_TRUE(errors.isEmpty());
}

// The code box looks its record up when the clerk leaves it for another control (Tab), not when
// the clerk switches to another program and back, nor after a click on the window's caption.
TEST_P(GlbComumOnDatabase, TheCodeBoxLooksItsRecordUpOnlyWhenLeftForAnotherControl)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    // Libera_Frm makes the code box usable, and showActive, the click and the typed text give it
    // focus as a clerk would.
    w->Libera_Frm();
    showActive(w);
    QTest::mouseClick(w->MSK_CD, Qt::LeftButton);
    ASSERT_EQ(focusedWidget(), w->MSK_CD);
    typeText(QStringLiteral("0001"));
    ASSERT_EQ(w->MSK_CD->text(), QStringLiteral("0001"));

    QWidget other;
    other.setWindowTitle(QStringLiteral("Outro programa"));
    other.resize(320, 200);
    other.show();
    // Switching to another top-level window and back, then clicking Label1, must not move focus
    // off MSK_CD. No look-up runs, and TXT_DS stays empty.
    ASSERT_TRUE(activateThroughWindowSystem(&other));
    ASSERT_TRUE(activateThroughWindowSystem(w));
    queueWindowClick(w->Label1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(focusedWidget(), w->MSK_CD);
    EXPECT_TRUE(w->TXT_DS->text().isEmpty()) << qPrintable(w->TXT_DS->text());

    // Tab leaves the box for the next control; that runs the look-up and loads the record in mode
    // 4.
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(w->TXT_DS->text(), QStringLiteral("BANCO DO BRASIL"));
    EXPECT_EQ(w->modoAcao(), 4);
}

// The frame's toolbar shows the mode of the window the clerk works in (its activation): another
// window of the frame in another mode takes its own when the clerk clicks it, and coming back from
// another program changes nothing.
TEST_P(GlbComumOnDatabase, TheToolbarShowsTheModeOfTheActiveWindowBackFromAnotherProgram)
{
    GLB_COMUM *editing = open(bancos());
    ASSERT_NE(editing, nullptr);
    GLB_COMUM *browsing = open(regioes());
    ASSERT_NE(browsing, nullptr);
    // The frame is shown normally and both windows are put on screen, so clicks on their title
    // bars reach them.
    MDI_MENU::instance().showNormal();
    showOnClerksScreen(browsing);
    showActive(browsing);
    auto *editingSub = qobject_cast<QMdiSubWindow *>(editing->parentWidget());
    auto *browsingSub = qobject_cast<QMdiSubWindow *>(browsing->parentWidget());
    ASSERT_TRUE(editingSub && browsingSub);
    // Side by side in the work area, their titles in view.
    editingSub->setGeometry(0, 0, 480, 300);
    browsingSub->setGeometry(490, 0, 480, 300);
    // Half the title bar height puts each click in the middle of a caption, and qWait gives the
    // activation time to arrive.
    const int titleMiddle = browsingSub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, browsingSub) / 2;
    queueWindowClick(editingSub, QPoint(40, titleMiddle));
    QTest::qWait(50);
    ASSERT_EQ(editingSub->mdiArea()->activeSubWindow(), editingSub);
    editing->Acao_momento();
    ASSERT_EQ(editing->modoAcao(), 2);
    ASSERT_EQ(browsing->modoAcao(), 1);
    // "Limpar" (button 3) belongs to mode 2, not to mode 1.
    QAction *clear = MDI_MENU::instance().toolbarButton(3);
    EXPECT_TRUE(clear->isEnabled());

    queueWindowClick(browsingSub, QPoint(40, titleMiddle));
    QTest::qWait(50);
    ASSERT_EQ(browsingSub->mdiArea()->activeSubWindow(), browsingSub);
    // Activating the browsing window (mode 1) disables Limpar, and leaving for another program and
    // coming back keeps it disabled.
    EXPECT_FALSE(clear->isEnabled()) << "the window clicked";
    ASSERT_TRUE(leaveForAnotherProgram(browsing));
    ASSERT_TRUE(activateThroughWindowSystem(browsing));
    EXPECT_FALSE(clear->isEnabled()) << "back from another program";

    // Clicking the editing window again brings back mode 2's toolbar, which also survives a trip
    // to another program.
    queueWindowClick(editingSub, QPoint(40, titleMiddle));
    QTest::qWait(50);
    ASSERT_EQ(editingSub->mdiArea()->activeSubWindow(), editingSub);
    EXPECT_EQ(editing->modoAcao(), 2);
    EXPECT_TRUE(clear->isEnabled()) << "the editing window clicked again";
    ASSERT_TRUE(leaveForAnotherProgram(editing));
    ASSERT_TRUE(activateThroughWindowSystem(editing));
    EXPECT_TRUE(clear->isEnabled()) << "back from another program";
}

} // namespace glbcomum

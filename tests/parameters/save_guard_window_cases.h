#pragma once
// What "Gravar" keeps safe in the parameters window, pressed as a clerk presses it: a page whose
// save replaces a branch's stored rows by its grid's rows ("Filiais", "Fechamento de caixa\Centro
// de custo") refuses to save a grid that a clearing emptied since the branch was loaded (or that
// was never loaded), and a save that meets rows another clerk's open transaction (SQLite: another
// program's write lock on the file) holds waits a bounded time while the window paints, is undone
// whole and says why. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "window_fixture.h"

#include "common/widgets/lists.h"
#include "other_clerk.h"
#include "other_session.h"
#include "paint_watch.h"
#include "parameters/account_combos.h"
#include "parameters/cash_pages.h"
#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "user_input.h"

#include <QLineEdit>
#include "platform/ui/data_combo.h"

#include <QElapsedTimer>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace paramtest {

class SaveGuardWindow : public ParametersWindowOnDemo {
protected:
    static inline const QString kAsk = QStringLiteral("Deseja Salvar o Registro Atual?");
    static inline const QString kDone = QStringLiteral("Informações atualizadas com sucesso.");

    QString branchTable(int branch)
    {
        return rowsOf(QStringLiteral("SELECT TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, CD_CENTRO_CTB FROM PRC_FILIAL_CNT_CTB"
                                     " WHERE CD_EMP = 1 AND CD_FILIAL = %1 ORDER BY TP_CNT_CTB")
                           .arg(branch));
    }

    QString closingTable(int branch)
    {
        return rowsOf(QStringLiteral("SELECT CD_DESP_REC, CD_CENTRO_CTB FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO"
                                     " WHERE CD_EMP = 1 AND CD_FILIAL = %1 ORDER BY CD_DESP_REC")
                           .arg(branch));
    }

    // The reduced account of kind 0 typed over in the branch grid, the clerk coming to its cell
    // from the row below.
    static void typeOverKindZero(CTB_CONF *w, const QString &reduced)
    {
        clickCell(w->TDBGCnt, 1, 1);
        clickCell(w->TDBGCnt, 0, 1);
        typeText(reduced);
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(w->mArrContasFilial.value(1, 2).toString(), reduced);
    }

    // Where another clerk's session finds the window's tables.
    QString otherClerkSearchPath() const
    {
        return postgres() ? QStringLiteral("%1_t, %1").arg(windowSchema()) : QString();
    }

    static void click(ListBox *list, qint32 code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const int index = indexOf(list, code);
        ASSERT_GE(index, 0) << "no entry " << code << " in " << qPrintable(list->objectName());
        clickListItem(list, index, ListSpot::Text, modifiers);
    }

    // Presses the save button and answers yes to every question.
    void press(QAbstractButton *save)
    {
        boxes.clear();
        errors.clear();
        clickButton(save);
    }

    // Page 10 loaded for `branch`, one cost centre applied to every item and saved: the branch
    // then has stored rows. Returns them.
    QString closingSavedFor(CTB_CONF *w, int branch)
    {
        click(w->LST_FILIAIS_FECH_CAIXA, branch);
        chooseBound(*w->CBO_CENTRO_CUSTO, w->CBO_CENTRO_CUSTO->itemData(1).toString());
        clickButton(w->CmdDescAplicar);
        press(w->CMD_GRAVAR_CENTRO_CUSTO);
        EXPECT_EQ(boxes.texts(), (QStringList{kAsk, kDone}));
        return closingTable(branch);
    }

    // The actions of the window that empty every grid, each as the clerk takes it.
    struct Clearing {
        const char *name;
        std::function<void(CTB_CONF *)> run;
    };
    static QList<Clearing> clearings()
    {
        return {
            {"LimparOfTheBranchPage", [](CTB_CONF *w) { clickButton(w->CMD_LIMPAR_FILIAIS); }},
            {"ListOfDonationEntities", [](CTB_CONF *w) { clickButton(w->CmdListarDoacao); }},
            {"ListOfBankAccounts", [](CTB_CONF *w) { clickButton(w->CMD_LISTAR_BANCOS); }},
            {"ListOfClientsByType", [](CTB_CONF *w) { clickButton(w->pageClientes->CmdListarClientes); }},
            {"ListOfSuppliersByType",
             [](CTB_CONF *w) {
                 clickListItem(w->pageFornecedores->LST_TP_FORN, 0, ListSpot::CheckBox);
                 clickButton(w->pageFornecedores->CMD_ListaForn);
             }},
            {"BranchOfTheCashClosingPage", [](CTB_CONF *w) { click(w->LST_FILIAIS_FECH_CAIXA, 2); }},
        };
    }
};

TEST_P(SaveGuardWindow, TheBranchHighlightedAtTheOpeningKeepsItsRows)
{
    CTB_CONF *w = open();
    showActive(w);
    const QString before = branchTable(1);
    ASSERT_FALSE(before.isEmpty());
    // The opening loaded branch 1 and the bank list emptied its grid again.
    ASSERT_TRUE(w->LST_FILIAIS->selected(indexOf(w->LST_FILIAIS, 1)));
    ASSERT_TRUE(column(w->mArrContasFilial, 1).isEmpty());

    press(w->CMD_GRAVAR_FILIAIS);
    EXPECT_EQ(w->SSTab1->currentIndex(), ParameterPage::Filiais);
    EXPECT_EQ(boxes.texts(), QStringList{msgAbaLimpa()});
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(branchTable(1), before);

    // Clicked again, the branch is loaded and its save writes back what it read.
    click(w->LST_FILIAIS, 1);
    ASSERT_EQ(column(w->mArrContasFilial, 1).size(), 62);
    press(w->CMD_GRAVAR_FILIAIS);
    EXPECT_EQ(boxes.texts(), (QStringList{kAsk, kDone}));
    EXPECT_EQ(branchTable(1), before);
}

TEST_P(SaveGuardWindow, AClearingAfterTheLoadKeepsTheBranchRows)
{
    CTB_CONF *w = open();
    showActive(w);
    const QString before = branchTable(1);
    ASSERT_FALSE(before.isEmpty());
    for (const Clearing &clearing : clearings()) {
        SCOPED_TRACE(clearing.name);
        click(w->LST_FILIAIS, 1);
        ASSERT_EQ(column(w->mArrContasFilial, 1).size(), 62);
        clearing.run(w);
        ASSERT_TRUE(column(w->mArrContasFilial, 1).isEmpty());
        press(w->CMD_GRAVAR_FILIAIS);
        EXPECT_EQ(boxes.texts(), QStringList{msgAbaLimpa()});
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(branchTable(1), before);
    }
}

TEST_P(SaveGuardWindow, ACashClosingGridClearedAfterItsLoadKeepsTheBranchRows)
{
    CTB_CONF *w = open();
    showActive(w);
    const QString saved = closingSavedFor(w, 2);
    ASSERT_FALSE(saved.isEmpty());

    // Loaded again, emptied by the branch page's "Limpar", and one item typed into the empty grid:
    // its save would replace every stored item of the branch by that one.
    click(w->LST_FILIAIS_FECH_CAIXA, 2);
    ASSERT_FALSE(column(w->mArrDespesasCaixa, 1).isEmpty());
    const QString firstItem = w->mArrDespesasCaixa.value(1, 1).toString();
    const QString firstReduced = w->mArrDespesasCaixa.value(1, 3).toString();
    clickButton(w->CMD_LIMPAR_FILIAIS);
    ASSERT_TRUE(column(w->mArrDespesasCaixa, 1).isEmpty());
    w->mArrDespesasCaixa.setValue(1, 1, firstItem);
    w->mArrDespesasCaixa.setValue(1, 3, firstReduced);
    w->mArrDespesasCaixa.setValue(1, 5, w->CBO_CENTRO_CUSTO->itemData(1).toString());
    press(w->CMD_GRAVAR_CENTRO_CUSTO);
    EXPECT_EQ(boxes.texts(), QStringList{msgAbaLimpa()});
    EXPECT_EQ(closingTable(2), saved);

    // The page never loaded since the window opened refuses too.
    w = open();
    showActive(w);
    press(w->CMD_GRAVAR_CENTRO_CUSTO);
    EXPECT_EQ(boxes.texts(), QStringList{msgAbaLimpa()});
    EXPECT_EQ(closingTable(2), saved);
    EXPECT_TRUE(errors.isEmpty());
}

// Another clerk holding branch 1's rows: on PostgreSQL an open transaction that locked them, on
// SQLite another program's write lock on the file. Released by release() or at its end.
class RowsHeld {
public:
    RowsHeld(bool postgres, const QString &schemaPath)
    {
        if (postgres) {
            OtherSession::Plan plan;
            plan.target = gConexao->target();
            plan.searchPath = schemaPath;
            plan.statements = {QStringLiteral("SELECT * FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 1 FOR UPDATE")};
            plan.commit = false;
            plan.giveUpMs = 30000;
            mSession = std::make_unique<OtherSession>(plan);
            mHeld = mSession->waitUntilHeld();
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(gConexao->target().database);
            mHeld = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    }
    ~RowsHeld() { release(); }

    bool held() const { return mHeld; }
    void release()
    {
        if (mSession) {
            mSession->release();
            mSession->finish();
            mSession.reset();
        } else if (QSqlDatabase::contains(kName)) {
            {
                QSqlDatabase db = QSqlDatabase::database(kName);
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(kName);
        }
    }

private:
    static inline const QString kName = QStringLiteral("other-clerk");
    std::unique_ptr<OtherSession> mSession;
    bool mHeld = false;
};

TEST_P(SaveGuardWindow, ASaveWaitsABoundedTimeForRowsAnotherClerkHolds)
{
    CTB_CONF *w = open();
    showActive(w);
    const QString before = branchTable(1);
    const QString sqliteWait = postgres() ? QString() : rowsOf(QStringLiteral("PRAGMA busy_timeout"));
    click(w->LST_FILIAIS, 1);
    ASSERT_EQ(w->mArrContasFilial.value(1, 1).toString(), QStringLiteral("0"));
    ASSERT_TRUE(w->TDBGCnt->grid()->applyEdit(1, 1, QStringLiteral("1099")));

    constexpr int kBoundMs = 1500;
    const int previousBound = setParameterSaveLockWait(kBoundMs);
    auto hold = std::make_unique<RowsHeld>(postgres(), QStringLiteral("%1_t, %1").arg(windowSchema()));
    ASSERT_TRUE(hold->held());
    int paintsWhileBusy = 0;
    qint64 took = 0;
    {
        PaintWatch watch(w);
        watch.onPaint = [&] { paintsWhileBusy += w->busy() ? 1 : 0; };
        QElapsedTimer clock;
        clock.start();
        press(w->CMD_GRAVAR_FILIAIS);
        took = clock.elapsed();
    }
    setParameterSaveLockWait(previousBound);
    // Bounded: well under the back end's own wait (SQLite five seconds, PostgreSQL none but the
    // command time-out), and the window painted meanwhile.
    EXPECT_GE(took, kBoundMs - 100);
    EXPECT_LT(took, kBoundMs + 2500);
    EXPECT_GE(paintsWhileBusy, 5);
    EXPECT_EQ(boxes.texts(), (QStringList{kAsk, msgDadosEmUsoPorOutroUsuario()}));
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(w->SSTab1->isEnabled());
    EXPECT_EQ(w->mArrContasFilial.value(1, 2).toString(), QStringLiteral("1099"));
    hold->release();
    EXPECT_EQ(branchTable(1), before);
    if (!postgres()) {
        EXPECT_EQ(rowsOf(QStringLiteral("PRAGMA busy_timeout")), sqliteWait);
    }

    // The other clerk done, the same save goes through.
    press(w->CMD_GRAVAR_FILIAIS);
    EXPECT_EQ(boxes.texts(), (QStringList{kAsk, kDone}));
    EXPECT_TRUE(branchTable(1).startsWith(QStringLiteral("0|1.1.01.002|1099|")));
}

// Two clerks on one branch: this one loaded branch 1 and typed over its kind 0; the other one
// saved another kind of the same branch since. This clerk's "Gravar" keeps the other clerk's save
// and says so; loaded again, the branch shows it, and this clerk's save then keeps both.
TEST_P(SaveGuardWindow, TheLaterSaveOfABranchNeverUndoesAnotherClerksEarlierOne)
{
    CTB_CONF *w = open();
    showActive(w);
    const QString before = branchTable(1);
    ASSERT_TRUE(before.startsWith(QStringLiteral("0|")));
    click(w->LST_FILIAIS, 1);
    typeOverKindZero(w, QStringLiteral("1099"));
    ASSERT_FALSE(HasFatalFailure());

    // The other clerk's save of kind 1, as the program's own save writes it.
    OtherClerk(gConexao->target(), otherClerkSearchPath())
        .save({QStringLiteral("DELETE FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND TP_CNT_CTB = 1"),
               QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB (CD_EMP, CD_FILIAL, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED)"
                              " VALUES (1, 1, 1, '5.5.5', 555)")});
    const QString others = branchTable(1);

    press(w->CMD_GRAVAR_FILIAIS);
    EXPECT_EQ(boxes.texts(), (QStringList{kAsk, msgAlteradoPorOutroUsuario()}));
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(branchTable(1), others);
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_FALSE(w->busy());
    // What the clerk typed is still on the screen.
    EXPECT_EQ(w->mArrContasFilial.value(1, 2).toString(), QStringLiteral("1099"));

    // Loaded again: the other clerk's kind 1 shows; typed again and saved, both stay.
    click(w->LST_FILIAIS, 1);
    EXPECT_EQ(w->mArrContasFilial.value(2, 2).toString(), QStringLiteral("555"));
    typeOverKindZero(w, QStringLiteral("1099"));
    ASSERT_FALSE(HasFatalFailure());
    press(w->CMD_GRAVAR_FILIAIS);
    EXPECT_EQ(boxes.texts(), (QStringList{kAsk, kDone}));
    const QString after = branchTable(1);
    EXPECT_TRUE(after.startsWith(QStringLiteral("0|1.1.01.002|1099|"))) << qPrintable(after);
    EXPECT_TRUE(after.contains(QStringLiteral(";1|5.5.5|555|"))) << qPrintable(after);
}

// The other clerk's save is still open when this one presses "Gravar": the save waits for its
// rows, and the window's caption says so after a second or so; the other clerk ends meanwhile
// and this save, finding the branch changed, keeps the other clerk's rows.
TEST_P(SaveGuardWindow, ASaveThatWaitsForAnotherClerkSaysSoAndThenKeepsHisRows)
{
    CTB_CONF *w = open();
    showActive(w);
    const QString caption = w->windowTitle();
    click(w->LST_FILIAIS, 1);
    typeOverKindZero(w, QStringLiteral("1099"));
    ASSERT_FALSE(HasFatalFailure());

    OtherClerk other(gConexao->target(), otherClerkSearchPath());
    other.hold({QStringLiteral("UPDATE PRC_FILIAL_CNT_CTB SET CD_CTB_CNT = '9.9.9' WHERE CD_EMP = 1 AND CD_FILIAL = 1"
                               " AND TP_CNT_CTB = 0")});
    // The other clerk ends once this window says that it waits.
    const QString notice = msgAguardandoOutroUsuario(parameterSaveLockWait());
    QStringList captions;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (other.holding() && w->LBL_STATUS->isVisible() && w->LBL_STATUS->text() == notice) {
            // Whole: the line is as wide as the window and wraps what does not fit.
            if (w->LBL_STATUS->width() >= w->width() - 2 && w->LBL_STATUS->wordWrap()) {
                captions << w->LBL_STATUS->text();
                other.commit();
            }
        }
    });
    look.start();
    press(w->CMD_GRAVAR_FILIAIS);
    look.stop();
    EXPECT_FALSE(other.holding()) << "the window never said that it waited";
    EXPECT_EQ(captions, QStringList{notice});
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_FALSE(w->LBL_STATUS->isVisible());
    EXPECT_EQ(boxes.texts(), (QStringList{kAsk, msgAlteradoPorOutroUsuario()}));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(branchTable(1).startsWith(QStringLiteral("0|9.9.9|"))) << qPrintable(branchTable(1));
    EXPECT_FALSE(w->busy());
}

// ---- two clerks on every page ------------------------------------------------------------------

// A page of the window as a clerk saves it: the clicks and keys that load it (and type what the
// clerk changes), the other clerk's change of rows the page loaded (built once the page shows
// them), the rows to watch and the page's "Gravar". `compared` is false for a page whose save
// writes only the pair typed (nothing it writes back was loaded): it waits for the other clerk,
// and then saves.
struct PageOfTwoClerks {
    const char *name;
    std::function<void(CTB_CONF *)> load;
    std::function<QStringList(CTB_CONF *)> other;
    QString watched;
    std::function<QAbstractButton *(CTB_CONF *)> save;
    bool compared = true;
};

class SaveGuardPages : public SaveGuardWindow {
protected:
    // The codes of the grid's rows, joined by commas.
    static QString listedCodes(const GridArray &array)
    {
        QStringList codes;
        for (int r = 1; r <= array.rowCount(); ++r)
            if (const qint64 code = array.value(r, 1).toString().toLongLong(); code != 0)
                codes << QString::number(code);
        return codes.join(QLatin1Char(','));
    }

    // The code typed into a box, left by Tab (its look-up runs).
    static void typeInto(QLineEdit *box, const QString &text)
    {
        showTabOf(box);
        QTest::mouseClick(box, Qt::LeftButton);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(text);
        pressKey(Qt::Key_Tab);
    }

    // A grid's list, then the apply-to-all of the by-type pages with an account typed.
    static void applyToAll(QLineEdit *reduced, QLineEdit *analytic, QPushButton *apply)
    {
        QTest::mouseClick(reduced, Qt::LeftButton);
        typeText(QStringLiteral("2000"));
        QTest::mouseClick(analytic, Qt::LeftButton);
        typeText(QStringLiteral("5.0"));
        clickButton(apply);
    }

    QString firstCode(const QString &sql) { return rowsOf(sql); }

    QList<PageOfTwoClerks> pages()
    {
        const auto accountUpdate = [](const QString &table, const QString &key, const QString &codes) {
            return QStringList{QStringLiteral("UPDATE %1 SET CD_CTB_CNT = '7.7', CD_CTB_CNT_RED = '77' WHERE CD_EMP = 1"
                                              " AND %2 IN (%3)")
                                   .arg(table, key, codes)};
        };
        const QString client = firstCode(QStringLiteral("SELECT MIN(CD_CLI) FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1"
                                                        " AND TP_CNT_CTB = 0 AND CD_CLI BETWEEN 800 AND 839"));
        const QString supplier = firstCode(QStringLiteral("SELECT MIN(A.CD_FORN) FROM PG_FORN_CNT_CTB A INNER JOIN PG_FORN F"
                                                          " ON F.CD_EMP = A.CD_EMP AND F.CD_FORN = A.CD_FORN"
                                                          " WHERE A.CD_EMP = 1 AND A.TP_CNT_CTB = 0 AND F.STS_FORN = 0"));
        const int few = DemoParameters::kBranchWithFewRows;
        return {
            {"DonationEntities",
             [](CTB_CONF *w) {
                 showTabOf(w->CmdListarDoacao);
                 clickButton(w->CmdListarDoacao);
             },
             [=](CTB_CONF *w) {
                 return accountUpdate(QStringLiteral("EST_ENTID_DOACAO"), QStringLiteral("CD_ENTID"),
                                      listedCodes(w->mArrEntidadesDoacao));
             },
             QStringLiteral("SELECT CD_ENTID, CD_CTB_CNT, CD_CTB_CNT_RED FROM EST_ENTID_DOACAO ORDER BY 1, 2"),
             [](CTB_CONF *w) { return w->CmdGravarDoacao; }},
            {"AnotherSelectedBranch",
             [=](CTB_CONF *w) {
                 showTabOf(w->LST_FILIAIS);
                 click(w->LST_FILIAIS, few);
                 click(w->LST_FILIAIS, 1, Qt::ControlModifier);
                 ASSERT_EQ(w->selectedBranchCodes().size(), 2);
             },
             [=](CTB_CONF *) {
                 return QStringList{QStringLiteral("UPDATE PRC_FILIAL_CNT_CTB SET CD_CTB_CNT_RED = 555 WHERE CD_EMP = 1"
                                                   " AND CD_FILIAL = %1")
                                        .arg(few)};
             },
             QStringLiteral("SELECT CD_FILIAL, TP_CNT_CTB, CD_CTB_CNT_RED FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = 1"
                            " AND CD_FILIAL IN (1, %1) ORDER BY 1, 2")
                 .arg(few),
             [](CTB_CONF *w) { return w->CMD_GRAVAR_FILIAIS; }},
            {"BankAccounts",
             [](CTB_CONF *w) {
                 showTabOf(w->CMD_LISTAR_BANCOS);
                 clickButton(w->CMD_LISTAR_BANCOS);
             },
             [=](CTB_CONF *w) {
                 return accountUpdate(QStringLiteral("BC_CONTAS"), QStringLiteral("CD_CNT"), listedCodes(w->mArrContasBancarias));
             },
             QStringLiteral("SELECT CD_CNT, CD_CTB_CNT, CD_CTB_CNT_RED FROM BC_CONTAS ORDER BY 1"),
             [](CTB_CONF *w) { return w->CMD_GRAVAR_Banco; }},
            {"CardAdministrators",
             [](CTB_CONF *w) {
                 showTabOf(w->CMD_LISTAR_CARTAO);
                 clickButton(w->CMD_LISTAR_CARTAO);
             },
             [=](CTB_CONF *w) {
                 return accountUpdate(QStringLiteral("RC_CLI_CNT_CTB"), QStringLiteral("CD_CLI"), listedCodes(w->mArrAdmCartao));
             },
             QStringLiteral("SELECT CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB WHERE CD_CLI >= 900"
                            " ORDER BY 1, 2"),
             [](CTB_CONF *w) { return w->CMD_GRAVAR_CARTAO; }},
            {"Agreements",
             [](CTB_CONF *w) {
                 showTabOf(w->CMD_LISTAR_CONV);
                 clickButton(w->CMD_LISTAR_CONV);
             },
             [=](CTB_CONF *w) {
                 return accountUpdate(QStringLiteral("RC_CLI_CONV"), QStringLiteral("CD_CONV"), listedCodes(w->mArrConvenios));
             },
             QStringLiteral("SELECT CD_CONV, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CONV ORDER BY 1"),
             [](CTB_CONF *w) { return w->CMD_GRAVAR_CONV; }},
            {"PbmProgrammes",
             [](CTB_CONF *w) {
                 showTabOf(w->CMD_LISTA_CONV_PBM);
                 clickButton(w->CMD_LISTA_CONV_PBM);
             },
             [=](CTB_CONF *w) {
                 return accountUpdate(QStringLiteral("RC_CLI_CONV"), QStringLiteral("CD_CONV"), listedCodes(w->mArrConveniosPbm));
             },
             QStringLiteral("SELECT CD_CONV, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CONV ORDER BY 1"),
             [](CTB_CONF *w) { return w->CMD_GRAVAR_PBM; }},
            {"ClientsByType",
             [](CTB_CONF *w) {
                 ClientAccountsPage *page = w->pageClientes;
                 showTabOf(page->CmdListarClientes);
                 // Every client of the type, those with an account too.
                 if (page->ChkClientesSemConta->isChecked())
                     clickButton(page->ChkClientesSemConta);
                 clickButton(page->CmdListarClientes);
                 applyToAll(page->TXT_NR_CNT_RED_CLIENTE, page->TXT_NR_CNT_CLIENTE, page->CmdCntClienteAplicar);
             },
             [=](CTB_CONF *w) {
                 return accountUpdate(QStringLiteral("RC_CLI_CNT_CTB"), QStringLiteral("CD_CLI"), listedCodes(w->mArrClientes));
             },
             QStringLiteral("SELECT CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB ORDER BY 1, 2"),
             [](CTB_CONF *w) { return w->pageClientes->CmdGravarClientes; }},
            {"OneClient",
             [=](CTB_CONF *w) { typeInto(w->pageClientes->TXT_CD_CLIENTE, client); },
             [=](CTB_CONF *) { return accountUpdate(QStringLiteral("RC_CLI_CNT_CTB"), QStringLiteral("CD_CLI"), client); },
             QStringLiteral("SELECT CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB ORDER BY 1, 2"),
             [](CTB_CONF *w) { return w->pageClientes->cmd_gravar_clientes_cnt; }},
            {"CashAccountPair",
             [](CTB_CONF *w) {
                 typeInto(w->TXT_FILIAL, QStringLiteral("5"));
                 typeInto(w->TXT_CD_CNT, QStringLiteral("11"));
             },
             [](CTB_CONF *) {
                 return QStringList{QStringLiteral("UPDATE PRC_FILIAL_GLB_DESP_REC_PARAM SET TP_LANC = 0 WHERE CD_EMP = 1"
                                                   " AND CD_FILIAL = 5 AND CD_DESP_REC = 11 AND TP_LANC = 0")};
             },
             QStringLiteral("SELECT CD_FILIAL, CD_DESP_REC, TP_LANC FROM PRC_FILIAL_GLB_DESP_REC_PARAM ORDER BY 1, 2, 3"),
             [](CTB_CONF *w) { return w->cmd_Gravar_param_contas; }, false},
            {"CashAccountPairDelete",
             [](CTB_CONF *w) {
                 typeInto(w->TXT_FILIAL, QStringLiteral("5"));
                 typeInto(w->TXT_CD_CNT, QStringLiteral("11"));
             },
             [](CTB_CONF *) {
                 return QStringList{QStringLiteral("UPDATE PRC_FILIAL_GLB_DESP_REC_PARAM SET TP_LANC = 0 WHERE CD_EMP = 1"
                                                   " AND CD_FILIAL = 5 AND CD_DESP_REC = 11 AND TP_LANC = 0")};
             },
             QStringLiteral("SELECT CD_FILIAL, CD_DESP_REC, TP_LANC FROM PRC_FILIAL_GLB_DESP_REC_PARAM ORDER BY 1, 2, 3"),
             [](CTB_CONF *w) { return w->cmd_excluir_param_contas; }, false},
            {"SuppliersByType",
             [](CTB_CONF *w) {
                 SupplierAccountsPage *page = w->pageFornecedores;
                 showTabOf(page->CMD_ListaForn);
                 if (!page->LST_TP_FORN->selected(0))
                     clickListItem(page->LST_TP_FORN, 0, ListSpot::CheckBox);
                 clickButton(page->CMD_ListaForn);
                 applyToAll(page->TXT_NR_CNT_RED_FORN, page->TXT_NR_CNT_FORN, page->CMD_FornAplicar);
             },
             [=](CTB_CONF *w) {
                 return accountUpdate(QStringLiteral("PG_FORN_CNT_CTB"), QStringLiteral("CD_FORN"),
                                      listedCodes(w->mArrFornecedores));
             },
             QStringLiteral("SELECT CD_FORN, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED FROM PG_FORN_CNT_CTB ORDER BY 1, 2"),
             [](CTB_CONF *w) { return w->pageFornecedores->CMD_GravaForn; }},
            {"OneSupplier",
             [=](CTB_CONF *w) { typeInto(w->pageFornecedores->TXT_CD_FORN, supplier); },
             [=](CTB_CONF *) { return accountUpdate(QStringLiteral("PG_FORN_CNT_CTB"), QStringLiteral("CD_FORN"), supplier); },
             QStringLiteral("SELECT CD_FORN, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED FROM PG_FORN_CNT_CTB ORDER BY 1, 2"),
             [](CTB_CONF *w) { return w->pageFornecedores->cmd_gravar_forn_cnt; }},
            {"CashClosingCentres",
             [this](CTB_CONF *w) {
                 showTabOf(w->CmdDescAplicar);
                 closingSavedFor(w, 2);
                 click(w->LST_FILIAIS_FECH_CAIXA, 2);
                 chooseBound(*w->CBO_CENTRO_CUSTO, w->CBO_CENTRO_CUSTO->itemData(1).toString());
                 clickButton(w->CmdDescAplicar);
                 boxes.clear();
             },
             [](CTB_CONF *w) {
                 return QStringList{QStringLiteral("UPDATE PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO SET CD_CENTRO_CTB = %1"
                                                   " WHERE CD_EMP = 1 AND CD_FILIAL = 2")
                                        .arg(w->CBO_CENTRO_CUSTO->itemData(2).toString())};
             },
             QStringLiteral("SELECT CD_DESP_REC, CD_CENTRO_CTB FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO WHERE CD_FILIAL = 2"
                            " ORDER BY 1"),
             [](CTB_CONF *w) { return w->CMD_GRAVAR_CENTRO_CUSTO; }},
            {"MovementNature",
             [](CTB_CONF *w) {
                 showTabOf(w->LstGlbMovOp);
                 click(w->LstGlbMovOp, 1);
             },
             [](CTB_CONF *) {
                 return QStringList{QStringLiteral("UPDATE GLB_MOV_OP_CNT_CTB SET DS_MOV_OP_CONTABIL = 'GRAVADA POR OUTRO'"
                                                   " WHERE CD_MOV_OP = 1 AND TIPO_CONTA = 0")};
             },
             QStringLiteral("SELECT CD_MOV_OP, TIPO_CONTA, DS_MOV_OP_CONTABIL FROM GLB_MOV_OP_CNT_CTB ORDER BY 1, 2"),
             [](CTB_CONF *w) { return w->CmdGravarMovOpContas; }},
        };
    }

    // A save on every page meeting the other clerk's open save of rows it loaded.
    void waitOnEveryPage(bool otherEnds);

    // Presses the page's "Gravar": the last message the clerk read.
    QString pressed(const PageOfTwoClerks &page, CTB_CONF *w)
    {
        press(page.save(w));
        return boxes.texts().value(boxes.texts().size() - 1);
    }
};

// Two clerks on every page: this one loaded the page, the other saved rows it shows since. This
// clerk's "Gravar" keeps the other clerk's rows and says so; loaded again, the page saves.
TEST_P(SaveGuardPages, AnotherClerksSaveSinceTheLoadIsKeptOnEveryPage)
{
    for (const PageOfTwoClerks &page : pages()) {
        if (!page.compared)
            continue;
        SCOPED_TRACE(page.name);
        CTB_CONF *w = open();
        showActive(w);
        page.load(w);
        ASSERT_FALSE(HasFatalFailure());
        OtherClerk(gConexao->target(), otherClerkSearchPath()).save(page.other(w));
        const QString others = rowsOf(page.watched);
        EXPECT_EQ(pressed(page, w), msgAlteradoPorOutroUsuario());
        EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(rowsOf(page.watched), others);
        EXPECT_FALSE(gConexao->inTransaction());
        EXPECT_FALSE(w->busy());

        // Loaded again, the page shows the other clerk's rows and its save goes through.
        page.load(w);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(pressed(page, w), kDone);
        EXPECT_TRUE(errors.isEmpty());
    }
}

// The other clerk's save is still open when this one presses "Gravar", on every page: the caption
// says that the save waits after a second or so; the other clerk ends meanwhile, and the save
// keeps his rows (a page that writes only the pair typed saves then). Left open, the save waits
// its bound and says that the data is in use: on SQLite too, whatever the page reads first.
void SaveGuardPages::waitOnEveryPage(bool otherEnds)
{
    // Long enough past the notice's second and a half for a loaded machine.
    constexpr int kBoundMs = 3000;
    const int previousBound = otherEnds ? parameterSaveLockWait() : setParameterSaveLockWait(kBoundMs);
    for (const PageOfTwoClerks &page : pages()) {
        SCOPED_TRACE(page.name);
        CTB_CONF *w = open();
        showActive(w);
        const QString caption = w->windowTitle();
        page.load(w);
        ASSERT_FALSE(HasFatalFailure());
        const QString before = rowsOf(page.watched);
        auto other = std::make_unique<OtherClerk>(gConexao->target(), otherClerkSearchPath());
        other->hold(page.other(w));
        const QString notice = msgAguardandoOutroUsuario(parameterSaveLockWait());
        QStringList captions;
        QStringList titles;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            titles << w->windowTitle();
            if (other->holding() && w->LBL_STATUS->isVisible() && w->LBL_STATUS->text() == notice) {
                captions << w->LBL_STATUS->text();
                if (otherEnds)
                    other->commit();
            }
        });
        look.start();
        QElapsedTimer clock;
        clock.start();
        const QString said = pressed(page, w);
        const qint64 took = clock.elapsed();
        look.stop();
        // Said whole on the window's own line, the title bar left as it is.
        EXPECT_EQ(captions.value(0), notice) << "the window never said that it waited";
        EXPECT_EQ(titles.filter(caption).size(), titles.size());
        EXPECT_EQ(w->windowTitle(), caption);
        EXPECT_FALSE(w->LBL_STATUS->isVisible());
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_FALSE(gConexao->inTransaction());
        EXPECT_FALSE(w->busy());
        if (otherEnds) {
            EXPECT_EQ(said, page.compared ? msgAlteradoPorOutroUsuario() : kDone);
        } else {
            EXPECT_EQ(said, msgDadosEmUsoPorOutroUsuario());
            EXPECT_GE(took, kBoundMs - 100);
            EXPECT_LT(took, kBoundMs + 4000);
            other.reset();
            EXPECT_EQ(rowsOf(page.watched), before);
        }
    }
    setParameterSaveLockWait(previousBound);
}

// A list of those without an account stands for the rows it shows: another clerk's change of a
// row it does not show since the list refuses nothing; his account given to a row it shows is
// kept, the save refused.
struct ListWithoutAccount {
    const char *name;
    std::function<QCheckBox *(CTB_CONF *)> filter;
    std::function<void(CTB_CONF *)> list;  // the list, and an account applied to its rows
    std::function<GridArray &(CTB_CONF *)> array;
    // The other clerk's statements: the row of `code` without an account, with `account`.
    std::function<QStringList(const QString &code)> noAccount;
    std::function<QStringList(const QString &code, const QString &account)> withAccount;
    QString accountOf;  // SELECT of the row's account, %1 the code
    std::function<QPushButton *(CTB_CONF *)> save;
};

TEST_P(SaveGuardPages, AListOfThoseWithoutAnAccountComparesTheRowsItShows)
{
    const QList<ListWithoutAccount> lists{
        {"Agreements", [](CTB_CONF *w) { return w->CHK_ConvSemConta; },
         [](CTB_CONF *w) {
             showTabOf(w->CMD_LISTAR_CONV);
             clickButton(w->CMD_LISTAR_CONV);
             applyToAll(w->TxtNrCntRedConv, w->TxtNrCntConv, w->CmdReplicaConta);
         },
         [](CTB_CONF *w) -> GridArray & { return w->mArrConvenios; },
         [](const QString &code) {
             return QStringList{QStringLiteral("UPDATE RC_CLI_CONV SET CD_CTB_CNT = NULL, CD_CTB_CNT_RED = NULL"
                                               " WHERE CD_EMP = 1 AND CD_CONV = %1")
                                    .arg(code)};
         },
         [](const QString &code, const QString &account) {
             return QStringList{QStringLiteral("UPDATE RC_CLI_CONV SET CD_CTB_CNT = '%2', CD_CTB_CNT_RED = %2"
                                               " WHERE CD_EMP = 1 AND CD_CONV = %1")
                                    .arg(code, account)};
         },
         QStringLiteral("SELECT CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CONV WHERE CD_EMP = 1 AND CD_CONV = %1"),
         [](CTB_CONF *w) { return w->CMD_GRAVAR_CONV; }},
        {"ClientsByType", [](CTB_CONF *w) { return w->pageClientes->ChkClientesSemConta; },
         [](CTB_CONF *w) {
             ClientAccountsPage *page = w->pageClientes;
             showTabOf(page->CmdListarClientes);
             clickButton(page->CmdListarClientes);
             applyToAll(page->TXT_NR_CNT_RED_CLIENTE, page->TXT_NR_CNT_CLIENTE, page->CmdCntClienteAplicar);
         },
         [](CTB_CONF *w) -> GridArray & { return w->mArrClientes; },
         [](const QString &code) {
             return QStringList{QStringLiteral("DELETE FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1 AND CD_CLI = %1 AND TP_CNT_CTB = 0")
                                    .arg(code)};
         },
         [](const QString &code, const QString &account) {
             return QStringList{QStringLiteral("DELETE FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1 AND CD_CLI = %1 AND TP_CNT_CTB = 0")
                                    .arg(code),
                                QStringLiteral("INSERT INTO RC_CLI_CNT_CTB (CD_EMP, CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED)"
                                               " VALUES (1, %1, 0, '%2', %2)")
                                    .arg(code, account)};
         },
         QStringLiteral("SELECT CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1 AND CD_CLI = %1"
                        " AND TP_CNT_CTB = 0"),
         [](CTB_CONF *w) { return w->pageClientes->CmdGravarClientes; }},
    };
    for (const ListWithoutAccount &l : lists) {
        SCOPED_TRACE(l.name);
        CTB_CONF *w = open();
        showActive(w);
        // Every row listed first: of two of them, one is left without an account, one given one.
        if (l.filter(w)->isChecked())
            clickButton(l.filter(w));
        l.list(w);
        ASSERT_FALSE(HasFatalFailure());
        const QStringList all = listedCodes(l.array(w)).split(QLatin1Char(','), Qt::SkipEmptyParts);
        ASSERT_GE(all.size(), 2);
        const QString shown = all.value(0);
        const QString hidden = all.value(1);
        OtherClerk clerk(gConexao->target(), otherClerkSearchPath());
        clerk.save(l.noAccount(shown) + l.withAccount(hidden, QStringLiteral("11")));
        clickButton(l.filter(w));
        ASSERT_TRUE(l.filter(w)->isChecked());
        const auto listWithoutAccount = [&] {
            l.list(w);
            ASSERT_FALSE(HasFatalFailure());
            const QStringList listed = listedCodes(l.array(w)).split(QLatin1Char(','), Qt::SkipEmptyParts);
            ASSERT_TRUE(listed.contains(shown)) << qPrintable(listed.join(QLatin1Char(',')));
            ASSERT_FALSE(listed.contains(hidden));
        };
        listWithoutAccount();
        ASSERT_FALSE(HasFatalFailure());

        // The other clerk changes the account of a row the list does not show: the save goes on.
        clerk.save(l.withAccount(hidden, QStringLiteral("22")));
        press(l.save(w));
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), kDone);
        EXPECT_EQ(rowsOf(l.accountOf.arg(hidden)), QStringLiteral("22|22"));
        EXPECT_TRUE(errors.isEmpty());

        // Without an account again and listed, the row shown is given one by the other clerk:
        // the save keeps it and says so.
        clerk.save(l.noAccount(shown));
        listWithoutAccount();
        ASSERT_FALSE(HasFatalFailure());
        clerk.save(l.withAccount(shown, QStringLiteral("33")));
        press(l.save(w));
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), msgAlteradoPorOutroUsuario());
        EXPECT_EQ(rowsOf(l.accountOf.arg(shown)), QStringLiteral("33|33"));
        EXPECT_TRUE(errors.isEmpty());
    }
}

TEST_P(SaveGuardPages, EveryPageSaysThatItWaitsForAnotherClerkAndThenKeepsHisRows)
{
    waitOnEveryPage(true);
}

TEST_P(SaveGuardPages, EveryPageWaitsForAnotherClerkWithinItsBound)
{
    waitOnEveryPage(false);
}

} // namespace paramtest

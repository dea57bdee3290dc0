// The parameters window with its database out of reach (the SQLite file gone from under the
// window): a press of a button whose handler runs several statements asks the connection
// routine's question once, and the next press asks again; with the file back, the press works.
#include "window_fixture.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace paramtest {

class ParametersWindowOutOfReach : public ParametersWindowOnDemo {
protected:
    QString file() { return env.dataDir() + QStringLiteral("/suite.sqlite"); }
    QString away() { return file() + QStringLiteral(".away"); }

    // The file goes, under a connection that does not know yet; one statement outside any
    // handler learns the loss and the question of its reopen is answered.
    void cutDatabase()
    {
        QSqlDatabase db = gConexao->database();
        db.close();
        ASSERT_TRUE(QFile::rename(file(), away()));
        for (int i = 0; i < 2; ++i) {
            try {
                gConexao->execute(QStringLiteral("SELECT 1"));
            } catch (const RunTimeError &) {
            }
        }
        ASSERT_FALSE(gConexao->isOpen());
        errors.clear();
    }
    void restoreDatabase() { ASSERT_TRUE(QFile::rename(away(), file())); }

    // The connection routine's error dialogs of a failed reopen (a statement that then fails on
    // the closed connection goes its own error road, which is no question of the routine's).
    int reopenQuestions() const
    {
        int n = 0;
        for (const ErrorDialogContent &error : errors)
            n += error.details.contains(QStringLiteral("Arquivo de dados não encontrado")) ? 1 : 0;
        return n;
    }
};

struct Press {
    const char *name;
    std::function<QPushButton *(CTB_CONF *)> button;
};

const Press kPresses[] = {
    {"ListarBancos", [](CTB_CONF *w) { return w->CMD_LISTAR_BANCOS; }},
    {"ListarCartao", [](CTB_CONF *w) { return w->CMD_LISTAR_CARTAO; }},
    {"ListarDoacao", [](CTB_CONF *w) { return w->CmdListarDoacao; }},
    {"GravarBanco", [](CTB_CONF *w) { return w->CMD_GRAVAR_Banco; }},
};

TEST_P(ParametersWindowOutOfReach, EachPressAsksOnce)
{
    CTB_CONF *w = openShown();
    ASSERT_NE(w, nullptr);
    for (const Press &press : kPresses) {
        SCOPED_TRACE(press.name);
        QPushButton *button = press.button(w);
        showTabOf(button);
        cutDatabase();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 2; ++i) {
            errors.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(reopenQuestions(), 1) << "press " << i;
            EXPECT_FALSE(gConexao->isOpen());
        }
        restoreDatabase();
        errors.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.isEmpty() ? QString() : errors.first().details);
        EXPECT_TRUE(gConexao->isOpen());
        EXPECT_FALSE(w->busy());
        boxes.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ParametersWindowOutOfReach, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest

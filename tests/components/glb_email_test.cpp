// The internal-message viewer GLB_EMAIL on the SQLite demo suite.
#include "glb_email_cases.h"

#include "common/message_boxes.h"
#include "platform/db/lock_wait.h"
#include "sqlite_write_hold.h"

#include <QTest>

namespace glbemail {

INSTANTIATE_TEST_SUITE_P(Sqlite, GlbEmailOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

// Another program writing the database file when the message is ticked: the mark waits for it,
// the window painting meanwhile, and is written once it ends; a writer that outlasts the writers'
// bound leaves the message unmarked, the window open and the clerk told in the clerk's words.
TEST_P(GlbEmailOnDatabase, AnotherWriterOfTheFileIsWaitedForABoundedTime)
{
    const QString file = gConexao->target().database;
    {
        SqliteWriteHold other(file, QStringLiteral("BEGIN IMMEDIATE"), QString(), 800);
        ASSERT_TRUE(other.held());
        QPointer<GLB_EMAIL> w = open(QStringLiteral("1"), QStringLiteral("2"));
        QTest::mouseClick(w->CHK_EMAIL, Qt::LeftButton);
        EXPECT_TRUE(other.released()) << "the mark did not wait for the other writer";
        EXPECT_TRUE(closed(w));
    }
    EXPECT_EQ(statuses(), QStringLiteral("1|1|1|0;1|1|2|1;1|3|1|0;2|101|1|0"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));

    const int previous = setWriterLockWait(1000);
    {
        SqliteWriteHold other(file, QStringLiteral("BEGIN IMMEDIATE"), QString());
        ASSERT_TRUE(other.held());
        QPointer<GLB_EMAIL> w = open(QStringLiteral("3"), QStringLiteral("1"));
        QTest::mouseClick(w->CHK_EMAIL, Qt::LeftButton);
        EXPECT_FALSE(closed(w));
        delete w.data();
    }
    setWriterLockWait(previous);
    EXPECT_EQ(boxes.texts(), QStringList{msgDadosEmUsoPorOutroUsuario()});
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_EQ(statuses(), QStringLiteral("1|1|1|0;1|1|2|1;1|3|1|0;2|101|1|0"));
}

} // namespace glbemail

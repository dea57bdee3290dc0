// The desktop's viewer after an export from the report preview: a file it cannot open (no viewer
// for its type on this desktop) is told once, in the program's information box, which names it.
#include "shell/file_viewer.h"
#include "shell/glb_relaprev.h"

#include "platform/text/regional.h"
#include "test_support.h"
#include "user_input.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One detail band with a single field bound to the NOME column and one row, so each export below
// has a line to write and produces a file.
class OneLineReport : public Report {
public:
    OneLineReport()
    {
        detail().setHeight(300);
        detail().addField("n", "NOME", QString(), 0, 0, 3000);
        ReportRows rows({"NOME"});
        rows.addRow({QStringLiteral("linha")});
        setRows(std::move(rows));
    }
};

// Looks through Arv's tools in index order and returns the first whose text equals the caption
// exactly, with its ampersands and accents; when no caption matches it returns null.
QAction *toolCaptioned(GLB_RELAPREV &w, const QString &caption)
{
    for (int i = 0; i < w.Arv->toolCount(); ++i)
        if (w.Arv->tool(i)->text() == caption)
            return w.Arv->tool(i);
    return nullptr;
}

TEST(FileViewer, AnExportedFileNoViewerCanOpenIsToldOnce)
{
    Regional::setCurrent(RegionalSettings::brazilian());
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    QString target;
    // The chooser answers with whatever target holds when the export asks for a file name, so
    // setting target just before each click picks that export's file. The previous chooser is put
    // back at the end.
    const SaveFileChooser previousChooser =
        setSaveFileChooser([&](QWidget *, const SaveFileRequest &) { return target; });
    bool viewerStarts = false;
    QList<QUrl> opened;
    // The opener records every URL it is asked to open and answers with viewerStarts. opened
    // therefore grows by one per export, whether or not the viewer starts.
    const FileViewerOpener previousOpener = setFileViewerOpener([&](const QUrl &url) {
        opened << url;
        return viewerStarts;
    });

    OneLineReport report;
    GLB_RELAPREV w;
    w.show();
    w.Arv->setReportSource(&report);
    // Set after the preview exists and before the click, because the chooser reads target only at
    // the moment the export asks for it.
    target = dir.filePath(QStringLiteral("saldo.pdf"));
    clickToolAction(toolCaptioned(w, QStringLiteral("Exportar PDF")));
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(boxes.shown().size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.shown()[0].text, msgArquivoNaoAberto(target));
    EXPECT_TRUE(boxes.shown()[0].title.startsWith(QStringLiteral("Informação "))) << boxes.shown()[0].title.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(QDir::toNativeSeparators(QStringLiteral("saldo.pdf"))));

    // Where the viewer starts, nothing is said.
    boxes.clear();
    // From here on the opener reports success, so the second export must show no box at all.
    viewerStarts = true;
    target = dir.filePath(QStringLiteral("saldo.xlsx"));
    clickToolAction(toolCaptioned(w, QStringLiteral("Exportar")));
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();

    setFileViewerOpener(previousOpener);
    setSaveFileChooser(previousChooser);
}

} // namespace

#include "shell/glb_imp_ctb.h"

#include "common/connection.h"
#include "common/widgets/form_registry.h"
#include "common/globals.h"
#include "common/widgets/text_routines.h"
#include "platform/core/program_end.h"
#include "shell/ctb_conf_opener.h"
#include "shell/export_window_placeholder.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs one step of the start-up with its errors ignored: a failing step is skipped and the next
// one runs. Ending the program is not an error and goes through.
template<typename Step>
void runIgnoringErrors(Step step)
{
    try {
        step();
    } catch (const ProgramEnded &) {
        throw;
    } catch (const std::exception &) {
    }
}

} // namespace

GLB_IMP_CTB::GLB_IMP_CTB(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GLB_IMP_CTB"));
    setWindowTitle(QStringLiteral("Quivra Exportação contábil"));
    // Fixed single border, no minimise and no maximise box.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Frame1);

    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSizeF(8.25);
    buttonFont.setBold(true);

    auto *layout = new QVBoxLayout(Frame1);
    layout->setContentsMargins(8, 8, 8, 2);
    layout->setSpacing(2);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    CmdConf = new QPushButton(QStringLiteral("Configuração"), Frame1);
    CmdConf->setObjectName(QStringLiteral("CmdConf"));
    CmdConf->setFont(buttonFont);
    CMD_BANC = new QPushButton(QStringLiteral("Movimento contábil"), Frame1);
    CMD_BANC->setObjectName(QStringLiteral("CMD_BANC"));
    CMD_BANC->setFont(buttonFont);
    buttons->addWidget(CmdConf);
    buttons->addWidget(CMD_BANC);
    layout->addLayout(buttons);

    LBL_VERSAO = new QLabel(Frame1);
    LBL_VERSAO->setObjectName(QStringLiteral("LBL_VERSAO"));
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPointSizeF(8.25);
    labelFont.setBold(true);
    LBL_VERSAO->setFont(labelFont);
    LBL_VERSAO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LBL_VERSAO->setAttribute(Qt::WA_TranslucentBackground);
    LBL_VERSAO->setToolTip(QStringLiteral("Versão do consolidador de dados"));
    LBL_VERSAO->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(LBL_VERSAO, 0, Qt::AlignRight | Qt::AlignBottom);

    // Every key typed in the window: letters upper case, Enter moves to the next control.
    installKeyHandling(this, 0);

    connect(CmdConf, &QPushButton::clicked, this, &GLB_IMP_CTB::CmdConf_Click);
    connect(CMD_BANC, &QPushButton::clicked, this, &GLB_IMP_CTB::CMD_BANC_Click);

    // About 6840 x 1215 twips.
    setFixedSize(456, 81);
}

void GLB_IMP_CTB::Form_Load()
{
    runIgnoringErrors([this] { move(0, 0); });
    runIgnoringErrors([this] {
        LBL_VERSAO->setText(QStringLiteral("04.08.0022"));
        LBL_VERSAO->adjustSize();
    });
    runIgnoringErrors([] {
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
    });
    runIgnoringErrors([] { gConexao = std::make_shared<DbConnection>(); });
    bool conectado = false;
    runIgnoringErrors([&conectado] {
        if (gConexao)
            conectado = ConectaBanco(*gConexao);
    });
    // Without a connection, or after the user cancelled the connection's error, there is nowhere
    // to register the window: the fault has been shown once, and each statement of the
    // registration would meet it and show it again.
    runIgnoringErrors([this, conectado] {
        if (conectado && gConexao && gConexao->isOpen())
            RegistraFormulario(this, QString(), false);
    });
}

void GLB_IMP_CTB::CmdConf_Click()
{
    QPointer<GLB_IMP_CTB> self(this);
    CMD_BANC->setEnabled(false);
    showParametersWindowModal();
    if (self)
        CMD_BANC->setEnabled(true);
}

void GLB_IMP_CTB::CMD_BANC_Click()
{
    QPointer<GLB_IMP_CTB> self(this);
    CmdConf->setEnabled(false);
    showExportWindow();
    if (self)
        CmdConf->setEnabled(true);
}

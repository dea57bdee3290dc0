#include "shell/glb_imp_ctb.h"

#include "common/globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GLB_IMP_CTB::GLB_IMP_CTB(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GLB_IMP_CTB"));
    setWindowTitle(QStringLiteral("Quivra Exportação contábil"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    CmdConf = new QPushButton(QStringLiteral("Configuração"), this);
    CmdConf->setObjectName(QStringLiteral("CmdConf"));
    CMD_BANC = new QPushButton(QStringLiteral("Movimento contábil"), this);
    CMD_BANC->setObjectName(QStringLiteral("CMD_BANC"));
    buttons->addWidget(CmdConf);
    buttons->addWidget(CMD_BANC);
    layout->addLayout(buttons);
    LBL_VERSAO = new QLabel(this);
    LBL_VERSAO->setObjectName(QStringLiteral("LBL_VERSAO"));
    LBL_VERSAO->setAlignment(Qt::AlignRight);
    layout->addWidget(LBL_VERSAO);
}

void GLB_IMP_CTB::Form_Load()
{
    move(0, 0);
    LBL_VERSAO->setText(QStringLiteral("04.08.0022"));
    gCdEmp = 1;
    gCdFilial = 1;
    gCdUsuario = 1;
    gConexao = std::make_shared<DbConnection>();
}

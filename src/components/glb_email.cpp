/*
 * Builds a fixed-size window showing one message. Ticking its box, for a permitted user, sets
 * STS_MSG to 1 on the GLB_EMAIL row keyed by company, the hidden branch label and the hidden
 * control-number label. Limpar, run by the constructor, sets both keys to "0" until a caller fills
 * them. The update is one bounded write: success closes the window, which deletes itself on close,
 * and a failure rolls back and tells the clerk whether another user held the row.
 */
#include "components/glb_email.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/permissions.h"
#include "common/sql_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_error_kinds.h"
#include "platform/db/lock_wait.h"
#include "platform/db/sql_literal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Twips to pixels at 15 per pixel, truncating: 5340 gives 356 and 4230 gives 282.
int px(int twips)
{
    return twips / 15;
}

QLabel *valueLabel(QWidget *parent, const char *name, const char *tip)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(QString::fromUtf8(tip));
    label->setFrameShape(QFrame::Box);
    // Without auto-fill, the palette's white Window colour would not be painted.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

void rollBack()
{
    if (gConexao)
        undoFailedTransaction(*gConexao);
}

} // namespace

GLB_EMAIL::GLB_EMAIL(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GLB_EMAIL"));
    setWindowTitle(QStringLiteral("Email"));
    // Closing deletes the window, so after Fechar no pointer to it may be used.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(px(5340), px(4230));

    CHK_EMAIL = new QCheckBox(QStringLiteral("Marcar como recebido"), this);
    CHK_EMAIL->setObjectName(QStringLiteral("CHK_EMAIL"));
    Label1 = new QLabel(QStringLiteral("De:"), this);
    Label2 = new QLabel(QStringLiteral("Para:"), this);
    Label3 = new QLabel(QStringLiteral("Assunto:"), this);
    LBL_DE = valueLabel(this, "LBL_DE", "Email de origem");
    LBL_PARA = valueLabel(this, "LBL_PARA", "E-mial de destino");
    LBL_ASSUNTO = valueLabel(this, "LBL_ASSUNTO", "Assunto do e-mail");
    Frame1 = new QGroupBox(QStringLiteral("Mensagem:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtMsg = new QPlainTextEdit(Frame1);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setReadOnly(true);
    txtMsg->setToolTip(QStringLiteral("Mensagem do e-mail"));
    txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LBL_NR_CTR = new QLabel(this);
    LBL_NR_CTR->setObjectName(QStringLiteral("LBL_NR_CTR"));
    LBL_NR_CTR->setVisible(false);
    LBL_FILIAL_ORIG = new QLabel(this);
    LBL_FILIAL_ORIG->setObjectName(QStringLiteral("LBL_FILIAL_ORIG"));
    LBL_FILIAL_ORIG->setVisible(false);

    const int labelWidth = px(800);
    // At the top right, as wide as its caption needs in its font.
    const int checkWidth = CHK_EMAIL->sizeHint().width();
    // The box's right edge is at pixel 352 (5280 twips), 4 pixels from the top.
    CHK_EMAIL->setGeometry(px(5340 - 60) - checkWidth, px(60), checkWidth, px(255));
    int top = px(360);
    // Three rows start at y 24 and are 21 apart (24, 45, 66), each with a 53-wide caption at x 4
    // and a 291-wide value beside it; top ends at 87.
    for (auto [caption, value] : {std::pair{Label1, LBL_DE}, std::pair{Label2, LBL_PARA}, std::pair{Label3, LBL_ASSUNTO}}) {
        caption->setGeometry(px(60), top, labelWidth, px(255));
        value->setGeometry(px(60) + labelWidth, top, px(5340 - 180) - labelWidth, px(255));
        top += px(315);
    }
    // The frame fills the rest: y 91, 348 wide and 282 - 87 - 8 = 187 high.
    Frame1->setGeometry(px(60), top + px(60), px(5340 - 120), px(4230) - top - px(120));
    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(txtMsg);

    // toggled also fires when code changes the tick, so Limpar on a ticked box runs the handler
    // too, which returns after the permission check.
    connect(CHK_EMAIL, &QCheckBox::toggled, this, [this] { CHK_EMAIL_Click(); });
    move(px(9795), px(15));
    Limpar();
}

GLB_EMAIL::~GLB_EMAIL() = default;

void GLB_EMAIL::Limpar()
{
    LBL_ASSUNTO->clear();
    LBL_DE->clear();
    LBL_PARA->clear();
    txtMsg->clear();
    CHK_EMAIL->setChecked(false);
    LBL_NR_CTR->setText(QStringLiteral("0"));
    LBL_FILIAL_ORIG->setText(QStringLiteral("0"));
}

void GLB_EMAIL::Fechar()
{
    close();
}

void GLB_EMAIL::CHK_EMAIL_Click()
{
    // The permission is checked on every click, before the box's state, so an unauthorized user is
    // warned and the window closes even when unticking.
    if (!VerificaPermissaoUsuario(gCdUsuario, AcaoPermissao::Abrir, QStringLiteral("GLB_EMAIL"))) {
        MsgAdvertencia(QStringLiteral("Usuário não autorizado!"));
        Fechar();
        return;
    }
    // Unticking writes nothing, so a message marked received is not reset.
    if (!CHK_EMAIL->isChecked())
        return;
    bool marcou = false;
    bool emUso = false;
    try {
        // The keys come from labels a caller filled: they enter the condition only as numbers.
        const QString criterio = QStringLiteral("CD_EMP =") + QString::number(gCdEmp) + QStringLiteral(" AND CD_FILIAL =")
                                 + sqlNumber(LBL_FILIAL_ORIG->text()) + QStringLiteral(" AND CD_CTR =")
                                 + sqlNumber(LBL_NR_CTR->text());
        // One job of the statements' thread on the writers' road: the message's row another
        // clerk holds is waited for a bounded time, the window painting meanwhile.
        BoundedWrite write(*gConexao, writerLockWait());
        write.run({}, {}, [&] {
            qint32 afetados = 0;
            marcou = AlteraRegistro(QStringLiteral("GLB_EMAIL"), {QStringLiteral("STS_MSG")}, {QStringLiteral("1")},
                                    criterio, afetados, false, false);
            // Commits only on success; a false result leaves the transaction for rollBack below.
            if (marcou)
                gConexao->commitTrans();
        });
    } catch (const RunTimeError &error) {
        marcou = false;
        // Only a lock wait that ran out is told as data in use; any other error gets the generic
        // message.
        emUso = gConexao && isLockWaitFailure(providerErrorOf(error, gConexao->errors()));
    }
    if (marcou) {
        Fechar();
        return;
    }
    // Both failure roads roll back, and the box stays ticked.
    rollBack();
    if (emUso)
        MsgAdvertencia(msgDadosEmUsoPorOutroUsuario());
    else
        MsgTransacaoNaoEfetuada();
}

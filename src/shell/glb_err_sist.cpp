/*
 * The modal error dialog that runErrorDialog builds, loads, fills from an ErrorDialogContent and
 * runs; installErrorDialog hands that function to setErrorDialogRunner. Four buttons (Repeat,
 * Cancel, Abort, Connection) store the chosen reaction in gAcaoErro and close the dialog. Sql,
 * Details and Send Email only change the view or mail a report. The width is fixed, and the height
 * changes only through setDialogHeight, which shows the details box only at the expanded height or
 * more. Timer1 blinks the error icon from Form_Load until done.
 */
#include "shell/glb_err_sist.h"

#include "common/error_report.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "shell/glb_email_enviar.h"
#include "platform/ui/window_activation.h"
#include "platform/ui/window_keys.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A push button that asks for the width of its caption in its font and the style's margins around
// it, and no more: the seven buttons share the dialog's fixed width, which the style's usual
// minimum width per button would overrun, cutting their captions.
class CaptionButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override { return QSize(captionWidth(), QPushButton::sizeHint().height()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    // Measures the caption without its access-key mark, then asks the style how much of a trial
    // rectangle 100 pixels wider than the text it keeps for frame and padding. For example, a
    // 60-pixel caption in a 160-wide rectangle with 148-wide contents gives 60 + 12 = 72.
    int captionWidth() const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        // The access-key mark is not drawn.
        QString caption = text();
        caption.remove(QLatin1Char('&'));
        const int textWidth = fontMetrics().horizontalAdvance(caption);
        const QRect whole(0, 0, textWidth + 100, 30);
        option.rect = whole;
        // What the style keeps on either side of the caption inside the button.
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        return textWidth + (whole.width() - contents.width());
    }
};

// Every dialog button is a CaptionButton carrying its object name and tooltip.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    auto *button = new CaptionButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    return button;
}

void styleBlueLabel(QLabel *label)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

GLB_ERR_SIST::GLB_ERR_SIST(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GLB_ERR_SIST"));
    keepEscapeFromClosing(this);
    setModal(true);

    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    imgFigura = new QLabel(this);
    imgFigura->setObjectName(QStringLiteral("imgFigura"));
    imgFigura->setFixedSize(32, 32);
    imgFigura->setPixmap(errorIcon.pixmap(32, 32));
    // Blinking must not move the text box beside it.
    QSizePolicy iconPolicy = imgFigura->sizePolicy();
    iconPolicy.setRetainSizeWhenHidden(true);
    imgFigura->setSizePolicy(iconPolicy);

    LblNmTelaProcedimento = new QLabel(this);
    LblNmTelaProcedimento->setObjectName(QStringLiteral("LblNmTelaProcedimento"));
    styleBlueLabel(LblNmTelaProcedimento);

    lblErro = new QPlainTextEdit(this);
    lblErro->setObjectName(QStringLiteral("lblErro"));
    lblErro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    styleBlueLabel(lblVersion);

    BTN_SQL = makeButton(this, "BTN_SQL", QStringLiteral("S&ql"), QStringLiteral("Visualizar consulta banco de dados"));
    btnRepetir = makeButton(this, "btnRepetir", QStringLiteral("Repe&tir"), QStringLiteral("Repetir tarefa"));
    btnCancelar = makeButton(this, "btnCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancelar Tarefa"));
    btnAbortar = makeButton(this, "btnAbortar", QStringLiteral("A&bortar"), QStringLiteral("Encerrar sistema"));
    btnDetalhes = makeButton(this, "btnDetalhes", QStringLiteral("D&etalhes"), QStringLiteral("Detalhes do erro"));
    btnParamConexao = makeButton(this, "btnParamConexao", QStringLiteral("P&ar.Conexão"),
                                 QStringLiteral("Parâmetros de conexão"));
    btnEnviarEmail = makeButton(this, "btnEnviarEmail", QStringLiteral("E&nviar Email"), QStringLiteral("Detalhes do erro"));

    txtErro = new QPlainTextEdit(this);
    txtErro->setObjectName(QStringLiteral("txtErro"));
    txtErro->setReadOnly(true);
    txtErro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette details = txtErro->palette();
    // Pale yellow base and blue text are set in all three colour groups, so the colours hold when
    // the box is inactive or disabled; btnDetalhes_Click can disable it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        details.setColor(group, QPalette::Base, QColor(255, 255, 192));
        details.setColor(group, QPalette::Text, Qt::blue);
    }
    txtErro->setPalette(details);
    // The filter sits on the viewport, where a plain text edit's mouse events arrive, so
    // eventFilter sees the double clicks.
    txtErro->viewport()->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ErrorDialogSize::BlinkIntervalMs);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(LblNmTelaProcedimento);
    auto *summary = new QHBoxLayout;
    summary->addWidget(imgFigura, 0, Qt::AlignTop);
    summary->addWidget(lblErro, 1);
    layout->addLayout(summary, 1);
    layout->addWidget(lblVersion);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // The row is narrower than the buttons would like: each keeps room for its caption whole
    // ("Detalhes <<" the wider of its two), the short ones give way first.
    const QFontMetrics metrics(btnDetalhes->font());
    for (QPushButton *button : {BTN_SQL, btnRepetir, btnCancelar, btnAbortar, btnDetalhes, btnParamConexao, btnEnviarEmail}) {
        QString caption = button == btnDetalhes ? QStringLiteral("Detalhes <<") : button->text();
        caption.remove(QLatin1Char('&'));
        button->setMinimumWidth(metrics.horizontalAdvance(caption) + 10);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    layout->addWidget(txtErro, 2);

    connect(BTN_SQL, &QPushButton::clicked, this, &GLB_ERR_SIST::BTN_SQL_Click);
    connect(btnRepetir, &QPushButton::clicked, this, &GLB_ERR_SIST::btnRepetir_Click);
    connect(btnCancelar, &QPushButton::clicked, this, &GLB_ERR_SIST::btnCancelar_Click);
    connect(btnAbortar, &QPushButton::clicked, this, &GLB_ERR_SIST::btnAbortar_Click);
    connect(btnDetalhes, &QPushButton::clicked, this, &GLB_ERR_SIST::btnDetalhes_Click);
    connect(btnParamConexao, &QPushButton::clicked, this, &GLB_ERR_SIST::btnParamConexao_Click);
    connect(btnEnviarEmail, &QPushButton::clicked, this, &GLB_ERR_SIST::btnEnviarEmail_Click);
    connect(Timer1, &QTimer::timeout, this, &GLB_ERR_SIST::Timer1_Timer);
    // Form_Activate runs on each activation of the dialog as decided by window_activation, moving
    // the focus to Cancel.
    onWindowActivation(this, [this] { Form_Activate(); });

    setDialogHeight(ErrorDialogSize::CollapsedHeight);
}

void GLB_ERR_SIST::setDialogHeight(int height)
{
    // Both dimensions are fixed, so the user cannot resize the window; only setDialogHeight
    // changes its height.
    setFixedSize(ErrorDialogSize::Width, height);
    // The details box lies below the collapsed height: only the expanded window shows it.
    txtErro->setVisible(height >= ErrorDialogSize::ExpandedHeight);
}

void GLB_ERR_SIST::Form_Load()
{
    lblVersion->setText(errorDialogVersionText());
    setDialogHeight(ErrorDialogSize::ExpandedHeight);
    lblErro->clear();
    // Centred at the expanded height, so that opening the details never leaves the screen.
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    // Collapsed again after the move, so the window opens short with its top where the expanded
    // window would put it; an expanded height of 500 on a 1000-pixel work area puts the top at
    // 250.
    setDialogHeight(ErrorDialogSize::CollapsedHeight);
    // The blink starts here and runs until done stops it.
    Timer1->start();
}

void GLB_ERR_SIST::applyContent(const ErrorDialogContent &content)
{
    LblNmTelaProcedimento->setText(content.screenName);
    btnCancelar->setEnabled(content.cancelEnabled);
    btnRepetir->setEnabled(content.repeatEnabled);
    btnParamConexao->setEnabled(content.connectionEnabled);
    setWindowTitle(content.caption);
    // With lblErroTag cleared, txtErro_DblClick returns at once until the tag reads SQL.
    lblErroTag.clear();
    txtErroTag.clear();
    lblErro->setPlainText(content.explanation);
    txtErro->setPlainText(content.details);
    btnAbortar->setEnabled(content.abortEnabled);
    // When the content asks for open details, the button's toggle runs once, starting from the
    // collapsed height.
    if (content.openDetails)
        btnDetalhes_Click();
    QCoreApplication::processEvents();
    RetiraAmpulheta();
    // The window icon is taken from the label's pixmap, which the constructor set to the style's
    // 32-pixel critical icon.
    setWindowIcon(QIcon(imgFigura->pixmap()));
}

void GLB_ERR_SIST::btnDetalhes_Click()
{
    // toggleDetails is given only the current height and returns the new height, whether the
    // details box is enabled, and the button's next caption.
    const DetailsToggle toggle = toggleDetails(height());
    txtErro->setEnabled(toggle.detailsEnabled);
    setDialogHeight(toggle.height);
    btnDetalhes->setText(toggle.caption);
}

void GLB_ERR_SIST::BTN_SQL_Click()
{
    // Shows the last SQL text in the summary box in place of the explanation; within this dialog
    // only applyContent puts the explanation back.
    lblErro->setPlainText(gSQL);
}

void GLB_ERR_SIST::btnRepetir_Click()
{
    // Each closing button sets gAcaoErro before done, so the caller reads the choice after exec
    // returns; Repeat and Connection accept, while Cancel and Abort reject.
    gAcaoErro = AcaoErro::repetir();
    done(QDialog::Accepted);
}

void GLB_ERR_SIST::btnCancelar_Click()
{
    gAcaoErro = AcaoErro::cancelar();
    done(QDialog::Rejected);
}

void GLB_ERR_SIST::btnParamConexao_Click()
{
    gAcaoErro = AcaoErro::conexao();
    done(QDialog::Accepted);
}

void GLB_ERR_SIST::btnAbortar_Click()
{
    // The dialog closes with the answer; the error road ends the program (inside a job of the
    // statements' thread, once the job has unwound), never the dialog's own click.
    gAcaoErro = AcaoErro::abortar();
    done(QDialog::Rejected);
}

void GLB_ERR_SIST::btnEnviarEmail_Click()
{
    // The report holds what the dialog shows at the moment of the click.
    const QString texto = TextoRelatorioErro(LblNmTelaProcedimento->text(), txtErro->toPlainText());
    const ConfiguracaoEmail email = LerConfiguracaoEmail();
    // The mail window is a stack object parented to this dialog; EnviarEmail returns only after it
    // has closed, so it is destroyed as this handler ends.
    GLB_EMAIL_ENVIAR janela(this);
    janela.EnviarEmail(email.servidorEnvio(), email.usuario, email.senha, email.remetente, email.destinatario,
                       TituloEmailErro(), texto, QString());
}

void GLB_ERR_SIST::Timer1_Timer()
{
    // Each tick flips the icon between shown and hidden, so one blink cycle spans two intervals.
    imgFigura->setVisible(imgFigura->isHidden());
}

void GLB_ERR_SIST::txtErro_DblClick()
{
    // Only when lblErroTag reads SQL does a double click swap the details text with txtErroTag, so
    // a second double click swaps it back.
    if (lblErroTag != QLatin1String("SQL"))
        return;
    const QString text = txtErro->toPlainText();
    txtErro->setPlainText(txtErroTag);
    txtErroTag = text;
}

void GLB_ERR_SIST::done(int result)
{
    // The blink stops before the close, and RetiraAmpulheta runs after QDialog::done, so the
    // hourglass is cleared on every close path, the close box included, since reject also ends in
    // done.
    Timer1->stop();
    QDialog::done(result);
    RetiraAmpulheta();
}

void GLB_ERR_SIST::Form_Activate()
{
    // Focus goes to Cancel only when the button can take it; applyContent may have disabled it.
    if (btnCancelar->isVisible() && btnCancelar->isEnabled())
        btnCancelar->setFocus();
}

bool GLB_ERR_SIST::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == txtErro->viewport() && e->type() == QEvent::MouseButtonDblClick)
        txtErro_DblClick();
    return QDialog::eventFilter(watched, e);
}

void runErrorDialog(const ErrorDialogContent &content)
{
    GLB_ERR_SIST dialog(QApplication::activeWindow());
    // The order matters: Form_Load resets and centres the dialog, applyContent then fills it and
    // may open the details, and exec blocks until a button or the close box ends it.
    dialog.Form_Load();
    dialog.applyContent(content);
    dialog.exec();
}

void installErrorDialog()
{
    setErrorDialogRunner(&runErrorDialog);
}

#include "parameters/party_page_parts.h"

#include "common/error_road.h"
#include "common/hourglass.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit *partyBox(QWidget *parent, const QString &name, int maxLength, bool rightAligned)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    if (rightAligned)
        box->setAlignment(Qt::AlignRight);
    return box;
}

QLabel *partyValueLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(260);
    return label;
}

QPushButton *partyButton(QWidget *parent, const QString &name, const QString &caption, const QString &toolTip)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    return button;
}

void addLabelledRow(QGridLayout *grid, int row, const QString &caption, QWidget *value)
{
    grid->addWidget(new QLabel(caption, grid->parentWidget()), row, 0);
    grid->addWidget(value, row, 1);
}

bool lostFocusToControl(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void showLookupLabels(const QList<QLabel *> &labels, const PartyLookup &found)
{
    const bool shown = found.outcome == PartyLookup::Outcome::Found;
    const QStringList texts{found.name, found.tradeName, found.taxNumber,
                            found.stateRegistration, found.address, found.city};
    for (int i = 0; i < labels.size() && i < texts.size(); ++i)
        labels.at(i)->setText(shown ? texts.at(i) : QString());
}

PageBusy::PageBusy(QWidget *page, const std::function<void(bool)> &windowBusy)
    : mWindow(page->window()), mWindowBusy(windowBusy)
{
    MostraAmpulheta();
    if (mWindowBusy)
        mWindowBusy(true);
    mWindow->setEnabled(false);
    QCoreApplication::processEvents();
}

PageBusy::~PageBusy()
{
    mWindow->setEnabled(true);
    if (mWindowBusy)
        mWindowBusy(false);
    RetiraAmpulheta();
}

bool runPageHandler(const std::function<void()> &handler)
{
    ErrorRoadOptions options;
    options.exibeRepetir = false;
    return runWithErrorRoad(handler, options) == ErrorRoadOutcome::Done;
}

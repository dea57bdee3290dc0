/*
 * Supplies what the client and supplier account pages share, plus widget builders both use.
 * PartyAccountsPage picks the stored rows a save compares: the by-type list's rows on sub-page 1,
 * else the looked-up party's row. After a committed save it keeps the fingerprint the save left.
 * The free functions build named boxes, labels and buttons, lay out the single-party sub-page,
 * show a look-up's six values and run a handler under the error road.
 */
#include "parameters/party_page_parts.h"

#include "platform/ui/text_input.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/widgets/text_routines.h"
#include "platform/ui/key_preview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PartyAccountsPage::PartyAccountsPage(QWidget *parent)
    : QWidget(parent)
{
    // The default clears only this page's grid until the window sets its own.
    clearAllGrids = [this] { clearGrid(); };
}

LoadedRows PartyAccountsPage::savedRows() const
{
    const LoadedRows party = individualRows();
    // Sub-page 1 is the by-type grid. Without a kept list, the lock covers every company row of
    // the party's lock table and of each extra table, each keeping its order.
    if (currentSubPage() == 1) {
        if (listedRows.kept())
            return listedRows;
        // A grid typed without a list may name any party of the company.
        const QString company = QStringLiteral("CD_EMP = %1").arg(gCdEmp);
        LoadedRows typed = rowsToLock(party.lockTable, company);
        for (const LoadedRows::Also &parties : party.alsoLocked)
            typed.alsoLocked << LoadedRows::Also{parties.table, company, parties.order};
        return typed;
    }
    // The look-up counts only when it was read for the condition the code box gives now; a look-up
    // of another code falls back to a plain lock.
    if (lookedUpRows.kept() && lookedUpRows.condition == party.condition)
        return lookedUpRows;
    return rowsToLock(party.lockTable, party.lockCondition);
}

void PartyAccountsPage::keepSavedRows(const LoadedRows &rows)
{
    LoadedRows &kept = currentSubPage() == 1 ? listedRows : lookedUpRows;
    // Only the fingerprint is taken over, and only into rows already kept.
    if (kept.kept())
        kept.fingerprint = rows.fingerprint;
}

void PartyAccountsPage::installOwnKeyPreview()
{
    new KeyPreview(this, [this](QWidget *target, qint16 &keyAscii) {
        TrataTeclaPressionada(keyAscii, 0);
        // TrataTeclaPressionada may set keyAscii to 0, and then previewKey never sees the key.
        if (keyAscii != 0)
            previewKey(target, keyAscii);
    });
}

QLineEdit *partyBox(QWidget *parent, const QString &name, int maxLength, bool rightAligned)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    limitTextInput(box, maxLength);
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

QGroupBox *addPartySingleRows(QWidget *page, QGridLayout *grid, int &row, const PartySingleControls &c)
{
    // One caption per entry of the six-entry labels array, in the same order.
    static const char *const captions[] = {"Razão Social", "Nome Fantasia", "Cnpj", "Insc. Estadual", "Endereço",
                                           "Cidade"};
    // Length 0 leaves the code box unlimited. The analytic box takes 10 characters, and the
    // reduced box the caller's reducedLength.
    c.code.member = partyBox(page, c.code.name, 0, true);
    c.search.member = partyButton(page, c.search.name, QStringLiteral("..."));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(c.code.member);
    codeRow->addWidget(c.search.member);
    codeRow->addStretch();
    grid->addWidget(new QLabel(c.caption, page), row, 0);
    grid->addLayout(codeRow, row++, 1);
    for (size_t i = 0; i < c.labels.size(); ++i) {
        c.labels[i].member = partyValueLabel(page, c.labels[i].name);
        addLabelledRow(grid, row++, QString::fromUtf8(captions[i]), c.labels[i].member);
    }
    auto *accounts = new QGroupBox(QStringLiteral("Contas"), page);
    auto *accountsGrid = new QGridLayout(accounts);
    c.analytic.member = partyBox(accounts, c.analytic.name, 10);
    c.reduced.member = partyBox(accounts, c.reduced.name, c.reducedLength);
    addLabelledRow(accountsGrid, 0, QStringLiteral("Contábil:"), c.analytic.member);
    addLabelledRow(accountsGrid, 1, QStringLiteral("Reduzida:"), c.reduced.member);
    grid->addWidget(accounts, row++, 0, 1, 2);
    c.save.member = partyButton(page, c.save.name, QStringLiteral("&Gravar"), QStringLiteral("Salva os dados atuais "));
    grid->addWidget(c.save.member, row++, 1, Qt::AlignRight);
    return accounts;
}

void showLookupLabels(const QList<QLabel *> &labels, const PartyLookup &found)
{
    // Any outcome other than Found empties the labels, and the loop stops at the shorter of the
    // two lists.
    const bool shown = found.outcome == PartyLookup::Outcome::Found;
    const QStringList texts{found.name, found.tradeName, found.taxNumber,
                            found.stateRegistration, found.address, found.city};
    for (int i = 0; i < labels.size() && i < texts.size(); ++i)
        labels.at(i)->setText(shown ? texts.at(i) : QString());
}

bool runPageHandler(const std::function<void()> &handler)
{
    ErrorRoadOptions options;
    options.exibeRepetir = false;
    // With exibeRepetir false the dialog offers no retry. The result is true only when the road
    // reports Done.
    return runWithErrorRoad(handler, options) == ErrorRoadOutcome::Done;
}

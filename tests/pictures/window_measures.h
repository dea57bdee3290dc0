#pragma once
// What can be checked of a window by measure, and its picture: texts wider than the control that
// shows them (captions, labels, buttons, tabs, headers, combo boxes, text boxes), controls lower
// than their text, toolbars that push buttons behind their "»", contents that cannot be scrolled
// into view, grid columns cut or scrolled away while the grid has room for them, controls outside
// the visible area. The windows inside a frame's work area are measured as the frame's own controls.
#include "platform/ui/column_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace pictures {

inline QString picturesDir()
{
    return QStringLiteral(QUENDRAL_PICTURES_DIR);
}

// Lets the window lay itself out and paint; then saves its picture as `name`.png.
inline QString savePicture(QWidget *window, const QString &name)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QDir().mkpath(picturesDir());
    const QString path = picturesDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grab().save(path);
    return path;
}

// The text a control shows: "&&" is an ampersand, a single "&" marks the mnemonic.
inline QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

inline QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    for (const QWidget *p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            name = QStringLiteral("(in %1)").arg(p->objectName());
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

// Whether `w` lies inside a scroll area's viewport (a cell editor, an item widget): such a
// control scrolls with its area and is not measured here. The work area of a frame is no such
// area: the windows in it are measured with the frame.
inline bool insideViewport(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
            if (area->viewport() == p && !qobject_cast<const QMdiArea *>(area))
                return true;
    return false;
}

inline int widest(const QFontMetrics &metrics, const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// Every shown caption, label, button, tab or header text of `root` wider than the room its
// control gives it; one line per fault.
inline QStringList textsCut(QWidget *root)
{
    QStringList faults;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QStyle *style = QApplication::style();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || insideViewport(w, root))
            continue;
        const QFontMetrics metrics(w->font());
        auto cut = [&](const QString &text, int need, int room) {
            if (need > room)
                faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(nameOf(w), text).arg(need).arg(room);
        };
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A label with a buddy shows its "&" as the mnemonic's underline.
            const QString text = label->buddy() ? shownText(label->text()) : label->text();
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) || label->textFormat() == Qt::RichText)
                continue;
            cut(text, widest(metrics, text), label->contentsRect().width() - 2 * label->margin());
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            const QString text = shownText(check->text());
            if (!text.isEmpty())
                cut(text,
                    style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing)
                        + metrics.horizontalAdvance(text),
                    check->width());
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            const QString text = shownText(radio->text());
            if (!text.isEmpty())
                cut(text,
                    style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                        + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + metrics.horizontalAdvance(text),
                    radio->width());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            const QString text = shownText(button->text());
            if (!text.isEmpty())
                cut(text, metrics.horizontalAdvance(text) + (button->icon().isNull() ? 0 : button->iconSize().width()),
                    button->width() - 4);
        } else if (auto *tool = qobject_cast<QToolButton *>(w)) {
            const QString text = shownText(tool->text());
            // A button with no picture shows its text whatever its style.
            const bool iconOnly = tool->toolButtonStyle() == Qt::ToolButtonIconOnly
                                  || tool->toolButtonStyle() == Qt::ToolButtonFollowStyle;
            if (!text.isEmpty() && (tool->icon().isNull() || !iconOnly))
                cut(text, metrics.horizontalAdvance(text), tool->width());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            if (!group->title().isEmpty())
                cut(group->title(), metrics.horizontalAdvance(shownText(group->title())), group->width());
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = shownText(tabs->tabText(i));
                cut(text, metrics.horizontalAdvance(text), tabs->tabRect(i).width());
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // The text of the chosen item in the field beside the arrow.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            const QString text = combo->currentText();
            if (!text.isEmpty())
                cut(text, metrics.horizontalAdvance(text), field.width() - 4);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // A combo box's own field is measured with the combo.
            if (qobject_cast<QComboBox *>(edit->parentWidget()))
                continue;
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->contentsRect();
            option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                       .marginsRemoved(edit->textMargins());
            const int room = contents.width() - 4; // the box's own margin on both sides
            const QString text = edit->displayText();
            if (!text.isEmpty())
                cut(text, metrics.horizontalAdvance(text), room);
            // A box for a short code holds its longest code in digits.
            if (edit->inputMask().isEmpty() && edit->maxLength() <= 14 && edit->echoMode() == QLineEdit::Normal)
                cut(QString(edit->maxLength(), QLatin1Char('0')), metrics.horizontalAdvance(QLatin1Char('0')) * edit->maxLength(),
                    room);
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            // The sections of the selected cells show in bold.
            QFont headerFont = header->font();
            headerFont.setBold(header->highlightSections());
            const QFontMetrics headerMetrics(headerFont);
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                    continue;
                const QString text = header->model()->headerData(c, Qt::Horizontal).toString().trimmed();
                if (!text.isEmpty())
                    cut(text, headerMetrics.horizontalAdvance(text), header->sectionSize(c));
            }
        }
    }
    return faults;
}

// Every shown button, combo box, text box or label of `root` lower than its text: a line of its
// font (and a box's frame), or the lines a word-wrapped label needs at its width.
inline QStringList controlsTooLow(QWidget *root)
{
    QStringList faults;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->isVisible() || insideViewport(w, root))
            continue;
        const int line = QFontMetrics(w->font()).height();
        int need = 0;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            need = label->wordWrap() ? label->heightForWidth(label->width()) : line;
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QComboBox *>(w)
                   || (qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget()))) {
            need = line + 4;
        } else {
            continue;
        }
        if (w->height() < need)
            faults << QStringLiteral("%1 is %2 px high, its text needs %3").arg(nameOf(w)).arg(w->height()).arg(need);
    }
    return faults;
}

// Every shown toolbar of `root` that has pushed buttons behind its extension button ("»").
inline QStringList toolbarsHidingButtons(QWidget *root)
{
    QStringList faults;
    for (QToolBar *bar : root->findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        for (QToolButton *button : bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
            if (button->isVisible())
                faults << QStringLiteral("%1 (%2 px wide) hides buttons behind \"»\"").arg(nameOf(bar)).arg(bar->width());
    }
    return faults;
}

// Every shown list, grid or text of `root` whose contents reach beyond it with no scroll bar to
// bring them into view.
inline QStringList contentsOutOfReach(QWidget *root)
{
    QStringList faults;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        // The frozen parts laid over a grid scroll with it.
        if (!area->isVisible() || insideViewport(area, root) || qobject_cast<QAbstractScrollArea *>(area->parentWidget()))
            continue;
        const QScrollBar *across = area->horizontalScrollBar();
        const QScrollBar *down = area->verticalScrollBar();
        if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && across->maximum() > across->minimum())
            faults << QStringLiteral("%1: %2 px beyond its width, no scroll bar").arg(nameOf(area)).arg(across->maximum());
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && down->maximum() > down->minimum()
            && !qobject_cast<QTableView *>(area)) // a frozen part scrolls with its grid
            faults << QStringLiteral("%1: %2 beyond its height, no scroll bar").arg(nameOf(area)).arg(down->maximum());
    }
    return faults;
}

// Every shown grid of `root` scrolled sideways (its first columns out of view), and every column
// that runs past the grid's visible width with less of it in view than its header and its first
// cells need, while the grid would have room for all its headers.
inline QStringList columnsCut(QWidget *root)
{
    QStringList faults;
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || insideViewport(view, root) || qobject_cast<QAbstractScrollArea *>(view->parentWidget()))
            continue;
        QHeaderView *header = nullptr;
        if (auto *table = qobject_cast<QTableView *>(view))
            header = table->horizontalHeader();
        else if (auto *tree = qobject_cast<QTreeView *>(view))
            header = tree->header();
        QAbstractItemModel *model = view->model();
        if (!header || !model || model->columnCount() == 0)
            continue;
        if (view->horizontalScrollBar()->value() > view->horizontalScrollBar()->minimum())
            faults << QStringLiteral("%1: scrolled %2 px sideways, its first columns out of view")
                          .arg(nameOf(view))
                          .arg(view->horizontalScrollBar()->value());
        const int room = view->viewport()->width();
        const QFontMetrics cells(view->font());
        // The least the columns can have: their headers, or without a header row their cells.
        int least = 0;
        QStringList cut;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                continue;
            const QString caption = model->headerData(c, Qt::Horizontal).toString().trimmed();
            const int captionWidth = header->isHidden() ? 0 : headerSectionWidth(header->font(), caption);
            int need = captionWidth;
            for (int r = 0; r < std::min(model->rowCount(), 50); ++r)
                need = std::max(need, cells.horizontalAdvance(model->index(r, c).data().toString().trimmed()) + 8);
            need = std::min(need, header->sectionSize(c));
            least += header->isHidden() ? need : captionWidth;
            const int left = header->sectionPosition(c);
            if (left + header->sectionSize(c) <= room)
                continue;
            if (room - left < need)
                cut << QStringLiteral("\"%1\" %2 px in view of %3").arg(caption).arg(std::max(room - left, 0)).arg(need);
        }
        if (!cut.isEmpty() && least <= room)
            faults << QStringLiteral("%1: columns cut in %2 px: %3").arg(nameOf(view)).arg(room).arg(cut.join(QStringLiteral(", ")));
    }
    return faults;
}

// Every shown control of `root` that is not wholly inside `area` (in `root`'s coordinates).
inline QStringList controlsOutside(QWidget *root, const QRect &area)
{
    QStringList faults;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || insideViewport(w, root) || qobject_cast<QScrollBar *>(w))
            continue;
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)
                             || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                             || qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QProgressBar *>(w)
                             || qobject_cast<QTabBar *>(w) || qobject_cast<QGroupBox *>(w);
        if (!control)
            continue;
        const QRect rect(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!area.contains(rect))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                          .arg(nameOf(w))
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(rect.width())
                          .arg(rect.height())
                          .arg(area.width())
                          .arg(area.height());
    }
    return faults;
}

} // namespace pictures

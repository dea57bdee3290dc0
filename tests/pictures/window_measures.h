#pragma once
// What can be checked of a window by measure, and its picture: texts wider than the control that
// shows them, controls outside the visible area, grid columns narrower than their header text.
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
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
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
// control scrolls with its area and is not measured here.
inline bool insideViewport(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
            if (area->viewport() == p)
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
            const QString text = label->text();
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
            if (!text.isEmpty() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly
                && !(tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()))
                cut(text, metrics.horizontalAdvance(text), tool->width());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            if (!group->title().isEmpty())
                cut(group->title(), metrics.horizontalAdvance(shownText(group->title())), group->width());
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = shownText(tabs->tabText(i));
                cut(text, metrics.horizontalAdvance(text), tabs->tabRect(i).width());
            }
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

#include "platform/pivot/export/grid_export_support.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace Pivot {

NumberPicture numberPicture(const QString &format)
{
    NumberPicture picture;
    picture.percent = format.contains(QLatin1Char('%'));
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    picture.decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++picture.decimals;
    return picture;
}

std::vector<NumberPicture> factPictures(const Cube &cube)
{
    std::vector<NumberPicture> out;
    out.reserve(size_t(cube.factCount()));
    for (int f = 0; f < cube.factCount(); ++f)
        out.push_back(numberPicture(cube.effectiveFormat(f)));
    return out;
}

void appendPlainNumber(ExportBytes &out, const CellValue &value, const NumberPicture &picture, QChar decimal)
{
    if (!value.present)
        return;
    if (value.exact && picture.decimals <= 4 && (!picture.percent || std::abs(value.units) < (qint64(1) << 55))) {
        out.appendUnits(picture.percent ? value.units * 100 : value.units, picture.decimals, decimal);
    } else {
        QString text = QString::number(picture.percent ? value.toDouble() * 100.0 : value.toDouble(), 'f',
                                       picture.decimals);
        if (text.startsWith(QLatin1Char('-')) && text.mid(1).count(QLatin1Char('0')) + (picture.decimals > 0 ? 1 : 0) == text.size() - 1)
            text.remove(0, 1); // a negative value that rounds to zero
        text.replace(QLatin1Char('.'), decimal);
        out.append(QStringView(text));
    }
    if (picture.percent)
        out.append('%');
}

RunTimeError exportFileError(const QString &fileName, const QString &reason)
{
    QString text = QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return RunTimeError(75, programErrorSource(), text + QLatin1Char('.'));
}

} // namespace Pivot

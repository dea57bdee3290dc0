/*
 * Text clean-up, proper-case names, digit filters, an event-pumping wait, key filters and the
 * Brazilian CNPJ and CPF check-digit tests. ValidaCNPJ and ValidaCPF share checkDigits, which
 * reads each digit through digitAt. A non-digit, or a number too short, throws RunTimeError. Each
 * validator catches it, shows it through showCheckError and returns an empty result. The
 * zero-number block is read from the company setting only while the caller's flag is 0, and the
 * value read is written back into that flag. RetiraCaracteresEspeciais reads a table that is built
 * once, on first use.
 */
#include "common/text_routines.h"

#include "common/message_boxes.h"
#include "common/settings.h"
#include "platform/core/run_time_error.h"
#include "platform/text/vb_format.h"
#include "platform/text/win1252.h"
#include "platform/core/message_box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// One digit of a number at a 1-based position, read as the number of that one character.
int digitAt(const QString &number, int position)
{
    // A position past the end reads a null QChar, which is below '0' and so throws like any
    // non-digit; reading "123" at position 5 throws TypeMismatch.
    const QChar c = position <= number.size() ? number[position - 1] : QChar();
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Type mismatch"));
    return c.unicode() - '0';
}

int checkDigit(int sum)
{
    // Modulo-11 rule: a remainder of 0 or 1 gives 0, anything else gives 11 minus the remainder; a
    // sum of 162 leaves 8, so the digit is 3.
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// The check digits of the first digits of `number` with the given weights.
QString checkDigits(const QString &number, const QList<int> &firstWeights, const QList<int> &secondWeights)
{
    int s1 = 0;
    // Both passes cover the same firstWeights.size() leading digits; the second then weighs the
    // first check digit with the last second weight. For CPF 11144477735 the first sum is 162,
    // giving 3; the second is 198 + 2 × 3 = 204, remainder 6, giving 5, so "35".
    for (int i = 0; i < firstWeights.size(); ++i)
        s1 += firstWeights[i] * digitAt(number, i + 1);
    const int c1 = checkDigit(s1);
    int s2 = 0;
    for (int i = 0; i < firstWeights.size(); ++i)
        s2 += secondWeights[i] * digitAt(number, i + 1);
    s2 += secondWeights.back() * c1;
    const int c2 = checkDigit(s2);
    return QString::number(c1) + QString::number(c2);
}

// The company setting that blocks numbers made of zeros: -1 when set, else 0.
qint16 bloqueiaZeradoDaEmpresa()
{
    qint32 filial = 0;
    const QString valor = BuscaParametro(QStringLiteral("MDI_MENU"),
                                         QStringLiteral("FLAG_BLOQUEIA_CADASTRO_CLIENTE_CPD_ZERADO"), 0, filial);
    // Any nonzero numeric value of the setting counts as set.
    return Vb::val(valor) != 0 ? qint16(-1) : qint16(0);
}

void showCheckError(const RunTimeError &error, MessageBoxIcon icon)
{
    MessageBoxRequest request;
    request.icon = icon;
    request.buttons = MessageBoxButtons::Ok;
    request.title = VersaoPrograma();
    request.text = error.description();
    showMessageBox(request);
}

const QHash<QChar, QString> &specialCharacters()
{
    // Built once, on the first call; the C++ rule for static locals makes this initialisation run
    // once even when several threads call it.
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        auto put = [&t](const QString &chars, const QString &by) {
            for (QChar c : chars)
                t.insert(c, by);
        };
        // Each listed character maps to its replacement string: punctuation becomes a blank,
        // accented letters become the plain letter, and the last group maps to nothing, which
        // drops those characters.
        put(QStringLiteral("ªº°§&/\\*?:;-',.\"><|[]"), QStringLiteral(" "));
        put(QStringLiteral("áãàâ"), QStringLiteral("a"));
        put(QStringLiteral("ÁÃÂÀ"), QStringLiteral("A"));
        put(QStringLiteral("éê"), QStringLiteral("e"));
        put(QStringLiteral("ÉÊ"), QStringLiteral("E"));
        put(QStringLiteral("í"), QStringLiteral("i"));
        put(QStringLiteral("Í"), QStringLiteral("I"));
        put(QStringLiteral("õôó"), QStringLiteral("o"));
        put(QStringLiteral("ÕÔÓ"), QStringLiteral("O"));
        put(QStringLiteral("ú"), QStringLiteral("u"));
        put(QStringLiteral("Ú"), QStringLiteral("U"));
        put(QStringLiteral("ç"), QStringLiteral("c"));
        put(QStringLiteral("Ç€¿"), QStringLiteral("C"));
        put(QStringLiteral("\t´`¨"), QString());
        return t;
    }();
    return table;
}

} // namespace

QString RetiraCaracteresEspeciais(const QString &texto)
{
    const QHash<QChar, QString> &table = specialCharacters();
    QString out;
    out.reserve(texto.size());
    // Unlisted characters pass through unchanged; a mapped one adds one character or none, so the
    // result can be shorter than the input but never longer.
    for (QChar c : texto) {
        const auto it = table.constFind(c);
        if (it == table.constEnd())
            out += c;
        else
            out += *it;
    }
    return out;
}

QString FormataNomeProprio(QString &texto)
{
    static const QStringList kept = {QStringLiteral("de"), QStringLiteral("da"), QStringLiteral("do"),
                                     QStringLiteral("das"), QStringLiteral("dos"), QStringLiteral("a"),
                                     QStringLiteral("e"), QStringLiteral("para")};
    // The trailing blank gives the last word an end the loop can find; the caller's string keeps
    // this lower-case, blank-ended form.
    texto = texto.toLower() + QLatin1Char(' ');
    QString result;
    qsizetype start = 0;
    for (qsizetype blank = texto.indexOf(QLatin1Char(' ')); blank >= 0;
         start = blank + 1, blank = texto.indexOf(QLatin1Char(' '), start)) {
        QString piece = texto.mid(start, blank - start);
        // Empty pieces come from runs of blanks and add only a blank; the listed connectives stay
        // lower case. "JOÃO DA SILVA" builds " João da Silva" here, which is trimmed to "João da
        // Silva".
        if (!piece.isEmpty() && !kept.contains(piece))
            piece = piece.left(1).toUpper() + piece.mid(1);
        result += QLatin1Char(' ') + piece;
    }
    return Vb::trim(result);
}

QString ValidaCNPJ(QString &cnpj, qint16 &bloqueiaZerado)
{
    try {
        cnpj = SoNumeros(cnpj);
        // A 0 flag is filled in and left in the caller's variable, so later calls skip the lookup;
        // when the setting is off it stays 0, and the lookup then runs again on the next call.
        if (bloqueiaZerado == 0)
            bloqueiaZerado = bloqueiaZeradoDaEmpresa();
        // Only with the block on are the three repeated-digit numbers and lengths other than 14
        // refused up front; otherwise a short number throws in digitAt and the result is "".
        if (bloqueiaZerado == -1) {
            if (cnpj == QLatin1String("00000000000000") || cnpj == QLatin1String("11111111111111")
                || cnpj == QLatin1String("99999999999999") || cnpj.size() != 14)
                return QStringLiteral("False");
        }
        // The weights cover the first 12 digits; the last two digits are compared with the
        // computed pair.
        const QString digits = checkDigits(cnpj, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                                           {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
        return cnpj.right(2) == digits ? QStringLiteral("True") : QStringLiteral("False");
    } catch (const RunTimeError &error) {
        showCheckError(error, MessageBoxIcon::Information);
        return QString();
    }
}

// The text is not reduced to digits here, so a CPF written with dots hits a non-digit in digitAt
// and ends with the error box and "".
QString ValidaCPF(const QString &cpf, qint16 &bloqueiaZerado)
{
    try {
        if (bloqueiaZerado == 0)
            bloqueiaZerado = bloqueiaZeradoDaEmpresa();
        if (bloqueiaZerado == -1) {
            // With the block on, each of the ten single-digit repeats of length 11 is refused, and
            // after that any length other than 11.
            for (char d = '0'; d <= '9'; ++d)
                if (cpf == QString(11, QLatin1Char(d)))
                    return QStringLiteral("False");
            if (cpf.size() != 11)
                return QStringLiteral("False");
        }
        // Nine weights cover the first nine digits; the second pass has ten, and its last weight
        // multiplies the first check digit.
        const QString digits = checkDigits(cpf, {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
        return cpf.right(2) == digits ? QStringLiteral("True") : QStringLiteral("False");
    } catch (const RunTimeError &error) {
        showCheckError(error, MessageBoxIcon::Critical);
        return QString();
    }
}

QString SoNumeros(const QString &texto)
{
    QString out;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString RetiraNumeros(const QString &texto)
{
    QString out;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            out += c;
    return out;
}

QString SubstituiCaracteres(const QVariant &texto, const QVariant &de, const QVariant &para)
{
    if (texto.isNull())
        return QString();
    QString text = texto.toString();
    if (de.isNull() || para.isNull())
        return text;
    const QString from = de.toString();
    const QString to = para.toString();
    if (from.isEmpty() || to.isEmpty())
        return text;
    // Searched again from the start after each change. A replacement that leaves the match in
    // place (possible only with arguments the callers never pass) moves the search on instead
    // of repeating it for ever.
    qsizetype searchFrom = 0;
    // The guard limits the passes to (n + 1)² for a text of n characters. For "abcabc" with de "B"
    // and para "x", the match at 1 gives "axcabc"; the search restarts, the match at 4 gives
    // "axcaxc", and then nothing is found and the loop stops.
    for (qsizetype guard = (text.size() + 1) * (text.size() + 1); guard > 0; --guard) {
        const qsizetype at = text.indexOf(from, searchFrom, Qt::CaseInsensitive);
        if (at < 0)
            break;
        QString changed = text;
        // When `to` is longer than `from`, it also overwrites the characters after the match,
        // stopping at the end of the text, so the text never grows.
        for (qsizetype k = 0; k < to.size() && at + k < changed.size(); ++k)
            changed[at + k] = to[k];
        if (changed == text) {
            searchFrom = at + 1;
        } else {
            text = changed;
            searchFrom = 0;
        }
    }
    return text;
}

void Aguarda(float segundos)
{
    // Measured on a steady clock, so a wait across midnight ends on time as well.
    if (!(segundos > 0))
        return;
    // Rounded up to whole milliseconds, so 0.0001 s still waits 1 ms; the earlier !(segundos > 0)
    // test also returns at once for NaN.
    const qint64 total = qint64(std::ceil(double(segundos) * 1000.0));
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setSingleShot(true);
    // The single-shot timer wakes processEvents out of its wait for more events, so the loop ends
    // on time even when no other event arrives; QTimer takes an int, hence the clamp.
    wake.start(int(qMin<qint64>(total, std::numeric_limits<int>::max())));
    while (clock.elapsed() < total) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // When the timer has fired but the clock has not yet reached the total, the timer is armed
        // again for the remaining time.
        if (!wake.isActive() && clock.elapsed() < total)
            wake.start(int(qMin<qint64>(total - clock.elapsed(), std::numeric_limits<int>::max())));
    }
}

void ValidaTeclaNumerica(qint16 &KeyAscii, qint16 soInteiro)
{
    // Backspace (8) always passes; comma and period pass only when soInteiro is 0; any other key
    // becomes 0.
    const bool digit = KeyAscii >= '0' && KeyAscii <= '9';
    const bool separator = soInteiro == 0 && (KeyAscii == ',' || KeyAscii == '.');
    if (!digit && KeyAscii != 8 && !separator)
        KeyAscii = 0;
}

void ValidaTeclaNumerica(int &KeyAscii, qint16 soInteiro)
{
    // A code outside the qint16 range becomes -1, which is refused, so KeyAscii is zeroed; the int
    // is written only when the key is cancelled.
    qint16 key = (KeyAscii >= -32768 && KeyAscii <= 32767) ? qint16(KeyAscii) : qint16(-1);
    ValidaTeclaNumerica(key, soInteiro);
    if (key == 0)
        KeyAscii = 0;
}

void BloqueiaApostrofo(qint16 &KeyAscii)
{
    if (KeyAscii == '\'')
        KeyAscii = 0;
}

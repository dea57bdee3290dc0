#include "platform/ui/text_input.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Refuses any text that holds a control character: an insertion that would bring one in (a
// paste) is undone whole.
class NoControlCharacters final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return holdsControlCharacter(input) ? Invalid : Acceptable;
    }
};

} // namespace

bool holdsControlCharacter(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

void limitTextInput(QLineEdit *box, int maxLength)
{
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setValidator(new NoControlCharacters(box));
}

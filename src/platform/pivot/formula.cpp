/*
 * Parses formula text into a tree and evaluates it over named operands. Tokenizer splits the text
 * into numbers, bare or braced names, function names and operators, and ends the list with an End
 * token. Parser builds the tree by recursive descent into a flat vector of Formula::Node whose
 * children are indexes, and returns the root index or -1. Formula::parse runs both and keeps the
 * text even when invalid. evaluate walks from the root, asking Operands for each name. A missing
 * operand, division by zero or a non-finite result gives no value.
 */
#include "platform/pivot/formula.h"

#include <cmath>

namespace Pivot {

namespace {

enum class Tok { Number, Name, Function, Plus, Minus, Star, Slash, Caret, LParen, RParen, End, Bad };

struct Token {
    Tok kind = Tok::End;
    QString text;
    double number = 0;
};

// A character that may stand in a bare name: letters (accented ones too), digits and a few marks
// that display names use. Anything else outside braces is a syntax error.
bool isNameChar(QChar c)
{
    // Used both to start a bare name and to extend one; '.' lets a word such as "1.5" reach
    // readNumber.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('%')
           || c == QLatin1Char('$') || c == QLatin1Char('#') || c == QLatin1Char('@');
}

// Accepts only ASCII digits with at most one point and at least one digit. "1.5" and ".5" are
// numbers, while "1e3", "1.2.3" and "." are not and stay names.
bool readNumber(const QString &word, double &number)
{
    bool digit = false;
    int points = 0;
    for (QChar c : word) {
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c == QLatin1Char('.'))
            ++points;
        else
            return false;
    }
    if (!digit || points > 1)
        return false;
    bool ok = false;
    number = word.toDouble(&ok);
    return ok;
}

class Tokenizer {
public:
    explicit Tokenizer(const QString &text) : mText(text) {}

    // On a syntax error it sets ok to false and returns the tokens so far. On success the list
    // ends with a default Token, whose kind is End, where the parser stops.
    std::vector<Token> run(bool &ok)
    {
        std::vector<Token> out;
        ok = true;
        while (true) {
            skipBlanks();
            if (mPos >= mText.size())
                break;
            const QChar c = mText.at(mPos);
            Token t;
            switch (c.unicode()) {
            case '+': t.kind = Tok::Plus; ++mPos; break;
            case '-': t.kind = Tok::Minus; ++mPos; break;
            case '*': t.kind = Tok::Star; ++mPos; break;
            case '/': t.kind = Tok::Slash; ++mPos; break;
            case '^': t.kind = Tok::Caret; ++mPos; break;
            case '(': t.kind = Tok::LParen; ++mPos; break;
            case ')': t.kind = Tok::RParen; ++mPos; break;
            // Braces quote a name that may hold any character but '}', trimmed: "{ a+b }" is the
            // name "a+b". A missing '}' or empty braces fail.
            case '{': {
                const qsizetype close = mText.indexOf(QLatin1Char('}'), mPos + 1);
                if (close < 0) {
                    ok = false;
                    return out;
                }
                t.kind = Tok::Name;
                t.text = mText.mid(mPos + 1, close - mPos - 1).trimmed();
                mPos = close + 1;
                if (t.text.isEmpty()) {
                    ok = false;
                    return out;
                }
                break;
            }
            default:
                // Anything that is not an operator, a brace or a name character, such as ',' or
                // ';', fails the tokenizing.
                if (!isNameChar(c)) {
                    ok = false;
                    return out;
                }
                t = bareName();
                break;
            }
            out.push_back(t);
        }
        out.push_back(Token{});
        return out;
    }

private:
    void skipBlanks()
    {
        while (mPos < mText.size() && mText.at(mPos).isSpace())
            ++mPos;
    }

    // Called only where a name character stands, so the word is never empty.
    QString word()
    {
        const qsizetype start = mPos;
        while (mPos < mText.size() && isNameChar(mText.at(mPos)))
            ++mPos;
        return mText.mid(start, mPos - start);
    }

    // Words separated by blanks make one name; a lone numeric word is a number, and a name
    // directly followed by "(" is a function call.
    Token bareName()
    {
        QStringList words{word()};
        while (true) {
            // Blanks are crossed only when a name character follows them. "Gross sales" is one
            // Name, while "Gross sales + 1" stops before "+". When look equals mPos there was no
            // blank to cross.
            qsizetype look = mPos;
            while (look < mText.size() && mText.at(look).isSpace())
                ++look;
            if (look == mPos || look >= mText.size() || !isNameChar(mText.at(look)))
                break;
            mPos = look;
            words << word();
        }
        Token t;
        // "12" gives Number 12, but "12 months" is a two-word name, and "3x" fails readNumber and
        // becomes a name.
        if (words.size() == 1 && readNumber(words.front(), t.number)) {
            t.kind = Tok::Number;
            return t;
        }
        t.text = words.join(QLatin1Char(' '));
        qsizetype look = mPos;
        while (look < mText.size() && mText.at(look).isSpace())
            ++look;
        // Blanks may come before "(": "PercentsToTotal (x)" is still a function.
        t.kind = look < mText.size() && mText.at(look) == QLatin1Char('(') ? Tok::Function : Tok::Name;
        return t;
    }

    const QString &mText;
    qsizetype mPos = 0;
};

class Parser {
public:
    // Grammar from loosest binding to tightest: expression (+ −), term (* /), unary (leading
    // signs), power (^), primary. Nodes go into the caller's vector and stay there on failure,
    // where parse clears them.
    Parser(const std::vector<Token> &tokens, std::vector<Formula::Node> &nodes) : mTokens(tokens), mNodes(nodes) {}

    // Every token must be used: "a )" parses a, then finds RParen instead of End and fails.
    int parseAll()
    {
        const int root = expression();
        if (root < 0 || peek().kind != Tok::End)
            return -1;
        return root;
    }

private:
    const Token &peek() const { return mTokens[mPos]; }
    const Token &next() { return mTokens[mPos++]; }

    int add(Formula::Op op, int left = -1, int right = -1)
    {
        Formula::Node n;
        n.op = op;
        n.left = left;
        n.right = right;
        mNodes.push_back(n);
        return int(mNodes.size()) - 1;
    }

    // Counts nesting through signs, powers and parentheses; past Formula::MaxDepth the parse fails
    // instead of recursing further.
    bool enter()
    {
        return ++mDepth <= Formula::MaxDepth;
    }

    // Groups to the left: "a - b - c" builds Subtract(Subtract(a, b), c).
    int expression()
    {
        int left = term();
        while (left >= 0 && (peek().kind == Tok::Plus || peek().kind == Tok::Minus)) {
            const Formula::Op op = next().kind == Tok::Plus ? Formula::Op::Add : Formula::Op::Subtract;
            const int right = term();
            if (right < 0)
                return -1;
            left = add(op, left, right);
        }
        return left;
    }

    int term()
    {
        int left = unary();
        while (left >= 0 && (peek().kind == Tok::Star || peek().kind == Tok::Slash)) {
            const Formula::Op op = next().kind == Tok::Star ? Formula::Op::Multiply : Formula::Op::Divide;
            const int right = unary();
            if (right < 0)
                return -1;
            left = add(op, left, right);
        }
        return left;
    }

    // Signs bind looser than ^: "-2^2" builds Negate(Power(2, 2)), which is −4. A leading plus
    // adds no node.
    int unary()
    {
        if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
            const bool negate = next().kind == Tok::Minus;
            if (!enter())
                return -1;
            const int operand = unary();
            --mDepth;
            if (operand < 0)
                return -1;
            return negate ? add(Formula::Op::Negate, operand) : operand;
        }
        return power();
    }

    // The exponent is parsed by unary, so ^ groups to the right: "2^3^2" is Power(2, Power(3, 2)),
    // which is 512.
    int power()
    {
        const int base = primary();
        if (base < 0 || peek().kind != Tok::Caret)
            return base;
        next();
        if (!enter())
            return -1;
        const int exponent = unary(); // right-grouping, and 2^-1 is allowed
        --mDepth;
        return exponent < 0 ? -1 : add(Formula::Op::Power, base, exponent);
    }

    int group()
    {
        if (next().kind != Tok::LParen || !enter())
            return -1;
        const int inner = expression();
        --mDepth;
        if (inner < 0 || next().kind != Tok::RParen)
            return -1;
        return inner;
    }

    int primary()
    {
        const Token &t = peek();
        switch (t.kind) {
        case Tok::Number: {
            next();
            const int n = add(Formula::Op::Number);
            mNodes[size_t(n)].number = t.number;
            return n;
        }
        case Tok::Name: {
            next();
            const int n = add(Formula::Op::Name);
            mNodes[size_t(n)].name = t.text;
            return n;
        }
        // PercentsToTotal, compared without case, is the only function known; any other name
        // followed by "(" fails the parse.
        case Tok::Function: {
            if (t.text.compare(QLatin1String("PercentsToTotal"), Qt::CaseInsensitive) != 0)
                return -1;
            next();
            const int argument = group();
            return argument < 0 ? -1 : add(Formula::Op::PercentOfTotal, argument);
        }
        case Tok::LParen:
            return group();
        default:
            return -1;
        }
    }

    const std::vector<Token> &mTokens;
    std::vector<Formula::Node> &mNodes;
    size_t mPos = 0;
    int mDepth = 0;
};

} // namespace

// Text over MaxLength, a tokenizing error or a parse error gives an invalid Formula with no nodes
// that still holds its text.
Formula Formula::parse(const QString &text)
{
    Formula f;
    f.mText = text;
    if (text.size() > MaxLength)
        return f;
    bool ok = false;
    const std::vector<Token> tokens = Tokenizer(text).run(ok);
    if (!ok)
        return f;
    Parser parser(tokens, f.mNodes);
    f.mRoot = parser.parseAll();
    f.mValid = f.mRoot >= 0;
    if (!f.mValid)
        f.mNodes.clear();
    return f;
}

// Distinct operand names in node order, compared with case: "a + A" lists both.
QStringList Formula::names() const
{
    QStringList out;
    for (const Node &n : mNodes)
        if (n.op == Op::Name && !out.contains(n.name))
            out << n.name;
    return out;
}

std::optional<double> Formula::evaluate(const Operands &operands) const
{
    if (!mValid)
        return std::nullopt;
    const std::optional<double> v = eval(mRoot, operands, false);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// atTotal is passed down so that names under a PercentOfTotal can be asked for at the total.
std::optional<double> Formula::eval(int index, const Operands &operands, bool atTotal) const
{
    const Node &n = mNodes[size_t(index)];
    switch (n.op) {
    case Op::Number:
        return n.number;
    case Op::Name:
        return operands.value(index, n.name, atTotal);
    case Op::Negate: {
        const auto a = eval(n.left, operands, atTotal);
        return a ? std::optional<double>(-*a) : std::nullopt;
    }
    // Evaluates its argument twice, once as asked and once at the total, and divides: a part of 25
    // over a total of 200 gives 0.125, a fraction, not a percent. A zero total gives no value.
    case Op::PercentOfTotal: {
        const auto part = eval(n.left, operands, atTotal);
        const auto whole = eval(n.left, operands, true);
        if (!part || !whole || *whole == 0)
            return std::nullopt;
        return *part / *whole;
    }
    default:
        break;
    }
    const auto a = eval(n.left, operands, atTotal);
    const auto b = eval(n.right, operands, atTotal);
    if (!a || !b)
        return std::nullopt;
    return binary(n.op, *a, *b);
}

// Division by zero and any non-finite result, such as pow(−8, 0.5) or an overflow, give no value,
// as does any op that is not binary.
std::optional<double> Formula::binary(Op op, double a, double b)
{
    double r = 0;
    switch (op) {
    case Op::Add: r = a + b; break;
    case Op::Subtract: r = a - b; break;
    case Op::Multiply: r = a * b; break;
    case Op::Divide:
        if (b == 0)
            return std::nullopt;
        r = a / b;
        break;
    case Op::Power: r = std::pow(a, b); break;
    default: return std::nullopt;
    }
    if (!std::isfinite(r))
        return std::nullopt;
    return r;
}

} // namespace Pivot

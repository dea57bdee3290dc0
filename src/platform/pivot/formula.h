#pragma once
// The formula language of calculated facts. Operands are fact names, bare (a run of words
// separated by blanks) or in braces ("{Valor - Desconto}", needed when a name holds an operator
// or a parenthesis), and numbers with a point as decimal separator. Operators + - * / ^ with the
// usual precedence; ^ binds before a unary minus and groups from the right (-2^2 is -4, 2^3^2
// is 512). Parentheses group, and PercentsToTotal(x) is the one function: x at the cell over x
// at its column's grand total, as a fraction.
//
// Only this evaluator reads a formula: it is never handed to a database, a script engine or a
// shell. A formula is computed per cell from that cell's aggregated values.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace Pivot {

class Formula {
public:
    // Longest formula text and deepest nesting of parentheses and unary signs accepted.
    static constexpr int MaxLength = 4000;
    static constexpr int MaxDepth = 64;

    enum class Op { Number, Name, Add, Subtract, Multiply, Divide, Power, Negate, PercentOfTotal };
    struct Node {
        Op op = Op::Number;
        double number = 0;
        QString name;
        int left = -1;
        int right = -1;
    };

    // Parses the text; an invalid text gives a formula whose isValid() is false.
    static Formula parse(const QString &text);

    bool isValid() const { return mValid; }
    const QString &text() const { return mText; }
    // Every operand name, in the order they appear (duplicates kept once).
    QStringList names() const;

    // The operands of one cell: the value of the operand at node `node` (named `name`) there or,
    // atTotal, at the column's grand total; nullopt for a blank cell or a name that does not
    // resolve. An interface rather than callables, so a cell's evaluation allocates nothing.
    class Operands {
    public:
        virtual std::optional<double> value(int node, const QString &name, bool atTotal) const = 0;

    protected:
        ~Operands() = default;
    };
    // The value of the formula in a cell; nullopt when an operand is blank or missing, on a
    // division by zero and for any result that is not a finite number.
    std::optional<double> evaluate(const Operands &operands) const;
    // The parsed nodes; an operand's node index is the one Operands::value is given.
    const std::vector<Node> &nodes() const { return mNodes; }
    // The node evaluate() starts from (-1 for an invalid formula).
    int root() const { return mValid ? mRoot : -1; }
    // A binary operator (Add to Power) on two values, as evaluate() applies it: nullopt on a
    // division by zero, a result that is not a finite number and any other operator.
    static std::optional<double> binary(Op op, double a, double b);

private:
    std::optional<double> eval(int node, const Operands &operands, bool atTotal) const;

    QString mText;
    bool mValid = false;
    std::vector<Node> mNodes;
    int mRoot = -1;
};

} // namespace Pivot

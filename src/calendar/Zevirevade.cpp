#include "calendar/Zevirevade.h"

#include "calendar/ZevirevadeFunctions.h"
#include "data/PolishFormat.h"

#include <limits>
#include <vector>

namespace hv {

namespace {

const QString kError = QStringLiteral("Error");

bool isSpaceOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace();
}

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'(': case u')': case u'*': case u'/': case u'%': case u'+': case u'-': case u',':
        return true;
    default:
        return false;
    }
}

// The operators and parentheses in the order that decides whether an operator
// may be applied next to them.
constexpr char kRanked[] = {'*', '/', '%', '+', '-', '(', ')'};

int rankOf(char op)
{
    for (int i = 0; i < int(sizeof kRanked); ++i)
        if (kRanked[i] == op)
            return i;
    return -1;
}

// One token of the arithmetic. Numbers are kept in 64 bits so that no step can
// overflow; a result outside 32 bits is simply not an integer any more, which
// leaves it unreduced and the whole expression "Error".
struct Token
{
    QString text;
    qint64 value = 0;
    bool integer = false;
    char op = 0; // one of ( ) * / % + - when the token is exactly that character

    static Token fromText(const QString &text)
    {
        Token t;
        t.text = text;
        qint32 v = 0;
        if (Zevirevade::isInteger(text, &v)) {
            t.integer = true;
            t.value = v;
        } else if (text.size() == 1 && text.at(0).unicode() < 128) {
            const char c = char(text.at(0).unicode());
            if (rankOf(c) >= 0)
                t.op = c;
        }
        return t;
    }
    static Token fromValue(qint64 v)
    {
        Token t;
        t.value = v;
        t.text = QString::number(v);
        t.integer = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
        return t;
    }
    static Token fromOp(char c)
    {
        Token t;
        t.op = c;
        t.text = QString(QChar(c));
        return t;
    }
};

using Tokens = std::vector<Token>;

// "(" x ")" becomes x until no such triple is left. The rewriting gives the
// same end result in any order, so one sweep with a stack does it.
bool removeSingleParentheses(Tokens &t)
{
    Tokens out;
    out.reserve(t.size());
    bool changed = false;
    for (Token &tok : t) {
        out.push_back(std::move(tok));
        while (out.size() >= 3 && out.back().op == ')' && out[out.size() - 3].op == '(') {
            Token inner = std::move(out[out.size() - 2]);
            out.resize(out.size() - 3);
            out.push_back(std::move(inner));
            changed = true;
        }
    }
    t = std::move(out);
    return changed;
}

// A "+" at the start or right after "(" says nothing.
bool dropLeadingPlus(Tokens &t)
{
    bool changed = false;
    for (size_t i = 0; i < t.size();) {
        if (t[i].op == '+' && (i == 0 || t[i - 1].op == '(')) {
            t.erase(t.begin() + qsizetype(i));
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

// A "-" before an integer, at the start or after ( * / % + -, is a sign.
bool foldNegativeSigns(Tokens &t)
{
    bool changed = false;
    for (qsizetype i = qsizetype(t.size()) - 2; i >= 0; --i) {
        if (t[i].op != '-' || !t[i + 1].integer)
            continue;
        if (i > 0) {
            const char prev = t[i - 1].op;
            if (prev != '(' && prev != '*' && prev != '/' && prev != '%' && prev != '+' && prev != '-')
                continue;
        }
        t[i + 1] = Token::fromValue(-t[i + 1].value);
        t.erase(t.begin() + i);
        changed = true;
    }
    return changed;
}

bool neighbourAllows(const Tokens &t, qsizetype at, int rank)
{
    if (at < 0 || at >= qsizetype(t.size()))
        return true;
    return rankOf(t[at].op) >= rank;
}

// Applies the first applicable occurrence of the operator; false when none.
bool applyFirst(Tokens &t, char op)
{
    const int rank = rankOf(op);
    const qsizetype n = qsizetype(t.size());
    for (qsizetype k = 1; k + 1 < n; ++k) {
        if (t[k].op != op || !t[k - 1].integer || !t[k + 1].integer)
            continue;
        if (!neighbourAllows(t, k - 2, rank) || !neighbourAllows(t, k + 2, rank))
            continue;
        qint64 a = t[k - 1].value;
        const qint64 b = t[k + 1].value;
        // a - b + c: the minus moves onto b so that + and - work left to right.
        if (k >= 2 && t[k - 2].op == '-') {
            t[k - 2] = Token::fromOp('+');
            a = -a;
        }
        // Both sides fit in 33 bits, so none of these can overflow 64 bits.
        qint64 r = 0;
        switch (op) {
        case '*': r = a * b; break;
        case '/':
            if (b == 0)
                throw ZevirevadeError("Dzielenie przez zero");
            r = a / b;
            break;
        case '%':
            if (b == 0)
                throw ZevirevadeError("Dzielenie przez zero");
            r = a % b;
            break;
        case '+': r = a + b; break;
        default: r = a - b; break;
        }
        t[k - 1] = Token::fromValue(r);
        t.erase(t.begin() + k, t.begin() + k + 2);
        return true;
    }
    return false;
}

QString integerArithmetic(Tokens t)
{
    static constexpr char kOperators[] = {'*', '/', '%', '+', '-'};
    for (int pass = 0; t.size() != 1 && pass < Zevirevade::kMaxPasses; ++pass) {
        bool passChanged = removeSingleParentheses(t);
        for (char op : kOperators) {
            bool changed = true;
            while (changed) {
                changed = dropLeadingPlus(t);
                changed = foldNegativeSigns(t) || changed;
                changed = applyFirst(t, op) || changed;
                passChanged = passChanged || changed;
            }
        }
        // A pass that changed nothing would change nothing the next time either.
        if (!passChanged)
            break;
    }
    if (t.size() != 1 || !t.front().integer)
        return kError;
    return t.front().text;
}

// The tokens of the text; stops (returning more than limit tokens) as soon as
// the limit is passed, so a huge line is never split in full.
QStringList splitTokens(const QString &text, qsizetype limit)
{
    QStringList tokens;
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        const QString piece = Zevirevade::trim(text.mid(start, end - start));
        if (!piece.isEmpty())
            tokens.append(piece);
    };
    for (qsizetype i = 0; i < text.size() && tokens.size() <= limit; ++i) {
        if (!isSeparator(text.at(i)))
            continue;
        flush(i);
        tokens.append(QString(text.at(i)));
        start = i + 1;
    }
    if (tokens.size() <= limit)
        flush(text.size());
    return tokens;
}

// The value of the expression; tokenCount tells how many tokens it had (one
// more than kMaxTokens when it had too many).
QString evaluateCounted(const QString &expression, const Zevirevade::Variables &variables, qsizetype &tokenCount)
{
    QStringList tokens = splitTokens(expression, Zevirevade::kMaxTokens);
    tokenCount = tokens.size();
    if (tokens.size() > Zevirevade::kMaxTokens)
        return kError;
    // Substituted once: a value such as 2024-03-31 stays one token.
    if (!variables.isEmpty()) {
        for (QString &token : tokens) {
            const auto it = variables.constFind(Zevirevade::variableKey(token));
            if (it != variables.constEnd())
                token = it.value();
        }
    }
    if (auto value = zevirevade::callFunction(tokens)) {
        if (value->size() > Zevirevade::kMaxValueLength)
            return QStringLiteral("Error: wartość dłuższa niż %1")
                .arg(countText(Zevirevade::kMaxValueLength, noun::znak));
        return *value;
    }

    Tokens arithmetic;
    arithmetic.reserve(tokens.size());
    for (const QString &token : std::as_const(tokens))
        arithmetic.push_back(Token::fromText(token));
    // An integer of 32 bits is never too long.
    return integerArithmetic(std::move(arithmetic));
}

} // namespace

QString Zevirevade::trim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString Zevirevade::normaliseLine(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return trim(line);
    return trim(line.left(eq)) + u'=' + trim(line.mid(eq + 1));
}

QStringList Zevirevade::tokenize(const QString &text)
{
    return splitTokens(text, std::numeric_limits<qsizetype>::max());
}

bool Zevirevade::isInteger(const QString &token, qint32 *value)
{
    // At most "-2147483648": anything longer cannot be written back the same.
    if (token.isEmpty() || token.size() > 11)
        return false;
    bool ok = false;
    const qlonglong v = token.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    if (QString::number(v) != token)
        return false;
    if (value)
        *value = qint32(v);
    return true;
}

QString Zevirevade::evaluate(const QString &expression, const Variables &variables)
{
    qsizetype tokenCount = 0;
    return evaluateCounted(expression, variables, tokenCount);
}

void Zevirevade::run(const QStringList &lines, QStringList &output)
{
    QStringList script;
    script.reserve(lines.size());
    for (const QString &line : lines)
        script.append(normaliseLine(line));

    // Every assignment to a name works out the expression of the script's first
    // line with that name.
    QHash<QString, QString> firstExpression;
    for (const QString &line : std::as_const(script)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = variableKey(line.left(eq));
        if (!firstExpression.contains(key))
            firstExpression.insert(key, line.mid(eq + 1));
    }

    Variables variables;
    qint64 steps = 0;
    qint64 built = 0;
    // Counts what the run has done; false (with the reason output) once it
    // has gone past a limit.
    auto charge = [&](qint64 moreSteps, qint64 moreText) {
        steps += moreSteps;
        built += moreText;
        if (steps > kMaxSteps) {
            output.append(QStringLiteral("Error: skrypt przerwany po %1").arg(countText(kMaxSteps, noun::krok)));
            return false;
        }
        if (built > kMaxRunText) {
            output.append(QStringLiteral("Error: skrypt przerwany, bo jego wartości mają razem ponad %1")
                              .arg(countText(kMaxRunText, noun::znak)));
            return false;
        }
        return true;
    };
    try {
        for (const QString &line : std::as_const(script)) {
            if (!charge(1, 0))
                break;
            if (line.contains(QLatin1String("//")) || line.startsWith(u'['))
                continue;
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QString name = line.left(eq);
            const bool isReturn = name.compare(QLatin1String("return"), Qt::CaseInsensitive) == 0;
            const QString key = isReturn ? QString() : variableKey(name);
            qsizetype tokens = 0;
            const QString value =
                evaluateCounted(isReturn ? line.mid(eq + 1) : firstExpression.value(key), variables, tokens);
            if (!charge(tokens, value.size()))
                break;
            if (isReturn)
                output.append(value);
            else
                variables.insert(key, value);
        }
    } catch (const ZevirevadeError &) {
        // The run ends here; what was output stays.
    } catch (const std::bad_alloc &) {
        // A script too big for memory ends the same way.
    }
}

} // namespace hv

// The Zevirevade script language: lines, tokens, variables, the date functions
// and the integer arithmetic with its own operator priorities.
#include "calendar/Zevirevade.h"

#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using hv::Zevirevade;
using hv::ZevirevadeError;

namespace {

QStringList runScript(const QStringList &lines)
{
    QStringList output;
    Zevirevade::run(lines, output);
    return output;
}

// Names go through variableKey, as the evaluator expects them in the map. A name inserted as
// written could be missed, since look-ups ignore case.
Zevirevade::Variables vars(std::initializer_list<std::pair<const char *, const char *>> list)
{
    Zevirevade::Variables v;
    for (const auto &[name, value] : list)
        v.insert(Zevirevade::variableKey(QString::fromUtf8(name)), QString::fromUtf8(value));
    return v;
}

TEST(ZevirevadeText, NormalisesLinesAroundTheFirstEqualsSign)
{
    // Both sides of the first equals sign are trimmed, while spaces within the expression and
    // later equals signs stay. A line without an equals sign is trimmed as a whole.
    const struct { const char *line; const char *expected; } cases[] = {
        {"  x  =  2 + 3  ", "x=2 + 3"},
        {"return = a = b ", "return=a = b"},
        {"\tWielkanoc \t", "Wielkanoc"},
        {" = 5", "=5"},
        {"x=", "x="},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Zevirevade::normaliseLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.expected)) << c.line;
}

TEST(ZevirevadeText, SplitsTokensAtTheEightCharactersOnly)
{
    // The eight are the brackets, the comma and the operators + - * / %, each of which is a token
    // itself. A space separates nothing, so "1 2" is one token and later fails as a number. Pieces
    // that are only blanks are dropped.
    const struct { const char *text; QStringList expected; } cases[] = {
        {"date(<y>, 12, 25)", {"date", "(", "<y>", ",", "12", ",", "25", ")"}},
        {"  a +b*-c ", {"a", "+", "b", "*", "-", "c"}},
        {"(%)", {"(", "%", ")"}},
        // Quotes have no meaning: the text inside is cut like any other.
        {"'a-b'", {"'a", "-", "b'"}},
        {"'Boże Narodzenie'", {"'Boże Narodzenie'"}},
        {"1 2", {"1 2"}},
        {" , ,", {",", ","}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Zevirevade::tokenize(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ZevirevadeText, IntegerIsTextThatWritesBackTheSame)
{
    // Only the form that the number itself would be written in counts. "012", "+4" and "-0" have a
    // value but would come back as other text, so they are refused. The smallest value is spelt as
    // a difference because 2147483648 does not fit an int literal in C++.
    const struct { const char *token; bool integer; qint32 value; } cases[] = {
        {"12", true, 12},
        {"-4", true, -4},
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"012", false, 0},
        {"+4", false, 0},
        {"4.0", false, 0},
        {"-0", false, 0},
        {" 4", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto &c : cases) {
        qint32 v = 12345;
        EXPECT_EQ(Zevirevade::isInteger(QString::fromUtf8(c.token), &v), c.integer) << c.token;
        if (c.integer) {
            EXPECT_EQ(v, c.value) << c.token;
        }
    }
}

struct EvalCase
{
    const char *expression;
    const char *expected;
};

void expectValues(std::initializer_list<EvalCase> cases, const Zevirevade::Variables &variables = {})
{
    for (const EvalCase &c : cases)
        EXPECT_EQ(Zevirevade::evaluate(QString::fromUtf8(c.expression), variables), QString::fromUtf8(c.expected))
            << c.expression;
}

TEST(ZevirevadeArithmetic, EachOperatorHasItsOwnPriority)
{
    // The levels run from "*" through "/" and "%" down to the sums, so 17%5*2 is 17 % 10 = 7. Sums
    // do go left to right: 10-2+3-1 passes through 8 and 11 to 10, where adding first would give
    // 10-5-1 = 4. A sign may follow an operator, an opening bracket or another sign.
    expectValues({
        {"-1", "-1"},
        {"2*-3", "-6"},
        {"(2+3)*4", "20"},
        {"8/2*2", "2"},       // "*" before "/"
        {"7-2+1", "6"},       // "+" before "-", yet left to right
        {"17%5*2", "7"},      // "*" before "%"
        {"20%7/2", "2"},      // "/" before "%": 20 % 3
        {"1+2*3", "7"},
        {"2-3*4", "-10"},
        {"2-7%3", "1"},
        {"10-2-3", "5"},
        {"10-2+3-1", "10"},
        {"100/10/5", "2"},
        {"2*3*4", "24"},
        {"1+2+3+4", "10"},
        {"(1-2)*(3-5)", "2"},
        {"((((7))))", "7"},
        {"+4", "4"},
        {"(+4)*2", "8"},
        {"--3", "3"},
        {"2--3", "5"},
        {"-(2+3)", "-5"},
        {"5*-(2+3)", "-25"},
    });
}

TEST(ZevirevadeArithmetic, DivisionCutsTowardsZeroAndRemainderKeepsTheSignOfTheLeftSide)
{
    // The two rules belong together: quotient times divisor plus remainder gives back the left
    // side. For -7 and 3 that is -2 * 3 + -1 = -7.
    expectValues({
        {"7/2", "3"},
        {"-7/2", "-3"},
        {"7/-2", "-3"},
        {"7%3", "1"},
        {"-7%3", "-1"},
        {"7%-3", "1"},
        {"-7%-3", "-1"},
        {"0/5", "0"},
    });
}

TEST(ZevirevadeArithmetic, WhatIsNotAnIntegerGivesError)
{
    // Failed arithmetic gives the bare word "Error", unlike the date functions, whose error values
    // go on with a colon and a message. Nothing is thrown for these inputs.
    expectValues({
        {"", "Error"},
        {"abc", "Error"},
        {"012", "Error"},
        {"4.0", "Error"},
        {"1 2", "Error"},
        {"1,2", "Error"},
        {"2*(3", "Error"},
        {"2*3)", "Error"},
        {"()", "Error"},
        {"*", "Error"},
        {"'5'", "Error"},
        // The digits after "-" are a token of their own and do not fit 32 bits.
        {"-2147483648", "Error"},
    });
}

TEST(ZevirevadeArithmetic, ResultsOutside32BitsGiveErrorInsteadOfWrappingAround)
{
    // The smallest value has to come in through a variable. Written out, its minus sign and its
    // digits would be two tokens, and the digits alone are already too large.
    const auto v = vars({{"min", "-2147483648"}, {"max", "2147483647"}});
    expectValues({
        {"-2147483647-1", "-2147483648"},
        {"max", "2147483647"},
        {"min", "-2147483648"},
        {"max+1", "Error"},
        {"2147483647+1", "Error"},
        {"min-1", "Error"},
        {"65536*65536", "Error"},
        {"-65536*65536", "Error"},
        {"-min", "Error"},
        {"0-min", "Error"},
        {"min*-1", "Error"},
        {"min/-1", "Error"},
        {"min%-1", "0"},
        {"min/2", "-1073741824"},
        {"max*max*max", "Error"},
        // An intermediate result out of range stops the reduction even if the
        // final one would fit.
        {"max+1-1", "Error"},
        {"max-1+1", "2147483647"},
    }, v);
}

TEST(ZevirevadeArithmetic, DivisionOrRemainderByZeroThrows)
{
    // Unlike the other failures this one leaves evaluate() as an exception, so a caller that
    // evaluates directly must be ready to catch it. The zero may also turn up only after a bracket
    // has been worked out.
    for (const char *expression : {"10/(5-5)", "1/0", "1%0", "3*(4%(2-2))"})
        EXPECT_THROW(Zevirevade::evaluate(QString::fromLatin1(expression), {}), ZevirevadeError) << expression;
}

// Nesting depth D needs D+1 passes: each pass adds one level and the next one
// takes its parentheses away.
QString nestedSum(int depth)
{
    return QStringLiteral("(1+").repeated(depth) + u'1' + QStringLiteral(")").repeated(depth);
}

TEST(ZevirevadeArithmetic, GivesUpAfterTwoHundredPasses)
{
    // The sum has one more 1 than it has brackets, hence 4 for depth 3. Depth 199 uses exactly the
    // 200 passes allowed, and depth 200 would need one more.
    EXPECT_EQ(Zevirevade::evaluate(nestedSum(3), {}), "4");
    EXPECT_EQ(Zevirevade::evaluate(nestedSum(199), {}), "200");
    EXPECT_EQ(Zevirevade::evaluate(nestedSum(200), {}), "Error");
}

TEST(ZevirevadeArithmetic, OverlongExpressionsGiveErrorQuickly)
{
    // A sum of this many ones has 2 * terms - 1 tokens, which stays just below the limit and must
    // still be added up in full. The second expression has 400001 tokens and has to be refused
    // without the work of reducing it.
    const int terms = int(Zevirevade::kMaxTokens / 2);
    EXPECT_EQ(Zevirevade::evaluate(QStringLiteral("1+").repeated(terms - 1) + u'1', {}), QString::number(terms));

    QElapsedTimer timer;
    timer.start();
    const QString huge = QStringLiteral("1+").repeated(200000) + u'1';
    EXPECT_EQ(Zevirevade::evaluate(huge, {}), "Error");
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(ZevirevadeVariables, AreSubstitutedOnceAndNotSplitAgain)
{
    // A value goes in as a single token. With x as "-5", 3-x is 3 - (-5) = 8. The value "1+2" is
    // not cut up again, so s*2 is neither 6 nor 5 but an error.
    const auto v = vars({{"Rok", "2025"}, {"d", "2024-03-31"}, {"x", "-5"}, {"s", "1+2"}, {"e", "Error"}});
    expectValues({
        {"rok+1", "2026"},
        {"ROK % 19", "11"},
        {"3-x", "8"},
        {"x*x", "25"},
        {"-x", "5"},
        {"s*2", "Error"},
        {"d", "Error"},
        {"e+1", "Error"},
        {"nieznana+1", "Error"},
        {"incday(d, 1)", "2024-04-01"},
        {"incday(d, -1)", "2024-03-30"},
    }, v);
}

TEST(ZevirevadeFunctions, ComputeFromFixedTokenPlaces)
{
    // The arguments are taken by token position. A negative step may be a sign followed by a
    // number or name, which is two tokens, or a variable whose value is already negative, which is
    // one; both forms must work. Leading zeros are accepted in date(), although isInteger()
    // refuses them.
    const auto v = vars({{"d", "2025-12-25"}, {"n", "3"}, {"minus", "-3"}, {"leap", "2024-02-28"}});
    expectValues({
        {"date(2025, 12, 25)", "2025-12-25"},
        {"date(2025,3,5)", "2025-03-05"},
        {"date(2025, 03, 05)", "2025-03-05"},
        {"DATE(2025, 1, 1)", "2025-01-01"},
        {"date(2024, 2, 29)", "2024-02-29"},
        {"date(1, 1, 1)", "0001-01-01"},
        {"formatdate(d, 'mm.dd', '', '=Boże Narodzenie')", "12.25=Boże Narodzenie"},
        {"formatdate(d, 'dd.mm.yyyy', 'Dzień ', ' ')", "Dzień 25.12.2025"},
        {"formatdate(d, 'd.m.yy', '', '')", "25.12.25"},
        {"formatdate(d, 'dddd', '', '')", "czwartek"},
        {"formatdate(d, 'mmmm', '', '')", "grudzień"},
        {"formatdate(d, 'yyyy\"mm\"', '', '')", "2025mm"},
        {"FormatDate(d, 'MM.DD', '', '')", "12.25"},
        {"incday(d, 1)", "2025-12-26"},
        {"incday(d, 7)", "2026-01-01"},
        {"incday(d, -1)", "2025-12-24"},
        {"incday(d, - n)", "2025-12-22"},
        {"incday(d, minus)", "2025-12-22"},
        {"incday(d, 0)", "2025-12-25"},
        {"incday(leap, 1)", "2024-02-29"},
        {"incday(leap, 2)", "2024-03-01"},
        // Whatever follows the fixed places is not looked at.
        {"date(2025, 1, 2) + 5", "2025-01-02"},
    }, v);
}

TEST(ZevirevadeFunctions, ErrorsBecomeErrorValues)
{
    // The last day of year 9999 is still a valid date, but one day more leaves the supported
    // years, so incday must report it.
    const auto v = vars({{"d", "2025-12-25"}, {"far", "9999-12-31"}});
    const char *cases[] = {
        "date(2025, 2, 29)",
        "date(2025, 13, 1)",
        "date(2025, 0, 1)",
        "date(0, 1, 1)",
        "date(10000, 1, 1)",
        "date(2025, x, 1)",
        "date(2025, 1.5, 1)",
        "date(2025, 12)",
        "date",
        "date(2025, 99999999999, 1)",
        // A nested call is not evaluated: token 3 is the word "date".
        "formatdate(date(2025, 12, 25), 'mm.dd', '', '=Boże Narodzenie')",
        "formatdate(20251225, 'mm.dd', '', '')",
        "formatdate(d, 'mm.dd', '')",
        "incday(d)",
        "incday(d, x)",
        "incday(d, -)",
        "incday(d, - 2147483648)",
        "incday(far, 1)",
        "incday(12, 1)",
    };
    for (const char *expression : cases) {
        const QString value = Zevirevade::evaluate(QString::fromUtf8(expression), v);
        // Only the prefix is checked, so the wording of the messages can change without touching
        // this test. No exception may escape here.
        EXPECT_TRUE(value.startsWith(QLatin1String("Error: "))) << expression << " -> " << value.toStdString();
    }
}

TEST(ZevirevadeScript, RunsLinesInOrder)
{
    // An assignment evaluates the expression of the first line with its name, compared without
    // regard to case. The name "return" is the exception: each such line uses its own expression
    // and adds one value, even when that value is an error.
    const struct { QStringList lines; QStringList expected; } cases[] = {
        // The first line's expression serves every assignment of the name.
        {{"a=1", "a=a+1", "return=a"}, {"1"}},
        {{"A=1", "a=2", "return=a"}, {"1"}},
        {{"x=5", "x=x*2", "return=x"}, {"5"}},
        // A name used before its assignment is just text.
        {{"return=a", "a=3", "return=a"}, {"Error", "3"}},
        // Comments, sections, lines without a name.
        {{"// return=1", "return=2 // komentarz", "  //x", "return=3"}, {"3"}},
        {{"[Sekcja]", "[x]=5", "return=4"}, {"4"}},
        {{"Wielkanoc", "=5", "", "return=1"}, {"1"}},
        {{" RETURN = 2 + 2 ", "Return=7", "return=", "return=return"}, {"4", "7", "Error", "Error"}},
        {{"Rok=2025", "return=ROK+1"}, {"2026"}},
        {{"x=-1", "y=2*-3", "z=(2+3)*4", "return=x", "return=y", "return=z"}, {"-1", "-6", "20"}},
        {{"d=date(2025, 12, 25)", "return=formatdate(d, 'mm.dd', '', '=Boże Narodzenie')"},
         {"12.25=Boże Narodzenie"}},
        {{"d=date(2025, 3, 31)", "p=incday(d, -1)", "n=incday(d, 1)",
          "return=formatdate(p, 'mm.dd', '', '=x')", "return=formatdate(n, 'mm.dd', '', '=y')"},
         {"03.30=x", "04.01=y"}},
        // A comment line that has the name still is the name's first line.
        {{"a=1 // stara wartość", "a=2", "return=a"}, {"Error"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runScript(c.lines), c.expected) << c.lines.join(" | ").toStdString();
}

TEST(ZevirevadeScript, DivisionByZeroEndsTheRunKeepingEarlierValues)
{
    // run() does not pass the exception on. It stops at the failing line, so the last return is
    // not reached, and the caller can tell only from the missing values.
    EXPECT_EQ(runScript({"return=1", "x=10/(5-5)", "return=2"}), QStringList({"1"}));
    EXPECT_EQ(runScript({"return=1", "return=7%0", "return=2"}), QStringList({"1"}));

    // The run appends to what the list already holds.
    QStringList output{"01.01=Nowy Rok"};
    // What was in the list before the run must survive a run that breaks off, since a calendar
    // collects the values of several years in one list.
    Zevirevade::run({"return=5", "return=1/0"}, output);
    EXPECT_EQ(output, QStringList({"01.01=Nowy Rok", "5"}));
}

} // namespace

namespace {

// Stands for any "Error: " + message value in the expected outputs below.
const QString kFunctionError = QStringLiteral("Error: ...");

// Scripts written to hurt: each must end, quickly, with defined values.
TEST(ZevirevadeHostile, PathologicalScriptsEndWithDefinedValues)
{
    // A hundred thousand nested brackets must end in an error value; a parser that called itself
    // for each level could run out of stack.
    const QString deep = QStringLiteral("(").repeated(100000) + u'1' + QStringLiteral(")").repeated(100000);
    // The number of minus signs is odd, so after they cancel in pairs one is left and the result
    // is -1.
    const QString signs = QStringLiteral("-").repeated(999) + u'1';
    const struct { QStringList lines; QStringList expected; } cases[] = {
        {{"return=" + deep}, {"Error"}},
        {{"return=" + QStringLiteral("(").repeated(500) + u'1'}, {"Error"}},
        {{"return=" + signs}, {"-1"}},
        {{"return=" + QStringLiteral("+").repeated(999) + u'1'}, {"1"}},
        {{"d=date(2025, 1, 1)", "return=incday(d, -", "return=formatdate(d, ', ', ')"}, {kFunctionError, ""}},
        {{"return=" + QStringLiteral("9").repeated(100000)}, {"Error"}},
        {{"x=2147483647", "y=x*x*x*x", "return=y", "return=y+1"}, {"Error", "Error"}},
        {{"return=" + QString(QChar(0)) + "1", "return=1" + QString(QChar(0xFFFD))}, {"1", "Error"}},
        {{QStringLiteral("a=b").repeated(10000), "return=a"}, {"Error"}},
    };
    for (const auto &c : cases) {
        QElapsedTimer timer;
        timer.start();
        const QStringList output = runScript(c.lines);
        // The limit applies to each script separately and is generous, so that it catches runaway
        // work and not a slow machine.
        EXPECT_LT(timer.elapsed(), 2000) << c.lines.first().left(40).toStdString();
        // Must come before the loop, which uses the same index for both lists.
        ASSERT_EQ(output.size(), c.expected.size()) << c.lines.first().left(40).toStdString();
        for (qsizetype i = 0; i < output.size(); ++i) {
            if (c.expected[i] == kFunctionError)
                EXPECT_TRUE(output[i].startsWith(QLatin1String("Error: "))) << output[i].toStdString();
            else
                EXPECT_EQ(output[i], c.expected[i]) << c.lines.first().left(40).toStdString();
        }
    }
}

TEST(ZevirevadeHostile, ManyLinesAndNamesStayLinear)
{
    QStringList lines;
    // Each name comes twice, the second time in capitals and with 0. The first line's expression
    // serves both, so the zeros have no effect: v99999 stays 100000 and V0 is 1, which makes
    // 99999. Searching all lines again for each assignment would make the time grow with the
    // square of the line count.
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("v%1 = %1 + 1").arg(i) << QStringLiteral("V%1 = 0").arg(i);
    lines << "return = v99999 - V0";
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(runScript(lines), QStringList({"99999"}));
    EXPECT_LT(timer.elapsed(), 10000);
}

// The script: d, then a line that joins a's value to itself, then that
// line again and again (every assignment to a works out a's first expression).
QStringList doublingScript(int reassignments)
{
    QStringList lines = {QStringLiteral("d = date(2025, 1, 1)"), QStringLiteral("a = formatdate(d, 'yyyy', a, a)")};
    for (int i = 0; i < reassignments; ++i)
        lines << QStringLiteral("a = 0");
    return lines;
}

TEST(ZevirevadeLimits, AValueThatKeepsDoublingBecomesAnErrorValue)
{
    // A return line can only show a text through formatdate: this one gives a's
    // value without its first and last character.
    const QString showA = QStringLiteral("return = formatdate(d, '', a, '')");
    // 4 characters at first, twice as many at each assignment: 512 after seven.
    const QString seven = runScript(doublingScript(7) << showA).value(0);
    EXPECT_EQ(seven.size(), 510);
    EXPECT_TRUE(seven.contains(QLatin1String("2025")));
    const QString error = QString::fromUtf8("Error: wartość dłuższa niż 1000 znaków");
    EXPECT_EQ(runScript(doublingScript(8) << showA), QStringList{error.mid(1, error.size() - 2)});

    // Forty assignments, as reported: every value stays within the bound and the run goes on.
    QStringList hostile = doublingScript(40);
    hostile << showA << QStringLiteral("return = formatdate(d, 'mm.dd', '', '=Nowy Rok')");
    ASSERT_EQ(hostile.size(), 44);
    const QStringList output = runScript(hostile);
    ASSERT_EQ(output.size(), 2);
    EXPECT_LE(output[0].size(), Zevirevade::kMaxValueLength);
    EXPECT_EQ(output[1], QString::fromUtf8("01.01=Nowy Rok"));
}

TEST(ZevirevadeLimits, TheLongestValueIsAThousandCharacters)
{
    const auto withPrefix = [](int length) {
        return QStringLiteral("formatdate(d, 'yyyy', '%1', '')").arg(QString(length, u'x'));
    };
    const auto v = vars({{"d", "2025-01-01"}});
    const QString longest = Zevirevade::evaluate(withPrefix(996), v);
    EXPECT_EQ(longest.size(), 1000);
    EXPECT_TRUE(longest.endsWith(QLatin1String("x2025")));
    EXPECT_EQ(Zevirevade::evaluate(withPrefix(997), v), QString::fromUtf8("Error: wartość dłuższa niż 1000 znaków"));
    // Such a value never matches a date key: the day simply shows no holiday.
    EXPECT_FALSE(Zevirevade::evaluate(withPrefix(997), v).contains(u'='));
}

TEST(ZevirevadeLimits, ARunStopsAfterItsStepsWithAnErrorValueKeepingEarlierValues)
{
    // Each "x = 1" is two steps (the line and its one token).
    QStringList lines = {QStringLiteral("return = 1")};
    for (int i = 0; i < 600000; ++i)
        lines << QStringLiteral("x = 1");
    lines << QStringLiteral("return = 2");
    EXPECT_EQ(runScript(lines), QStringList({"1", QString::fromUtf8("Error: skrypt przerwany po 1000000 kroków")}));

    // Comment and section lines count too: a script of nothing else ends as well.
    const QStringList comments(int(Zevirevade::kMaxSteps) + 1, QStringLiteral("// nic"));
    EXPECT_EQ(runScript(comments), QStringList{QString::fromUtf8("Error: skrypt przerwany po 1000000 kroków")});
    // Just under the limit nothing is cut.
    QStringList under(int(Zevirevade::kMaxSteps) - 3, QStringLiteral("[sekcja]"));
    under << QStringLiteral("return = 3");
    EXPECT_EQ(runScript(under), QStringList{"3"});
}

TEST(ZevirevadeLimits, ARunStopsOnceItsValuesPassFourMillionCharacters)
{
    const auto returning = [](int length) {
        return QStringLiteral("return = formatdate(d, 'yyyy', '%1', '')").arg(QString(length - 4, u'x'));
    };
    // d's ten characters, 3999 values of a thousand and one of 990: four million exactly.
    QStringList lines = {QStringLiteral("d = date(2025, 1, 1)")};
    for (int i = 0; i < 3999; ++i)
        lines << returning(1000);
    lines << returning(990) << QStringLiteral("return = 5") << QStringLiteral("return = 6");
    const QStringList output = runScript(lines);
    ASSERT_EQ(output.size(), 4001);
    EXPECT_EQ(output[3998].size(), 1000);
    EXPECT_EQ(output[3999].size(), 990);
    EXPECT_EQ(output.last(),
              QString::fromUtf8("Error: skrypt przerwany, bo jego wartości mają razem ponad 4000000 znaków"));
}

} // namespace

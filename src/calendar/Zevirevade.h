#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace hv {

// Raised while a script runs (a division or remainder by zero); it ends the
// run, keeping the values returned until then.
class ZevirevadeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Zevirevade: the small language of the movable-holiday script. A script is a
// list of lines "name = expression"; "return = expression" outputs a value.
// Values are texts; arithmetic is on 32-bit integers, with every operator at
// its own priority ("*", "/", "%", "+", "-" in that order), and three date
// functions (date, formatdate, incday) whose arguments sit at fixed token places.
class Zevirevade
{
public:
    // Variable values by name; keys are variableKey(name) (case ignored).
    using Variables = QHash<QString, QString>;

    // Integer arithmetic gives up ("Error") after this many passes.
    static constexpr int kMaxPasses = 200;
    // Longer expressions are not worked out ("Error"): reducing one costs time
    // that grows with the square of its length, and no sane script comes near.
    static constexpr qsizetype kMaxTokens = 1000;

    // What a script may build. Values only grow by joining texts in
    // formatdate, so a line such as a = formatdate(d, 'yyyy', a, a) assigned
    // again and again doubles a text each time; the limits stop that long
    // before memory runs out. A real holiday script holds values of a few
    // dozen characters and works through a few hundred tokens.
    //
    // A value longer than this is an error value instead.
    static constexpr qsizetype kMaxValueLength = 1000;
    // A run goes through at most this many steps: one for every line, and one
    // for every token of each expression worked out. Past it the run stops.
    static constexpr qint64 kMaxSteps = 1'000'000;
    // At most this many characters of values are made in one run, all
    // assignments and return lines together. Past it the run stops.
    static constexpr qint64 kMaxRunText = 4'000'000;

    // Runs the script, appending the value of each return line, in order, to
    // output. A division by zero stops the run; the values output so far stay.
    // A run that passes kMaxSteps or kMaxRunText stops too, and outputs one
    // last value "Error: " + the reason.
    static void run(const QStringList &lines, QStringList &output);

    // The value of one expression; "Error: " + the reason when it would be
    // longer than kMaxValueLength. Throws ZevirevadeError on a division or
    // remainder by zero.
    static QString evaluate(const QString &expression, const Variables &variables);

    // "name=value" with both sides trimmed when the line has "=", else the
    // line trimmed.
    static QString normaliseLine(const QString &line);
    // Splits at the eight one-character tokens ( ) * / % + - , and drops the
    // empty pieces; the pieces between are trimmed.
    static QStringList tokenize(const QString &text);
    // True when the text is exactly how its 32-bit value is written
    // ("12", "-4"; not "012", "+4", "4.0", "2147483648").
    static bool isInteger(const QString &token, qint32 *value = nullptr);
    // Removes leading and trailing spaces and control characters.
    static QString trim(const QString &text);
    static QString variableKey(const QString &name) { return name.toCaseFolded(); }
};

} // namespace hv

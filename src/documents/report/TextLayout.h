#pragma once

#include <QFont>
#include <QString>
#include <QVector>

namespace hv::report {

// A piece of text in one style; '\n' breaks the line.
struct StyledRun
{
    QString text;
    bool bold = false, italic = false, underline = false;
};

// Our markup (escaped text with <b> <i> <u> <br>) as styled runs. Entities
// are decoded here, after the tags are known, so no value can become a tag.
QVector<StyledRun> parseMarkup(const QString &markup);

// Plain text as markup that prints exactly that text: &, < and > escaped,
// line breaks ("\r\n", "\n", "\r") kept as <br>. For callers that answer a
// report variable with text that is not meant as markup (a client's name).
QString markupFromText(const QString &text);

struct LaidRun
{
    StyledRun style;
    double xMm = 0;       // from the line's start
    double widthMm = 0;
};

struct LaidLine
{
    QVector<LaidRun> runs;
    double widthMm = 0;
    double ascentMm = 0;
    double heightMm = 0;
};

struct TextBlock
{
    QVector<LaidLine> lines;
    double heightMm = 0;
    QString plainText() const;   // lines joined with '\n'
};

// The base font at its point size with a run's style.
QFont styledFont(const QFont &base, const StyledRun &run);

// Lines of the runs in the width (mm), word-wrapped when wrap is set;
// measured with the font's metrics at a fixed resolution.
TextBlock layoutText(const QVector<StyledRun> &runs, const QFont &base, double widthMm, bool wrap);

} // namespace hv::report

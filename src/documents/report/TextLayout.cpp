#include "documents/report/TextLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <memory>
#include <unordered_map>

namespace hv::report {

namespace {

// Text is measured at 1200 dpi and kept in mm, whatever device it is shown on.
constexpr double kMeasureDpi = 1200;
// About 47.24 pixels per millimetre, so a piece 472.4 pixels wide takes 10 mm.
constexpr double kPxPerMm = kMeasureDpi / 25.4;

// QFontMetricsF takes its resolution from a paint device; this one-pixel image exists only to
// carry it, as 47244 dots per metre.
const QPaintDevice *measureDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return img;
    }();
    return &device;
}

// Metrics and word widths by font, kept for the thread: a report measures
// the same few fonts and many repeated words for every cell.
struct Measure
{
    explicit Measure(const QFont &font) : fm(font, measureDevice()) {}
    double width(const QString &piece)
    {
        auto it = widths.constFind(piece);
        if (it != widths.constEnd())
            return it.value();
        // Bounds the memory when a long report brings ever new words; the cache simply fills
        // again.
        if (widths.size() > 20000)
            widths.clear();
        return widths.insert(piece, fm.horizontalAdvance(piece)).value();
    }
    QFontMetricsF fm;
    QHash<QString, double> widths;   // px at the measuring resolution
};

// layoutText() holds references from here across further calls, so entries must not be moved or
// removed while the thread runs. Being thread-local, the cache needs no lock.
Measure &metrics(const QFont &font)
{
    // A program uses few fonts; each stays at its address for the thread's life.
    thread_local std::unordered_map<QString, std::unique_ptr<Measure>> cache;
    std::unique_ptr<Measure> &slot = cache[font.key()];
    if (!slot)
        slot = std::make_unique<Measure>(font);
    return *slot;
}

// Where a word too long for its line may break: after these characters (an
// e-mail address after its "@" and dots, a hyphenated name after its hyphen),
// and before an opening bracket.
bool breaksAfter(QChar c)
{
    static const QString marks = QStringLiteral("@./-_,;:+)]\\|&?=");
    return marks.contains(c);
}

// How many characters of word fit in room (mm): up to the last break that
// fits, else as many characters as fit; at least one, so the text goes on.
qsizetype fittingPart(const QString &word, double room, const QFontMetricsF &fm)
{
    const auto fits = [&](qsizetype n) { return fm.horizontalAdvance(word.left(n)) / kPxPerMm <= room + 1e-9; };
    const auto whole = [&](qsizetype n) { return !(word.at(n - 1).isHighSurrogate() && word.at(n).isLowSurrogate()); };
    for (qsizetype n = word.size() - 1; n > 0; --n) {
        if ((breaksAfter(word.at(n - 1)) || word.at(n) == u'(' || word.at(n) == u'[') && fits(n))
            return n;
    }
    qsizetype n = word.size() - 1;
    while (n > 1 && (!whole(n) || !fits(n)))
        --n;
    return whole(n) ? n : n + 1;
}

// The ampersand is decoded last: "&amp;lt;" has to become the text "&lt;", and decoding it first
// would turn that into "<".
QString decodeEntities(QString text)
{
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

// Counts the open tags of each style instead of using flags, so in "<b>a<b>b</b>c</b>" the "c" is
// still bold. Tags other than these, and capitals such as "<B>", stay in the text.
QVector<StyledRun> parseMarkup(const QString &markup)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(b|i|u)>|<(br)\\s*/?>"));
    QVector<StyledRun> runs;
    StyledRun cur;
    int bold = 0, italic = 0, underline = 0;
    // Stores the text collected under the old style and only then takes over the new one, so the
    // counters must be changed before the call.
    auto flush = [&] {
        if (!cur.text.isEmpty())
            runs.append(cur);
        cur.text.clear();
        cur.bold = bold > 0;
        cur.italic = italic > 0;
        cur.underline = underline > 0;
    };
    qsizetype last = 0;
    auto it = tag.globalMatch(markup);
    while (it.hasNext()) {
        const auto m = it.next();
        cur.text += decodeEntities(markup.mid(last, m.capturedStart() - last));
        last = m.capturedEnd();
        if (m.capturedLength(3) > 0) {
            cur.text += u'\n';
            continue;
        }
        const bool close = !m.captured(1).isEmpty();
        const QString name = m.captured(2);
        int &depth = name == u"b" ? bold : name == u"i" ? italic : underline;
        // A closing tag without an opening one is ignored, as the count stops at 0.
        depth = qMax(0, depth + (close ? -1 : 1));
        flush();
    }
    cur.text += decodeEntities(markup.mid(last));
    flush();
    return runs;
}

QString markupFromText(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return out.replace(lineBreak, QStringLiteral("<br>"));
}

// Returns the text as laid out: wraps appear as line breaks too, and trailing spaces are gone.
QString TextBlock::plainText() const
{
    QStringList out;
    for (const LaidLine &line : lines) {
        QString t;
        for (const LaidRun &r : line.runs)
            t += r.style.text;
        out << t;
    }
    return out.join(u'\n');
}

QFont styledFont(const QFont &base, const StyledRun &run)
{
    QFont f = base;
    if (run.bold)
        f.setBold(true);
    if (run.italic)
        f.setItalic(true);
    // Underline is set both ways, so a run without it clears an underline of the base font,
    // whereas bold and italic of the base remain.
    f.setUnderline(run.underline);
    return f;
}

TextBlock layoutText(const QVector<StyledRun> &runs, const QFont &base, double widthMm, bool wrap)
{
    TextBlock block;
    const QFontMetricsF &baseMetrics = metrics(base).fm;
    LaidLine line;
    bool wrapped = false;   // the current line began where the previous one was wrapped
    auto finishLine = [&] {
        // Spaces at the end of a wrapped line take no room.
        while (!line.runs.isEmpty()) {
            LaidRun &r = line.runs.last();
            QString t = r.style.text;
            while (!t.isEmpty() && t.back().isSpace())
                t.chop(1);
            if (t == r.style.text)
                break;
            if (t.isEmpty()) {
                line.runs.removeLast();
                continue;
            }
            r.style.text = t;
            r.widthMm = metrics(styledFont(base, r.style)).fm.horizontalAdvance(t) / kPxPerMm;
            break;
        }
        line.widthMm = line.runs.isEmpty() ? 0 : line.runs.last().xMm + line.runs.last().widthMm;
        if (line.heightMm == 0) {
            line.heightMm = baseMetrics.lineSpacing() / kPxPerMm;
            line.ascentMm = baseMetrics.ascent() / kPxPerMm;
        }
        block.heightMm += line.heightMm;
        block.lines.append(line);
        line = LaidLine();
    };
    auto place = [&](const StyledRun &style, const QString &piece, double w, const QFontMetricsF &fm) {
        const double x = line.runs.isEmpty() ? 0 : line.runs.last().xMm + line.runs.last().widthMm;
        if (!line.runs.isEmpty() && line.runs.last().style.bold == style.bold
            && line.runs.last().style.italic == style.italic && line.runs.last().style.underline == style.underline) {
            line.runs.last().style.text += piece;
            line.runs.last().widthMm += w;
        } else {
            LaidRun r{style, x, w};
            r.style.text = piece;
            line.runs.append(r);
        }
        line.heightMm = qMax(line.heightMm, fm.lineSpacing() / kPxPerMm);
        line.ascentMm = qMax(line.ascentMm, fm.ascent() / kPxPerMm);
    };

    // A line break is a piece of its own, also right after a space.
    static const QRegularExpression pieces(QStringLiteral("\\r\\n|\\n|\\r|[^\\S\\r\\n]+|\\S+"));
    for (const StyledRun &run : runs) {
        const QFont f = styledFont(base, run);
        Measure &measure = metrics(f);
        const QFontMetricsF &fm = measure.fm;
        auto it = pieces.globalMatch(run.text);
        while (it.hasNext()) {
            const QString piece = it.next().captured();
            if (piece == u"\n" || piece == u"\r" || piece == u"\r\n") {
                finishLine();
                wrapped = false;
                continue;
            }
            const double w = measure.width(piece) / kPxPerMm;
            const double x = line.runs.isEmpty() ? 0 : line.runs.last().xMm + line.runs.last().widthMm;
            const bool space = piece.front().isSpace();
            if (wrap && !space && w > widthMm + 1e-9 && piece.size() > 1) {
                // A word longer than a whole line starts a line of its own and
                // is broken where it allows, so that no part of it is cut off.
                if (!line.runs.isEmpty())
                    finishLine();
                QString rest = piece;
                while (!rest.isEmpty()) {
                    const double at = line.runs.isEmpty() ? 0 : line.runs.last().xMm + line.runs.last().widthMm;
                    const qsizetype n = rest.size() > 1 && fm.horizontalAdvance(rest) / kPxPerMm > widthMm - at + 1e-9
                                            ? fittingPart(rest, widthMm - at, fm)
                                            : rest.size();
                    const QString part = rest.left(n);
                    place(run, part, fm.horizontalAdvance(part) / kPxPerMm, fm);
                    rest = rest.mid(n);
                    if (!rest.isEmpty())
                        finishLine();
                }
                wrapped = true;
                continue;
            }
            if (wrap && !line.runs.isEmpty() && x + w > widthMm && !space) {
                finishLine();
                wrapped = true;
            } else if (wrap && space && line.runs.isEmpty() && wrapped) {
                continue;   // no spaces at the start of a wrapped line; an indent after a break stays
            }
            place(run, piece, w, fm);
        }
    }
    finishLine();
    return block;
}

} // namespace hv::report

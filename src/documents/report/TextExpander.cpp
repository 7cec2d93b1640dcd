/*
 * Puts values in place of the bracketed references in report texts. A text is split once into
 * pieces and cached; walk() then goes through the pieces in order and hands each resulting string
 * to a sink, together with a flag saying whether it is markup. expand() joins the strings as they
 * come, while expandRuns() gives them the style of the surrounding run and parses variable values
 * as markup. Field values pass through formatValue(), which picks the output by format name or by
 * the value's type. Faults of the template are logged once per key for the life of the expander.
 */
#include "documents/report/TextExpander.h"

#include "data/Money.h"
#include "data/PolishFormat.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace hv::report {

namespace {

// Converts numbers and numeric text to Money. When it returns false, out must not be used.
bool toMoney(const QVariant &value, Money &out)
{
    if (value.metaType() == QMetaType::fromType<Money>()) {
        out = value.value<Money>();
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UInt: case QMetaType::ULongLong:
        out = Money::fromInt(value.toLongLong());
        return true;
    case QMetaType::Double: case QMetaType::Float:
        // Scales to whole units and rounds to the nearest, so the binary error of a double does
        // not cut off a unit.
        out = Money::fromUnits(std::llround(value.toDouble() * Money::kScale));
        return true;
    case QMetaType::QString:
        // Blank text is refused whatever the parser says of it, so an empty field is not printed
        // as an amount.
        return tryParseMoney(value.toString(), out) && !value.toString().trimmed().isEmpty();
    default:
        return false;
    }
}

// The display for an empty format, and the way out for values that do not suit theirs. A time of
// day is dropped, and null gives empty text.
QString byType(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    Money m;
    if (value.metaType() == QMetaType::fromType<Money>())
        return formatMoney(value.value<Money>());
    if (value.metaType().id() == QMetaType::QDate)
        return formatDate(value.toDate());
    if (value.metaType().id() == QMetaType::QDateTime)
        return formatDate(value.toDateTime().date());
    if ((value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        && toMoney(value, m))
        return formatDecimal(m);
    return value.toString();
}

} // namespace

bool formatValue(const QVariant &value, const QString &format, QString &out)
{
    // Splits at the first colon only: "number:2" gives "number" and "2", while in "date:dd:MM" the
    // pattern stays whole as "dd:MM".
    const QString kind = format.section(u':', 0, 0).trimmed().toLower();
    const QString arg = format.section(u':', 1);
    if (kind.isEmpty()) {
        out = byType(value);
        return true;
    }
    // Null prints as nothing under every format. The argument is not looked at here, so "number:9"
    // counts as known until a real value comes.
    if (!value.isValid() || value.isNull()) {
        out.clear();
        return kind == u"money" || kind == u"number" || kind == u"date" || kind == u"tak";
    }
    Money m;
    if (kind == u"money" || kind == u"number") {
        // Money has two decimals whatever its argument; a number has none unless 0 to 4 are asked
        // for.
        int decimals = kind == u"money" ? 2 : 0;
        if (kind == u"number" && !arg.isEmpty()) {
            bool ok = false;
            decimals = arg.toInt(&ok);
            if (!ok || decimals < 0 || decimals > 4) {
                out = byType(value);
                return false;
            }
        }
        // A value that is no number is shown by its type and still returns true, because the
        // format itself is known.
        out = toMoney(value, m) ? formatGrouped(m, decimals) : byType(value);
        return true;
    }
    if (kind == u"tak") {
        out = value.toString().trimmed().compare(u"T", Qt::CaseInsensitive) == 0 ? QStringLiteral("Tak") : QString();
        return true;
    }
        if (kind == u"date") {
        QDate d = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!d.isValid())
            out = byType(value);
        else
            out = arg.isEmpty() ? formatDate(d) : polish::locale().toString(d, arg);
        return true;
    }
    out = byType(value);
    return false;
}

// Keeps a reference to sources, which must therefore outlive the expander. The date is fixed here,
// so a build that runs past midnight prints the same day throughout.
TextExpander::TextExpander(const ReportSources &sources, const QString &templateName)
    : m_sources(sources), m_templateName(templateName),
      m_date(formatDate(sources.printDate.isValid() ? sources.printDate : QDate::currentDate()))
{
}

// Tries the exact name first and then searches without regard to case. If several names differ
// only in case, the hash order decides which one that search finds.
ReportDataset *TextExpander::dataset(const QString &name) const
{
    const auto it = m_sources.datasets.constFind(name);
    if (it != m_sources.datasets.constEnd())
        return it.value();
    for (auto i = m_sources.datasets.constBegin(); i != m_sources.datasets.constEnd(); ++i) {
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    }
    return nullptr;
}

// The key is remembered even when no log is set. Callers build it in upper case for names, so
// different spellings of one name give a single line.
void TextExpander::logOnce(const QString &key, const QString &line)
{
    if (m_logged.contains(key))
        return;
    m_logged.insert(key);
    if (m_sources.log)
        m_sources.log(line);
}

QString TextExpander::field(const QString &datasetName, const QString &fieldName, const QString &format)
{
    ReportDataset *ds = dataset(datasetName);
    if (!ds) {
        logOnce(datasetName.toUpper(),
                QStringLiteral("Szablon %1: brak zbioru danych \"%2\"").arg(m_templateName, datasetName));
        return QString();
    }
    if (!ds->hasField(fieldName)) {
        logOnce(datasetName.toUpper() + u'.' + fieldName.toUpper(),
                QStringLiteral("Szablon %1: brak pola \"%2\" w zbiorze \"%3\"").arg(m_templateName, fieldName, datasetName));
        return QString();
    }
    QString out;
    // The leading control character keeps format keys apart from those of datasets and fields.
    if (!formatValue(ds->value(fieldName), format, out))
        logOnce(u'\x01' + format, QStringLiteral("Szablon %1: nieznany format \"%2\"").arg(m_templateName, format));
    return out;
}

// Splits a text at its references: 'Nr [Line#]: [ds."NAZWA"]' gives the literal "Nr ", Line, the
// literal ": " and a Field. The result lies in m_pieces and a later insert may move it, so it must
// be used up before another text is parsed.
const QVector<TextExpander::Piece> &TextExpander::pieces(const QString &text)
{
    // Needs at least one character and no inner bracket: "[]" stays literal, and in "[a[b]c]" only
    // "[b]" is a reference.
    static const QRegularExpression token(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    static const QRegularExpression fieldRef(QStringLiteral("^\\s*([^.\"\\s]+)\\s*\\.\\s*\"([^\"]*)\"\\s*$"));
    auto cached = m_pieces.constFind(text);
    if (cached != m_pieces.constEnd())
        return cached.value();
    QVector<Piece> out;
    qsizetype last = 0;
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > last)
            out.append({Piece::Literal, text.mid(last, m.capturedStart() - last), {}});
        last = m.capturedEnd();
        const QString inner = m.captured(1);
        const QString name = inner.trimmed();
        // The built-in names are case-sensitive; "[page#]" ends up as a variable.
        if (name == u"Line#")
            out.append({Piece::Line, {}, {}});
        else if (name == u"Page#")
            out.append({Piece::Page, {}, {}});
        else if (name == u"TotalPages#")
            out.append({Piece::TotalPages, {}, {}});
        else if (name == u"Date#")
            out.append({Piece::Date, {}, {}});
        else if (const auto f = fieldRef.match(inner); f.hasMatch())
            out.append({Piece::Field, f.captured(1), f.captured(2)});
        else
            out.append({Piece::Variable, name, {}});
    }
    if (last < text.size())
        out.append({Piece::Literal, text.mid(last), {}});
    return m_pieces.insert(text, out).value();
}

template <typename Emit>
void TextExpander::walk(const QString &text, const QString &format, const PrintPosition &at, Emit &&sink)
{
    if (!text.contains(u'[')) {
        sink(text, false);
        return;
    }
    // Parsed once per distinct text: a list repeats the same cells for every row.
    for (const Piece &p : pieces(text)) {
        switch (p.kind) {
        case Piece::Literal:
            sink(p.text, false);
            break;
        case Piece::Line:
            // Outside a data band the line is 0, which prints as nothing.
            sink(at.line > 0 ? QString::number(at.line) : QString(), false);
            break;
        case Piece::Page:
            sink(QString::number(at.page), false);
            break;
        case Piece::TotalPages:
            // While the count is unknown, the marker holds its place in the text.
            sink(at.totalPages == kPagesUnknown ? QString::fromUtf16(kPageCountMarker) : QString::number(at.totalPages),
                 false);
            break;
        case Piece::Date:
            sink(m_date, false);
            break;
        case Piece::Field:
            sink(field(p.text, p.field, format), false);
            break;
        case Piece::Variable:
            if (m_sources.variable)
                sink(m_sources.variable(p.text), true);
            break;
        }
    }
}

QString TextExpander::expand(const QString &text, const QString &format, const PrintPosition &at)
{
    QString out;
    walk(text, format, at, [&](const QString &piece, bool) { out += piece; });
    return out;
}

QVector<StyledRun> TextExpander::expandRuns(const QVector<StyledRun> &runs, const QString &format,
                                            const PrintPosition &at)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QVector<StyledRun> out;
    // Joins neighbours of equal style. layoutText() looks for words within one run, so without
    // this "A" followed by a value "B" could be wrapped in the middle of the word.
    auto append = [&](StyledRun run) {
        if (run.text.isEmpty())
            return;
        StyledRun *last = out.isEmpty() ? nullptr : &out.last();
        if (last && last->bold == run.bold && last->italic == run.italic && last->underline == run.underline)
            last->text += run.text;
        else
            out.append(std::move(run));
    };
    for (const StyledRun &run : runs) {
        walk(run.text, format, at, [&](const QString &piece, bool markup) {
            if (!markup) {
                // Literals and field values go in unparsed, so a "<b>" inside a field is printed
                // as it stands.
                StyledRun r = run;
                r.text = piece;
                append(std::move(r));
                return;
            }
            // The value's own tags end with it; the text around it keeps its style.
            QString value = piece;
            // Makes "\r\n" a single break, since parseMarkup() turns each <br> into one "\n".
            value.replace(lineBreak, QStringLiteral("<br>"));
            for (StyledRun r : parseMarkup(value)) {
                // Styles only add up: "<i>x</i>" inside a bold run comes out bold and italic, and
                // a value cannot switch off the style around it.
                r.bold = r.bold || run.bold;
                r.italic = r.italic || run.italic;
                r.underline = r.underline || run.underline;
                append(std::move(r));
            }
        });
    }
    return out;
}

} // namespace hv::report

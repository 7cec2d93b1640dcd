/*
 * Turns the typed page range and the print options into the list of pages to print. rangePages()
 * checks the text, gathers the named pages in a set and sorts them; printPages() starts from that
 * list, filters it, reverses it and repeats it for the copies. Failures come back as text in
 * PageList::error, and the first one found ends the work.
 */
#include "documents/PrintPages.h"

#include <QSet>
#include <algorithm>

namespace hv {

namespace {

const QString kExample = QStringLiteral("np. 1,3,5-12");

QString beyondLast(const QString &item, int pageCount)
{
    return QStringLiteral("Strona %1 jest poza wydrukiem, który ma tylko %2 str.")
        .arg(item).arg(pageCount);
}

QString belowFirst(const QString &item)
{
    return QStringLiteral("Strony są numerowane od 1; strony %1 nie ma.").arg(item);
}

// A page number as typed; numbers too long for int are reported as beyond the end.
bool readPage(const QString &text, int pageCount, int &page, QString &error)
{
    // Callers pass digits only, so a failed conversion can only mean a number too large for int.
    bool ok = false;
    page = text.toInt(&ok);
    if (!ok) {
        error = beyondLast(text, pageCount);
        return false;
    }
    if (page < 1) {
        error = belowFirst(text);
        return false;
    }
    return true;
}

} // namespace

const QRegularExpression &pageRangeInputPattern()
{
    // The pattern has no anchors and also matches an empty piece of text, so a check of the whole
    // input has to anchor it.
    static const QRegularExpression pattern(QStringLiteral("[0-9,-]*"));
    return pattern;
}

PageList rangePages(const QString &range, int pageCount)
{
    PageList out;
    if (pageCount < 1) {
        out.error = QStringLiteral("Wydruk nie ma żadnej strony.");
        return out;
    }
    for (const QChar c : range) {
        // Compared with '0' to '9' directly because QChar::isDigit() also accepts digits of other
        // scripts, which itemPattern would not match.
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'-' && !c.isSpace()) {
            out.error = QStringLiteral("Niedozwolony znak „%1” w zakresie stron. Wpisz numery stron "
                                       "i zakresy oddzielone przecinkami, %2.")
                            .arg(c).arg(kExample);
            return out;
        }
    }
    // Only blank text means all pages; a lone "," passes this test and ends in the error for an
    // empty selection.
    if (range.trimmed().isEmpty()) {
        for (int p = 1; p <= pageCount; ++p)
            out.pages.append(p);
        return out;
    }

    // Group 2 is set only for a span. The anchors make "3-", "1-2-3" and "1 2" fail as a whole
    // instead of matching in part.
    static const QRegularExpression itemPattern(QStringLiteral("^([0-9]+)(?:\\s*-\\s*([0-9]+))?$"));
    QSet<int> chosen;
    for (const QString &raw : range.split(u',')) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const QRegularExpressionMatch m = itemPattern.match(item);
        if (!m.hasMatch()) {
            out.error = QStringLiteral("Błędny zapis „%1” w zakresie stron, %2.").arg(item, kExample);
            return out;
        }
        int first = 0;
        if (!readPage(m.captured(1), pageCount, first, out.error))
            return out;
        int last = first;
        if (m.hasCaptured(2)) {
            bool ok = false;
            // Not read through readPage(), since an end past the last page is allowed: with 10
            // pages, "8-99999999999" overflows, last becomes 10 and pages 8, 9 and 10 are chosen.
            last = m.captured(2).toInt(&ok);
            if (!ok)
                last = pageCount;   // too long a number is past the end anyway
            if (last < 1) {
                out.error = belowFirst(m.captured(2));
                return out;
            }
            if (last < first) {
                // The captures are swapped in the hint, so "5-3" suggests "3-5".
                out.error = QStringLiteral("Zakres „%1” jest odwrócony: pierwsza strona nie może być "
                                           "większa od ostatniej (np. %2-%3).")
                                .arg(item, m.captured(2), m.captured(1));
                return out;
            }
        }
        if (first > pageCount) {
            out.error = beyondLast(m.captured(1), pageCount);
            return out;
        }
        // The upper bound keeps "1-2000000000" from looping past the printout, and the set absorbs
        // overlaps such as "1-3,2".
        for (int p = first; p <= std::min(last, pageCount); ++p)
            chosen.insert(p);
    }
    if (chosen.isEmpty()) {
        out.error = QStringLiteral("Zakres stron nie wskazuje żadnej strony, %1.").arg(kExample);
        return out;
    }
    out.pages = chosen.values();
    // QSet has no defined order, so the ascending order comes from this sort.
    std::sort(out.pages.begin(), out.pages.end());
    return out;
}

PageList printPages(const PrintSelection &selection, int pageCount)
{
    PageList range = rangePages(selection.range, pageCount);
    if (!range.ok())
        return range;

    QList<int> pages;
    for (int p : range.pages) {
        const bool even = p % 2 == 0;
        // For Odd the inner comparison is false, so a page passes when even is false too: 3 stays,
        // 4 goes.
        if (selection.subset == PageSubset::All || (selection.subset == PageSubset::Even) == even)
            pages.append(p);
    }
    // Cannot happen with All, because a successful range holds at least one page; two messages are
    // enough.
    if (pages.isEmpty()) {
        PageList out;
        out.error = selection.subset == PageSubset::Even
                        ? QStringLiteral("W wybranym zakresie nie ma stron parzystych.")
                        : QStringLiteral("W wybranym zakresie nie ma stron nieparzystych.");
        return out;
    }
    // Reversing before the copies are made keeps each set whole: pages 1-3 twice give 3,2,1,3,2,1
    // collated and 3,3,2,2,1,1 otherwise.
    if (selection.reverse)
        std::reverse(pages.begin(), pages.end());

    const int copies = std::max(1, selection.copies);
    PageList out;
    out.pages.reserve(pages.size() * copies);
    if (selection.collate) {
        for (int c = 0; c < copies; ++c)
            out.pages.append(pages);
    } else {
        for (int p : pages)
            for (int c = 0; c < copies; ++c)
                out.pages.append(p);
    }
    return out;
}

} // namespace hv

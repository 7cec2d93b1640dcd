/*
 * Checks how a typed page range, an odd/even choice, reversal and a number of copies become the
 * list of pages to print. rangePages is tried by itself first, on valid and on faulty text, and
 * printPages then on whole PrintSelection values, so a failure in the first two tests points at
 * the range text and not at the later steps. Both return a PageList, which here holds either pages
 * or an error message. The last test covers the pattern for the range field, which is stricter
 * than rangePages: it refuses the spaces that rangePages accepts.
 */
#include "documents/PrintPages.h"

#include <gtest/gtest.h>

using hv::PageSubset;
using hv::PrintSelection;
using hv::pageRangeInputPattern;
using hv::printPages;
using hv::rangePages;

namespace {

// Joins the pages with commas, so one string comparison covers order, repeats and length, and a
// failed case prints readably. An empty list gives an empty string.
QString show(const QList<int> &pages)
{
    QStringList parts;
    for (int p : pages)
        parts << QString::number(p);
    return parts.join(u',');
}

TEST(PrintPages, RangeTextNamesPagesAscendingEachOnce)
{
    struct Case
    {
        QString range;
        int pageCount;
        QString want;
    };
    // Only the end of a span is cut to the printout: 3-10 of 5 pages gives 3,4,5. A start past the
    // end is an error, as the next test shows. The 14-digit end does not fit a 32-bit int and
    // still has to count as "past the end".
    const Case cases[] = {
        {"", 3, "1,2,3"},
        {"   ", 2, "1,2"},
        {"1,3,5-7", 8, "1,3,5,6,7"},
        {"2", 2, "2"},
        {"1", 1, "1"},
        {"4-4", 5, "4"},
        {"1,1", 5, "1"},                 // a page named twice prints once
        {"2-4,3,1-2", 6, "1,2,3,4"},     // overlapping spans merge
        {"5,1,3", 6, "1,3,5"},           // order of the text does not matter
        {"3-10", 5, "3,4,5"},            // a span past the end stops at the last page
        {"1-99999999999999", 3, "1,2,3"},
        {" 1 , 3 - 4 ", 5, "1,3,4"},     // spaces around items and hyphens
        {"1,,3,", 4, "1,3"},             // empty items are skipped
        {",2", 4, "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range.toStdString() + " / " + std::to_string(c.pageCount));
        const hv::PageList got = rangePages(c.range, c.pageCount);
        EXPECT_TRUE(got.ok()) << got.error.toStdString();
        EXPECT_EQ(show(got.pages), c.want);
    }
}

TEST(PrintPages, InvalidRangeSaysWhatIsWrongAndGivesNoPages)
{
    struct Case
    {
        QString range;
        int pageCount;
        QString wantInError;
    };
    // One bad item spoils the whole text: in "1,10-12" page 1 exists, yet no page comes back. A
    // span from 0 is refused, not cut to start at 1, and "1 2" is not read as 12 although spaces
    // around items are allowed.
    const Case cases[] = {
        {"1;3", 5, "Niedozwolony znak „;”"},
        {"a", 5, "Niedozwolony znak „a”"},
        {"1.5", 5, "Niedozwolony znak „.”"},
        {"١", 5, "Niedozwolony znak „١”"},   // only Latin digits
        {"9", 8, "Strona 9 jest poza wydrukiem, który ma tylko 8 str."},
        {"1,10-12", 8, "Strona 10 jest poza wydrukiem"},
        {"99999999999999", 8, "Strona 99999999999999 jest poza wydrukiem"},
        {"5-3", 8, "Zakres „5-3” jest odwrócony"},
        {"0", 8, "strony 0 nie ma"},
        {"0-2", 8, "strony 0 nie ma"},
        {"3-0", 8, "strony 0 nie ma"},
        {"5-", 8, "Błędny zapis „5-”"},
        {"-3", 8, "Błędny zapis „-3”"},
        {"1-2-3", 8, "Błędny zapis „1-2-3”"},
        {"1 2", 8, "Błędny zapis „1 2”"},
        {",", 8, "nie wskazuje żadnej strony"},
        {"", 0, "Wydruk nie ma żadnej strony."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range.toStdString());
        const hv::PageList got = rangePages(c.range, c.pageCount);
        EXPECT_FALSE(got.ok());
        EXPECT_TRUE(got.error.contains(c.wantInError)) << got.error.toStdString();
        EXPECT_TRUE(got.pages.isEmpty());
    }
}

TEST(PrintPages, SubsetReverseAndCopiesMakeTheExactSequence)
{
    struct Case
    {
        QString range;
        PageSubset subset;
        bool reverse;
        int copies;
        bool collate;
        int pageCount;
        QString want;
    };
    // The steps run in the order range, subset, reverse, copies. For "1,1,4" with Odd and two
    // copies the range merges to 1,4, the subset leaves 1, and the copies make 1,1. Collated
    // copies repeat the whole sequence, the others repeat each page in place.
    const Case cases[] = {
        {"2-5", PageSubset::Even, false, 1, false, 8, "2,4"},    // even page numbers, not positions
        {"2-5", PageSubset::Odd, false, 1, false, 8, "3,5"},
        {"", PageSubset::Odd, false, 1, false, 5, "1,3,5"},
        {"", PageSubset::Even, false, 1, false, 5, "2,4"},
        {"", PageSubset::All, true, 1, false, 4, "4,3,2,1"},
        {"1-6", PageSubset::Even, true, 1, false, 9, "6,4,2"},
        {"1-3", PageSubset::All, false, 2, true, 5, "1,2,3,1,2,3"},
        {"1-3", PageSubset::All, false, 2, false, 5, "1,1,2,2,3,3"},
        {"1-3", PageSubset::All, true, 2, true, 5, "3,2,1,3,2,1"},
        {"1-3", PageSubset::All, true, 3, false, 5, "3,3,3,2,2,2,1,1,1"},
        {"", PageSubset::All, false, 3, true, 1, "1,1,1"},
        {"", PageSubset::All, false, 3, false, 1, "1,1,1"},
        {"2", PageSubset::All, false, 0, false, 3, "2"},         // copies below 1 print once
        {"1,1,4", PageSubset::Odd, false, 2, true, 4, "1,1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range.toStdString() + " want " + c.want.toStdString());
        PrintSelection s;
        s.range = c.range;
        s.subset = c.subset;
        s.reverse = c.reverse;
        s.copies = c.copies;
        s.collate = c.collate;
        const hv::PageList got = printPages(s, c.pageCount);
        EXPECT_TRUE(got.ok()) << got.error.toStdString();
        EXPECT_EQ(show(got.pages), c.want);
    }
}

TEST(PrintPages, SubsetThatLeavesNothingIsAnErrorNotAnEmptyJob)
{
    // The same selection is changed step by step below, so a field keeps its value until it is set
    // again.
    PrintSelection s;
    s.range = "3";
    s.subset = PageSubset::Even;
    hv::PageList got = printPages(s, 5);
    EXPECT_FALSE(got.ok());
    EXPECT_EQ(got.error, "W wybranym zakresie nie ma stron parzystych.");
    EXPECT_TRUE(got.pages.isEmpty());

    s.range.clear();
    s.subset = PageSubset::Even;
    got = printPages(s, 1);   // a one-page printout has no even page
    EXPECT_FALSE(got.ok());
    EXPECT_TRUE(got.pages.isEmpty());

    s.range = "2,4";
    s.subset = PageSubset::Odd;
    got = printPages(s, 5);
    EXPECT_EQ(got.error, "W wybranym zakresie nie ma stron nieparzystych.");

    s.range = "7";                       // a range error wins over the subset
    got = printPages(s, 5);
    EXPECT_TRUE(got.error.startsWith("Strona 7")) << got.error.toStdString();
}

TEST(PrintPages, RangeFieldLetsThroughDigitsCommasAndHyphensOnly)
{
    // Anchored at both ends, because a plain search would already be content with the "1" in "1
    // 2".
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pageRangeInputPattern().pattern()));
    // "-," passes: the pattern looks at characters only, and whether they form a range is left to
    // rangePages.
    for (const char *ok : {"", "1", "1,3,5-12", "-,"})
        EXPECT_TRUE(whole.match(ok).hasMatch()) << ok;
    for (const char *bad : {"1 2", "a", "1;2", "1.5", "²"})
        EXPECT_FALSE(whole.match(QString::fromUtf8(bad)).hasMatch()) << bad;
}

} // namespace

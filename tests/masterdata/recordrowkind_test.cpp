/*
 * Checks the two-way mapping between row words and RowKind values: a known word gives its kind and
 * the kind gives the word back, while other spellings fall back to Other.
 */
#include "masterdata/RecordRowKind.h"

#include <gtest/gtest.h>

using namespace hv;

TEST(RecordRowKind, EveryWordNamesItsKindAndBack)
{
    const std::pair<const char *, RowKind> words[] = {
        {"STRING", RowKind::String},     {"INTEGER", RowKind::Integer},   {"FLOAT", RowKind::Float},
        {"DATA", RowKind::Data},         {"DATADDMM", RowKind::DataDdMm}, {"MEMO", RowKind::Memo},
        {"CHECKBOX", RowKind::CheckBox}, {"COLOR", RowKind::Color},       {"STATUS", RowKind::Status},
        {"LOOKUP", RowKind::Lookup},     {"RELATION", RowKind::Relation}, {"READONLY", RowKind::ReadOnly},
        {"COMBOBOX", RowKind::ComboBox}, {"CHECKLIST", RowKind::CheckList}, {"FILE", RowKind::File},
    };
    for (const auto &[word, kind] : words) {
        SCOPED_TRACE(word);
        EXPECT_EQ(rowKindFromWord(QString::fromLatin1(word)), kind);
        EXPECT_EQ(rowKindWord(kind), QString::fromLatin1(word));
    }
}

TEST(RecordRowKind, AnyOtherWordIsPlainText)
{
    // Matching is exact: lower case "memo", the leading space in " MEMO" and the empty word all
    // miss.
    for (const char *word : {"ftLargeint", "ftMemo", "", "memo", " MEMO", "DATE", "READ ONLY"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(rowKindFromWord(QString::fromLatin1(word)), RowKind::Other);
    }
    // Other does not remember the word it came from, so the way back gives an empty string.
    EXPECT_EQ(rowKindWord(RowKind::Other), QString());
}

#pragma once

#include <QString>

namespace hv {

// What a row of the record editor edits and how. List columns name the kind
// with a word ("MEMO", "COLOR", ...); Other stands for any other word (a field
// type name such as "ftLargeint"), edited as plain text.
enum class RowKind {
    String,
    Integer,
    Float,
    Data,        // a date
    DataDdMm,    // a day and month
    Memo,
    CheckBox,
    Color,
    Status,      // one of fixed codes, chosen by their labels
    Lookup,      // a name from another list of the window
    Relation,    // an ID of another table, chosen by a column of it
    ReadOnly,
    ComboBox,
    CheckList,
    File,
    Other,
};

// The kind a word names (exactly as written, upper case); Other for any other word.
RowKind rowKindFromWord(const QString &word);
// The word of a kind; empty for Other, which keeps its own word.
QString rowKindWord(RowKind kind);

} // namespace hv

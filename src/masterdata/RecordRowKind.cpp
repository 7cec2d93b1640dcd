/*
 * Translates between row kinds and their words through one shared table, so both directions stay
 * consistent when an entry is added there.
 */
#include "masterdata/RecordRowKind.h"

#include <array>
#include <utility>

namespace hv {

namespace {

// The array size is written out and has to grow with a new entry. RowKind::Other is absent on
// purpose of the lookups: both fall through to their default for it.
constexpr std::array<std::pair<RowKind, const char *>, 15> kWords{{
    {RowKind::String, "STRING"},
    {RowKind::Integer, "INTEGER"},
    {RowKind::Float, "FLOAT"},
    {RowKind::Data, "DATA"},
    {RowKind::DataDdMm, "DATADDMM"},
    {RowKind::Memo, "MEMO"},
    {RowKind::CheckBox, "CHECKBOX"},
    {RowKind::Color, "COLOR"},
    {RowKind::Status, "STATUS"},
    {RowKind::Lookup, "LOOKUP"},
    {RowKind::Relation, "RELATION"},
    {RowKind::ReadOnly, "READONLY"},
    {RowKind::ComboBox, "COMBOBOX"},
    {RowKind::CheckList, "CHECKLIST"},
    {RowKind::File, "FILE"},
}};

} // namespace

RowKind rowKindFromWord(const QString &word)
{
    for (const auto &[kind, text] : kWords) {
        // The comparison is case-sensitive, so "memo" gives Other.
        if (word == QLatin1String(text))
            return kind;
    }
    return RowKind::Other;
}

QString rowKindWord(RowKind kind)
{
    for (const auto &[k, text] : kWords) {
        if (k == kind)
            return QString::fromLatin1(text);
    }
    return QString();
}

} // namespace hv

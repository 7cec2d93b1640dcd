#include "masterdata/ListPrintouts.h"

namespace hv::masterlist {

namespace {

const QString kFilter = QStringLiteral("FILTR");

// Markup: "\r\n" breaks the printed line.
print::Value filterCaption()
{
    return print::markup(QStringLiteral("<b>Filtr</b>: \r\n"));
}

} // namespace

print::Value clientsFilter(const QList<TypedFilter> &boxes)
{
    print::Value out;
    for (const TypedFilter &box : boxes) {
        const QString typed = box.typed.trimmed();
        if (!typed.isEmpty())
            out += print::markup(QStringLiteral("    %1: '").arg(box.caption)) + print::text(typed)
                   + print::markup(QStringLiteral("' \r\n"));
    }
    return out.pieces.isEmpty() ? out : filterCaption() + out;
}

print::Values clientsPrintValues(QList<TypedFilter> boxes)
{
    return [boxes = std::move(boxes)](const QString &name) -> std::optional<print::Value> {
        if (name == kFilter)
            return clientsFilter(boxes);
        return std::nullopt;
    };
}

print::Values roomsPrintValues(std::function<bool()> currentIsActive)
{
    return [active = std::move(currentIsActive)](const QString &name) -> std::optional<print::Value> {
        if (name == QLatin1String("AKTYWNY"))
            return print::text(active && active() ? QStringLiteral("Tak") : QString());
        // The template has the lists' filter line; this list has no filter boxes.
        if (name == kFilter)
            return print::Value{};
        return std::nullopt;
    };
}

print::Value roomsToCleanFilter(bool notCleanedOnly, bool activeOnly)
{
    QStringList which;
    if (notCleanedOnly)
        which << QStringLiteral("nieposprzątane");
    if (activeOnly)
        which << QStringLiteral("aktywne");
    if (which.isEmpty())
        return {};
    return filterCaption() + print::markup(QStringLiteral("    Pokoje ") + which.join(QStringLiteral(", "))
                                           + QStringLiteral("\r\n"));
}

print::Values roomsToCleanPrintValues(bool notCleanedOnly, bool activeOnly)
{
    return [notCleanedOnly, activeOnly](const QString &name) -> std::optional<print::Value> {
        if (name == kFilter)
            return roomsToCleanFilter(notCleanedOnly, activeOnly);
        return std::nullopt;
    };
}

} // namespace hv::masterlist

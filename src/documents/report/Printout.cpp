#include "documents/report/Printout.h"

#include "documents/report/TextLayout.h"

#include <QSet>
#include <stdexcept>

namespace hv::report {

void Printout::setDataset(const QString &name, ReportDataset *dataset)
{
    if (!info().datasets.contains(name))
        throw std::logic_error("a dataset its printout does not read: " + name.toStdString());
    m_datasets.insert(name, dataset);
}

QStringList Printout::missingDatasets() const
{
    QStringList out;
    for (const QString &name : info().datasets) {
        if (!m_datasets.value(name))
            out << name;
    }
    return out;
}

ReportSources Printout::sources(const PropertyData &property, std::function<void(const QString &)> log) const
{
    ReportSources s;
    s.datasets = m_datasets;
    s.log = log;
    const QString file = info().templateFile;
    auto reported = std::make_shared<QSet<QString>>();
    s.variable = [property, values = m_values, log, file, reported](const QString &name) {
        if (const std::optional<print::Value> v = print::resolve(property, values, name)) {
            QString out;
            for (const print::Value::Piece &piece : v->pieces)
                out += piece.markup ? piece.text : markupFromText(piece.text);
            return out;
        }
        if (log && !reported->contains(name)) {
            reported->insert(name);
            log(QStringLiteral("Szablon %1: nieznana zmienna [%2]").arg(file, name));
        }
        return markupFromText(print::unknownText());
    };
    return s;
}

} // namespace hv::report

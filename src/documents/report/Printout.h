#pragma once

#include "documents/PrintVariables.h"
#include "documents/Printouts.h"
#include "documents/report/TextExpander.h"

#include <QHash>
#include <QImage>
#include <memory>
#include <vector>

namespace hv::report {

// One printout as a unit: which one it is (its template), the datasets it
// reads by name, its own variables and its pictures. What its datasets read
// (queries opened for it) it may hold for as long as it lives.
class Printout
{
public:
    explicit Printout(PrintoutId id) : m_id(id) {}

    PrintoutId id() const { return m_id; }
    const PrintoutInfo &info() const { return printoutInfo(m_id); }

    // The dataset the template reads under name; it must be one the printout's list names.
    void setDataset(const QString &name, ReportDataset *dataset);
    // Keeps something its datasets or values read and returns it.
    template <typename T>
    T &hold(std::unique_ptr<T> thing)
    {
        T &ref = *thing;
        m_held.push_back(std::shared_ptr<void>(std::move(thing)));
        return ref;
    }
    void setValues(print::Values values) { m_values = std::move(values); }
    void setPicture(const QString &name, const QImage &image) { m_pictures.insert(name, image); }

    const QHash<QString, ReportDataset *> &datasets() const { return m_datasets; }
    const QHash<QString, QImage> &pictures() const { return m_pictures; }
    // The names its list promises that were not handed over.
    QStringList missingDatasets() const;

    // What the report engine reads: the datasets, and every variable answered
    // as print::resolve says (text pieces escaped into markup); an unknown one prints
    // print::unknownText() and gives one line to log per name. The template's
    // own faults go to log too.
    ReportSources sources(const PropertyData &property, std::function<void(const QString &line)> log) const;

private:
    PrintoutId m_id;
    QHash<QString, ReportDataset *> m_datasets;
    print::Values m_values;
    QHash<QString, QImage> m_pictures;
    std::vector<std::shared_ptr<void>> m_held;
};

} // namespace hv::report

#pragma once

#include "documents/report/ReportData.h"
#include "documents/report/TextExpander.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace hv::test {

// A small report whose page N prints "Strona N" in big letters (one data row
// a page, A6), so the order of printed pages can be read back.
inline QByteArray numberedTemplate(const QByteArray &extraText = {})
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page width="105" height="148" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band type="data" height="120" dataset="rows">
    <text x="0" y="30" width="85" height="25" size="30" bold="yes" align="center">Strona [rows."N"]</text>
    <text x="0" y="70" width="85" height="20" align="center">)") + extraText + R"(</text>
  </band>
</report>
)";
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The rows of a numbered report and the sources handing them over.
struct NumberedSource
{
    explicit NumberedSource(int pages) : rows({QStringLiteral("N")}, numbers(pages))
    {
        sources.datasets.insert(QStringLiteral("rows"), &rows);
    }
    static QVector<QVariantList> numbers(int pages)
    {
        QVector<QVariantList> out;
        for (int i = 1; i <= pages; ++i)
            out.append(QVariantList{i});
        return out;
    }
    report::MemoryDataset rows;
    report::ReportSources sources;
};

} // namespace hv::test

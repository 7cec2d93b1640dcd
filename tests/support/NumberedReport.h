#pragma once

#include "documents/report/ReportData.h"
#include "documents/report/TextExpander.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace hv::test {

// A small report whose page N prints "Strona N" in big letters and, lower
// down, a row of N black blocks (one data row a page, A6), so the order of
// printed pages can be read back from the text or, where a printer's PDF
// loses the text, from the picture of the page.
inline constexpr double kMarkTopMm = 100;     // the row of blocks, from the page's top
inline constexpr double kMarkBottomMm = 114;
inline constexpr int kMaxBlocks = 12;         // what fits the row; later pages have none

inline QByteArray numberedTemplate(const QByteArray &extraText = {})
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page width="105" height="148" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band type="data" height="120" dataset="rows">
    <text x="0" y="20" width="85" height="25" size="30" bold="yes" align="center">Strona [rows."N"]</text>
    <text x="0" y="50" width="85" height="20" align="center">)") + extraText + R"(</text>
    <text x="0" y="90" width="85" height="14" size="20" wrap="no">[rows."BLOCKS"]</text>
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
    explicit NumberedSource(int pages) : rows({QStringLiteral("N"), QStringLiteral("BLOCKS")}, numbers(pages))
    {
        sources.datasets.insert(QStringLiteral("rows"), &rows);
    }
    static QVector<QVariantList> numbers(int pages)
    {
        QVector<QVariantList> out;
        for (int i = 1; i <= pages; ++i)
            out.append(QVariantList{i, i <= kMaxBlocks ? QStringList(i, QStringLiteral("\u2588")).join(QStringLiteral("  "))
                                                       : QString()});
        return out;
    }
    report::MemoryDataset rows;
    report::ReportSources sources;
};

} // namespace hv::test

#include "data/CsvWriter.h"

#include "data/base/SafeFileWrite.h"

#include <QRegularExpression>

namespace hv::csv {

namespace {

bool isPlainNumber(const QString &text)
{
    // "-12,50" counts as a number and stays as it is, while "+5" and "-1.5" do not and get the
    // apostrophe.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(,[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty() || isPlainNumber(text))
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

} // namespace

QString cell(const QString &text)
{
    // The apostrophe goes on before quoting, so it lands inside the quotes: =A1;B1 becomes
    // "'=A1;B1".
    QString out = looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
    if (out.contains(u';') || out.contains(u'"') || out.contains(u'\n') || out.contains(u'\r')) {
        // Doubling must come before wrapping, or the outer quotes would be doubled too.
        out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out = QLatin1Char('"') + out + QLatin1Char('"');
    }
    return out;
}

QByteArray table(const QList<QStringList> &rows)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList &row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString &text : row)
            cells << cell(text);
        out += cells.join(u';').toUtf8();
        out += "\r\n";
    }
    return out;
}

bool save(const QString &path, const QList<QStringList> &rows, QString *error)
{
    const FileWriteResult written = writeFileSafely(path, table(rows));
    if (!written && error)
        *error = written.message();
    return written.ok;
}

} // namespace hv::csv

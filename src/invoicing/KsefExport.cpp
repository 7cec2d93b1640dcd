#include "invoicing/KsefExport.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/IssuedInvoice.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QSaveFile>

namespace hv::invoicing {

QString ksefFileName(const QString &number)
{
    QString name = number.trimmed();
    name.replace(u'/', u'_');
    // No path can come of it: a number is never a folder of its own.
    name.remove(QChar(0));
    return name + QStringLiteral(".xml");
}

QString ksefExportRefusal(char type, const QString &ksefState)
{
    const QString state = ksefState.trimmed();
    if (type == kProforma)
        return QStringLiteral("Proforma nie jest fakturą KSeF i nie ma pliku XML.");
    if (state.isEmpty())
        return QStringLiteral("To jest szkic faktury: nie ma jeszcze pliku KSeF.\n"
                              "Plik powstaje, gdy faktura zostanie wystawiona (Zamknięte).");
    if (state == u"P")
        return QStringLiteral("Faktura została wystawiona przed wprowadzeniem KSeF (poza KSeF) i nie ma pliku XML.");
    return {};
}

bool writeKsefFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Nie zapisano pliku %1:\n%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

int exportIssuedFiles(fb::Transaction &transaction, const QString &folder,
                      const std::function<void(const QString &path)> &written)
{
    if (!QDir().mkpath(folder))
        throw InvoiceError(QStringLiteral("Nie można utworzyć folderu %1.").arg(QDir::toNativeSeparators(folder))
                               .toStdString());
    // The names first: two invoices never share a file, nothing is written before that is known.
    struct Entry
    {
        qint64 id;
        QString number;
    };
    QList<Entry> entries;
    {
        fb::Statement st(transaction, QStringLiteral(
            "select ID, NUMER from FAKTURY\n"
            "where TYP in ('F', 'K') and KSEF in ('W', 'K', 'O') and KSEFPLIK is not null\n"
            "order by ID"));
        st.execute();
        while (st.next())
            entries.append({st.toInt(0), st.toString(1)});
    }
    QHash<QString, QString> names;   // file name -> the number that takes it
    for (const Entry &e : entries) {
        const QString name = ksefFileName(e.number);
        if (e.number.trimmed().isEmpty())
            throw InvoiceError(QStringLiteral("Wystawiona faktura (ID %1) nie ma numeru.").arg(e.id).toStdString());
        const QString taken = names.value(name.toCaseFolded());
        if (!taken.isNull())
            throw InvoiceError(QStringLiteral("Faktury %1 i %2 dałyby ten sam plik %3.")
                                   .arg(taken, e.number, name).toStdString());
        names.insert(name.toCaseFolded(), e.number);
    }
    const QDir dir(folder);
    int count = 0;
    for (const Entry &e : entries) {
        const std::optional<IssuedInvoice> issued = readIssuedInvoice(transaction, e.id);
        if (!issued)
            continue;   // changed meanwhile: it has no file any more
        const QString path = dir.absoluteFilePath(ksefFileName(e.number));
        QString error;
        if (!writeKsefFile(path, issued->xml, &error))
            throw InvoiceError(error.toStdString());
        ++count;
        if (written)
            written(path);
    }
    return count;
}

} // namespace hv::invoicing

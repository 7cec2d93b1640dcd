#include "invoicing/ksef/api/UpoCheck.h"

#include <QHash>
#include <QXmlStreamReader>

namespace hv::invoicing::ksef::api {

UpoVerdict checkUpo(const QByteArray &upo, const QString &ksefNumber, const QString &invoiceNumber,
                    const QString &invoiceHashBase64)
{
    if (ksefNumber.isEmpty() || invoiceNumber.isEmpty() || invoiceHashBase64.isEmpty())
        return UpoVerdict::OtherInvoice;
    static const QString upoNamespace = QStringLiteral("http://upo.schematy.mf.gov.pl/KSeF/");
    QXmlStreamReader xml(upo);
    bool receipt = false;
    bool named = false;
    int depth = 0;
    int documentDepth = -1;      // depth of the open "Dokument", -1 outside one
    QHash<QString, QString> fields;
    QString field;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const bool ours = xml.namespaceUri().startsWith(upoNamespace);
            if (depth == 1)
                receipt = ours && xml.name() == QLatin1String("Potwierdzenie");
            else if (receipt && ours && depth == 2 && xml.name() == QLatin1String("Dokument")) {
                documentDepth = depth;
                fields.clear();
            } else if (documentDepth > 0 && depth == documentDepth + 1 && ours) {
                field = xml.name().toString();
                text.clear();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (!field.isEmpty())
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!field.isEmpty() && depth == documentDepth + 1) {
                fields.insert(field, text.trimmed());
                field.clear();
            } else if (depth == documentDepth) {
                named = named
                        || (fields.value(QStringLiteral("NumerKSeFDokumentu")) == ksefNumber
                            && fields.value(QStringLiteral("NumerFaktury")) == invoiceNumber
                            && fields.value(QStringLiteral("SkrotDokumentu")) == invoiceHashBase64);
                documentDepth = -1;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return UpoVerdict::NotXml;
    if (!receipt)
        return UpoVerdict::NotReceipt;
    return named ? UpoVerdict::Names : UpoVerdict::OtherInvoice;
}

} // namespace hv::invoicing::ksef::api

#include "invoicing/IssuedInvoice.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>

namespace hv::invoicing {

QString sellerNipOf(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    // The path from the root: Faktura/Podmiot1/DaneIdentyfikacyjne/NIP.
    QStringList path;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            path << r.name().toString();
            if (path.size() == 4 && path[1] == QLatin1String("Podmiot1")
                && path[2] == QLatin1String("DaneIdentyfikacyjne") && path[3] == QLatin1String("NIP"))
                return r.readElementText().trimmed();
        } else if (t == QXmlStreamReader::EndElement) {
            path.removeLast();
        }
    }
    return {};
}

std::optional<IssuedInvoice> readIssuedInvoice(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select NUMER, DATAW, KSEF, KSEFPLIK, KSEFSKROT, KSEFNUMER, KSEFPOWOD, KSEFOFFLINE, KSEFUPO\n"
        "from FAKTURY where ID = :ID and KSEFPLIK is not null"));
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    if (!st.next())
        return std::nullopt;
    IssuedInvoice out;
    out.id = invoiceId;
    out.number = st.toString(0);
    out.issued = st.toDate(1);
    const QString state = st.toString(2).trimmed();
    out.ksefState = state.isEmpty() ? 0 : state.at(0).toLatin1();
    out.xml = st.toBlob(3);
    out.sha256 = QByteArray::fromBase64(st.toString(4).trimmed().toLatin1());
    if (out.sha256.size() != 32)   // a hash lost or mangled: the bytes themselves decide
        out.sha256 = QCryptographicHash::hash(out.xml, QCryptographicHash::Sha256);
    out.ksefNumber = st.toString(5).trimmed();
    out.rejection = st.toString(6).trimmed();
    out.offline = st.toString(7).trimmed() == QLatin1String("T");
    out.upo = st.toBlob(8);
    st.close();
    out.sellerNip = sellerNipOf(out.xml);
    return out;
}

} // namespace hv::invoicing

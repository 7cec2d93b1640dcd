#include "invoicing/InvoiceLinesSql.h"

namespace hv::invoicing {

QString linesSql()
{
    return QStringLiteral(
        "select D.*, D.BRUTTO - D.NETTO as \"_KwotaVat\",\n"
        "  iif(D.STANPRZED = 'T', 'przed korektą', 'po korekcie') as \"_Stan\"\n"
        "from FAKTURYDETAL D\n"
        "where D.FAKTURA_ID = :FakturaID\n"
        "order by D.ID");
}

} // namespace hv::invoicing

#pragma once

#include <QDate>

namespace hv::fb { class Connection; }

namespace hv::invoicing {

// The demo hotel's issued VAT invoices, made as a receptionist makes them:
// a draft per gone guest the demo prepared (a company with a Polish NIP at
// 8 %, a private guest paid in cash, an EU company, a school with a "zw"
// line), its stays added, then issued on `today`. Runs in a transaction of its
// own and commits; throws InvoiceError or fb::Error when one cannot be issued.
void issueDemoInvoices(fb::Connection &connection, const QDate &today);

} // namespace hv::invoicing

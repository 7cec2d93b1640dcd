#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace hv::fb { class Transaction; }

namespace hv::invoicing {

// The file an issued invoice is exported to: its number with every "/" turned
// into "_", and ".xml" ("FV/2026/3" -> "FV_2026_3.xml").
QString ksefFileName(const QString &number);

// Why a document has no stored file to export: a pro-forma, a draft, an
// invoice issued before structured invoices; empty when it has one. type and
// ksefState as FAKTURY.TYP and KSEF hold them.
QString ksefExportRefusal(char type, const QString &ksefState);

// Writes the bytes exactly (whole or not at all: a file that was there stays
// as it was when writing fails). False with a Polish reason in error.
bool writeKsefFile(const QString &path, const QByteArray &bytes, QString *error);

// Writes the stored file of every issued VAT invoice into folder (made when
// missing), in the order of their IDs, telling each path written. Throws
// InvoiceError with the reason (Polish) when a file cannot be written or two
// invoices would write the same file; fb::Error from the database. Returns
// how many files were written.
int exportIssuedFiles(fb::Transaction &transaction, const QString &folder,
                      const std::function<void(const QString &path)> &written);

} // namespace hv::invoicing

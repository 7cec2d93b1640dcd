#pragma once

// An invoice of a test database issued as the issuing step leaves it: the
// exact bytes of a small FA(3) file of its lines, their hash, the lines'
// grosze, the state; written straight into the columns.
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/ksef/Fa3Builder.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace hv::test {

struct IssuedFile
{
    QByteArray xml;
    QByteArray sha256;   // computed here over xml
};

// The seller's NIP the files name (a valid one, unlike the property data's in
// the fixtures: the codes must take the file's).
inline const QString kIssuedSellerNip = QStringLiteral("7251801126");

// Stores the file built from inv for invoice id (DATAW = inv.issued,
// ZAMKNIETE 'T', KSEF state, KSEFNUMER, KSEFOFFLINE) and each line's gross
// in grosze in ID order; commits.
inline IssuedFile storeIssuedFile(fb::Transaction &tr, qint64 id, const invoicing::ksef::Fa3Invoice &inv,
                                  const QString &state, const QString &ksefNumber = QString(), bool offline = false)
{
    const invoicing::ksef::Fa3Outcome out = invoicing::ksef::buildFa3(inv);
    EXPECT_TRUE(out.ok()) << out.reasons.join(u'\n').toStdString();
    IssuedFile file{out.xml, QCryptographicHash::hash(out.xml, QCryptographicHash::Sha256)};
    fb::Statement st(tr, QStringLiteral(
        "update FAKTURY set ZAMKNIETE = 'T', KSEF = :S, KSEFPLIK = :P, KSEFSKROT = :H, KSEFNUMER = :N,"
        " KSEFOFFLINE = :O, DATAW = :D, NUMER = :Nr where ID = :ID"));
    st.setString(QStringLiteral("S"), state);
    st.setBlob(QStringLiteral("P"), file.xml);
    st.setString(QStringLiteral("H"), QString::fromLatin1(file.sha256.toBase64()));
    st.setValue(QStringLiteral("N"), ksefNumber.isEmpty() ? QVariant() : QVariant(ksefNumber));
    st.setValue(QStringLiteral("O"), offline ? QVariant(QStringLiteral("T")) : QVariant());
    st.setDate(QStringLiteral("D"), inv.issued);
    st.setString(QStringLiteral("Nr"), inv.number);
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    fb::Statement ids(tr, QStringLiteral("select ID from FAKTURYDETAL where FAKTURA_ID = :ID order by ID"));
    ids.setInt(QStringLiteral("ID"), id);
    ids.execute();
    QList<qint64> lines;
    while (ids.next())
        lines << ids.toInt(0);
    EXPECT_EQ(lines.size(), inv.lines.size()) << "one line of the file per line of the invoice";
    for (int i = 0; i < lines.size() && i < inv.lines.size(); ++i) {
        fb::Statement up(tr, QStringLiteral("update FAKTURYDETAL set BRUTTOGR = :G where ID = :ID"));
        up.setInt(QStringLiteral("G"), inv.lines[i].grossGrosze);
        up.setInt(QStringLiteral("ID"), lines[i]);
        up.execute();
    }
    tr.commitRetaining();
    return file;
}

} // namespace hv::test

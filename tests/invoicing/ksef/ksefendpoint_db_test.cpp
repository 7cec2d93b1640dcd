// Where sending goes, read from the parameters: the environment's API unless
// the further address is set, and the further authority beside it.
#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/KsefSettings.h"
#include "support/ServicesFixture.h"

#include <gtest/gtest.h>

using namespace hv::invoicing::ksef;

class KsefEndpointParams : public hv::test::ServicesFixture
{
};

TEST_F(KsefEndpointParams, EnvironmentThenOverrideAddressAndAuthority)
{
    // A new database: production, nothing else.
    KsefEndpoint e = ksefEndpoint(readKsefSettings(*tdm));
    EXPECT_EQ(e.baseAddress, QUrl("https://api.ksef.mf.gov.pl/v2"));
    EXPECT_TRUE(e.extraCaFile.isEmpty());

    tdm->SetParam(QStringLiteral("KSeF"), QStringLiteral("Srodowisko"), QStringLiteral("test"));
    EXPECT_EQ(ksefEndpoint(readKsefSettings(*tdm)).baseAddress, QUrl("https://api-test.ksef.mf.gov.pl/v2"));

    tdm->SetParam(QStringLiteral("KSeF"), QStringLiteral("AdresApi"), QStringLiteral(" https://127.0.0.1:8443/v2 "));
    tdm->SetParam(QStringLiteral("KSeF"), QStringLiteral("PlikCA"), QStringLiteral("/tmp/zaslepka/ca.pem"));
    const KsefSettings s = readKsefSettings(*tdm);
    EXPECT_EQ(s.environment, KsefEnvironment::Test);   // the QR codes still point at the environment
    e = ksefEndpoint(s);
    EXPECT_EQ(e.baseAddress, QUrl("https://127.0.0.1:8443/v2"));
    EXPECT_EQ(e.extraCaFile, QStringLiteral("/tmp/zaslepka/ca.pem"));
}

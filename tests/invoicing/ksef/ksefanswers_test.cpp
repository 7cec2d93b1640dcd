// Reading KSeF's answers: the API's own examples, the error forms, the keys,
// the addresses of the environments and the user's texts for the codes.
#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/KsefSettings.h"
#include "invoicing/ksef/api/KsefError.h"
#include "invoicing/ksef/api/KsefHttp.h"
#include "invoicing/ksef/api/KsefInvoiceStatus.h"
#include "invoicing/ksef/api/KsefPublicKeys.h"
#include "invoicing/ksef/api/KsefStatusText.h"
#include "support/KsefSchema.h"
#include "support/KsefTestCertificates.h"
#include "support/ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace hv::invoicing::ksef;
using namespace hv::invoicing::ksef::api;

TEST(KsefEndpoint, EnvironmentsAndTheOverride)
{
    EXPECT_EQ(apiAddress(KsefEnvironment::Test), QStringLiteral("https://api-test.ksef.mf.gov.pl/v2"));
    EXPECT_EQ(apiAddress(KsefEnvironment::Demo), QStringLiteral("https://api-demo.ksef.mf.gov.pl/v2"));
    EXPECT_EQ(apiAddress(KsefEnvironment::Production), QStringLiteral("https://api.ksef.mf.gov.pl/v2"));
    KsefSettings s;
    s.environment = KsefEnvironment::Demo;
    EXPECT_EQ(ksefEndpoint(s).baseAddress, QUrl("https://api-demo.ksef.mf.gov.pl/v2"));
    EXPECT_TRUE(ksefEndpoint(s).extraCaFile.isEmpty());
    s.apiAddressOverride = QStringLiteral("https://127.0.0.1:4443/v2/");
    s.extraCaFile = QStringLiteral("/tmp/ca.pem");
    EXPECT_EQ(ksefEndpoint(s).baseAddress, QUrl("https://127.0.0.1:4443/v2"));
    EXPECT_EQ(ksefEndpoint(s).extraCaFile, QStringLiteral("/tmp/ca.pem"));
}

TEST(KsefAnswers, TheThreeErrorForms)
{
    struct Case
    {
        const char *body;
        int code;
        const char *description;
        const char *detail;
    } cases[] = {
        {R"({"exception":{"exceptionDetailList":[{"exceptionCode":21405,"exceptionDescription":"Błąd walidacji danych wejściowych.","details":["Wskazany kod formularza nie jest wspierany."]}]}})",
         21405, "Błąd walidacji danych wejściowych.", "Wskazany kod formularza nie jest wspierany."},
        {R"({"title":"Bad Request","status":400,"detail":"Żądanie jest nieprawidłowe.","errors":[{"code":21157,"description":"Nieprawidłowy rozmiar części pakietu.","details":["Rozmiar części 1"]}]})",
         21157, "Nieprawidłowy rozmiar części pakietu.", "Rozmiar części 1"},
        {R"({"status":{"code":429,"description":"Too Many Requests","details":["Przekroczono limit 20 żądań na minutę."]}})",
         0, "Too Many Requests", "Przekroczono limit 20 żądań na minutę."},
        {R"({"title":"Unauthorized","status":401,"detail":"Wymagane jest uwierzytelnienie."})", 0,
         "Wymagane jest uwierzytelnienie.", nullptr},
    };
    for (const Case &c : cases) {
        KsefError e;
        readErrorBody(QByteArray(c.body), e);
        EXPECT_EQ(e.code, c.code) << c.body;
        EXPECT_EQ(e.description, QString::fromUtf8(c.description)) << c.body;
        EXPECT_EQ(e.details.value(0), c.detail ? QString::fromUtf8(c.detail) : QString()) << c.body;
    }
}

TEST(KsefAnswers, TheDuplicateExampleOfTheApi)
{
    const QByteArray json = R"({"ordinalNumber":2,"referenceNumber":"20250626-EE-2F20AD2000-242386DF86-52",
        "invoicingDate":"2025-07-11T12:23:56.0154302+00:00",
        "status":{"code":440,"description":"Duplikat faktury","details":["Duplikat faktury."],
        "extensions":{"originalSessionReferenceNumber":"20250626-SO-2F14610000-242991F8C9-B4",
                      "originalKsefNumber":"5265877635-20250626-010080DD2B5E-26"}}})";
    const KsefInvoiceStatus s = readInvoiceStatusJson(json);
    EXPECT_EQ(s.code, 440);
    EXPECT_FALSE(s.inProgress());
    EXPECT_EQ(s.ordinalNumber, 2);
    EXPECT_EQ(s.extensions.value("originalKsefNumber"), QStringLiteral("5265877635-20250626-010080DD2B5E-26"));
    EXPECT_EQ(s.extensions.value("originalSessionReferenceNumber"),
              QStringLiteral("20250626-SO-2F14610000-242991F8C9-B4"));
    EXPECT_EQ(parseKsefDateTime("2025-07-11T12:23:56.0154302+00:00"),
              QDateTime(QDate(2025, 7, 11), QTime(12, 23, 56, 15), Qt::UTC));
    EXPECT_EQ(parseKsefDateTime("2025-09-18T15:00:30+02:00"),
              QDateTime(QDate(2025, 9, 18), QTime(13, 0, 30), Qt::UTC));
}

TEST(KsefAnswers, ThePublicKeyOfAUsageValidNow)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    QTemporaryDir dir;
    const auto a = hv::test::makeSelfSignedCertificate(dir.path(), "a", hv::test::TestKeyKind::Rsa, "5265877635",
                                                       "0102030405060701");
    const auto b = hv::test::makeSelfSignedCertificate(dir.path(), "b", hv::test::TestKeyKind::Rsa, "5265877635",
                                                       "0102030405060702");
    const auto entry = [](const QByteArray &der, const char *id, const char *from, const char *to, const char *usage) {
        QJsonObject o{{"certificate", QString::fromLatin1(der.toBase64())}, {"validFrom", from}, {"validTo", to},
                      {"usage", QJsonArray{usage}}};
        if (id)
            o.insert("publicKeyId", id);
        return o;
    };
    const QByteArray answer = QJsonDocument(QJsonArray{
        entry(a.certificateDer, "old", "2020-01-01T00:00:00+00:00", "2021-01-01T00:00:00+00:00", "SymmetricKeyEncryption"),
        entry(a.certificateDer, "token", "2024-01-01T00:00:00+00:00", "2030-01-01T00:00:00+00:00", "KsefTokenEncryption"),
        entry(b.certificateDer, nullptr, "2024-07-11T12:23:56.0154302+00:00", "2030-01-01T00:00:00+00:00",
              "SymmetricKeyEncryption"),
    }).toJson();
    const QDateTime now(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    const auto token = pickPublicKey(answer, keyUsage::KsefTokenEncryption, now);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->publicKeyId, QStringLiteral("token"));
    const auto symmetric = pickPublicKey(answer, keyUsage::SymmetricKeyEncryption, now);
    ASSERT_TRUE(symmetric);
    EXPECT_EQ(symmetric->certificate, b.certificateDer);
    // Computed when missing: SHA-256 of the SubjectPublicKeyInfo.
    const auto spki = hv::test::runTool("openssl", {"x509", "-in", b.certificatePem, "-noout", "-pubkey"}).out;
    const auto der = hv::test::runTool("openssl", {"pkey", "-pubin", "-outform", "DER"}, spki).out;
    const auto digest = hv::test::runTool("openssl", {"dgst", "-sha256", "-binary"}, der).out;
    EXPECT_EQ(symmetric->publicKeyId, QString::fromLatin1(digest.toBase64()));
    EXPECT_FALSE(pickPublicKey(answer, keyUsage::SymmetricKeyEncryption,
                               QDateTime(QDate(2031, 1, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_FALSE(pickPublicKey("not json", keyUsage::KsefTokenEncryption, now));
}

TEST(KsefStatusText, EveryListedInvoiceCodeHasPolishWords)
{
    for (const int code : {405, 410, 415, 430, 435, 440, 450, 500, 550}) {
        const QString text = invoiceStatusText(code, QStringLiteral("x"), {});
        EXPECT_FALSE(text.contains(QStringLiteral("(kod"))) << code << qPrintable(text);
    }
    EXPECT_EQ(invoiceStatusText(450, "Błąd weryfikacji semantyki dokumentu faktury", {"Nieprawidłowa data P_1."}),
              QStringLiteral("KSeF odrzucił fakturę: błąd weryfikacji treści faktury. Szczegóły: Nieprawidłowa data P_1."));
    // A code the documents do not list keeps KSeF's own words and the code.
    EXPECT_EQ(invoiceStatusText(499, "Coś nowego", {}), QStringLiteral("KSeF odrzucił fakturę: Coś nowego (kod 499)."));
    EXPECT_EQ(ksefExceptionText(21403, "Nieprawidłowy skrót pliku.", {}),
              QStringLiteral("KSeF odrzucił fakturę: skrót pliku nie zgadza się z treścią."));
    EXPECT_EQ(authStatusText(460, "Uwierzytelnianie zakończone niepowodzeniem", {"Certyfikat odwołany"}),
              QStringLiteral("Uwierzytelnienie w KSeF nie powiodło się: błąd certyfikatu. Szczegóły: Certyfikat odwołany"));
}

TEST(KsefStatusText, WhatARejectionNeeds)
{
    EXPECT_EQ(rejectionRemedy(410), RejectionRemedy::OtherContent);
    EXPECT_EQ(rejectionRemedy(415), RejectionRemedy::OtherContent);
    EXPECT_EQ(rejectionRemedy(430), RejectionRemedy::TechnicalCorrection);
    EXPECT_EQ(rejectionRemedy(440), RejectionRemedy::TechnicalCorrection);
    EXPECT_EQ(rejectionRemedy(450, {"Nieprawidłowa data."}), RejectionRemedy::TechnicalCorrection);
    EXPECT_EQ(rejectionRemedy(450, {"Nieprawidłowy NIP nabywcy."}), RejectionRemedy::OtherContent);
    EXPECT_EQ(rejectionRemedy(435), RejectionRemedy::SendAgain);
    EXPECT_EQ(rejectionRemedy(550), RejectionRemedy::SendAgain);
}

TEST(KsefError, RetryableFailures)
{
    KsefError e;
    for (const auto f : {KsefFailure::Unreachable, KsefFailure::NoAnswer, KsefFailure::RateLimited,
                         KsefFailure::ServerError, KsefFailure::BadAnswer}) {
        e.failure = f;
        EXPECT_TRUE(e.retryable()) << int(f);
    }
    for (const auto f : {KsefFailure::Tls, KsefFailure::Unauthorized, KsefFailure::Refused, KsefFailure::Local,
                         KsefFailure::Cancelled}) {
        e.failure = f;
        EXPECT_FALSE(e.retryable()) << int(f);
    }
    e.failure = KsefFailure::Refused;
    e.httpStatus = 404;
    e.description = QStringLiteral("Nie znaleziono.");
    EXPECT_EQ(e.userText(), QStringLiteral("KSeF odrzucił żądanie: Nie znaleziono. (HTTP 404)."));
    e.code = 21173;
    EXPECT_EQ(e.userText(), QStringLiteral("KSeF nie zna sesji o tym numerze."));
    e.failure = KsefFailure::RateLimited;
    e.retryAfterSeconds = 30;
    EXPECT_EQ(e.userText(), QStringLiteral("KSeF ogranicza liczbę żądań; ponowienie za 30 s."));
}

#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace hv::invoicing::ksef {

// The KSeF environment the verification codes point into.
enum class KsefEnvironment { Test, Demo, Production };

// Address of the verification service: https://qr-test.ksef.mf.gov.pl,
// https://qr-demo.ksef.mf.gov.pl or https://qr.ksef.mf.gov.pl.
QString qrServiceAddress(KsefEnvironment environment);

// SHA-256 (32 bytes) as the links carry it: Base64URL without "=".
QString base64UrlHash(const QByteArray &sha256);

// KOD I: {service}/invoice/{seller NIP}/{issue date DD-MM-RRRR}/{file hash}.
// sellerNip is written as given: the ten digits of the file's Podmiot1.
QString invoiceVerificationLink(KsefEnvironment environment, const QString &sellerNip, const QDate &issued,
                                const QByteArray &sha256);

} // namespace hv::invoicing::ksef

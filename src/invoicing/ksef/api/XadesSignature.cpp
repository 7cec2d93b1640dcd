#include "invoicing/ksef/api/XadesSignature.h"

#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/OpenSslHandles.h"
#include "invoicing/ksef/api/XmlC14n.h"

#include <QXmlStreamWriter>

#include <openssl/err.h>

namespace hv::invoicing::ksef::api {

namespace {

constexpr char kDs[] = "http://www.w3.org/2000/09/xmldsig#";
constexpr char kXades[] = "http://uri.etsi.org/01903/v1.3.2#";
const QString kExcC14n = QStringLiteral("http://www.w3.org/2001/10/xml-exc-c14n#");
const QString kSha256 = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
const QString kSignatureId = QStringLiteral("Signature");
const QString kSignedPropertiesId = QStringLiteral("SignedProperties");

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

void setText(xmlNode *element, const QByteArray &text)
{
    xmlNodeSetContent(element, reinterpret_cast<const xmlChar *>(text.constData()));
}

// The signature of data, SHA-256 with key: PKCS#1 v1.5 for RSA, R||S for EC.
std::optional<QByteArray> signSha256(EVP_PKEY *key, const QByteArray &data)
{
    SslPtr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    size_t size = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &size, in, size_t(data.size())) != 1)
        return std::nullopt;
    QByteArray sig(qsizetype(size), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(sig.data()), &size, in,
                       size_t(data.size())) != 1)
        return std::nullopt;
    sig.resize(qsizetype(size));
    if (EVP_PKEY_base_id(key) != EVP_PKEY_EC)
        return sig;
    // XML-DSig wants the two integers side by side, each as wide as the curve's order.
    const auto *p = reinterpret_cast<const unsigned char *>(sig.constData());
    SslPtr<ECDSA_SIG> ec(d2i_ECDSA_SIG(nullptr, &p, long(sig.size())));
    if (!ec)
        return std::nullopt;
    const int width = (EVP_PKEY_get_bits(key) + 7) / 8;
    QByteArray raw(2 * width, '\0');
    auto *r = reinterpret_cast<unsigned char *>(raw.data());
    if (BN_bn2binpad(ECDSA_SIG_get0_r(ec.get()), r, width) != width
        || BN_bn2binpad(ECDSA_SIG_get0_s(ec.get()), r + width, width) != width)
        return std::nullopt;
    return raw;
}

void writeDigestMethod(QXmlStreamWriter &w)
{
    w.writeEmptyElement(QString::fromLatin1(kDs), QStringLiteral("DigestMethod"));
    w.writeAttribute(QStringLiteral("Algorithm"), kSha256);
}

void writeTransform(QXmlStreamWriter &w, const QString &algorithm)
{
    w.writeEmptyElement(QString::fromLatin1(kDs), QStringLiteral("Transform"));
    w.writeAttribute(QStringLiteral("Algorithm"), algorithm);
}

// The ds:Signature element, its digests and signature value still empty.
QByteArray signatureTemplate(const QString &signatureMethod, const QByteArray &certificateDer,
                             const QDateTime &signingTime)
{
    const QString ds = QString::fromLatin1(kDs);
    const QString xades = QString::fromLatin1(kXades);
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeNamespace(ds, QStringLiteral("ds"));
    w.writeNamespace(xades, QStringLiteral("xades"));
    w.writeStartElement(ds, QStringLiteral("Signature"));
    w.writeAttribute(QStringLiteral("Id"), kSignatureId);
    w.writeStartElement(ds, QStringLiteral("SignedInfo"));
    w.writeEmptyElement(ds, QStringLiteral("CanonicalizationMethod"));
    w.writeAttribute(QStringLiteral("Algorithm"), kExcC14n);
    w.writeEmptyElement(ds, QStringLiteral("SignatureMethod"));
    w.writeAttribute(QStringLiteral("Algorithm"), signatureMethod);

    w.writeStartElement(ds, QStringLiteral("Reference"));
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("Reference-Document"));
    w.writeAttribute(QStringLiteral("URI"), QString());
    w.writeStartElement(ds, QStringLiteral("Transforms"));
    writeTransform(w, QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    writeTransform(w, kExcC14n);
    w.writeEndElement();
    writeDigestMethod(w);
    w.writeTextElement(ds, QStringLiteral("DigestValue"), QString());
    w.writeEndElement();

    w.writeStartElement(ds, QStringLiteral("Reference"));
    w.writeAttribute(QStringLiteral("Type"), QStringLiteral("http://uri.etsi.org/01903#SignedProperties"));
    w.writeAttribute(QStringLiteral("URI"), QLatin1Char('#') + kSignedPropertiesId);
    w.writeStartElement(ds, QStringLiteral("Transforms"));
    writeTransform(w, kExcC14n);
    w.writeEndElement();
    writeDigestMethod(w);
    w.writeTextElement(ds, QStringLiteral("DigestValue"), QString());
    w.writeEndElement();
    w.writeEndElement(); // SignedInfo

    w.writeTextElement(ds, QStringLiteral("SignatureValue"), QString());
    w.writeStartElement(ds, QStringLiteral("KeyInfo"));
    w.writeStartElement(ds, QStringLiteral("X509Data"));
    w.writeTextElement(ds, QStringLiteral("X509Certificate"), QString::fromLatin1(certificateDer.toBase64()));
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(ds, QStringLiteral("Object"));
    w.writeStartElement(xades, QStringLiteral("QualifyingProperties"));
    w.writeAttribute(QStringLiteral("Target"), QLatin1Char('#') + kSignatureId);
    w.writeStartElement(xades, QStringLiteral("SignedProperties"));
    w.writeAttribute(QStringLiteral("Id"), kSignedPropertiesId);
    w.writeStartElement(xades, QStringLiteral("SignedSignatureProperties"));
    w.writeTextElement(xades, QStringLiteral("SigningTime"),
                       signingTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    w.writeStartElement(xades, QStringLiteral("SigningCertificate"));
    w.writeStartElement(xades, QStringLiteral("Cert"));
    w.writeStartElement(xades, QStringLiteral("CertDigest"));
    writeDigestMethod(w);
    w.writeTextElement(ds, QStringLiteral("DigestValue"), QString::fromLatin1(sha256(certificateDer).toBase64()));
    w.writeEndElement();
    w.writeStartElement(xades, QStringLiteral("IssuerSerial"));
    w.writeTextElement(ds, QStringLiteral("X509IssuerName"), certificateIssuerName(certificateDer));
    w.writeTextElement(ds, QStringLiteral("X509SerialNumber"), certificateSerialDecimal(certificateDer));
    w.writeEndElement(); // IssuerSerial
    w.writeEndElement(); // Cert
    w.writeEndElement(); // SigningCertificate
    w.writeEndElement(); // SignedSignatureProperties
    w.writeEndElement(); // SignedProperties
    w.writeEndElement(); // QualifyingProperties
    w.writeEndElement(); // Object
    w.writeEndElement(); // Signature
    return out;
}

} // namespace

QString certificateIssuerName(const QByteArray &certificateDer)
{
    SslPtr<X509> cert = x509FromBytes(certificateDer);
    SslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (!cert || !bio)
        return {};
    // RFC 2253 with UTF-8 kept as it is (not escaped byte by byte).
    X509_NAME_print_ex(bio.get(), X509_get_issuer_name(cert.get()), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, qsizetype(n));
}

QString certificateSerialDecimal(const QByteArray &certificateDer)
{
    SslPtr<X509> cert = x509FromBytes(certificateDer);
    if (!cert)
        return {};
    SslPtr<BIGNUM> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr));
    char *dec = bn ? BN_bn2dec(bn.get()) : nullptr;
    const QString text = dec ? QString::fromLatin1(dec) : QString();
    OPENSSL_free(dec);
    return text;
}

std::optional<QByteArray> signXadesEnveloped(const QByteArray &xml, const QByteArray &certificateDer,
                                             const QByteArray &privateKey, const QDateTime &signingTime,
                                             QString *error)
{
    SslPtr<X509> cert = x509FromBytes(certificateDer);
    SslPtr<EVP_PKEY> key = privateKeyFromBytes(privateKey);
    if (!cert || !key) {
        fail(error, QStringLiteral("Nie można odczytać certyfikatu lub klucza prywatnego do podpisu."));
        return std::nullopt;
    }
    if (X509_check_private_key(cert.get(), key.get()) != 1) {
        ERR_clear_error();
        fail(error, QStringLiteral("Klucz prywatny nie należy do certyfikatu."));
        return std::nullopt;
    }
    QString method;
    switch (EVP_PKEY_base_id(key.get())) {
    case EVP_PKEY_RSA:
        method = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
        break;
    case EVP_PKEY_EC:
        method = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256");
        break;
    default:
        fail(error, QStringLiteral("Certyfikat ma klucz innego rodzaju niż RSA lub EC."));
        return std::nullopt;
    }
    // The certificate as DER, whatever form it came in.
    unsigned char *derOut = nullptr;
    const int derSize = i2d_X509(cert.get(), &derOut);
    const QByteArray der(reinterpret_cast<const char *>(derOut), derSize);
    OPENSSL_free(derOut);

    XmlDocPtr doc = parseXml(xml);
    XmlDocPtr part = parseXml(signatureTemplate(method, der, signingTime));
    xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || !part) {
        fail(error, QStringLiteral("Dokument do podpisu nie jest poprawnym plikiem XML."));
        return std::nullopt;
    }
    xmlNode *signature = xmlDocCopyNode(xmlDocGetRootElement(part.get()), doc.get(), 1);
    xmlAddChild(root, signature);
    xmlReconciliateNs(doc.get(), signature);

    xmlNode *signedInfo = findElement(signature, kDs, "SignedInfo");
    xmlNode *docRef = findElement(signedInfo, kDs, "Reference");
    xmlNode *propsRef = docRef ? docRef->next : nullptr;
    while (propsRef && propsRef->type != XML_ELEMENT_NODE)
        propsRef = propsRef->next;
    xmlNode *props = findElement(signature, kXades, "SignedProperties");
    xmlNode *value = findElement(signature, kDs, "SignatureValue");
    if (!signedInfo || !docRef || !propsRef || !props || !value) {
        fail(error, QStringLiteral("Nie można zbudować podpisu dokumentu."));
        return std::nullopt;
    }
    setText(findElement(docRef->children, kDs, "DigestValue"),
            sha256(exclusiveC14nWithout(doc.get(), signature)).toBase64());
    setText(findElement(propsRef->children, kDs, "DigestValue"), sha256(exclusiveC14nOf(doc.get(), props)).toBase64());
    const std::optional<QByteArray> sig = signSha256(key.get(), exclusiveC14nOf(doc.get(), signedInfo));
    if (!sig) {
        ERR_clear_error();
        fail(error, QStringLiteral("Nie można podpisać dokumentu kluczem certyfikatu."));
        return std::nullopt;
    }
    setText(value, sig->toBase64());
    return serializeXml(doc.get());
}

} // namespace hv::invoicing::ksef::api

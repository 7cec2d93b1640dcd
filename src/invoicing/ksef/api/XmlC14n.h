#pragma once

#include <QByteArray>

#include <libxml/tree.h>
#include <memory>

namespace hv::invoicing::ksef::api {

// A libxml2 document freed when it goes out of scope.
struct XmlDocDelete
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDelete>;

// Parses bytes without reaching the network and without dropping blanks;
// null when they are no well-formed document.
XmlDocPtr parseXml(const QByteArray &bytes);

// Exclusive XML canonicalisation 1.0 without comments, as the signature's
// references and SignedInfo are digested.
// The subtree of element (the element itself, its attributes, namespaces and descendants):
QByteArray exclusiveC14nOf(xmlDoc *doc, xmlNode *element);
// The whole document less the subtree of element (the enveloped-signature transform):
QByteArray exclusiveC14nWithout(xmlDoc *doc, xmlNode *element);

// The first element below (or at) from with this namespace and local name.
xmlNode *findElement(xmlNode *from, const char *namespaceUri, const char *localName);

// The document as UTF-8 bytes with its XML declaration, unformatted.
QByteArray serializeXml(xmlDoc *doc);

} // namespace hv::invoicing::ksef::api

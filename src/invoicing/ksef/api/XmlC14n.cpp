#include "invoicing/ksef/api/XmlC14n.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>

#include <cstring>

namespace hv::invoicing::ksef::api {

namespace {

struct Selection
{
    xmlNode *subtree = nullptr;
    bool inside = true;   // true: only the subtree; false: all but the subtree
};

bool within(xmlNode *node, xmlNode *root)
{
    for (; node; node = node->parent) {
        if (node == root)
            return true;
    }
    return false;
}

int isVisible(void *userData, xmlNodePtr node, xmlNodePtr parent)
{
    const auto *s = static_cast<const Selection *>(userData);
    // Namespace nodes come with their element as parent; attributes have it as theirs.
    xmlNode *n = (node && node->type != XML_NAMESPACE_DECL) ? node : parent;
    return within(n, s->subtree) == s->inside ? 1 : 0;
}

QByteArray canonicalise(xmlDoc *doc, Selection selection)
{
    if (!doc || !selection.subtree)
        return {};
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    if (!out)
        return {};
    QByteArray result;
    if (xmlC14NExecute(doc, isVisible, &selection, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, out) >= 0)
        result = QByteArray(reinterpret_cast<const char *>(xmlOutputBufferGetContent(out)),
                            qsizetype(xmlOutputBufferGetSize(out)));
    xmlOutputBufferClose(out);
    return result;
}

} // namespace

XmlDocPtr parseXml(const QByteArray &bytes)
{
    return XmlDocPtr(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

QByteArray exclusiveC14nOf(xmlDoc *doc, xmlNode *element)
{
    return canonicalise(doc, {element, true});
}

QByteArray exclusiveC14nWithout(xmlDoc *doc, xmlNode *element)
{
    return canonicalise(doc, {element, false});
}

xmlNode *findElement(xmlNode *from, const char *namespaceUri, const char *localName)
{
    for (xmlNode *n = from; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (std::strcmp(reinterpret_cast<const char *>(n->name), localName) == 0 && n->ns && n->ns->href
            && std::strcmp(reinterpret_cast<const char *>(n->ns->href), namespaceUri) == 0)
            return n;
        if (xmlNode *below = findElement(n->children, namespaceUri, localName))
            return below;
    }
    return nullptr;
}

QByteArray serializeXml(xmlDoc *doc)
{
    xmlChar *mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    QByteArray bytes(reinterpret_cast<const char *>(mem), size);
    xmlFree(mem);
    return bytes;
}

} // namespace hv::invoicing::ksef::api

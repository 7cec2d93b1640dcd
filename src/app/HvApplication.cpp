/*
 * Passes events on through deliverGuarded, so an exception from a handler reaches
 * reportCurrentException instead of Qt's event loop. That method turns it into a message, and
 * reportEscaped puts the receiver's chain in front. The text then goes to TDM when one exists, and
 * to stderr when there is none or reporting throws.
 */
#include "app/HvApplication.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"

#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <exception>

namespace hv {

HvApplication::HvApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool HvApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded(receiver, [&] { return QApplication::notify(receiver, event); });
}

void HvApplication::reportCurrentException(const QObject *receiver)
{
    // Rethrowing recovers the exception's type for the handlers below; with no exception being
    // handled, throw would end the program.
    try {
        throw;
    } catch (const std::exception &e) {
        reportEscaped(receiver, errorMessage(e));
    } catch (...) {
        reportEscaped(receiver, QStringLiteral("Nieznany wyjątek."));
    }
}

QString HvApplication::receiverChain(const QObject *receiver)
{
    if (!receiver)
        return {};
    auto nameOf = [](const QObject *o) {
        const QString cls = QString::fromLatin1(o->metaObject()->className());
        if (!o->isWidgetType())
            return cls;
        return o->objectName().isEmpty() ? cls : o->objectName();
    };
    if (!receiver->isWidgetType())
        return nameOf(receiver);
    QStringList names;
    // Walks from the widget up to its window; prepending puts the outermost name first.
    for (const QWidget *w = static_cast<const QWidget *>(receiver); w; w = w->parentWidget())
        names.prepend(nameOf(w));
    return names.join(QStringLiteral(" >> "));
}

void HvApplication::reportEscaped(const QObject *receiver, const QString &message)
{
    const QString text = receiverChain(receiver) + QLatin1Char('\n') + message;
    const QString tag = QStringLiteral("U1.AE1OE.000");
    try {
        if (TDM::exists()) {
            TDM::instance().ReportError(tag, text, true);
            return;
        }
    } catch (...) {
        // Reporting itself failed: stderr below is all that is left.
    }
    std::fprintf(stderr, "[%s] %s\n", qPrintable(tag), qPrintable(text));
}

} // namespace hv

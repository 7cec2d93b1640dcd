#pragma once

#include <QApplication>

namespace hv {

// The program's application object. An exception that escapes an event
// handler is reported (logged, beep, warning box) instead of ending the
// program.
class HvApplication : public QApplication
{
    Q_OBJECT
public:
    HvApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs deliver() and reports what it throws, for receiver; false then.
    template <typename Deliver>
    static bool deliverGuarded(QObject *receiver, Deliver &&deliver)
    {
        try {
            return deliver();
        } catch (...) {
            reportCurrentException(receiver);
            return false;
        }
    }
    // Reports the exception being handled (call from a catch block only).
    static void reportCurrentException(const QObject *receiver);

    // Names of the receiver and its parents, outermost first, joined by " >> ":
    // a widget by its object name (its class name when unnamed), any other
    // object by its class name only.
    static QString receiverChain(const QObject *receiver);

    // Reports an escaped exception: tag "U1.AE1OE.000", text = chain, line
    // break, message; shown to the user.
    static void reportEscaped(const QObject *receiver, const QString &message);
};

} // namespace hv

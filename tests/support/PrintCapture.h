#pragma once

#include "documents/report/PageModel.h"
#include "documents/report/TemplateNames.h"
#include "documents/ui/TForm_Drukuj.h"
#include "support/Grab.h"
#include "ui/grid/ListGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace hv::test {

// What the print window showed while a list printed.
struct PrintCapture
{
    bool shown = false;
    bool listFrozen = false;        // the list's grid while the window was open
    QList<report::Page> pages;
    QString documentName;           // names the print job
    QString pdfName;                // proposed by "Eksport do PDF"
    QString text(int page = 0) const { return page < pages.size() ? pages[page].plainText() : QString(); }
};

// Runs trigger; while the print window it opens shows, does act there and
// closes the window with "Anuluj" when act left it open. Whether it showed.
inline bool inPrintWindow(const std::function<void(TForm_Drukuj *)> &act, const std::function<void()> &trigger)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<TForm_Drukuj *>(QApplication::activeModalWidget());
        if (!window)
            return;
        poll.stop();
        shown = true;
        act(window);
        if (window->isVisible())
            window->cancelButton()->click();
    });
    poll.start();
    trigger();
    return shown;
}

// Runs trigger (the list's "Drukuj..."); while the print window it opens
// shows, keeps its pages and closes it with "Anuluj". A window without a
// list passes no grid.
inline PrintCapture capturePrint(const ListGrid *grid, const std::function<void()> &trigger)
{
    PrintCapture out;
    out.shown = inPrintWindow(
        [&](TForm_Drukuj *print) {
            out.listFrozen = grid && grid->isFrozen();
            for (const report::Page &page : print->prepared().pages)
                out.pages << page;
            out.documentName = print->documentName();
            out.pdfName = print->proposedPdfName();
            grabIfAsked(print, QStringLiteral("Drukuj_") + report::documentFileName(out.documentName));
        },
        trigger);
    return out;
}

// The texts printed on the same line of the page as the item reading key.
inline QStringList printedRowOf(const report::Page &page, const QString &key)
{
    double top = -1;
    for (const report::PageItem &item : page.items) {
        if (item.kind == report::ObjectKind::Text && item.text.plainText() == key)
            top = item.rectMm.top();
    }
    QStringList out;
    for (const report::PageItem &item : page.items) {
        if (item.kind == report::ObjectKind::Text && qAbs(item.rectMm.top() - top) < 0.01)
            out << item.text.plainText();
    }
    return out;
}

} // namespace hv::test

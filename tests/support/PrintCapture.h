#pragma once

#include "documents/report/PageModel.h"
#include "documents/ui/TForm_Drukuj.h"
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
    QString text(int page = 0) const { return page < pages.size() ? pages[page].plainText() : QString(); }
};

// Runs trigger (the list's "Drukuj..."); while the print window it opens
// shows, keeps its pages and closes it with "Anuluj". A window without a
// list passes no grid.
inline PrintCapture capturePrint(const ListGrid *grid, const std::function<void()> &trigger)
{
    PrintCapture out;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *print = qobject_cast<TForm_Drukuj *>(QApplication::activeModalWidget());
        if (!print)
            return;
        poll.stop();
        out.shown = true;
        out.listFrozen = grid && grid->isFrozen();
        for (const report::Page &page : print->prepared().pages)
            out.pages << page;
        print->cancelButton()->click();
    });
    poll.start();
    trigger();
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

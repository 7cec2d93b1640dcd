#include "masterdata/ui/MasterListKit.h"

#include "core/ui/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace hv {

namespace masterlist {

QAction *makeAction(QWidget *owner, const char *name, const QString &caption, const QIcon &icon)
{
    auto *a = new QAction(icon, caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setIconVisibleInMenu(true);
    return a;
}

QIcon themed(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), w->style()->standardIcon(fallback));
}

QString errorText(const std::exception &e)
{
    if (const auto *fe = dynamic_cast<const fb::Error *>(&e))
        return fe->message();
    return QString::fromLocal8Bit(e.what());
}

void report(const char *tag, const std::exception &e)
{
    if (TDM::exists())
        TDM::instance().ReportError(QString::fromLatin1(tag), errorText(e));
}

void closeReporting(fb::Dataset *dataset, const QString &tag)
{
    if (!dataset)
        return;
    try {
        dataset->close();
        dataset->setTransaction(dataset->transaction());
    } catch (const std::exception &e) {
        TDM::instance().ReportError(tag, errorText(e));
    }
}

void rollbackShared()
{
    try {
        if (Session *s = Session::instance(); s && s->isConnected())
            s->transaction().rollbackRetaining();
    } catch (const std::exception &) {
    }
}

void releaseSettingsSlot(TForm_1HV2 *mainWindow, SettingsSlot slot, const SettingsParticipant *window)
{
    if (mainWindow && mainWindow->settingsRegistry().get(slot) == window)
        mainWindow->settingsRegistry().set(slot, nullptr);
}

QToolBar *makeToolBar(QWidget *owner)
{
    auto *bar = new QToolBar(owner);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    bar->setFloatable(false);
    bar->setMovable(false);
    return bar;
}

bool rowFlagSet(const fb::Dataset *dataset, int row, const QString &field)
{
    if (!dataset || !dataset->isOpen() || row < 0 || row >= dataset->rowCount())
        return false;
    const int f = dataset->fieldIndex(field);
    return f >= 0 && dataset->value(row, f).toString().trimmed() == u"T";
}

} // namespace masterlist

GreyRowPainter::GreyRowPainter(RowTest greyed, std::shared_ptr<CellPainter> inner)
    : m_greyed(std::move(greyed))
    , m_inner(std::move(inner))
{
}

void GreyRowPainter::paint(const CellContext &cell) const
{
    CellContext c = cell;
    if (!c.currentCell && m_greyed && m_greyed(c.index))
        c.foreground = grey();
    if (m_inner)
        m_inner->paint(c);
    else
        drawText(c, c.text, c.rect, c.alignment, c.foreground);
}

} // namespace hv

/*
 * Builds a bold white-on-blue caption label above a stack of pages, with no margin around them. It
 * connects nothing: whoever switches the page through pages() also sets the caption's text through
 * captionBar().
 */
#include "ui/CaptionedPages.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

CaptionedPages::CaptionedPages(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_captionBar = new QLabel(this);
    m_captionBar->setObjectName(QStringLiteral("PanelCaption"));
    // Without this the label would not paint the Window colour set below.
    m_captionBar->setAutoFillBackground(true);
    QPalette barPalette = m_captionBar->palette();
    barPalette.setColor(QPalette::Window, QColor(0x4B, 0x70, 0xA0));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    m_captionBar->setPalette(barPalette);
    QFont barFont = m_captionBar->font();
    barFont.setBold(true);
    m_captionBar->setFont(barFont);
    m_captionBar->setContentsMargins(8, 4, 8, 4);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_captionBar);
    // The stretch gives all spare height to the pages.
    layout->addWidget(m_pages, 1);
}

} // namespace hv

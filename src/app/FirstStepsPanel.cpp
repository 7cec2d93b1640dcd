#include "app/FirstStepsPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

FirstStepsPanel::FirstStepsPanel(std::function<void(const QString &)> trigger, QWidget *parent)
    : QFrame(parent), m_trigger(std::move(trigger))
{
    setObjectName(QStringLiteral("pnlPierwszeKroki"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("<b>Pierwsze kroki w nowym hotelu</b>"), this);
    layout->addWidget(title);
    auto *intro = new QLabel(QStringLiteral("Hotel nie ma jeszcze pokoi albo cennika. Zanim przyjmiesz "
                                            "pierwszą rezerwację, wpisz po kolei:"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_steps = new QVBoxLayout;
    layout->addLayout(m_steps);
    auto *outro = new QLabel(QStringLiteral("Wpisane pokoje od razu pojawiają się na grafiku; gdy jest też "
                                            "cennik, ta ramka znika."), this);
    outro->setWordWrap(true);
    layout->addWidget(outro);
}

void FirstStepsPanel::showSetup(const HotelSetup &setup)
{
    while (QLayoutItem *item = m_steps->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *cell = row->takeAt(0)) {
                delete cell->widget();
                delete cell;
            }
        }
        delete item;
    }
    int number = 0;
    for (const FirstStep &step : firstSteps(setup)) {
        ++number;
        auto *row = new QHBoxLayout;
        auto *button = new QPushButton(QStringLiteral("%1. %2").arg(number).arg(step.caption), this);
        button->setObjectName(QStringLiteral("btnKrok_") + step.action);
        button->setMinimumWidth(130);
        const QString action = step.action;
        connect(button, &QPushButton::clicked, this, [this, action] { m_trigger(action); });
        auto *text = new QLabel((step.done ? QStringLiteral("✔ ") : QString()) + step.text, this);
        text->setWordWrap(true);
        text->setBuddy(button);
        row->addWidget(button);
        row->addWidget(text, 1);
        m_steps->addLayout(row);
    }
}

} // namespace hv

#include "app/FirstStepsPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

QString stepText(const FirstStep &step)
{
    return (step.done ? QStringLiteral("✔ ") : QString()) + step.text;
}

} // namespace

FirstStepsPanel::FirstStepsPanel(std::function<void(const QString &)> trigger, QWidget *parent)
    : QFrame(parent), m_trigger(std::move(trigger))
{
    setObjectName(QStringLiteral("pnlPierwszeKroki"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("<b>Pierwsze kroki w nowym hotelu</b>"), this));
    auto *intro = new QLabel(QStringLiteral("Hotel nie ma jeszcze pokoi albo cennika. Zanim przyjmiesz "
                                            "pierwszą rezerwację, wpisz po kolei:"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The steps never change, only whether each is done: the buttons stay
    // (one of them may be the very button whose click opened a window).
    int number = 0;
    for (const FirstStep &step : firstSteps(HotelSetup{})) {
        ++number;
        auto *row = new QHBoxLayout;
        auto *button = new QPushButton(QStringLiteral("%1. %2").arg(number).arg(step.caption), this);
        button->setObjectName(QStringLiteral("btnKrok_") + step.action);
        button->setMinimumWidth(130);
        const QString action = step.action;
        // Queued: the window opens once the click is over, not inside it.
        connect(button, &QPushButton::clicked, this, [this, action] {
            QTimer::singleShot(0, this, [this, action] { m_trigger(action); });
        });
        auto *text = new QLabel(stepText(step), this);
        text->setWordWrap(true);
        row->addWidget(button);
        row->addWidget(text, 1);
        layout->addLayout(row);
        m_texts.append(text);
    }
    auto *outro = new QLabel(QStringLiteral("Wpisane pokoje od razu pojawiają się na grafiku; gdy jest też "
                                            "cennik, ta ramka znika."), this);
    outro->setWordWrap(true);
    layout->addWidget(outro);
}

void FirstStepsPanel::showSetup(const HotelSetup &setup)
{
    const std::vector<FirstStep> steps = firstSteps(setup);
    for (qsizetype i = 0; i < m_texts.size() && i < qsizetype(steps.size()); ++i)
        m_texts[i]->setText(stepText(steps[size_t(i)]));
}

} // namespace hv

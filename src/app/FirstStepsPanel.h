#pragma once

#include "core/FirstSteps.h"

#include <QFrame>
#include <QList>
#include <functional>

class QLabel;

namespace hv {

// The first steps of a new hotel, shown in the main window above the (still
// empty) chart until the hotel has rooms and prices: one button per step,
// ticked once it is done. A button runs the main window's action of that step.
class FirstStepsPanel : public QFrame
{
    Q_OBJECT
public:
    // trigger runs the action of the given object name.
    FirstStepsPanel(std::function<void(const QString &)> trigger, QWidget *parent = nullptr);

    void showSetup(const HotelSetup &setup);

private:
    std::function<void(const QString &)> m_trigger;
    QList<QLabel *> m_texts;   // one per step, in order
};

} // namespace hv

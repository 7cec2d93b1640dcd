#pragma once

#include <QString>
#include <functional>

namespace hv {

// Windows opened in choose mode from other windows. Each list window that can
// choose registers itself here when it is created; a caller asks without
// knowing the window. Every chooser takes the identifier to preselect and
// returns the chosen one, 0 when nothing was chosen.
struct ChosenClient
{
    qint64 id = 0;
    QString name;
    QString email;
};

class Choosers
{
public:
    static std::function<qint64(qint64 preselect)> &standard();    // room standards window
    static std::function<qint64(qint64 preselect)> &vatRate();     // VAT rates window
    static std::function<ChosenClient(qint64 preselect)> &client(); // clients window
    static std::function<qint64(qint64 preselect)> &room();        // rooms window
    static std::function<qint64(qint64 preselect)> &booking();     // reservation list
};

} // namespace hv

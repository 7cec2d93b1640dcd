#pragma once

#include <array>

namespace hv {

class IniFile;

// A window that keeps its own sections in the settings file. The main window
// asks every registered one to load and save, in the fixed order of the slots
// below, whatever order the windows were created in.
class SettingsParticipant
{
public:
    virtual ~SettingsParticipant() = default;
    virtual void loadSettings(IniFile &ini) = 0;
    virtual void saveSettings(IniFile &ini) = 0;
};

// Order in which the windows load and save their settings.
enum class SettingsSlot {
    Chart,
    Clients,
    Rooms,
    Standards,
    Seasons,
    ReservationEditor,
    Payments,
    ReservationList,
    PrintPreview,
    InvoiceList,
    Statistics,
    Count
};

class SettingsRegistry
{
public:
    // Replaces whatever held the slot; nullptr empties it.
    void set(SettingsSlot slot, SettingsParticipant *participant)
    {
        m_slots[static_cast<int>(slot)] = participant;
    }
    SettingsParticipant *get(SettingsSlot slot) const { return m_slots[static_cast<int>(slot)]; }
    // Empties the slot only while it still holds this participant.
    void release(SettingsSlot slot, const SettingsParticipant *participant)
    {
        if (get(slot) == participant)
            set(slot, nullptr);
    }

    void loadAll(IniFile &ini) const
    {
        for (SettingsParticipant *p : m_slots)
            if (p)
                p->loadSettings(ini);
    }
    void saveAll(IniFile &ini) const
    {
        for (SettingsParticipant *p : m_slots)
            if (p)
                p->saveSettings(ini);
    }

private:
    std::array<SettingsParticipant *, static_cast<int>(SettingsSlot::Count)> m_slots{};
};

} // namespace hv

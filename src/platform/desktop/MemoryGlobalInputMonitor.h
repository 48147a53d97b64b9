/*
 * Passes events from send() straight to the handler on the caller's thread, whether or not the
 * monitor is installed.
 */
#pragma once

#include "platform/desktop/GlobalInputMonitor.h"

// In-memory monitor: tests push events with send().
class MemoryGlobalInputMonitor : public GlobalInputMonitor {
public:
    bool install() override;
    void stop() override;
    bool isInstalled() const override { return m_installed; }
    // Counted only; the installed flag does not change.
    void reenable() override { ++m_reenableCount; }

    void send(const InputEvent &event) { deliver(event); }
    // Has no effect on a monitor already installed, whose install() still returns true.
    void setRefuseInstall(bool refuse) { m_refuse = refuse; }
    int installCount() const { return m_installCount; }
    int reenableCount() const { return m_reenableCount; }

private:
    bool m_installed = false;
    bool m_refuse = false;
    int m_installCount = 0;
    int m_reenableCount = 0;
};

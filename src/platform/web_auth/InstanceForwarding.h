#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The launching side of the one-app-per-user channel (see SingleInstance):
// where the running app listens and the hand-over of a later launch's
// arguments. Needs QtCore only, so the small launcher executable checks for
// the running app without loading anything of the application.
namespace InstanceForwarding {

// How long a forwarding launch waits for the running instance.
inline constexpr int kForwardTimeoutMs = 3000;

// "<runtime dir>/corvane.instance": XDG_RUNTIME_DIR is private to the user;
// without it Qt's per-user runtime folder is used.
QString defaultServerName();

// Plain socket calls, no event loop, no Qt objects. True when a running
// instance took `arguments`; false when none listens or the hand-over failed.
// Tries nothing when an argument begins with '-': the application object may
// take such options out of the list first.
bool forward(const QString &serverName, const QStringList &arguments);

// The wire form of one message.
QByteArray encode(const QStringList &arguments);

} // namespace InstanceForwarding

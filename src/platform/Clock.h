#pragma once

#include <QDateTime>

// The one source of "now" for the whole program. Tests fix it to a known
// moment; everything that formats today's date or a time stamp asks here.
namespace Clock {

QDateTime Now();
QDate Today();

// Pins "now" to the given local time until Reset() is called.
void SetFixed(const QDateTime& when);
void Reset();

} // namespace Clock
